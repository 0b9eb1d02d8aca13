#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tunelet {

// What the command line asks for: tunelet [--soundfont FILE] [--] [FILE...], --help, --version.
// Options may stand before, between or after the files until "--"; everything after "--" is a
// file. Qt's own options (-platform xcb, -session ID, -style fusion...) are kept apart for Qt,
// so that Qt never reads a file as one of them.
struct CommandLine {
    enum class Action {
        Run,      // start, or hand the files to a running copy
        Help,     // print usageText() and end with 0
        Version,  // print versionText() and end with 0
        Error,    // print errorText() to stderr and end with 2
    };
    enum class Error { None, UnknownOption, MissingValue };

    Action action = Action::Run;
    Error error = Error::None;
    // The argument that made the error, as given.
    QByteArray badArgument;
    // --soundfont FILE made absolute against the current folder; empty when not given.
    QByteArray soundFont;
    // The files, each made absolute against the current folder, as bytes: a name need not be
    // text, and the running copy that may take them has another current folder.
    QList<QByteArray> files;
    // Qt's options with their values, in the order given, for QApplication's argv.
    QList<QByteArray> qtArguments;
};

// Reads argv[1..argc-1]; argv[0] is the program. The first --help, --version or error decides
// the action, and reading stops there. A pure function of its arguments.
CommandLine parseCommandLine(int argc, const char* const* argv, const QByteArray& currentDir);

// The texts to print, in the user's language; each ends with a line feed.
QString usageText();
QString versionText();
QString errorText(const CommandLine& commandLine);

}  // namespace tunelet
