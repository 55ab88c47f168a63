/*
 * Stateless helpers for rounding, layer tests, turning objects, rich text and display strings,
 * together with a delayed switch-off and a reader of tab-separated tables. SetOff hands its delay
 * and callback to a GameObjectDisable on the object, whose routine waits, runs the callback and
 * deactivates the object. Table text goes once through FromText into rows of cells, which GetValue
 * then looks up without failing on a missing cell. The random and renderer services may be absent,
 * and the helpers that use them then fall back to zero.
 */
#include "foundation/Extensions.h"

#include <cmath>
#include <fmt/format.h>

#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/text/Utf8.h"
#include "foundation/Curves.h"

namespace redoubt {

REGISTER_COMPONENT(GameObjectDisable)

float Extensions::Round(float x, int countDecimal) {
    // Shifts the wanted decimals in front of the point and back again: 0.125 to 2 places becomes
    // 12.5, then 12 by the tie rule, then 0.12.
    float scale = std::pow(10.f, float(countDecimal));
    float y = x * scale;
    // rint rounds to the nearest whole number, a tie to the even one.
    float r = std::rint(y);
    return r / scale;
}

bool Extensions::CompareLayer(const engine::GameObject& g, uint32_t layerMask) {
    // Masking to 0..31 keeps the shift defined for a 32-bit value. The layer is in the mask when
    // adding its bit changes nothing: layer 3 is bit 8, so mask 12 passes and mask 4 does not.
    uint32_t bit = 1u << (uint32_t(g.layer) & 31u);
    return (layerMask | bit) == layerMask;
}

void Extensions::LookAt(engine::GameObject& g, engine::Vec2 startDirection, engine::Vec3 pos) {
    engine::Vec3 p = g.transform.position();
    engine::Vec2 d{pos.x - p.x, pos.y - p.y};
    float len = glm::length(d);
    // A target practically at the object's own position has no direction; zero is passed on
    // instead of dividing by a length near 0.
    d = len > 1e-5f ? d / len : engine::Vec2{0, 0};
    g.transform.SetRotation(Quaternion2D::FromToRotation(startDirection, d));
}

std::string Extensions::SentenceCase(std::string_view text) {
    std::string out(text);
    bool upNext = true;
    for (char& ch : out) {
        bool lower = ch >= 'a' && ch <= 'z', upper = ch >= 'A' && ch <= 'Z';
        if (lower || upper) {
            // Only ASCII letters use up the pending capital, so spaces, digits and UTF-8 bytes
            // leave it waiting: "3 cats. one" becomes "3 Cats. One".
            if (upNext && lower) ch = char(ch - 'a' + 'A');
            upNext = false;
        } else if (ch == '.') {
            upNext = true;
        }
    }
    return out;
}

bool Extensions::GetRandomPercent(float percent) {
    int draw = engine::Services::random ? engine::Services::random->Range(0, 100) : 0;
    // Draws are whole numbers, so 0.5 passes only on a draw of 0, just as 1 does. Without a random
    // service the draw is 0 and any percent above 0 succeeds.
    return float(draw) < percent;
}

std::string Extensions::ColorTag(const std::string& text, engine::Color c) {
    // Clamping first keeps each channel within two hex digits; 0.5 gives 128, written 80.
    auto byte = [](float f) { return int(std::lround(std::clamp(f, 0.f, 1.f) * 255.f)); };
    return fmt::format("<color=#{:02X}{:02X}{:02X}{:02X}>{}</color>", byte(c.r), byte(c.g), byte(c.b), byte(c.a), text);
}

std::string Extensions::SizeTag(const std::string& text, float size) {
    return fmt::format("<size={}>{}</size>", FloatText(size, true), text);
}

std::string Extensions::FloatText(double v, bool single) {
    // Narrowing to float first gives the short form, "0.1", where the same value widened to double
    // would print its extra digits.
    return single ? fmt::format("{}", float(v)) : fmt::format("{}", v);
}

engine::SpriteFrame Extensions::ToSprite(int texture) {
    engine::SpriteFrame f;
    f.texture = texture;
    engine::Vec2 size = engine::Services::renderer ? engine::Services::renderer->TextureSize(texture) : engine::Vec2{0, 0};
    f.src = {0, 0, size.x, size.y};
    f.size = size;
    f.pivot = {0.5f, 0.5f};
    return f;
}

std::string Extensions::GroupDigits(int v) {
    std::string digits = std::to_string(std::abs(v));
    if (digits.size() < 2) digits = "0" + digits;
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: 1234567 gets one
        // with 6 left and one with 3 left, giving 1,234,567.
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

std::string Extensions::GetDisplay(std::chrono::seconds timeSpan) {
    long long total = timeSpan.count();
    // Hours wrap at 24 because whole days go into the prefix: 90061 seconds shows as "1day -
    // 01:01:01".
    long long days = total / 86400, hours = (total / 3600) % 24, minutes = (total / 60) % 60, seconds = total % 60;
    // At least two digits, a minus sign before them ("-05"), as a count-down past its end shows.
    auto two = [](long long v) { return fmt::format("{}{:02}", v < 0 ? "-" : "", v < 0 ? -v : v); };
    std::string prefix = days >= 1 ? fmt::format("{}day - ", days) : std::string();
    return fmt::format("{}{}:{}:{}", prefix, two(hours), two(minutes), two(seconds));
}

std::string Extensions::GetDisplay(std::string_view text, int maxChar) {
    // A negative limit would turn into a huge size_t below and let the whole text through.
    if (maxChar < 0) maxChar = 0;
    if (engine::utf8::Count(text) <= size_t(maxChar)) return std::string(text);
    return std::string(engine::utf8::Prefix(text, size_t(maxChar)));
}

void Extensions::SetOff(engine::GameObject& g, float t, std::function<void()> callBack) {
    auto* d = g.Get<GameObjectDisable>();
    if (!d) d = g.Add<GameObjectDisable>();
    d->DisableThis(t, std::move(callBack));
}

// ---- GameObjectDisable --------------------------------------------------------------------------

void GameObjectDisable::DisableThis(float t, std::function<void()> cb) {
    callBack = std::move(cb);
    // A routine ends with its component's disabling, which is how a sooner switch-off withdraws it.
    StartRoutine(IEOff(t));
}

engine::Routine GameObjectDisable::IEOff(float t) {
    co_await engine::Seconds(t);
    Off();
}

void GameObjectDisable::Off() {
    if (callBack) {
        // The copy keeps the running function alive if the callback calls DisableThis and so
        // replaces the member. It runs before the deactivation, while the object is still active.
        auto cb = callBack;
        cb();
    }
    gameObject().SetActive(false);
}

// ---- CSVReader ----------------------------------------------------------------------------------

CSVReader CSVReader::FromText(std::string_view text) {
    CSVReader r;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string_view row = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::vector<std::string> cells;
        size_t c = 0;
        while (true) {
            size_t tab = row.find('\t', c);
            cells.emplace_back(row.substr(c, tab == std::string_view::npos ? std::string_view::npos : tab - c));
            if (tab == std::string_view::npos) break;
            c = tab + 1;
        }
        r.cellRows.push_back(std::move(cells));
        // The check comes after the row is stored, so empty text yields one row with one empty
        // cell, and a final newline adds such a row at the end.
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return r;
}

std::string CSVReader::GetValue(SheetCell cell) const {
    size_t col = size_t(cell.collumns);
    // Rows count from 1 and columns from 0: row 2, column 0 reads cellRows[1][0]. Rows may differ
    // in length, so the column is checked against its own row.
    if (cell.row < 1 || size_t(cell.row) > cellRows.size()) return {};
    const auto& row = cellRows[size_t(cell.row - 1)];
    return col < row.size() ? row[col] : std::string();
}

}  // namespace redoubt
