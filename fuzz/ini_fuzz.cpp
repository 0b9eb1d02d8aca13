// Reads arbitrary bytes as setup.ini, as the window reads its settings, then writes a key into it.
// Nothing read is longer than a value may be, and a number reads as the C library reads it. A key
// and value that cannot be written leave the file byte for byte; one that can reads back as
// written (cut to a value's length), every other key keeps its value, every other line stays
// byte for byte, and writing it a second time changes nothing.
#include "platform/error.h"
#include "platform/inifile.h"
#include "platform/strtoint.h"
#include "windows/main/setupkeys.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace {

using tunelet::platform::IniFile;

constexpr const char* kSection = tunelet::setupkeys::kSection;

struct Fixture {
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
    QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("setup.ini")));
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "ini_fuzz: %s\n", what);
    std::abort();
}

QByteArray fileBytes(const QByteArray& path) {
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isPlainKey(const QByteArray& key) {
    if (key.isEmpty()) {
        return false;
    }
    return std::ranges::all_of(
        key, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; });
}

bool fitsOnOneLine(const QByteArray& text) {
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

bool isPlainValue(const QByteArray& value) {
    return fitsOnOneLine(value) && value.trimmed() == value && !value.contains('\t');
}

// StrToInt takes exactly what the C library's from_chars takes whole, and gives the same number.
void checkNumber(const QByteArray& text) {
    std::optional<int> ours;
    try {
        ours = tunelet::platform::StrToInt(text);
    } catch (const tunelet::Error&) {
    }
    int theirs = 0;
    const char* end = text.constData() + text.size();
    const auto [stop, error] = std::from_chars(text.constData(), end, theirs);
    const bool taken = error == std::errc() && stop == end;
    if (ours.has_value() != taken || (taken && *ours != theirs)) {
        fail("StrToInt and from_chars disagree");
    }
    if (ours && tunelet::platform::StrToInt(tunelet::platform::IntToStr(*ours)) != *ours) {
        fail("IntToStr does not read back");
    }
}

// Every line of before, but at most one, stands in after in the same order: byte for byte, but
// for a line end added to a last line that had none.
bool keepsOtherLines(const QByteArray& before, const QByteArray& after) {
    const QList<QByteArray> old = before.split('\n');
    const QList<QByteArray> now = after.split('\n');
    const qsizetype n = old.size();
    const qsizetype m = now.size();
    const bool lastOpen = !before.endsWith('\n');
    const auto same = [&](qsizetype i, qsizetype k) {
        return now[k] == old[i] || (i == n - 1 && lastOpen && now[k] == old[i] + '\r');
    };
    // matchedTo[i]: how far into now the first i old lines reach, matched as early as they can.
    std::vector<qsizetype> matchedTo(static_cast<std::size_t>(n) + 1, m + 1);
    matchedTo[0] = 0;
    for (qsizetype i = 0, k = 0; i < n; ++i) {
        while (k < m && !same(i, k)) {
            ++k;
        }
        if (k == m) {
            break;
        }
        matchedTo[static_cast<std::size_t>(i) + 1] = ++k;
    }
    // matchedFrom[i]: where in now the old lines from i on start, matched as late as they can.
    std::vector<qsizetype> matchedFrom(static_cast<std::size_t>(n) + 1, -1);
    matchedFrom[static_cast<std::size_t>(n)] = m;
    for (qsizetype i = n - 1, k = m - 1; i >= 0; --i) {
        while (k >= 0 && !same(i, k)) {
            --k;
        }
        if (k < 0) {
            break;
        }
        matchedFrom[static_cast<std::size_t>(i)] = k--;
    }
    if (matchedTo[static_cast<std::size_t>(n)] <= m) {
        return true;
    }
    for (qsizetype skip = 0; skip < n; ++skip) {
        const qsizetype to = matchedTo[static_cast<std::size_t>(skip)];
        const qsizetype from = matchedFrom[static_cast<std::size_t>(skip) + 1];
        if (to <= m && from >= 0 && to <= from) {
            return true;
        }
    }
    return false;
}

// What the window reads, and a few more: (section, key).
namespace key = tunelet::setupkeys;
constexpr std::array<std::pair<const char*, const char*>, 18> kProbes{{
    {key::kSection, key::kTop},
    {key::kSection, key::kLeft},
    {key::kSection, key::kFileType},
    {key::kSection, key::kContinue},
    {key::kSection, key::kRepeat},
    {key::kSection, key::kAllRepeat},
    {key::kSection, key::kOpenDir},
    {key::kSection, key::kAutoFind},
    {key::kSection, key::kAutoPlay},
    {key::kSection, key::kFront},
    {key::kSection, key::kSoundFont},
    {key::kSection, key::kLyricsLeft},
    {key::kSection, key::kLyricsTop},
    {key::kSection, key::kLyricsWidth},
    {key::kSection, key::kLyricsHeight},
    {"setup", "x"},
    {"OTHER", key::kTop},
    {"OTHER", "x"},
}};

std::vector<QByteArray> readProbes(const QByteArray& path) {
    IniFile ini(path);
    std::vector<QByteArray> values;
    for (const auto& [section, key] : kProbes) {
        values.push_back(ini.ReadString(section, key, "<none>"));
        if (values.back().size() > IniFile::kMaxValueBytes) {
            fail("a value read is longer than a value may be");
        }
    }
    return values;
}

}  // namespace

// The input: a key's length (one byte, up to 15), a value's length (two bytes, big-endian, up to
// 4095), the key, the value, then the file's content.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    if (size < 3) {
        return 0;
    }
    const std::size_t keyLength = std::min<std::size_t>(data[0] % 16, size - 3);
    const std::size_t valueLength =
        std::min<std::size_t>((data[1] << 8 | data[2]) % 4096, size - 3 - keyLength);
    const auto* bytes = reinterpret_cast<const char*>(data) + 3;
    const QByteArray key(bytes, static_cast<qsizetype>(keyLength));
    const QByteArray value(bytes + keyLength, static_cast<qsizetype>(valueLength));
    const QByteArray content(bytes + keyLength + valueLength,
                             static_cast<qsizetype>(size - 3 - keyLength - valueLength));
    {
        QFile file(QFile::decodeName(fixture.path));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(content) != content.size()) {
            return 0;
        }
    }
    const std::vector<QByteArray> before = readProbes(fixture.path);
    for (const QByteArray& read : before) {
        checkNumber(read);
    }
    checkNumber(value);
    (void)IniFile(fixture.path).ReadString(kSection, key, {});

    try {
        IniFile(fixture.path).WriteString(kSection, key, value);
    } catch (const tunelet::Error&) {
        if (fileBytes(fixture.path) != content) {
            fail("a refused write changed the file");
        }
        return 0;
    }
    const QByteArray written = fileBytes(fixture.path);
    if (!fitsOnOneLine(key) || !fitsOnOneLine(value)) {
        if (written != content) {
            fail("a key or value that would add lines was written");
        }
        return 0;
    }
    if (!keepsOtherLines(content, written)) {
        fail("a write changed more than one line");
    }
    if (!isPlainKey(key) || !isPlainValue(value)) {
        return 0;
    }
    if (IniFile(fixture.path).ReadString("setup", key.toLower(), "<none>") !=
        value.first(std::min(value.size(), IniFile::kMaxValueBytes))) {
        fail("a value written does not read back");
    }
    const std::vector<QByteArray> after = readProbes(fixture.path);
    for (std::size_t i = 0; i < kProbes.size(); ++i) {
        const auto& [section, probe] = kProbes[i];
        const bool theKey = QByteArrayView(section).compare(kSection, Qt::CaseInsensitive) == 0 &&
                            QByteArrayView(probe).compare(key, Qt::CaseInsensitive) == 0;
        if (!theKey && after[i] != before[i]) {
            fail("a write changed another key");
        }
    }
    IniFile(fixture.path).WriteString(kSection, key, value);
    if (fileBytes(fixture.path) != written) {
        fail("writing the same value again changed the file");
    }
    return 0;
}
