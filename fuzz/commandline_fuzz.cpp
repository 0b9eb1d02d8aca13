// Takes arbitrary bytes as a command line (arguments split at NUL bytes): every file it names is
// absolute, whatever the arguments hold.
#include "app/commandline.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    std::vector<char*> argv;
    static char program[] = "tunelet";
    argv.push_back(program);
    for (std::size_t start = 0; start < text.size();) {
        argv.push_back(&text[start]);
        while (text[start] != '\0') {
            ++start;
        }
        ++start;
    }
    argv.push_back(nullptr);
    const QList<QByteArray> files = tunelet::commandLineFiles(static_cast<int>(argv.size() - 1),
                                                              argv.data(), "/current/folder");
    for (const QByteArray& file : files) {
        if (!file.startsWith('/')) {
            std::abort();
        }
    }
    return 0;
}
