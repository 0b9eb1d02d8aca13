#include "platform/namepattern.h"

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
    // starP is the latest star seen, or -1 while there is none; starN is where the text after that
    // star is currently tried.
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
            // Lets the star take one more byte and retries. For "*ab" on "aab", 'b' fails against
            // the second 'a', so matching restarts at index 1 and succeeds.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, and stars left over match the empty run.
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
}

bool NamePattern::matches(QByteArrayView name) const {
    if (hasDotStar_ && !name.contains('.') && wildcardMatch(stem_, name)) {
        return true;
    }
    return wildcardMatch(pattern_, name);
}

}  // namespace tunelet::platform
