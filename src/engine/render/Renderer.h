#pragma once
// Drawing. Renderables queue textured triangles with a sort key; the renderer sorts the world's queue by
// sorting layer, order and depth, then the interface's by layer (a canvas's sort order) and otherwise in
// the order it was queued, and sends each run of
// equal texture and blend as one SDL_RenderGeometry call. Sprites come from atlases that the build packs.
// Without a window (the driver between two screenshots) nothing is drawn, but sprite sizes and pivots,
// which the game and the layout read, are known all the same.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Window;

namespace engine {

/// How a picture mixes with what is under it; Opaque (the map's ground) skips blending altogether.
enum class Blend : uint8_t { Alpha, Additive, Opaque };

/// A picture in an atlas page: its rectangle in page pixels, its size in world units (100 pixels of the
/// source art to a unit) and its pivot (fractions of its size from the top left).
struct SpriteFrame {
    int texture = -1;
    Rect src;          ///< In page pixels.
    Vec2 size;         ///< Logical size in art pixels (divide by 100 for world units).
    Vec2 pivot{0.5f, 0.5f};
    std::string name;
};

/// Laid out as SDL_Vertex: screen pixels, an 8-bit colour, texture coordinates 0..1.
struct Vertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};
inline Vertex MakeVertex(Vec2 p, const Color& c, float u, float v) {
    auto b = [](float f) { return uint8_t(f <= 0 ? 0 : f >= 1 ? 255 : f * 255.f + 0.5f); };
    return {p.x, p.y, b(c.r), b(c.g), b(c.b), b(c.a), u, v};
}

/// Where a queued draw goes among the others.
struct SortKey {
    int layer = 0;
    int order = 0;
    float z = 0;
    uint64_t seq = 0;  ///< Filled by the queue: the order of queuing, the last tie-breaker.
};

class Renderer {
public:
    /// A white sprite: when the atlases have it, what is queued without a texture is drawn from its middle,
    /// so untextured shapes join the batches of its page.
    static constexpr const char* kSolidSprite = "ui/solid";

    Renderer();
    ~Renderer();

    /// Reads every atlas index under genDir/atlases. Textures load when first drawn.
    void LoadAtlases(const std::filesystem::path& genDir);
    const SpriteFrame* Sprite(std::string_view name) const;
    bool HasSprite(std::string_view name) const { return Sprite(name) != nullptr; }
    size_t SpriteCount() const { return sprites_.size(); }

    /// Draws into this SDL renderer from now on (null: draw nothing).
    void Attach(SDL_Renderer* r, int pixelWidth, int pixelHeight);
    bool attached() const { return sdl_ != nullptr; }
    SDL_Renderer* sdl() const { return sdl_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void Resize(int pixelWidth, int pixelHeight) { width_ = pixelWidth, height_ = pixelHeight; }

    /// Draws the sprites that the atlas of copies `atlas` holds (the packer's `copies`) from its pages instead
    /// of their own, until another is asked for; "" draws every sprite from its own page again. Each frame
    /// keeps its size and pivot and its address, so what holds it draws the copy at once. An unknown atlas
    /// is an error in the log and answers false, leaving every sprite on its own page.
    bool UseCopies(std::string_view atlas);
    /// The atlas of copies in use, or "".
    const std::string& copiesInUse() const { return using_; }
    /// Lets go of every atlas page loaded so far; each loads again when next drawn. Scene changes call it,
    /// so that one scene's pictures do not stay in memory through the next.
    void ReleaseAtlasPages();
    /// The atlas pages in memory now, and their size in MB as 4 bytes a pixel.
    int LoadedAtlasPages(double* mb = nullptr) const;
    /// A texture made at run time (glyph pages, say); the renderer owns it. Returns its id.
    int CreateTexture(int w, int h, bool streaming = false);
    /// A run-time texture of these RGBA pixels (w * h * 4 bytes, rows from the top). The renderer keeps them,
    /// so the picture survives a change of target (the driver's first screenshot) and needs no window yet.
    int CreateTexture(int w, int h, std::vector<unsigned char> rgba);
    /// Replaces a region of a run-time texture with the pixels of an RGBA32 surface.
    void UpdateTexture(int id, const Rect& region, SDL_Surface* rgba);
    Vec2 TextureSize(int id) const;

    // The frame's queues; a renderable queues through RenderContext.
    void Queue(bool ui, int texture, Blend blend, const SortKey& key, const Vertex* v, int nv, const int* idx, int ni);
    /// Draws both queues (world, then interface) and empties them.
    void Flush(Color clear);
    /// Reads back the last drawn frame and writes it as a PNG.
    bool SavePng(const std::filesystem::path& file);
    /// Waits until everything drawn so far has reached the target, by reading back a single pixel: what
    /// timing the drawing needs, without the cost of taking the whole frame out.
    void Finish();

    struct Stats {
        int drawCalls = 0, triangles = 0;
        std::vector<int> textures;  ///< The texture of each call, in the order drawn.
    };
    const Stats& stats() const { return stats_; }
    /// The last frame's calls by what each drew from: the atlas page's file name without ".png"
    /// ("world-0"), or "texture" for one made at run time (glyphs), separated by spaces.
    std::string CallTrail() const;

private:
    struct Texture {
        std::string file;  ///< Empty for run-time textures.
        std::vector<unsigned char> pixels;  ///< A run-time picture's own RGBA pixels, uploaded when made.
        SDL_Texture* sdl = nullptr;
        int w = 0, h = 0;
        bool failed = false;
    };
    struct Item {
        SortKey key;
        int texture;
        Blend blend;
        uint32_t firstVertex, vertexCount, firstIndex, indexCount;
    };
    struct QueueData {
        std::vector<Item> items;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        uint64_t seq = 0;
    };
    SDL_Texture* Resolve(int texture);
    /// Reads and decodes, a few at once on threads of their own, the atlas pages that the queued draws
    /// need and that are not in memory, so that a frame drawing several new pages (a scene's first) waits
    /// for the slowest of them rather than for all in turn. Each is uploaded as its turn comes in Resolve.
    void DecodeAhead();
    void Draw(QueueData& q, bool sort);
    struct Box {
        float x0, y0, x1, y1;
    };
    std::vector<Box> boxes_, passed_;
    std::vector<char> drawn_;

    SDL_Renderer* sdl_ = nullptr;
    int solid_ = -1;  ///< The page of kSolidSprite, or -1.
    Vec2 solidSrc_{0, 0};  ///< Its middle, in page pixels.
    bool premultiplied_ = false;         ///< Colours are drawn premultiplied by their alpha (see Attach).
    std::vector<unsigned char> scratch_;  ///< Pixels on their way to a texture.
    std::unordered_map<int, SDL_Surface*> decoded_;  ///< Pages read ahead by DecodeAhead, not yet uploaded.
    int width_ = 1280, height_ = 720;
    std::vector<Texture> textures_;
    std::unordered_map<std::string, SpriteFrame> sprites_;
    std::unordered_map<std::string, std::vector<std::pair<std::string, SpriteFrame>>> copies_;  ///< By atlas.
    std::vector<std::pair<std::string, SpriteFrame>> replaced_;  ///< What the copies in use replaced.
    std::string using_;
    QueueData world_, ui_;
    Stats stats_;
    std::vector<Vertex> batchV_;
    std::vector<int> batchIdx_;
};

/// One run of a picture drawn with a wrapping texture offset: quad fractions [at, at + length) show the
/// picture's fractions [from, from + length).
struct WrapSpan {
    float at = 0, from = 0, length = 0;
};
/// Splits the first `fill` (0..1) of a picture's side, scrolled by `offset` (any value: it wraps, so 1.25
/// and -0.75 draw like 0.25), into the runs that draw it: one when the seam falls outside, else two. The
/// picture at quad fraction t is the picture's fraction frac(t + offset). Answers the number of runs.
int WrapSpans(float offset, float fill, WrapSpan out[2]);

/// What a renderable draws with: the renderer and the mapping from the world (or the canvas) to screen
/// pixels. y grows upwards in the world and downwards on the screen.
class RenderContext {
public:
    RenderContext(Renderer& r, Affine worldToScreen, float pixelsPerUnit) : r_(r), view_(worldToScreen), ppu_(pixelsPerUnit) {}
    Renderer& renderer() const { return r_; }
    const Affine& view() const { return view_; }
    float pixelsPerUnit() const { return ppu_; }
    bool ui = false;

    /// A sprite placed by a world matrix; `size` in world units overrides the sprite's own when set.
    /// `uvOffset` scrolls the picture inside its own rectangle, wrapping round (fractions of the picture,
    /// x to the right, y downwards); a scrolled sprite costs up to four quads instead of one.
    void DrawSprite(const SpriteFrame& s, const Affine& world, Color tint, Blend blend, const SortKey& key,
                    Vec2 fill = {1, 1}, bool flipX = false, bool flipY = false, const Vec2* size = nullptr,
                    Vec2 uvOffset = {0, 0});
    /// A quad given by its four screen corners (top-left, top-right, bottom-right, bottom-left).
    void DrawQuad(int texture, const Rect& uv, const Vec2 corners[4], Color c, Blend blend, const SortKey& key);
    void DrawTriangles(int texture, const Vertex* v, int nv, const int* idx, int ni, Blend blend, const SortKey& key) {
        r_.Queue(ui, texture, blend, key, v, nv, idx, ni);
    }

private:
    Renderer& r_;
    Affine view_;
    float ppu_;
};

}  // namespace engine
