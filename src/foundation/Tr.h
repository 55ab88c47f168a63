#pragma once
// Texts by language key, and the inline icons texts embed.
//
// The language tables and their manager arrive with the localization; until then Tr reads the keys the
// interface uses from content/text/foundation.tsv and boards.tsv, tables in the tables' own format (a header of
// "key" and the language names, then one key a line, cells split at tabs) whose first language is the
// one shown. A key that is not there reads "Have no key " and the key, never an empty label.
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Registry.h"

namespace redoubt {

/// The text of a language key.
std::string Tr(std::string_view key);
/// `format` with {0}, {1}, ... replaced by `values` as they stand; other braces are left alone.
std::string FormatText(std::string_view format, const std::vector<std::string>& values);
/// Forgets the table, so the next look-up reads it again.
void ReloadTexts();

/// The rich-text tags of the currency icons that texts embed.
struct TextIcon {
    static inline const std::string gold = "<sprite name=\"ui/icon_gold\">";
    static inline const std::string energy = "<sprite name=\"ui/icon_energy\">";
    static inline const std::string star = "<sprite name=\"ui/star_full\">";
    static inline const std::string battlePassPoint = "<sprite name=\"ui/icon_pass_points\">";
    static inline const std::string vipPoint = "<sprite name=\"ui/icon_vip_points\">";
    static inline const std::string money = "<sprite name=\"ui/icon_coin\">";
};

/// Shows the text of `key` on its object's Text when enabled; with `keyFormats`, the key's text is a
/// format whose {0}, {1}, ... are those texts as they stand.
class TrText : public engine::Component {
public:
    std::string key;
    std::vector<std::string> keyFormats;
    FIELDS(key, keyFormats)

    void OnEnable() override { SetText(); }
    void SetText();
};

}  // namespace redoubt
