/*
 * Turns slash-separated text into node addresses and does the arithmetic on them. Parse cuts the
 * text at slashes and passes every non-empty segment through CheckKey, which in turn relies on
 * ValidUtf8. The other ways to build or extend a path take keys as they come and apply neither the
 * key rules nor the depth limit, so their callers must hold checked keys. As no checked key
 * contains '/', the text from str() splits back into the same keys.
 */
#include "database/Path.h"

#include <fmt/format.h>

namespace database {
namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not a valid one (overlong forms, surrogates
// and code points above U+10FFFF included).
std::size_t SequenceLength(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) return 1;
    std::size_t n;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // Must come before the loop below, which reads n - 1 bytes past i without looking at the size
    // again.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts with cp = 3 and ends as (3 << 6) |
        // 0x29 = 0xE9.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Smallest code point that needs n bytes, indexed by n. C0 AF decodes to 0x2F with n = 2,
    // which is below 0x80, so it is refused as overlong.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

bool ValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = SequenceLength(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::size_t CharCount(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++count) {
        std::size_t n = SequenceLength(s, i);
        // An invalid byte counts as one character, which also keeps the loop moving.
        i += n ? n : 1;
    }
    return count;
}

Status CheckKey(std::string_view key) {
    if (key.empty()) return Fail(Code::invalid_path, "a key cannot be empty");
    if (key.size() > Limits::kMaxKeyBytes)
        return Fail(Code::invalid_path, fmt::format("the key \"{}...\" is {} bytes long; at most {} are allowed",
                                                    key.substr(0, 24), key.size(), Limits::kMaxKeyBytes));
    if (!ValidUtf8(key)) return Fail(Code::invalid_path, "a key is not valid UTF-8 text");
    // Read as unsigned: where char is signed, bytes of multi-byte characters would be negative and
    // fail the control character test.
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7F)
            return Fail(Code::invalid_path, fmt::format("the key {:?} holds a control character", key));
        if (c == '/' || c == '.' || c == '#' || c == '$' || c == '[' || c == ']')
            return Fail(Code::invalid_path,
                        fmt::format("the key {:?} holds '{}'; keys cannot hold / . # $ [ ]", key, char(c)));
    }
    return {};
}

Result<Path> Path::Parse(std::string_view text) {
    std::vector<std::string> keys;
    std::size_t i = 0;
    // With "A//b/", i goes 0, 2, 3, 5 and then 6, which ends the loop; the segments at 2 and 5 are
    // empty and skipped.
    while (i <= text.size()) {
        std::size_t j = text.find('/', i);
        if (j == std::string_view::npos) j = text.size();
        std::string_view key = text.substr(i, j - i);
        if (!key.empty()) {
            // A Status is true when it holds a failure.
            if (Status s = CheckKey(key))
                return Fail(s.code, fmt::format("path {:?}: {}", text.substr(0, 200), s.message));
            keys.emplace_back(key);
            if (keys.size() > Limits::kMaxDepth)
                return Fail(Code::invalid_path,
                            fmt::format("path {:?} is more than {} keys deep", text.substr(0, 200), Limits::kMaxDepth));
        }
        i = j + 1;
    }
    return Path(std::move(keys));
}

Path Path::FromKeys(std::vector<std::string> keys) { return Path(std::move(keys)); }

Path Path::Parent() const {
    // The root is its own parent; end() - 1 below needs at least one key.
    if (keys_.empty()) return *this;
    return Path(std::vector<std::string>(keys_.begin(), keys_.end() - 1));
}

Path Path::Child(std::string key) const {
    Path p = *this;
    p.keys_.push_back(std::move(key));
    return p;
}

Path Path::Join(const Path& sub) const {
    Path p = *this;
    p.keys_.insert(p.keys_.end(), sub.keys_.begin(), sub.keys_.end());
    return p;
}

Path Path::Tail(std::size_t n) const {
    if (n >= keys_.size()) return Path();
    return Path(std::vector<std::string>(keys_.begin() + static_cast<std::ptrdiff_t>(n), keys_.end()));
}

bool Path::Contains(const Path& other) const {
    if (other.keys_.size() < keys_.size()) return false;
    // Whole keys are compared, so "ab" does not contain "abc", as a text prefix test would say.
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] != other.keys_[i]) return false;
    return true;
}

std::string Path::str() const {
    std::string s;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (i) s += '/';
        s += keys_[i];
    }
    return s;
}

}  // namespace database
