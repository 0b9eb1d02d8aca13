#pragma once

#include "engine/soundwriter.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tunelet {

// What the command line asks for: tunelet [--soundfont FILE] [--] [FILE...], --help, --version,
// and tunelet --export DIR [--format flac|wav|ogg] [--jobs N] FILE.... Options may stand before,
// between or after the files until "--"; everything after "--" is a file. An option's value
// follows it or comes after "=" (--jobs=4). Qt's own options (-platform xcb, -session ID, -style
// fusion...) are kept apart for Qt, so that Qt never reads a file as one of them.
struct CommandLine {
    static constexpr int kMaxJobs = 64;

    enum class Action {
        Run,      // start, or hand the files to a running copy
        Help,     // print usageText() and end with 0
        Version,  // print versionText() and end with 0
        Export,   // render the files into exportDir without a window
        Error,    // print errorText() to stderr and end with 2
    };
    enum class Error {
        None,
        UnknownOption,
        MissingValue,
        BadFormat,    // --format names no format (badValue)
        BadJobs,      // --jobs is not a number from 1 to kMaxJobs (badValue)
        NoFiles,      // --export without a file to export
        NeedsExport,  // --format or --jobs without --export
    };

    Action action = Action::Run;
    Error error = Error::None;
    // The argument that made the error, as given, and the value it was given.
    QByteArray badArgument;
    QByteArray badValue;
    // --soundfont FILE made absolute against the current folder; empty when not given.
    QByteArray soundFont;
    // The files, each made absolute against the current folder, as bytes: a name need not be
    // text, and the running copy that may take them has another current folder.
    QList<QByteArray> files;
    // Qt's options with their values, in the order given, for QApplication's argv.
    QList<QByteArray> qtArguments;
    // --export's folder, made absolute; what it writes, and how many files at once (0: one for
    // each of the machine's cores).
    QByteArray exportDir;
    media::SoundFormat format = media::SoundFormat::Flac;
    int jobs = 0;
};

// Reads argv[1..argc-1]; argv[0] is the program. The first --help, --version or error decides
// the action, and reading stops there. A pure function of its arguments.
CommandLine parseCommandLine(int argc, const char* const* argv, const QByteArray& currentDir);

// The texts to print, in the user's language; each ends with a line feed.
QString usageText();
QString versionText();
QString errorText(const CommandLine& commandLine);

}  // namespace tunelet
