/*
 * Sorts the program's arguments in one pass from left to right into files, a SoundFont and options
 * meant for Qt, and makes the texts for help, version and errors. The pass ends early at a help or
 * version request or at the first error, so whichever comes first decides the action. Paths are
 * made absolute against the folder passed in, while Qt's arguments are kept as typed. The error
 * text is built from the error kind and argument that a failed parse leaves in its result.
 */
#include "app/commandline.h"

#include <QCoreApplication>

#include <array>
#include <string_view>

namespace tunelet {

namespace {

constexpr std::string_view kSoundFont = "--soundfont";
constexpr std::string_view kSoundFontIs = "--soundfont=";

struct QtOption {
    std::string_view name;  // with one dash; Qt takes two as well
    bool takesValue;
};

// The options Qt's application, its X11 platform and its widgets read from argv (a session
// manager restarts a program with -session ID).
constexpr std::array kQtOptions{
    QtOption{"-platform", true},        QtOption{"-platformpluginpath", true},
    QtOption{"-platformtheme", true},   QtOption{"-plugin", true},
    QtOption{"-qwindowgeometry", true}, QtOption{"-qwindowicon", true},
    QtOption{"-qwindowtitle", true},    QtOption{"-geometry", true},
    QtOption{"-display", true},         QtOption{"-name", true},
    QtOption{"-visual", true},          QtOption{"-session", true},
    QtOption{"-style", true},           QtOption{"-stylesheet", true},
    QtOption{"-reverse", false},        QtOption{"-nograb", false},
    QtOption{"-dograb", false},         QtOption{"-widgetcount", false},
};

// WithValue makes the parser take the following argument too, so that it is not read as a file.
// Alone also covers a value joined by an equals sign.
enum class QtArgument { None, Alone, WithValue };

// Whether arg is one of Qt's options, and whether the next argument is its value.
QtArgument qtArgument(std::string_view arg) {
    // Dropping one dash first lets a single table serve both spellings: --style=fusion is tested
    // as -style=fusion. Only this local view is shortened.
    if (arg.starts_with("--")) {
        arg.remove_prefix(1);
    }
    // Qt's widgets take -style=NAME and -stylesheet=FILE as well.
    if (arg.starts_with("-style=") || arg.starts_with("-stylesheet=")) {
        return QtArgument::Alone;
    }
    // Names must match whole, so -platform xcb is found but -platform=xcb is not, and ends as an
    // unknown option.
    for (const QtOption& option : kQtOptions) {
        if (arg == option.name) {
            return option.takesValue ? QtArgument::WithValue : QtArgument::Alone;
        }
    }
    return QtArgument::None;
}

// With the folder /home/u, a.mid becomes /home/u/a.mid; with the folder / it becomes /a.mid,
// without a doubled slash. Parts such as .. stay as they are.
QByteArray absolute(const QByteArray& path, const QByteArray& currentDir) {
    if (path.startsWith('/')) {
        return path;
    }
    return currentDir + (currentDir.endsWith('/') ? "" : "/") + path;
}

// Starts from a fresh result, so files and options gathered before the error are dropped.
CommandLine failed(CommandLine::Error error, const char* argument) {
    CommandLine result;
    result.action = CommandLine::Action::Error;
    result.error = error;
    result.badArgument = argument;
    return result;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv, const QByteArray& currentDir) {
    CommandLine result;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) {
            continue;
        }
        const std::string_view arg(argv[i]);
        // "-" alone is a file of that name, as it always was here.
        if (optionsEnded || !arg.starts_with('-') || arg == "-") {
            result.files << absolute(QByteArray(argv[i]), currentDir);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            result.action = CommandLine::Action::Help;
            return result;
        } else if (arg == "--version") {
            result.action = CommandLine::Action::Version;
            return result;
        } else if (arg == kSoundFont) {
            // An empty value is refused because absolute() would turn it into the current folder.
            // A value that starts with a dash is accepted: --soundfont --help names a file called
            // --help.
            if (i + 1 >= argc || argv[i + 1] == nullptr || *argv[i + 1] == '\0') {
                return failed(CommandLine::Error::MissingValue, argv[i]);
            }
            // The increment steps over the value, so the loop does not see it again. A later
            // --soundfont replaces an earlier one.
            result.soundFont = absolute(QByteArray(argv[++i]), currentDir);
        } else if (arg.starts_with(kSoundFontIs)) {
            const std::string_view value = arg.substr(kSoundFontIs.size());
            if (value.empty()) {
                return failed(CommandLine::Error::MissingValue, argv[i]);
            }
            result.soundFont = absolute(
                QByteArray(value.data(), static_cast<qsizetype>(value.size())), currentDir);
        } else if (const QtArgument qt = qtArgument(arg); qt != QtArgument::None) {
            result.qtArguments << QByteArray(argv[i]);
            if (qt == QtArgument::WithValue) {
                // Unlike the SoundFont's, a Qt option's value may be empty; only a missing one is
                // an error.
                if (i + 1 >= argc || argv[i + 1] == nullptr) {
                    return failed(CommandLine::Error::MissingValue, argv[i]);
                }
                result.qtArguments << QByteArray(argv[++i]);
            }
        } else {
            return failed(CommandLine::Error::UnknownOption, argv[i]);
        }
    }
    return result;
}

QString usageText() {
    return QCoreApplication::translate(
        "tunelet::CommandLine",
        "使い方: tunelet [オプション] [--] [ファイル...]\n"
        "\n"
        "MIDI と WAV のファイルを再生します。オプションの後に並べたファイルは\n"
        "曲リストに加わり、最初のファイルを再生します。Tunelet が動いているときは、\n"
        "ファイルはそちらに渡されます。\n"
        "\n"
        "オプション:\n"
        "  --soundfont ファイル  この起動の間、MIDI をこの SoundFont で鳴らします\n"
        "  -h, --help            この説明を表示して終了します\n"
        "  --version             バージョンを表示して終了します\n"
        "  --                    これより後はすべてファイル名として扱います\n");
}

QString versionText() {
    // Adjacent literals are joined at compile time, so TUNELET_VERSION must be defined as a string
    // literal.
    return QStringLiteral("Tunelet " TUNELET_VERSION "\n");
}

QString errorText(const CommandLine& commandLine) {
    const QString argument = QString::fromLocal8Bit(commandLine.badArgument);
    QString what;
    switch (commandLine.error) {
        case CommandLine::Error::MissingValue:
            what = QCoreApplication::translate("tunelet::CommandLine",
                                               "オプション %1 には値が必要です")
                       .arg(argument);
            break;
        case CommandLine::Error::UnknownOption:
        // None shares this text, so the message is never left empty.
        case CommandLine::Error::None:
            what = QCoreApplication::translate("tunelet::CommandLine", "不明なオプション %1")
                       .arg(argument);
            break;
    }
    // Both texts go in with one arg() call, so a %2 typed inside the bad argument is not taken for
    // a placeholder.
    return QStringLiteral("tunelet: %1\n%2\n")
        .arg(what, QCoreApplication::translate("tunelet::CommandLine",
                                               "使い方は tunelet --help で表示されます。"));
}

}  // namespace tunelet
