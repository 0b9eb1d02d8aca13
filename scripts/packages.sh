# The Debian packages Tunelet needs, by what they are for. Sourced by the other scripts.

# What the player needs when it runs: its libraries come with the build packages below.
RUN_PACKAGES=(
    qt6-qpa-plugins          # Qt's platform plug-ins
    qt6-translations-l10n    # Qt's own texts in Japanese
    fluid-soundfont-gm       # the General MIDI sound
    fonts-noto-cjk           # Japanese glyphs
    dbus                     # the session bus that hands files to a running copy
)
# What building the player needs.
BUILD_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libgl-dev
    libfluidsynth-dev libsndfile1-dev libsdl2-dev
    libdbus-1-dev            # the bus library QtDBus runs on, for a bound Qt does not expose
    qt6-tools-dev qt6-l10n-tools  # lupdate and lrelease: the English catalogue
)
# What building and checking the Debian package needs (scripts/package.sh).
PACKAGE_TOOLS=(debhelper dpkg-dev lintian)
# What the tests, the sanitizer build, the fuzzer and the benchmarks need besides.
TEST_PACKAGES=(
    clang libclang-rt-14-dev
    clang-format             # the test command checks the layout of every C++ file
    clang-tidy               # and lints every source file (scripts/tidy.sh)
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-private-dev     # a test switches accessibility on as a screen reader does
    fluidsynth
    libebur128-dev           # loudness and true peak in the sound's tests and benchmarks
    libuchardet-dev libicu-dev  # the detectors the text encoding benchmark compares with
    xvfb xauth imagemagick python3 time bc
    desktop-file-utils appstream dbus
    at-spi2-core             # the accessibility bus a screen reader listens on
    orca                     # the screen reader the tests listen to, with speech-dispatcher
    speech-dispatcher-espeak-ng  # a voice it can stop: its stand-in plays a 29 s message whole
    libfuse3-dev fuse3       # a test's file system that stops answering
    xdg-utils file           # the install test opens a file with xdg-open's generic fallback
    pulseaudio pulseaudio-utils  # a sound server of the tests' own, and pactl to ask it
    openbox xdotool x11-utils  # the place and Orca tests: a real window manager, keys as typed
    playerctl                # a real client of the desktop's media controls drives the program
    "${PACKAGE_TOOLS[@]}"
)

# Installs those of the given packages that are missing; nothing is asked when all are there.
install_packages() {
    local missing=() p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if ((${#missing[@]} == 0)); then
        return
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
