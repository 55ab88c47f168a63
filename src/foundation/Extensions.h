#pragma once
// The game's small helpers: rounding for displayed stats, layer-mask tests, a 2D turn towards a point, a
// percentage roll, rich-text colour and size tags for descriptions, count-down texts, switching an
// object off after a delay, and a reader of tab-separated tables addressed like a spreadsheet.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Registry.h"

namespace redoubt {

class Extensions {
public:
    /// x to `countDecimal` decimals, a tie going to the even neighbour (2.5 → 2, 3.5 → 4), in single
    /// precision throughout.
    static float Round(float x, int countDecimal);

    /// Whether the object's physics layer is in the mask.
    static bool CompareLayer(const engine::GameObject& g, uint32_t layerMask);
    static bool EqualsLayer(const engine::Component& c, uint32_t layerMask) { return CompareLayer(c.gameObject(), layerMask); }

    /// Turns g so that its own `startDirection` points at `pos` (no turn when pos is where g is).
    static void LookAt(engine::GameObject& g, engine::Vec2 startDirection, engine::Vec3 pos);

    /// The first letter of the text and the first letter after each full stop made upper case (ASCII
    /// letters only); everything else unchanged.
    static std::string SentenceCase(std::string_view text);

    /// True with `percent` chance: a whole number drawn from 0 to 99 is below it.
    static bool GetRandomPercent(float percent);

    /// "<color=#RRGGBBAA>text</color>", the colour in upper-case hexadecimal.
    template <class T>
    static std::string ForceColorText(const T& obj, engine::Color c) { return ColorTag(ToText(obj), c); }
    /// "<size=N>text</size>".
    template <class T>
    static std::string ForceSizeText(const T& obj, float size) { return SizeTag(ToText(obj), size); }
    // The colours of unit properties in descriptions.
    template <class T>
    static std::string ForceColorDamageProperty(const T& o) { return ForceColorText(o, Rgba(255, 100, 0, 255)); }
    template <class T>
    static std::string ForceColorHpProperty(const T& o) { return ForceColorText(o, Rgba(0, 255, 0, 255)); }
    template <class T>
    static std::string ForceColorSpeedProperty(const T& o) { return ForceColorText(o, Rgba(0, 255, 255, 255)); }
    template <class T>
    static std::string ForceColorRangeProperty(const T& o) { return ForceColorText(o, Rgba(255, 235, 4, 255)); }
    template <class T>
    static std::string ForceColorTimeProperty(const T& o) { return ForceColorText(o, Rgba(255, 153, 220, 255)); }

    /// A picture over a whole texture made at run time, its pivot at the centre.
    static engine::SpriteFrame ToSprite(int texture);

    /// "07", "1,234": at least two digits, in groups of three.
    static std::string GroupDigits(int v);

    /// "2day - 05:07:09" with days, "00:03:04" without.
    static std::string GetDisplay(std::chrono::seconds timeSpan);
    /// The text cut to its first `maxChar` characters.
    static std::string GetDisplay(std::string_view text, int maxChar);

    /// Switches g off after `t` seconds of game time, running `callBack` first; a later call replaces the
    /// callback, and switching g off sooner withdraws every pending switch-off.
    static void SetOff(engine::GameObject& g, float t, std::function<void()> callBack = nullptr);

    /// A value as descriptions print it: text as it stands, numbers in their shortest exact form.
    template <class T>
    static std::string ToText(const T& v) {
        if constexpr (std::is_convertible_v<const T&, std::string_view>) return std::string(std::string_view(v));
        else if constexpr (std::is_floating_point_v<T>) return FloatText(double(v), std::is_same_v<T, float>);
        else return std::to_string(v);
    }

private:
    static engine::Color Rgba(int r, int g, int b, int a) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
    static std::string ColorTag(const std::string& text, engine::Color c);
    static std::string SizeTag(const std::string& text, float size);
    static std::string FloatText(double v, bool single);
};

/// What SetOff adds to an object: the pending switch-off and its callback.
class GameObjectDisable : public engine::Component {
public:
    std::function<void()> callBack;
    void DisableThis(float t, std::function<void()> cb);
    void Off();

private:
    engine::Routine IEOff(float t);
};

/// Column letters of a table.
enum class SheetCollumns : uint8_t { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z };

/// A cell by row (from 1) and column letter.
struct SheetCell {
    int row = 1;
    SheetCollumns collumns = SheetCollumns::A;
    FIELDS(row, collumns)
};

/// A tab-separated table: rows at line feeds, cells at tabs, nothing trimmed (a carriage return stays
/// at the end of a row's last cell).
class CSVReader {
public:
    std::vector<std::vector<std::string>> cellRows;

    static CSVReader FromText(std::string_view text);
    /// The cell's text; a cell past the end of its row (a short row) or a row past the table reads empty.
    std::string GetValue(SheetCell cell) const;
};

}  // namespace redoubt

ENUM_NAMES(redoubt::SheetCollumns, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z)
