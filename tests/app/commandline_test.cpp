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
    // The reading goes from left to right and the first argument that decides wins. "-h" before
    // "--bogus" gives the help, "--bogus" before "--help" gives the error, and after "--" the word
    // "--help" decides nothing. The bad argument is kept as typed: "--soundfont=" is reported with
    // its equals sign.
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QByteArrayList(c.arguments.begin(), c.arguments.end()).join(' ').constData());
        const CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.error, c.error);
        EXPECT_EQ(line.badArgument, c.badArgument);
        // errorText is asked only where there is an error to describe; its wording is free as long
        // as it quotes the argument.
        if (c.action == Action::Error) {
            EXPECT_TRUE(errorText(line).contains(QString::fromUtf8(c.badArgument)));
        }
    }
}

TEST(CommandLine, UsageNamesEveryOptionAndTheFiles) {
    const QString usage = usageText();
    for (const char* option : {"--soundfont", "--help", "--version", "--", "[ファイル...]"}) {
        EXPECT_TRUE(usage.contains(QString::fromUtf8(option))) << option;
    }
    EXPECT_TRUE(usage.endsWith(QLatin1Char('\n')));
    // Only the start is compared, so a new version number does not break this test.
    EXPECT_TRUE(versionText().startsWith(QStringLiteral("Tunelet ")));
}

}  // namespace
}  // namespace tunelet
