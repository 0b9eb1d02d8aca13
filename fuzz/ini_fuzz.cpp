// Reads arbitrary bytes as setup.ini, then writes a key into it: nothing read is longer than a
// value may be, and a plain key written reads back as written, whatever the file held before.
#include "platform/error.h"
#include "platform/inifile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Fixture {
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
    QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("setup.ini")));
};

bool isPlainKey(const QByteArray& key) {
    if (key.isEmpty()) {
        return false;
    }
    return std::ranges::all_of(
        key, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; });
}

bool isPlainValue(const QByteArray& value) {
    return value.size() <= tunelet::platform::IniFile::kMaxValueBytes && !value.contains('\r') &&
           !value.contains('\n') && !value.contains('\0') && value.trimmed() == value &&
           !value.contains('\t');
}

}  // namespace

// The input: a key's length and a value's length (one byte each), the key, the value, then the
// file's content.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    if (size < 2) {
        return 0;
    }
    const std::size_t keyLength = std::min<std::size_t>(data[0] % 16, size - 2);
    const std::size_t valueLength = std::min<std::size_t>(data[1] % 64, size - 2 - keyLength);
    const auto* bytes = reinterpret_cast<const char*>(data) + 2;
    const QByteArray key(bytes, static_cast<qsizetype>(keyLength));
    const QByteArray value(bytes + keyLength, static_cast<qsizetype>(valueLength));
    const QByteArray content(bytes + keyLength + valueLength,
                             static_cast<qsizetype>(size - 2 - keyLength - valueLength));
    {
        QFile file(QFile::decodeName(fixture.path));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        file.write(content);
    }
    tunelet::platform::IniFile ini(fixture.path);
    for (const char* k : {"TOP", "LEFT", "FTYPE", "DIR", "setup"}) {
        if (ini.ReadString("SETUP", k, {}).size() > tunelet::platform::IniFile::kMaxValueBytes) {
            std::abort();
        }
    }
    try {
        ini.WriteString("SETUP", key, value);
    } catch (const tunelet::Error&) {
        return 0;
    }
    if (isPlainKey(key) && isPlainValue(value)) {
        tunelet::platform::IniFile again(fixture.path);
        if (again.ReadString("setup", key.toLower(), "<none>") != value) {
            std::abort();
        }
    }
    return 0;
}
