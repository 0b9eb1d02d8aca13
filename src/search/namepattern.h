#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tunelet::platform {

// A file-name wildcard ('*' any run of bytes, '?' one byte) compared ignoring the case of ASCII
// letters. Names are bytes of any encoding, so no other folding is attempted. As on the system
// this player comes from, a trailing ".*" also matches names without a dot ("*.*" matches all).
class NamePattern {
  public:
    NamePattern() = default;
    explicit NamePattern(QByteArray pattern);

    [[nodiscard]] bool matches(QByteArrayView name) const;
    [[nodiscard]] const QByteArray& text() const { return pattern_; }

  private:
    // Every name of a volume is matched against the patterns of a scan, so the two shapes a
    // scan uses skip the general matcher.
    enum class Shape { General, Everything, Suffix };

    QByteArray pattern_;
    QByteArray stem_;  // the pattern without its trailing ".*", when it has one
    bool hasDotStar_ = false;
    Shape shape_ = Shape::General;
};

}  // namespace tunelet::platform
