// Takes arbitrary bytes as a command line (arguments split at NUL bytes). Whatever they hold, each
// file, the SoundFont and the export's folder come out absolute, made so against the current
// folder alone; an export has files and a number of jobs in bounds; an error
// names an argument that was given, of the kind it says; the texts to print can be made. After
// "--" every argument is a file and nothing is Qt's; and once --help, --version or an unknown
// option decides, nothing after it changes the outcome.
#include "app/commandline.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using tunelet::CommandLine;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "commandline_fuzz: %s\n", what);
    std::abort();
}

CommandLine parse(const std::vector<QByteArray>& arguments, const QByteArray& currentDir) {
    std::vector<const char*> argv{"tunelet"};
    for (const QByteArray& argument : arguments) {
        argv.push_back(argument.constData());
    }
    argv.push_back(nullptr);
    return tunelet::parseCommandLine(static_cast<int>(argv.size() - 1), argv.data(), currentDir);
}

bool given(const std::vector<QByteArray>& arguments, const QByteArray& argument) {
    return std::ranges::any_of(arguments, [&](const QByteArray& a) { return a == argument; });
}

// A path made absolute against "/" stands for the same one made so against "/current".
bool sameAgainst(const QByteArray& current, const QByteArray& root) {
    return current == root || current == "/current" + root;
}

void checkTexts(const CommandLine& line) {
    if (line.action == CommandLine::Action::Run) {
        return;
    }
    const QString text = line.action == CommandLine::Action::Help      ? tunelet::usageText()
                         : line.action == CommandLine::Action::Version ? tunelet::versionText()
                                                                       : tunelet::errorText(line);
    if (text.size() < 2 || !text.endsWith(QLatin1Char('\n'))) {
        fail("a text to print is empty or does not end its line");
    }
}

void check(const std::vector<QByteArray>& arguments) {
    const CommandLine line = parse(arguments, "/current");
    for (const QByteArray& file : line.files) {
        if (!file.startsWith('/')) {
            fail("a file is not absolute");
        }
    }
    if (!line.soundFont.isEmpty() && !line.soundFont.startsWith('/')) {
        fail("the SoundFont is not absolute");
    }
    if (!line.exportDir.isEmpty() && !line.exportDir.startsWith('/')) {
        fail("the export's folder is not absolute");
    }
    if (line.action == CommandLine::Action::Export &&
        (line.files.isEmpty() || line.exportDir.isEmpty() || line.jobs < 0 ||
         line.jobs > CommandLine::kMaxJobs)) {
        fail("an export without files or a folder, or with jobs out of bounds");
    }
    if (line.action == CommandLine::Action::Error) {
        if (!given(arguments, line.badArgument) || !line.badArgument.startsWith('-') ||
            line.badArgument == "-" || line.badArgument == "--" ||
            line.error == CommandLine::Error::None) {
            fail("an error does not name an option that was given");
        }
    } else if (line.error != CommandLine::Error::None) {
        fail("an error that is not the outcome");
    }
    for (const QByteArray& argument : line.qtArguments) {
        if (!given(arguments, argument)) {
            fail("an argument for Qt was not given");
        }
    }
    checkTexts(line);

    // The current folder: only what is made absolute against it changes.
    const CommandLine atRoot = parse(arguments, "/");
    if (atRoot.action != line.action || atRoot.error != line.error ||
        atRoot.badArgument != line.badArgument || atRoot.qtArguments != line.qtArguments ||
        atRoot.files.size() != line.files.size() ||
        (line.soundFont.isEmpty() != atRoot.soundFont.isEmpty()) ||
        !sameAgainst(line.soundFont, atRoot.soundFont) ||
        (line.exportDir.isEmpty() != atRoot.exportDir.isEmpty()) ||
        !sameAgainst(line.exportDir, atRoot.exportDir) || atRoot.format != line.format ||
        atRoot.jobs != line.jobs) {
        fail("the current folder changed more than the paths made absolute against it");
    }
    for (qsizetype i = 0; i < line.files.size(); ++i) {
        if (!sameAgainst(line.files[i], atRoot.files[i])) {
            fail("the current folder changed more than the paths made absolute against it");
        }
    }

    // After "--", all are files, whatever they look like.
    std::vector<QByteArray> ended{"--"};
    ended.insert(ended.end(), arguments.begin(), arguments.end());
    const CommandLine files = parse(ended, "/");
    if (files.action != CommandLine::Action::Run || !files.qtArguments.isEmpty() ||
        !files.soundFont.isEmpty() || !files.exportDir.isEmpty() ||
        files.files.size() != static_cast<qsizetype>(arguments.size())) {
        fail("an argument after -- was taken for an option");
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        const QByteArray expected = argument.startsWith('/') ? argument : '/' + argument;
        if (files.files[static_cast<qsizetype>(i)] != expected) {
            fail("a file after -- did not come out as given, made absolute");
        }
    }

    // Help, the version and an unknown option end the reading.
    if (line.action == CommandLine::Action::Help || line.action == CommandLine::Action::Version ||
        line.error == CommandLine::Error::UnknownOption) {
        std::vector<QByteArray> more = arguments;
        more.emplace_back("--bogus");
        more.emplace_back("--soundfont");
        const CommandLine longer = parse(more, "/current");
        if (longer.action != line.action || longer.error != line.error ||
            longer.badArgument != line.badArgument) {
            fail("an argument after the one that decided changed the outcome");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<QByteArray> arguments;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QByteArray& argument : bytes.split('\0')) {
        arguments.push_back(argument);
    }
    check(arguments);
    return 0;
}
