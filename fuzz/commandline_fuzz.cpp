// Takes arbitrary bytes as a command line (arguments split at NUL bytes): whatever they hold, each
// file and the SoundFont come out absolute, an error names an argument that was given, and the
// texts to print can be made.
#include "app/commandline.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    static const char program[] = "tunelet";
    std::vector<const char*> argv{program};
    for (std::size_t start = 0; start < text.size();) {
        argv.push_back(&text[start]);
        while (text[start] != '\0') {
            ++start;
        }
        ++start;
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size() - 1);
    const tunelet::CommandLine line = tunelet::parseCommandLine(argc, argv.data(), "/current");
    for (const QByteArray& file : line.files) {
        if (!file.startsWith('/')) {
            std::abort();
        }
    }
    if (!line.soundFont.isEmpty() && !line.soundFont.startsWith('/')) {
        std::abort();
    }
    if (line.action == tunelet::CommandLine::Action::Error) {
        bool given = false;
        for (int i = 1; i < argc; ++i) {
            given = given || line.badArgument == argv[static_cast<std::size_t>(i)];
        }
        if (!given || tunelet::errorText(line).isEmpty()) {
            std::abort();
        }
    }
    return 0;
}
