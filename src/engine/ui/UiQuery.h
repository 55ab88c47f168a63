#pragma once
// What the interface shows and what a tap would reach, for the driver's `texts` and `buttons` and for
// tests. Rectangles and points are screen pixels from the top left.
#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace engine {

struct TextInfo {
    std::string text;  ///< Without markup.
    std::string path;
    Rect rect;         ///< Where its lines are drawn.
    bool overflows = false;
    float size = 0;    ///< Of its smallest letters, in pixels.
};

struct ButtonInfo {
    std::string name, path;
    ObjectId id;
    std::string label;  ///< The text of the first Text in it, without markup.
    std::vector<std::string> actions;
    Vec2 screen;        ///< Where to tap it.
    Vec2 size;          ///< Of the part of its tap area that shows.
};

class UiQuery {
public:
    /// Every text drawn now: active, not transparent, not empty, and not wholly clipped or off screen.
    static std::vector<TextInfo> VisibleTexts(Scene& scene);
    /// Every control a tap would reach now: active, interactable, and on top at the centre of the part of
    /// it that shows, in drawing order from the top canvas down.
    static std::vector<ButtonInfo> TappableControls(Scene& scene);
};

}  // namespace engine
