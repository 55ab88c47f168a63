#pragma once
// TrueType faces through SDL_ttf, with per-glyph fallback, and the glyph atlases they draw from.
//
// A face is a font file of the build's fonts folder ("Play-Regular.ttf"). Measuring needs no renderer:
// metrics come from the face at the asked pixel size, so layout works the same without a window. A glyph
// is rasterised only when it is first drawn, into shared atlas pages that go to the renderer as they fill;
// the cache holds one bitmap per face, pixel size, outline width and code point.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Renderer;

/// Pixels at one size; descent is positive below the baseline.
struct FontMetrics {
    float ascent = 0, descent = 0, lineSkip = 0;
};

struct GlyphMetrics {
    int face = -1;  ///< The face that draws it (the one asked for, or a fallback); -1 when none has it.
    float advance = 0;
};

struct AtlasGlyph {
    int texture = -1;  ///< -1: nothing to draw (a space).
    Rect uv;           ///< 0..1 in the page.
    Vec2 offset;       ///< Top-left of the bitmap from the pen on the baseline, pixels.
    Vec2 size;         ///< Pixels.
    int page = -1;     ///< Which atlas page holds it.
};

class Fonts {
public:
    static Fonts& Get();

    /// Starts SDL_ttf; safe to call again. False when it cannot start.
    bool Init();
    /// Where font files are looked up by name (default: the build's fonts folder).
    void SetDirectory(std::filesystem::path dir);
    /// The face read from this file name; -1 (logged once) when it cannot be read.
    int Face(std::string_view file);
    /// Faces that glyphs missing from a face are taken from, in order.
    void SetFallbacks(const std::vector<std::string>& files);

    FontMetrics Metrics(int face, int px);
    /// The glyph's metrics in the first face of face, then the fallbacks, that has it. A code point none
    /// has answers face -1 and the advance of the face's replacement box.
    GlyphMetrics Glyph(int face, int px, char32_t c);
    float Kerning(int face, int px, char32_t a, char32_t b);
    /// The glyph's bitmap in an atlas page of this renderer, rasterised on first use; `face` is the one
    /// Glyph() answered. Null when the renderer draws nothing.
    const AtlasGlyph* Raster(Renderer& r, int face, int px, int outline, char32_t c);
    /// Drops the pages' renderer textures (the renderer is going away); the bitmaps stay.
    void ForgetTextures();
    size_t PageCount() const;

    struct Impl;

private:
    Fonts();
    ~Fonts();
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
