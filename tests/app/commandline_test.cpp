// The command line as a pure function: options, files, Qt's options, and what ends the reading.
#include "app/commandline.h"

#include <gtest/gtest.h>

#include <vector>

namespace tunelet {
namespace {

using Action = CommandLine::Action;
using Error = CommandLine::Error;

// The program's name goes in front because argv[0] is no argument of the user's: no row expects
// "tunelet" among its files. The fixed folder is the base for relative names, so "a.mid" is
// expected as "/home/u/music/a.mid" while "/tmp/b.wav" stays as it is.
CommandLine parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "tunelet");
    // Unlike main's argv, this array has no null pointer after its last element, so the count
    // alone tells the parser where to stop.
    return parseCommandLine(static_cast<int>(arguments.size()), arguments.data(), "/home/u/music");
}

TEST(CommandLine, FilesAndOptions) {
    struct Case {
        std::vector<const char*> arguments;
        QList<QByteArray> files;
        QByteArray soundFont;
        QList<QByteArray> qtArguments;
    };
    // A value is taken as it comes, even with a dash in front: after "--soundfont", "-two.sf2" is
    // the SoundFont and no unknown option. Empty braces in a row mean that the field must stay
    // empty.
    const std::vector<Case> cases{
        {{}, {}, {}, {}},
        {{"a.mid", "/tmp/b.wav", "sub/c.mid"},
         {"/home/u/music/a.mid", "/tmp/b.wav", "/home/u/music/sub/c.mid"},
         {},
         {}},
        // "--" ends the options: a file may begin with a dash, and "--" itself then too.
        {{"--", "-x.wav", "--help", "--"},
         {"/home/u/music/-x.wav", "/home/u/music/--help", "/home/u/music/--"},
         {},
         {}},
        {{"-"}, {"/home/u/music/-"}, {}, {}},
        // The SoundFont, named before, between or after the files, in either spelling; the last
        // one counts.
        {{"--soundfont", "gm.sf2", "a.mid"}, {"/home/u/music/a.mid"}, "/home/u/music/gm.sf2", {}},
        {{"a.mid", "--soundfont=/sf/x.sf3", "b.mid"},
         {"/home/u/music/a.mid", "/home/u/music/b.mid"},
         "/sf/x.sf3",
         {}},
        {{"--soundfont", "one.sf2", "--soundfont", "-two.sf2"}, {}, "/home/u/music/-two.sf2", {}},
        {{"--", "--soundfont", "x.sf2"},
         {"/home/u/music/--soundfont", "/home/u/music/x.sf2"},
         {},
         {}},
        // Qt's own options go to Qt with their values, never among the files.
        {{"-platform", "xcb", "a.mid", "--style", "fusion", "-style=kvantum", "-reverse",
          "-session", "1234_5"},
         {"/home/u/music/a.mid"},
         {},
         {"-platform", "xcb", "--style", "fusion", "-style=kvantum", "-reverse", "-session",
          "1234_5"}},
        {{"--", "-platform", "xcb"}, {"/home/u/music/-platform", "/home/u/music/xcb"}, {}, {}},
    };
    for (const Case& c : cases) {
        // The EXPECTs below carry on after a failure, so the trace is what tells which row failed,
        // by its arguments.
        SCOPED_TRACE(QByteArrayList(c.arguments.begin(), c.arguments.end()).join(' ').constData());
        const CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.action, Action::Run);
        EXPECT_EQ(line.error, Error::None);
        EXPECT_EQ(line.files, c.files);
        EXPECT_EQ(line.soundFont, c.soundFont);
        // The order counts too: an option's value must directly follow it, as "xcb" follows
        // "-platform".
        EXPECT_EQ(line.qtArguments, c.qtArguments);
    }
}

TEST(CommandLine, TheFirstHelpVersionOrErrorDecides) {
    struct Case {
        std::vector<const char*> arguments;
        Action action;
        Error error;
        QByteArray badArgument;
    };
    const std::vector<Case> cases{
        {{"--help"}, Action::Help, Error::None, {}},
        {{"a.mid", "-h", "--bogus"}, Action::Help, Error::None, {}},
        {{"--version", "--help"}, Action::Version, Error::None, {}},
        {{"-x.wav"}, Action::Error, Error::UnknownOption, "-x.wav"},
        {{"--bogus", "--help"}, Action::Error, Error::UnknownOption, "--bogus"},
        {{"-help"}, Action::Error, Error::UnknownOption, "-help"},
        {{"--soundfonts", "x"}, Action::Error, Error::UnknownOption, "--soundfonts"},
        {{"a.mid", "--soundfont"}, Action::Error, Error::MissingValue, "--soundfont"},
        {{"--soundfont", ""}, Action::Error, Error::MissingValue, "--soundfont"},
        {{"--soundfont="}, Action::Error, Error::MissingValue, "--soundfont="},
        {{"-platform"}, Action::Error, Error::MissingValue, "-platform"},
        {{"--", "a.mid", "--help"}, Action::Run, Error::None, {}},
        // Export's options, each with its value; the files it needs.
        {{"a.mid", "--export"}, Action::Error, Error::MissingValue, "--export"},
        {{"--export", "out"}, Action::Error, Error::NoFiles, "--export"},
        {{"--export=out", "--"}, Action::Error, Error::NoFiles, "--export=out"},
        {{"--export", "o", "--format", "mp3", "a.mid"},
         Action::Error,
         Error::BadFormat,
         "--format"},
        {{"--export", "o", "--format=", "a.mid"}, Action::Error, Error::MissingValue, "--format="},
        {{"--export", "o", "--jobs", "0", "a.mid"}, Action::Error, Error::BadJobs, "--jobs"},
        {{"--export", "o", "--jobs=65", "a.mid"}, Action::Error, Error::BadJobs, "--jobs=65"},
        {{"--export", "o", "--jobs", "4x", "a.mid"}, Action::Error, Error::BadJobs, "--jobs"},
        {{"--export", "o", "--jobs", "+4", "a.mid"}, Action::Error, Error::BadJobs, "--jobs"},
        {{"--jobs", "2", "a.mid"}, Action::Error, Error::NeedsExport, "--jobs"},
        {{"--format=flac", "a.mid"}, Action::Error, Error::NeedsExport, "--format=flac"},
        {{"--formats", "flac"}, Action::Error, Error::UnknownOption, "--formats"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QByteArrayList(c.arguments.begin(), c.arguments.end()).join(' ').constData());
        const CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.error, c.error);
        EXPECT_EQ(line.badArgument, c.badArgument);
        if (c.action == Action::Error) {
            EXPECT_TRUE(errorText(line).contains(QString::fromUtf8(c.badArgument)));
            EXPECT_TRUE(errorText(line).contains(QString::fromUtf8(line.badValue)));
        }
    }
}

TEST(CommandLine, ExportTakesAFolderAFormatAndHowManyAtOnce) {
    struct Case {
        std::vector<const char*> arguments;
        QByteArray folder;
        media::SoundFormat format;
        int jobs;
        QList<QByteArray> files;
    };
    const std::vector<Case> cases{
        {{"--export", "out", "a.mid"},
         "/home/u/music/out",
         media::SoundFormat::Flac,
         0,
         {"/home/u/music/a.mid"}},
        {{"a.mid", "--export=/tmp/o", "--format", "OGG", "--jobs", "4", "b.wav"},
         "/tmp/o",
         media::SoundFormat::Ogg,
         4,
         {"/home/u/music/a.mid", "/home/u/music/b.wav"}},
        {{"--format=wav", "--jobs=64", "--export", "o", "--", "--x.mid"},
         "/home/u/music/o",
         media::SoundFormat::Wav,
         64,
         {"/home/u/music/--x.mid"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QByteArrayList(c.arguments.begin(), c.arguments.end()).join(' ').constData());
        const CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.action, Action::Export);
        EXPECT_EQ(line.exportDir, c.folder);
        EXPECT_EQ(line.format, c.format);
        EXPECT_EQ(line.jobs, c.jobs);
        EXPECT_EQ(line.files, c.files);
    }
}

TEST(CommandLine, UsageNamesEveryOptionAndTheFiles) {
    const QString usage = usageText();
    for (const char* option : {"--soundfont", "--export", "--format", "--jobs", "--help",
                               "--version", "--", "[ファイル...]"}) {
        EXPECT_TRUE(usage.contains(QString::fromUtf8(option))) << option;
    }
    EXPECT_TRUE(usage.endsWith(QLatin1Char('\n')));
    EXPECT_TRUE(versionText().startsWith(QStringLiteral("Tunelet ")));
}

}  // namespace
}  // namespace tunelet
