#pragma once
// The interface's theme, content/ui/theme.yaml: its colours, sizes and fonts by name, and the styles that
// components name in their `style` field.
//
//   colors:  {cyan: "#4cc3ee", ...}
//   sizes:   {body: 20, ...}
//   fonts:   {regular: Play-Regular.ttf, bold: Play-Bold.ttf, fallbacks: [DejaVuSans.ttf, ...]}
//   sprites: {gold: ui/icon_gold, ...}     the picture a rich-text <sprite name=gold> shows
//   styles:
//     title: {Text: {font: bold, fontSize: $title, color: $text}}
//
// A style holds fields per component class; `$name` stands for a colour or size of the theme. A style
// fills only the fields that a component's content left at their class defaults, so content overrides
// it field by field.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Content.h"

namespace engine {

class Theme {
public:
    static Theme& Get();
    /// Reads the theme file again (from the content folder) and hands the fallback fonts to the faces.
    void Reload();

    bool FindColor(std::string_view name, Color& out);
    Color GetColor(std::string_view name, Color fallback = {});
    float Size(std::string_view name, float fallback = 0);
    /// The font file for a role ("regular", "bold"); any other name is taken as a file name.
    std::string FontFile(std::string_view role);
    /// The picture an inline sprite tag of that name shows: the theme's `sprites:` entry, else the name.
    std::string SpriteName(std::string_view name);
    bool HasStyle(std::string_view name);
    /// Fills the fields of `c` still at their defaults from the style's entry for c's class.
    void ApplyStyle(Component& c, std::string_view style);
    /// Checks the theme: its syntax, colours, fonts, and every field of every style.
    std::vector<ContentError> Check();

    struct Impl;

private:
    Theme();
    ~Theme();
    void EnsureLoaded();
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
