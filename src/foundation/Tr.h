#pragma once
// Texts by language key, and the inline icons texts embed.
//
// Tr is the short form of LanguageManager::GetText (foundation/Language.h): the key's text in the current
// language, else the default language's, else "Have no key " and the key, never an empty label.
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Language.h"

namespace redoubt {

/// The text of a language key.
std::string Tr(std::string_view key);
/// `format` with {0}, {1}, ... replaced by `values` as they stand; other braces are left alone.
std::string FormatText(std::string_view format, const std::vector<std::string>& values);
/// Forgets the tables and the current language, so the next look-up reads them again.
void ReloadTexts();

/// The rich-text tags of the currency icons that texts embed.
using TextIcon = language::TextIcon;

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
