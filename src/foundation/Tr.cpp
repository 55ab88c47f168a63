/*
 * Looks texts up by key through LanguageManager and fills numbered placeholders; TrText puts the
 * result on a label.
 */
#include "foundation/Tr.h"

#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "foundation/Language.h"
#include "engine/ui/Text.h"

namespace redoubt {

REGISTER_COMPONENT(TrText)

std::string Tr(std::string_view key) { return language::LanguageManager::GetText(std::string(key)); }

void ReloadTexts() { language::LanguageManager::Reload(); }

// Scans once from left to right and does not rescan what it inserts, so a value that itself
// contains {0} is not expanded.
std::string FormatText(std::string_view format, const std::vector<std::string>& values) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '{') {
            size_t close = format.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view digits = format.substr(i + 1, close - i - 1);
                if (digits.find_first_not_of("0123456789") == std::string_view::npos) {
                    size_t n = std::stoul(std::string(digits));
                    // An index past the end leaves its placeholder in view: with one value, {0} is
                    // replaced and {1} is copied as text.
                    if (n < values.size()) {
                        out += values[n];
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

void TrText::SetText() {
    auto* label = gameObject().Get<engine::Text>();
    // An empty key leaves the label's existing text in place.
    if (!label || key.empty()) return;
    label->text = keyFormats.empty() ? Tr(key) : FormatText(Tr(key), keyFormats);
}

}  // namespace redoubt
