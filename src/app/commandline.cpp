#include "app/commandline.h"

#include <QCoreApplication>

#include <array>
#include <charconv>
#include <optional>
#include <string_view>

namespace tunelet {

namespace {

// The options of ours that take a value.
enum class Valued { SoundFont, Export, Format, Jobs };
struct ValuedOption {
    std::string_view name;
    Valued option;
};
constexpr std::array kValuedOptions{
    ValuedOption{"--soundfont", Valued::SoundFont},
    ValuedOption{"--export", Valued::Export},
    ValuedOption{"--format", Valued::Format},
    ValuedOption{"--jobs", Valued::Jobs},
};

// Which of them arg is, and the value it carries after "=", if it does.
struct ValuedArgument {
    Valued option;
    std::optional<std::string_view> value;
};
std::optional<ValuedArgument> valuedArgument(std::string_view arg) {
    for (const ValuedOption& known : kValuedOptions) {
        if (arg == known.name) {
            return ValuedArgument{known.option, std::nullopt};
        }
        if (arg.starts_with(known.name) && arg.substr(known.name.size()).starts_with('=')) {
            return ValuedArgument{known.option, arg.substr(known.name.size() + 1)};
        }
    }
    return std::nullopt;
}

std::optional<int> jobsOf(std::string_view text) {
    int jobs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    if (error != std::errc() || end != text.data() + text.size() || jobs < 1 ||
        jobs > CommandLine::kMaxJobs) {
        return std::nullopt;
    }
    return jobs;
}

QByteArray bytesOf(std::string_view text) {
    return {text.data(), static_cast<qsizetype>(text.size())};
}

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

CommandLine failed(CommandLine::Error error, const char* argument, QByteArray value = {}) {
    CommandLine result;
    result.action = CommandLine::Action::Error;
    result.error = error;
    result.badArgument = argument;
    result.badValue = std::move(value);
    return result;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv, const QByteArray& currentDir) {
    CommandLine result;
    bool optionsEnded = false;
    const char* exportArgument = nullptr;
    const char* exportOnlyArgument = nullptr;  // --format or --jobs, which need --export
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
        } else if (const auto valued = valuedArgument(arg)) {
            const char* option = argv[i];
            std::string_view value;
            if (valued->value) {
                value = *valued->value;
            } else if (i + 1 < argc && argv[i + 1] != nullptr) {
                value = argv[++i];
            }
            if (value.empty()) {
                return failed(CommandLine::Error::MissingValue, option);
            }
            switch (valued->option) {
                case Valued::SoundFont:
                    result.soundFont = absolute(bytesOf(value), currentDir);
                    break;
                case Valued::Export:
                    result.exportDir = absolute(bytesOf(value), currentDir);
                    exportArgument = option;
                    break;
                case Valued::Format:
                    if (const auto format = media::formatNamed(bytesOf(value))) {
                        result.format = *format;
                    } else {
                        return failed(CommandLine::Error::BadFormat, option, bytesOf(value));
                    }
                    exportOnlyArgument = option;
                    break;
                case Valued::Jobs:
                    if (const auto jobs = jobsOf(value)) {
                        result.jobs = *jobs;
                    } else {
                        return failed(CommandLine::Error::BadJobs, option, bytesOf(value));
                    }
                    exportOnlyArgument = option;
                    break;
            }
        } else if (const QtArgument qt = qtArgument(arg); qt != QtArgument::None) {
            result.qtArguments << QByteArray(argv[i]);
            if (qt == QtArgument::WithValue) {
                if (i + 1 >= argc || argv[i + 1] == nullptr) {
                    return failed(CommandLine::Error::MissingValue, argv[i]);
                }
                result.qtArguments << QByteArray(argv[++i]);
            }
        } else {
            return failed(CommandLine::Error::UnknownOption, argv[i]);
        }
    }
    if (exportArgument != nullptr) {
        if (result.files.isEmpty()) {
            return failed(CommandLine::Error::NoFiles, exportArgument);
        }
        result.action = CommandLine::Action::Export;
    } else if (exportOnlyArgument != nullptr) {
        return failed(CommandLine::Error::NeedsExport, exportOnlyArgument);
    }
    return result;
}

QString usageText() {
    return QCoreApplication::translate(
        "tunelet::CommandLine",
        "使い方: tunelet [オプション] [--] [ファイル...]\n"
        "        tunelet --export フォルダー [--format 形式] [--jobs 数] [--] ファイル...\n"
        "\n"
        "MIDI と WAV のファイルを再生します。オプションの後に並べたファイルは\n"
        "曲リストに加わり、最初のファイルを再生します。Tunelet が動いているときは、\n"
        "ファイルはそちらに渡されます。\n"
        "--export を付けると、ウィンドウを開かずに、それぞれのファイルを再生したとおりの\n"
        "音でフォルダーに書き出します (ファイル名の拡張子を形式のものに替えた名前で。\n"
        "同じ名前のファイルがあれば、そのファイルは書き出しません)。\n"
        "\n"
        "オプション:\n"
        "  --soundfont ファイル  この起動の間、MIDI をこの SoundFont で鳴らします\n"
        "  --export フォルダー   ファイルを再生せず、このフォルダーに書き出します\n"
        "  --format 形式         書き出す形式: flac (既定)、wav、ogg\n"
        "  --jobs 数             同時に書き出すファイルの数 (既定: CPU のコア数)\n"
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
    const QString value = QString::fromLocal8Bit(commandLine.badValue);
    QString what;
    switch (commandLine.error) {
        case CommandLine::Error::MissingValue:
            what = QCoreApplication::translate("tunelet::CommandLine",
                                               "オプション %1 には値が必要です")
                       .arg(argument);
            break;
        case CommandLine::Error::BadFormat:
            what = QCoreApplication::translate("tunelet::CommandLine",
                                               "%1 %2: 書き出す形式は flac、wav、ogg のどれかです")
                       .arg(argument, value);
            break;
        case CommandLine::Error::BadJobs:
            what = QCoreApplication::translate(
                       "tunelet::CommandLine",
                       "%1 %2: 同時に書き出すファイルの数は 1 から %3 までです")
                       .arg(argument, value)
                       .arg(CommandLine::kMaxJobs);
            break;
        case CommandLine::Error::NoFiles:
            what = QCoreApplication::translate("tunelet::CommandLine",
                                               "%1 には書き出すファイルが必要です")
                       .arg(argument);
            break;
        case CommandLine::Error::NeedsExport:
            what = QCoreApplication::translate("tunelet::CommandLine",
                                               "オプション %1 は --export と一緒に使います")
                       .arg(argument);
            break;
        case CommandLine::Error::UnknownOption:
        case CommandLine::Error::None:
            what = QCoreApplication::translate("tunelet::CommandLine", "不明なオプション %1")
                       .arg(argument);
            break;
    }
    return QStringLiteral("tunelet: %1\n%2\n")
        .arg(what, QCoreApplication::translate("tunelet::CommandLine",
                                               "使い方は tunelet --help で表示されます。"));
}

}  // namespace tunelet
