#pragma once

#include <QByteArray>

#include <optional>

namespace tunelet::platform {

// One use of an INI file: created for a path, used for a few reads or writes, then dropped.
// Section and key names match without regard to letter case and blanks around names and values
// are ignored; the first of duplicate keys counts. A write replaces the file atomically and
// keeps every other line byte for byte; a settings file that is a link stays one, and only a
// regular file of the user's own that is empty or an INI file is written through it. Only a regular
// file of at most 1 MiB is read: anything else in its place reads as missing and refuses writes.
class IniFile {
  public:
    static constexpr qsizetype kMaxValueBytes = 2047;

    explicit IniFile(QByteArray path) : path_(std::move(path)) {}

    [[nodiscard]] const QByteArray& path() const { return path_; }

    // The key's value cut to kMaxValueBytes, or defaultValue when the file, section or key is
    // missing or unreadable.
    QByteArray ReadString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& defaultValue);

    // Throws tunelet::Error "Unable to write to <path>" when the file cannot be replaced. A
    // name or value holding CR, LF or NUL is not written at all (it would add lines of its own):
    // the key keeps its old value.
    void WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value);

  private:
    const QByteArray& content();

    QByteArray path_;
    std::optional<QByteArray> content_;
};

}  // namespace tunelet::platform
