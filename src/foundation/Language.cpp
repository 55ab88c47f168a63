/*
 * Serves the game's texts by key and language, and keeps labels up to date when the language
 * changes. Tab-separated files are parsed on first use into a table of languages, each a map from
 * key to text. GetText picks the current language's map and falls back to the default language,
 * then to a "Have no key" message. The choice of language, the override assets and the listeners
 * are shared state of this file; SetLanguage stores the choice and then calls the listeners, among
 * them the LanguageText components that have started.
 */
#include "foundation/Language.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "engine/ui/Text.h"
#include "foundation/SavePrefs.h"
#include "platform/Device.h"

namespace redoubt::language {

REGISTER_DATA(LanguageAssets)
REGISTER_COMPONENT(LanguageText)

namespace {

// The result is a view into the same text, so that text must outlive it.
std::string_view Trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Empty parts are kept so that columns stay in place: "a", tab, tab, "b" gives three parts. There
// is at least one part even for an empty text, so cells[0] exists for any row.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (true) {
        size_t next = s.find(sep, at);
        out.push_back(s.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) break;
        at = next + 1;
    }
    return out;
}

// "\n" (a backslash and n) becomes a line break; double quotes vanish.
std::string Cell(std::string_view cell) {
    std::string out;
    out.reserve(cell.size());
    for (size_t i = 0; i < cell.size(); ++i) {
        // A lone backslash at the end, or one before another letter, is copied as it is.
        if (cell[i] == '\\' && i + 1 < cell.size() && cell[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else if (cell[i] != '"') {
            out += cell[i];
        }
    }
    return out;
}

std::string ReplaceMarks(std::string s) {
    // "a[*]b" becomes two lines. The search goes on behind the line break just put in.
    for (size_t at = s.find("[*]"); at != std::string::npos; at = s.find("[*]", at + 1)) s.replace(at, 3, "\n");
    return s;
}

// g_missing has a meaning only once g_assetsRead is true.
bool g_assetsRead = false, g_missing = false;
// Not owned: whoever sets it must keep the assets alive until they are replaced.
const LanguageAssets* g_override = nullptr;
// Empty until first asked for, and again after UseAssets or Reload.
std::optional<std::string> g_language;
// The owner pointer is only compared, never followed.
std::vector<std::pair<const void*, std::function<void()>>> g_listeners;

}  // namespace

// ---- tables

void LanguageAssets::ParseTable(std::string_view text, const std::string& name, Table& into) {
    std::vector<std::string> languages;  // by column; [0] is the key column
    bool header = true;
    int lineNo = 0;
    for (std::string_view raw : Split(text, '\n')) {
        ++lineNo;
        // Removes the \r of Windows line ends, and trailing tabs as well, so a row whose last
        // cells are empty counts as short below.
        std::string_view line = Trim(raw);
        if (header) {
            header = false;
            for (auto cell : Split(line, '\t')) {
                std::string lang(Trim(cell));
                // The search starts behind the key column, whose title may equal a language name.
                if (languages.size() > 0 && std::find(languages.begin() + 1, languages.end(), lang) != languages.end())
                    spdlog::warn("Exist key {}", lang);
                // A repeated language is still added, so that later columns keep their numbers.
                // Both columns fill one map, and the left one wins.
                languages.push_back(lang);
            }
            // Makes a map for each language even if no row has text for it.
            for (size_t c = 1; c < languages.size(); ++c) into[languages[c]];
            continue;
        }
        if (line.empty()) continue;
        auto cells = Split(line, '\t');
        // Taken as it stands: unlike the texts, the key keeps its quotes and any spaces before the
        // tab.
        std::string key(cells[0]);
        for (size_t c = 1; c < languages.size(); ++c) {
            if (c >= cells.size()) {
                spdlog::error("{}:{}: the row of '{}' has no text for {} (column {} of {})", name, lineNo, key,
                              languages[c], c + 1, languages.size());
                // No entry is made, so GetText can fall back to the default language for this key.
                // An empty cell between two tabs does make an entry, an empty text, and that
                // counts as found.
                continue;
            }
            auto& texts = into[languages[c]];
            if (!texts.emplace(key, Cell(cells[c])).second) spdlog::warn("Exist key {} ({})", key, name);
        }
    }
}

void LanguageAssets::LoadData() const {
    dictionary_.clear();
    for (auto& file : textAssets) {
        auto full = engine::Content::Get().contentDir() / file;
        std::ifstream in(full, std::ios::binary);
        if (!in) {
            spdlog::error("Language table {} cannot be read", file);
            // The other files are still loaded.
            continue;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        Table one;
        // Each file gets a table of its own first, so a key repeated inside a file is reported
        // with the file's name. In the merge below, the file listed earlier wins.
        ParseTable(ss.str(), file, one);
        for (auto& [lang, texts] : one) {
            auto& merged = dictionary_[lang];
            for (auto& [key, text] : texts)
                if (!merged.emplace(key, text).second) spdlog::warn("{}", key);
        }
    }
}

const Table& LanguageAssets::DictionaryLanguage() const {
    // Loaded on first use. If no file could be read the dictionary stays empty, and the next call
    // tries again.
    if (dictionary_.empty()) LoadData();
    return dictionary_;
}

std::string LanguageAssets::LanguageDefault() const {
    std::string system = LanguageManager::systemLanguage ? LanguageManager::systemLanguage()
                                                         : platform::Device::SystemLanguage();
    // The first matching region wins; languageDefault covers the systems that are not listed.
    for (auto& r : regionDefaults)
        if (r.region == system) return r.language;
    return languageDefault;
}

// ---- LanguageManager

const LanguageAssets* LanguageManager::Assets() {
    if (g_override) return g_override;
    // Asked of the content each time (a look-up in its table once loaded): content that is read again
    // makes a new asset, so a pointer kept here could outlive it.
    auto& content = engine::Content::Get();
    if (!g_assetsRead) {
        g_assetsRead = true;
        // Asked once and remembered until Reload, so absent assets are not requested again with
        // each text.
        g_missing = !content.HasData(kAsset);
    }
    return g_missing ? nullptr : content.Data<LanguageAssets>(kAsset);
}

// Null goes back to the content's assets. The remembered language is dropped because the default
// may differ in the new assets. Listeners are not called.
void LanguageManager::UseAssets(const LanguageAssets* assets) {
    g_override = assets;
    g_language.reset();
}

std::string LanguageManager::language() {
    if (!g_language) {
        const LanguageAssets* a = Assets();
        // The default of the assets is handed over as the fallback for a missing saved choice;
        // "English" stands in when there are no assets.
        g_language = SavePrefs::GetString(kSaveKey, a ? a->LanguageDefault() : std::string("English"));
    }
    return *g_language;
}

void LanguageManager::SetLanguage(const std::string& name) {
    // Set before the listeners run, since they fetch their texts through language(). The name is
    // not checked: GetText uses the default language's table for one it does not know.
    g_language = name;
    SavePrefs::SetString(kSaveKey, name);
    auto listeners = g_listeners;  // a listener may add or remove
    for (auto& [owner, fn] : listeners) fn();
}

std::string LanguageManager::GetText(const std::string& key) { return GetText(key, language()); }

std::string LanguageManager::GetText(const std::string& key, const std::string& lang) {
    const LanguageAssets* a = Assets();
    if (!a) return "Have no key " + key;
    const Table& t = a->DictionaryLanguage();
    std::string def = a->LanguageDefault();
    auto in = t.find(lang);
    // An unknown language uses the default table from the start. The second look-up below is for a
    // known language that lacks this one key.
    if (in == t.end()) in = t.find(def);
    if (in != t.end())
        if (auto k = in->second.find(key); k != in->second.end()) return ReplaceMarks(k->second);
    if (auto d = t.find(def); d != t.end())
        if (auto k = d->second.find(key); k != d->second.end()) return ReplaceMarks(k->second);
    return "Have no key " + key;
}

// Forgets whether the assets exist and which language was chosen; both are looked up again on next
// use. Override assets and listeners stay, and labels keep their text until they are next set.
void LanguageManager::Reload() {
    g_assetsRead = false;
    g_language.reset();
}

void LanguageManager::AddLanguageChanged(const void* owner, std::function<void()> fn) {
    g_listeners.emplace_back(owner, std::move(fn));
}

// Drops all entries of this owner, as one owner may have added several.
void LanguageManager::RemoveLanguageChanged(const void* owner) {
    g_listeners.erase(std::remove_if(g_listeners.begin(), g_listeners.end(), [&](auto& l) { return l.first == owner; }),
                      g_listeners.end());
}

// Puts values in place of numbered marks: "{0} of {1}" with "3" and "10" gives "3 of 10". A mark
// with no matching value, such as {2} here, and braces around anything but digits stay in the
// text.
std::string Format(std::string_view format, const std::vector<std::string>& values) {
    std::string out;
    out.reserve(format.size());
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '{') {
            size_t close = format.find('}', i);
            // The second test keeps out "{}": all_of is true for no digits, and stoul would then
            // throw.
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view digits = format.substr(i + 1, close - i - 1);
                if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                    size_t n = std::stoul(std::string(digits));
                    if (n < values.size()) {
                        out += values[n];
                        // Jumps to the closing brace. The inserted value is not scanned again, so
                        // braces inside it stay.
                        i = close;
                        continue;
                    }
                }
            }
        }
        out += format[i];
    }
    return out;
}

// ---- LanguageText

void LanguageText::Start() {
    // The listener captures this, so OnDestroy has to remove it under the same owner pointer.
    LanguageManager::AddLanguageChanged(this, [this] { SetText(); });
    SetText();
}

void LanguageText::OnDestroy() { LanguageManager::RemoveLanguageChanged(this); }

void LanguageText::SetText() {
    auto* label = gameObject().Get<engine::Text>();
    // Without a label or a key, whatever text is already there stays.
    if (!label || key.empty()) return;
    std::string text = LanguageManager::GetText(key);
    label->text = keyFormats.empty() ? text : Format(text, keyFormats);
}

}  // namespace redoubt::language
