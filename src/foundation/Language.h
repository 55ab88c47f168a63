#pragma once
// Localized texts by key.
//
// The language tables are tab-separated text files under content/text/: a header line of the key column's
// title and the language names, then one key a line with its text in each language. The data asset
// "LanguageAssets" lists them in the order they merge, names the default language and the rules that pick
// a first language from the system's. The current language is saved as the plain text "Language".
//
//   key                 English                     German
//   notice_notEnoughGold  Not enough gold {0}.\nBuy more?   Nicht genug Gold {0}.\nMehr kaufen?
//
// In a cell, \n is a line break and double quotes vanish; a trailing empty cell cannot be written (lines
// are trimmed), so a missing text falls back to the default language's.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Registry.h"

namespace redoubt::language {

/// A first-start rule: a system language ("de", as the device reports it) and the table's language name.
struct RegionDefault {
    std::string region;
    std::string language;
    FIELDS(region, language)
};

using Table = std::map<std::string, std::map<std::string, std::string>>;  ///< language → key → text

class LanguageAssets : public engine::DataAsset {
public:
    std::string path;                      ///< Where the tables are authored; not read by the game.
    std::vector<std::string> textAssets;   ///< Table files under the content folder, in merge order.
    std::string languageDefault = "English";
    std::vector<RegionDefault> regionDefaults;
    FIELDS(path, textAssets, languageDefault, regionDefaults)

    const std::string& pathSource() const { return path; }
    /// The merged tables, read on first use.
    const Table& DictionaryLanguage() const;
    /// The language of the first rule for the system language; `languageDefault` when none matches.
    std::string LanguageDefault() const;
    void LoadData() const;

    /// Reads one table's text (file `name` is for the log) into `into`.
    static void ParseTable(std::string_view text, const std::string& name, Table& into);

private:
    mutable Table dictionary_;
};

/// The access point: the current language and the texts of keys.
class LanguageManager {
public:
    static constexpr const char* kSaveKey = "Language";
    static constexpr const char* kAsset = "LanguageAssets";

    /// The tables in use, loaded on first use; null when there are none.
    static const LanguageAssets* Assets();
    /// Uses these tables instead of the asset (null: back to the asset).
    static void UseAssets(const LanguageAssets* assets);

    static std::string language();
    /// Caches and saves the language, then tells the listeners.
    static void SetLanguage(const std::string& name);

    static std::string GetText(const std::string& key);
    static std::string GetText(const std::string& key, const std::string& language);
    /// Forgets the tables and the current language: both are read again on next use.
    static void Reload();

    /// The system's language as the device reports it; replaceable for tests.
    static inline std::function<std::string()> systemLanguage;

    // Listeners called after the language was set; removed by their owner.
    static void AddLanguageChanged(const void* owner, std::function<void()> fn);
    static void RemoveLanguageChanged(const void* owner);
};

/// `format` with {0}, {1}, ... replaced by `values` as they stand; other braces stay.
std::string Format(std::string_view format, const std::vector<std::string>& values);

/// A label that shows a key's text and follows language changes. With `keyFormats`, the key's text is a
/// format whose placeholders take those texts as they stand.
class LanguageText final : public engine::Component {
public:
    std::string key;
    std::vector<std::string> keyFormats;
    FIELDS(key, keyFormats)

    void Start() override;
    void OnDestroy() override;
    void SetText();
};

/// The rich-text tags of the currency icons that texts embed.
struct TextIcon {
    static inline const std::string gold = "<sprite name=\"gold\">";
    static inline const std::string energy = "<sprite name=\"energy\">";
    static inline const std::string star = "<sprite name=\"star\">";
    static inline const std::string battlePassPoint = "<sprite name=\"battlePassPoint\">";
    static inline const std::string vipPoint = "<sprite name=\"vipPoint\">";
    static inline const std::string money = "<sprite name=\"money\">";
    static inline const std::string person = "<sprite name=\"person\">";
};

}  // namespace redoubt::language
