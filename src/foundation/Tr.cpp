#include "foundation/Tr.h"

#include <fstream>
#include <sstream>
#include <unordered_map>
#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "engine/ui/Text.h"

namespace redoubt {

REGISTER_COMPONENT(TrText)

namespace {

struct Table {
    bool loaded = false;
    std::unordered_map<std::string, std::string> texts;
};

Table& T() {
    static Table t;
    return t;
}

std::string Trim(std::string s) {
    size_t a = s.find_first_not_of(" \t\r");
    size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

void LoadFile(Table& t, const std::filesystem::path& file);

// The foundation's table, then the boards' (a key in both reads as the boards' table has it).
void Load(Table& t) {
    t.loaded = true;
    for (const char* name : {"foundation.tsv", "boards.tsv"}) LoadFile(t, engine::Content::Get().contentDir() / "text" / name);
}

void LoadFile(Table& t, const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        spdlog::warn("No interface texts at {}", file.string());
        return;
    }
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty()) continue;
        if (header) {
            header = false;
            continue;
        }
        size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::string key = line.substr(0, tab);
        size_t end = line.find('\t', tab + 1);
        std::string text = line.substr(tab + 1, end == std::string::npos ? std::string::npos : end - tab - 1);
        // As in the language tables: "\n" is a line break, double quotes vanish.
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
                out += '\n';
                ++i;
            } else if (text[i] != '"') {
                out += text[i];
            }
        }
        t.texts[std::move(key)] = std::move(out);
    }
}

}  // namespace

std::string Tr(std::string_view key) {
    Table& t = T();
    if (!t.loaded) Load(t);
    auto it = t.texts.find(std::string(key));
    if (it == t.texts.end()) return "Have no key " + std::string(key);
    return it->second;
}

void ReloadTexts() { T() = Table{}; }

std::string FormatText(std::string_view format, const std::vector<std::string>& values) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '{') {
            size_t close = format.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view digits = format.substr(i + 1, close - i - 1);
                if (digits.find_first_not_of("0123456789") == std::string_view::npos) {
                    size_t n = std::stoul(std::string(digits));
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
    if (!label || key.empty()) return;
    label->text = keyFormats.empty() ? Tr(key) : FormatText(Tr(key), keyFormats);
}

}  // namespace redoubt
