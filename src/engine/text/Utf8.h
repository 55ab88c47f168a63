#pragma once
// UTF-8 in std::string: decoding code points, counting and trimming them.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

/// Decodes the code point at `i` and moves `i` past it; a broken sequence reads as U+FFFD, one byte.
char32_t Next(std::string_view s, size_t& i);
void Append(std::string& out, char32_t c);
size_t Count(std::string_view s);
/// Removes the last code point (the whole sequence), if any.
void PopBack(std::string& s);
/// The prefix holding at most `n` code points.
std::string_view Prefix(std::string_view s, size_t n);
/// One line of plain text as typed by someone else: control characters, direction marks and broken
/// sequences dropped (line breaks and tabs kept as spaces when `breaksAsSpaces`), spaces trimmed at both ends.
std::string PlainLine(std::string_view s, bool breaksAsSpaces = false);

}  // namespace engine::utf8
