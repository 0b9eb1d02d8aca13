#include "platform/inifile.h"

#include "platform/atomicfile.h"
#include "platform/error.h"

#include <QCoreApplication>
#include <QFile>

namespace tunelet::platform {

namespace {

struct Line {
    qsizetype begin = 0;  // first byte of the line
    qsizetype end = 0;    // one past its text, before any "\r\n" or "\n"
    qsizetype next = 0;   // first byte of the following line
};

Line lineAt(const QByteArray& text, qsizetype begin) {
    Line line{begin, text.size(), text.size()};
    const qsizetype newline = text.indexOf('\n', begin);
    if (newline >= 0) {
        line.next = newline + 1;
        line.end = newline > begin && text[newline - 1] == '\r' ? newline - 1 : newline;
    } else if (line.end > begin && text[line.end - 1] == '\r') {
        // A CR the file ends in is a CR LF cut short: a write that adds a line after it completes
        // it, and what the line holds must read the same before and after.
        --line.end;
    }
    return line;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView v) {
    while (!v.isEmpty() && isBlank(v.front())) {
        v = v.sliced(1);
    }
    while (!v.isEmpty() && isBlank(v.back())) {
        v.chop(1);
    }
    return v;
}

bool sameName(QByteArrayView a, QByteArrayView b) {
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// The name of a "[name]" line, or nullopt when the line is not a section header.
std::optional<QByteArrayView> sectionName(QByteArrayView line) {
    line = trimmed(line);
    if (line.isEmpty() || line.front() != '[') {
        return std::nullopt;
    }
    const qsizetype close = line.indexOf(']');
    if (close < 0) {
        return std::nullopt;
    }
    return trimmed(line.sliced(1, close - 1));
}

struct KeyLine {
    QByteArrayView name;
    QByteArrayView value;
};

std::optional<KeyLine> keyLine(QByteArrayView line) {
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) {
        return std::nullopt;
    }
    return KeyLine{trimmed(line.first(eq)), trimmed(line.sliced(eq + 1))};
}

// Where a key stands, or where it would be added.
struct Place {
    std::optional<Line> key;          // the first line holding the key
    std::optional<qsizetype> insert;  // after the section's last entry, when the key is missing
    KeyLine found;
};

Place locate(const QByteArray& text, QByteArrayView section, QByteArrayView key) {
    Place place;
    bool inSection = false;
    for (qsizetype pos = 0; pos < text.size();) {
        const Line line = lineAt(text, pos);
        const QByteArrayView view(text.constData() + line.begin, line.end - line.begin);
        if (const auto name = sectionName(view)) {
            inSection = sameName(*name, section);
            if (inSection && !place.insert) {
                place.insert = line.next;
            }
        } else if (inSection) {
            if (!trimmed(view).isEmpty()) {
                place.insert = line.next;
            }
            if (const auto entry = keyLine(view); entry && sameName(entry->name, key)) {
                place.key = line;
                place.found = *entry;
                return place;
            }
        }
        pos = line.next;
    }
    return place;
}

// CR, LF or NUL would end the line early and let the rest be read as lines of their own.
bool fitsOnOneLine(const QByteArray& text) {
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

QByteArray lineEnding(const QByteArray& text) {
    const qsizetype newline = text.indexOf('\n');
    return newline > 0 && text[newline - 1] == '\r' ? QByteArray("\r\n") : QByteArray("\n");
}

// What ends the last line before a line is added after it: nothing when it has its line end, only
// an LF after the CR it ends in (read as a CR LF cut short already), else the file's line end.
QByteArray endOfLastLine(const QByteArray& text, const QByteArray& eol) {
    if (text.isEmpty() || text.endsWith('\n')) {
        return {};
    }
    return text.endsWith('\r') ? QByteArray("\n") : eol;
}

// Whether text is empty or an INI file: its first line that says anything opens a section, and
// every line is blank, a comment, a section's name or a key's. What a link in the settings
// file's place leads to is replaced only then: a password list or a script stays as it is.
bool readsAsIni(const QByteArray& text) {
    if (text.contains('\0')) {
        return false;
    }
    bool inSection = false;
    for (qsizetype pos = 0; pos < text.size();) {
        const Line line = lineAt(text, pos);
        const QByteArrayView view =
            trimmed(QByteArrayView(text.constData() + line.begin, line.end - line.begin));
        pos = line.next;
        if (view.isEmpty() || view.front() == ';' || view.front() == '#') {
            continue;
        }
        if (view.front() == '[' && view.back() == ']') {
            inSection = true;
            continue;
        }
        const std::optional<KeyLine> entry = keyLine(view);
        if (!inSection || !entry || entry->name.isEmpty()) {
            return false;
        }
    }
    return true;
}

}  // namespace

const QByteArray& IniFile::content() {
    if (!content_) {
        content_ = readRegularFile(path_).data;
    }
    return *content_;
}

QByteArray IniFile::ReadString(const QByteArray& section, const QByteArray& key,
                               const QByteArray& defaultValue) {
    const Place place = locate(content(), section, key);
    if (!place.key) {
        return defaultValue;
    }
    return place.found.value.first(std::min(place.found.value.size(), kMaxValueBytes))
        .toByteArray();
}

void IniFile::WriteString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& value) {
    if (!fitsOnOneLine(section) || !fitsOnOneLine(key) || !fitsOnOneLine(value)) {
        return;
    }
    QByteArray written;
    const auto withEntry = [&](QByteArray text) {
        const QByteArray eol = lineEnding(text);
        const QByteArray entry = key + '=' + value;
        const Place place = locate(text, section, key);
        if (place.key) {
            text.replace(place.key->begin, place.key->end - place.key->begin, entry);
        } else if (place.insert) {
            // A section whose last line has no line end gets one before the new entry.
            const QByteArray lineEnd =
                *place.insert == text.size() ? endOfLastLine(text, eol) : QByteArray();
            text.insert(*place.insert, lineEnd + entry + eol);
        } else {
            text += endOfLastLine(text, eol) + '[' + section + ']' + eol + entry + eol;
        }
        written = text;
        return text;
    };
    const bool ok = updateFileAtomically(path_, withEntry, readsAsIni);
    if (!ok) {
        throw Error(
            QCoreApplication::translate("tunelet::platform::IniFile", "Unable to write to %1")
                .arg(QFile::decodeName(path_)));
    }
    content_ = std::move(written);
}

}  // namespace tunelet::platform
