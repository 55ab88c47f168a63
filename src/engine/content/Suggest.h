#pragma once
// "Did you mean" for content errors: the known name nearest to a mistyped one.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The name of `known` nearest to `wrong` (by edits, ignoring case), when it is near enough to be the
/// one meant; otherwise empty.
std::string Nearest(std::string_view wrong, const std::vector<std::string>& known);

}  // namespace engine
