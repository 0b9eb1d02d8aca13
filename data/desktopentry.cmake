# Run at install time: writes the desktop entry with the installed program's full path in Exec.
# In: TUNELET_BINDIR, TUNELET_DESKTOP_IN, TUNELET_DESKTOP_OUT; CMAKE_INSTALL_PREFIX as installing.
if(IS_ABSOLUTE "${TUNELET_BINDIR}")
    set(program "${TUNELET_BINDIR}/tunelet")
else()
    set(program "${CMAKE_INSTALL_PREFIX}/${TUNELET_BINDIR}/tunelet")
endif()
if(program MATCHES "[\n\r\t]")
    message(FATAL_ERROR "The desktop entry cannot start a program whose path holds a control character: ${program}")
endif()
# Exec quoting: inside double quotes, a backslash goes before ", `, $ and \; then the value as a
# whole escapes its backslashes once more.
string(REPLACE "\\" "\\\\" quoted "${program}")
string(REGEX REPLACE "([\"`$])" "\\\\\\1" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
set(TUNELET_DESKTOP_EXEC "\"${quoted}\"")
configure_file("${TUNELET_DESKTOP_IN}" "${TUNELET_DESKTOP_OUT}" @ONLY)
