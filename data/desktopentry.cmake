# Run at install time: writes the desktop entry, with the installed program's full path in Exec and
# TryExec, straight to its place under the prefix (and DESTDIR), so that installing writes nothing
# into the build folder, which may belong to someone else.
# In: TUNELET_BINDIR, TUNELET_DATADIR, TUNELET_APP_ID, TUNELET_DESKTOP_IN; CMAKE_INSTALL_PREFIX.
function(tunelet_installed_path dir result)
    if(IS_ABSOLUTE "${dir}")
        set(${result} "${dir}" PARENT_SCOPE)
    else()
        set(${result} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
    endif()
endfunction()

tunelet_installed_path("${TUNELET_BINDIR}" bindir)
tunelet_installed_path("${TUNELET_DATADIR}" datadir)
set(program "${bindir}/tunelet")
if(program MATCHES "[\n\r\t]")
    message(FATAL_ERROR "The desktop entry cannot start a program whose path holds a control character: ${program}")
endif()

# A string value of the entry escapes its backslashes.
string(REPLACE "\\" "\\\\" TUNELET_DESKTOP_TRYEXEC "${program}")
# Exec: a path without reserved characters stands bare, as every launcher reads it, xdg-utils'
# fallback (which takes the first word as it stands) included. One with them must be quoted:
# desktops and gio read that, xdg-utils' fallback cannot. In both, "%" is written "%%".
string(REPLACE "%" "%%" exec "${program}")
if(exec MATCHES "[ \"'\\\\><~|&;$*?#()`]")
    message(WARNING "The install path holds a blank or a character that the desktop entry must "
                    "quote: desktops and gio open files with Tunelet, xdg-open's generic fallback "
                    "cannot. A prefix without them avoids this: ${program}")
    # Inside double quotes a backslash goes before ", `, $ and \; then the value as a whole
    # escapes its backslashes once more.
    string(REPLACE "\\" "\\\\" exec "${exec}")
    string(REGEX REPLACE "([\"`$])" "\\\\\\1" exec "${exec}")
    string(REPLACE "\\" "\\\\" exec "${exec}")
    set(exec "\"${exec}\"")
endif()
set(TUNELET_DESKTOP_EXEC "${exec}")

set(entry "${datadir}/applications/${TUNELET_APP_ID}.desktop")
message(STATUS "Installing: $ENV{DESTDIR}${entry}")
configure_file("${TUNELET_DESKTOP_IN}" "$ENV{DESTDIR}${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "$ENV{DESTDIR}${entry}")
