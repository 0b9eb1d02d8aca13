#include "search/namepattern.h"

#include <algorithm>
#include <utility>

namespace tunelet::platform {

namespace {

constexpr char fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Greedy matching with one backtrack point: linear in practice and never recursive, so a
// pathological pattern cannot exhaust the stack.
bool wildcardMatch(const QByteArray& pattern, QByteArrayView name) {
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype starP = -1;
    qsizetype starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace

NamePattern::NamePattern(QByteArray pattern) : pattern_(std::move(pattern)) {
    hasDotStar_ = pattern_.endsWith(".*");
    if (hasDotStar_) {
        stem_ = pattern_.left(pattern_.size() - 2);
    }
    const QByteArrayView rest =
        QByteArrayView(pattern_).sliced(std::min<qsizetype>(1, pattern_.size()));
    if (pattern_ == "*" || pattern_ == "*.*") {
        shape_ = Shape::Everything;
    } else if (pattern_.startsWith('*') && !rest.contains('*') && !rest.contains('?')) {
        shape_ = Shape::Suffix;
    }
}

bool NamePattern::matches(QByteArrayView name) const {
    if (shape_ == Shape::Everything) {
        return true;
    }
    if (shape_ == Shape::Suffix) {
        const qsizetype length = pattern_.size() - 1;
        if (name.size() < length) {
            return false;
        }
        const char* tail = name.data() + (name.size() - length);
        for (qsizetype i = 0; i < length; ++i) {
            if (fold(tail[i]) != fold(pattern_[i + 1])) {
                return false;
            }
        }
        return true;
    }
    if (hasDotStar_ && !name.contains('.') && wildcardMatch(stem_, name)) {
        return true;
    }
    return wildcardMatch(pattern_, name);
}

}  // namespace tunelet::platform
