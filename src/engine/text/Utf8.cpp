/*
 * Decodes and encodes UTF-8 one code point at a time. Count, Prefix and PlainLine step through
 * their input with Next, which moves on by at least one byte at each call, so their loops end on
 * broken input too and agree on where a code point begins.
 */
#include "engine/text/Utf8.h"

namespace engine::utf8 {

// `i` must lie inside `s`: the first byte is read without a check.
char32_t Next(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    // The lead byte's high bits give the number of bytes that follow; -1 marks a byte that cannot
    // start a sequence. For E2 82 AC that is 2: the lead leaves 0x2, then 0x82, then 0x20AC.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cont = byte(i + k);
        if ((cont & 0xC0) != 0x80) {
            // Moves one byte only, so the byte that broke the sequence is read again as a possible
            // start.
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (cont & 0x3F);
    }
    i += extra + 1;
    return c;
}

// Picks the shortest form: 0xE9 becomes C3 A9.
void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

size_t Count(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) Next(s, i);
    return n;
}

void PopBack(std::string& s) {
    if (s.empty()) return;
    size_t i = s.size() - 1;
    // Step back over continuation bytes, at most three.
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80 && s.size() - i < 4) --i;
    s.erase(i);
}

std::string_view Prefix(std::string_view s, size_t n) {
    size_t i = 0;
    for (size_t k = 0; k < n && i < s.size(); ++k) Next(s, i);
    // The result is a view into `s` and ends between two code points.
    return s.substr(0, i);
}

std::string PlainLine(std::string_view s, bool breaksAsSpaces) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        char32_t c = Next(s, i);
        // Must come before the control test, which would drop these characters.
        if (breaksAsSpaces && (c == '\n' || c == '\t' || c == '\r')) c = ' ';
        const bool control = c < 0x20 || (c >= 0x7f && c < 0xa0);
        const bool direction = c == 0x200e || c == 0x200f || c == 0x61c || (c >= 0x202a && c <= 0x202e) ||
                               (c >= 0x2066 && c <= 0x2069);
        if (!control && !direction && c != 0xfffd) Append(out, c);
    }
    // Spaces inside the line stay as they are; a line of nothing but spaces becomes empty.
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

}  // namespace engine::utf8
