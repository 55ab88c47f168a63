/*
 * Turns font files into cached measurements and atlas bitmaps through SDL_ttf. A file name becomes
 * a face index, and the index with a pixel size and outline selects an open TTF_Font, which
 * measuring and drawing share. Layout asks Glyph which face has a character, and Raster then draws
 * it from that face, packs it into a page and uploads the changed rectangle. Pages keep their
 * pixels in memory, so a new renderer gets them again without rasterising. All state sits in one
 * Impl behind the single Fonts object, with no locking.
 */
#include "engine/text/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "engine/render/Renderer.h"
#include "engine/core/Version.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

constexpr int kPage = 1024;  // atlas page side, pixels
constexpr int kPad = 2;      // empty pixels around each bitmap, so filtering never reaches a neighbour

// Open fonts read from `bytes` for as long as they live, so the buffer must not be changed or
// freed before they are closed.
struct FaceData {
    std::string name;
    std::vector<char> bytes;
    std::unordered_map<uint32_t, TTF_Font*> sized;  // by px | outline << 16
};

// `shelfX` and `shelfY` are where the next bitmap goes, and `shelfH` is the tallest bitmap on the
// current shelf. Pages are copied by value and do not free `pixels`; Impl does.
struct Page {
    SDL_Surface* pixels = nullptr;
    int shelfX = kPad, shelfY = kPad, shelfH = 0;
    int texture = -1;
};

// Packs the values into separate bit fields: code point in bits 0-23, size in 24-39, outline in
// 40-47, face in 48-55. Face 1 at 32 px, no outline, 'A' (0x41) gives 0x0001000020000041.
uint64_t Key(int face, int px, int outline, char32_t c) {
    return (uint64_t(face & 0xFF) << 48) | (uint64_t(outline & 0xFF) << 40) | (uint64_t(px & 0xFFFF) << 24) |
           uint64_t(c & 0xFFFFFF);
}

}  // namespace

struct Fonts::Impl {
    fs::path dir;
    std::vector<std::unique_ptr<FaceData>> faces;
    std::unordered_map<std::string, int> byName;
    std::vector<int> fallbacks;
    std::unordered_map<uint64_t, GlyphMetrics> glyphs;
    std::unordered_map<uint64_t, FontMetrics> metrics;
    // Raster hands out pointers to these values. They survive rehashing because unordered_map
    // never moves its elements, but erasing an entry would leave callers with a dangling pointer.
    std::unordered_map<uint64_t, AtlasGlyph> rasters;
    std::vector<Page> pages;
    Renderer* renderer = nullptr;
    SDL_Renderer* sdl = nullptr;

    // The body runs before the members are destroyed, so each font closes while its face's bytes
    // still exist.
    ~Impl() {
        for (auto& f : faces)
            for (auto& [k, font] : f->sized) TTF_CloseFont(font);
        for (auto& p : pages) SDL_FreeSurface(p.pixels);
    }

    fs::path Directory() {
        if (!dir.empty()) return dir;
        const fs::path& gen = Content::Get().genDir();
        return (gen.empty() ? engine::BuiltGenDir() : gen) / "fonts";
    }

    // Returns the cached font for this size and outline, opening it on first use; null for an
    // index out of range, such as the -1 Face answers on failure.
    TTF_Font* Open(int face, int px, int outline) {
        if (face < 0 || face >= int(faces.size())) return nullptr;
        px = std::clamp(px, 1, 1000);
        FaceData& f = *faces[face];
        // Size 16 with outline 2 gives 0x20010. The clamp above keeps the size within the low 16
        // bits.
        uint32_t key = uint32_t(px) | uint32_t(outline) << 16;
        if (auto it = f.sized.find(key); it != f.sized.end()) return it->second;
        // SDL reads the bytes in place without copying them. The 1 passed below makes SDL_ttf
        // close this stream itself, on failure too.
        SDL_RWops* rw = SDL_RWFromConstMem(f.bytes.data(), int(f.bytes.size()));
        TTF_Font* font = TTF_OpenFontRW(rw, 1, px);
        if (!font) {
            spdlog::error("Cannot open font {} at {} px: {}", f.name, px, TTF_GetError());
            // The null is cached as well, so a size that fails is logged once and not tried again.
            return f.sized[key] = nullptr;
        }
        if (outline > 0) TTF_SetFontOutline(font, outline);
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        return f.sized[key] = font;
    }

    /// Makes the pages' textures on this renderer (when it is new) and uploads them whole.
    void Bind(Renderer& r) {
        // Both are compared because the same Renderer object can come back with a different SDL
        // renderer, where the old texture numbers mean nothing.
        if (renderer == &r && sdl == r.sdl()) return;
        renderer = &r;
        sdl = r.sdl();
        for (auto& p : pages) {
            p.texture = r.CreateTexture(kPage, kPage);
            r.UpdateTexture(p.texture, {0, 0, float(kPage), float(kPage)}, p.pixels);
        }
        // Cached glyphs carry their own copy of the page's texture number, so it has to be
        // refreshed along with the pages. Empty glyphs have page -1 and stay as they are.
        for (auto& [k, g] : rasters)
            if (g.page >= 0) g.texture = pages[g.page].texture;
    }

    // Appending may move the vector's storage, so any Page pointer or reference taken earlier must
    // not be used after this call.
    Page& NewPage(Renderer& r) {
        Page p;
        p.pixels = SDL_CreateRGBSurfaceWithFormat(0, kPage, kPage, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_memset(p.pixels->pixels, 0, size_t(p.pixels->pitch) * kPage);
        p.texture = r.CreateTexture(kPage, kPage);
        r.UpdateTexture(p.texture, {0, 0, float(kPage), float(kPage)}, p.pixels);
        pages.push_back(p);
        return pages.back();
    }

    /// Finds room for a w x h bitmap: shelves, left to right, top to bottom.
    Page* Place(Renderer& r, int w, int h, int& x, int& y) {
        // With 2 pixels of padding on both sides, the largest bitmap that fits is 1020 pixels a
        // side; a larger one gets null.
        if (w + 2 * kPad > kPage || h + 2 * kPad > kPage) return nullptr;
        // Only the last page is filled; room left on earlier ones is not searched. On a new page a
        // 20 x 30 bitmap lands at (2, 2) and moves `shelfX` to 24. If the next one is too wide for
        // the shelf, it starts at y = 2 + 30 + 2 = 34.
        Page* p = pages.empty() ? &NewPage(r) : &pages.back();
        if (p->shelfX + w + kPad > kPage) {
            p->shelfY += p->shelfH + kPad;
            p->shelfX = kPad;
            p->shelfH = 0;
        }
        if (p->shelfY + h + kPad > kPage) p = &NewPage(r);
        x = p->shelfX;
        y = p->shelfY;
        p->shelfX += w + kPad;
        p->shelfH = std::max(p->shelfH, h);
        return p;
    }
};

Fonts& Fonts::Get() {
    static Fonts f;
    return f;
}

Fonts::Fonts() : impl_(std::make_unique<Impl>()) {}
Fonts::~Fonts() = default;

bool Fonts::Init() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        spdlog::error("Cannot start SDL_ttf: {}", TTF_GetError());
        return false;
    }
    return true;
}

void Fonts::SetDirectory(fs::path dir) { impl_->dir = std::move(dir); }

// Every outcome is remembered under the name as given, so a later SetDirectory does not affect
// names already asked for.
int Fonts::Face(std::string_view file) {
    std::string name(file);
    if (auto it = impl_->byName.find(name); it != impl_->byName.end()) return it->second;
    Init();
    fs::path path = fs::path(name).is_absolute() ? fs::path(name) : impl_->Directory() / name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        spdlog::error("No font file {}", path.string());
        return impl_->byName[name] = -1;
    }
    auto f = std::make_unique<FaceData>();
    f->name = name;
    // Read whole: the fallback faces run to megabytes, too many to take a character at a time.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        f->bytes.resize(size_t(size));
        // A failed read leaves no bytes, which the trial open below then rejects.
        if (!in.read(f->bytes.data(), size)) f->bytes.clear();
    }
    // Open looks faces up by index, so the face has to be in the list before it can be tried.
    impl_->faces.push_back(std::move(f));
    int id = int(impl_->faces.size()) - 1;
    if (!impl_->Open(id, 16, 0)) {
        spdlog::error("{} is not a font SDL_ttf can read", path.string());
        return impl_->byName[name] = -1;
    }
    return impl_->byName[name] = id;
}

void Fonts::SetFallbacks(const std::vector<std::string>& files) {
    std::vector<int> ids;
    for (auto& f : files)
        if (int id = Face(f); id >= 0) ids.push_back(id);
    if (ids != impl_->fallbacks) {
        impl_->fallbacks = std::move(ids);
        // Cached glyphs record which fallback was chosen, so a new list makes them stale. Metrics
        // and bitmaps are kept, since they belong to one definite face.
        impl_->glyphs.clear();
    }
}

FontMetrics Fonts::Metrics(int face, int px) {
    uint64_t key = Key(face, px, 0, 0);
    if (auto it = impl_->metrics.find(key); it != impl_->metrics.end()) return it->second;
    FontMetrics m;
    if (TTF_Font* f = impl_->Open(face, px, 0)) {
        m.ascent = float(TTF_FontAscent(f));
        // SDL_ttf gives the descent as a negative number below the baseline; the sign is flipped
        // to match FontMetrics.
        m.descent = float(-TTF_FontDescent(f));
        m.lineSkip = float(TTF_FontLineSkip(f));
    } else {
        // Estimates for a face that cannot be opened, so layout still gets usable sizes: at 20 px,
        // 16 up, 4 down and 24 between lines.
        m = {px * 0.8f, px * 0.2f, px * 1.2f};
    }
    return impl_->metrics[key] = m;
}

GlyphMetrics Fonts::Glyph(int face, int px, char32_t c) {
    uint64_t key = Key(face, px, 0, c);
    if (auto it = impl_->glyphs.find(key); it != impl_->glyphs.end()) return it->second;
    GlyphMetrics g;
    // Falls back to half the pixel size when the face has no metrics to give, for instance 10 at
    // 20 px.
    auto measure = [&](int f) {
        TTF_Font* font = impl_->Open(f, px, 0);
        int minx, maxx, miny, maxy, adv;
        if (font && TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &adv) == 0) return float(adv);
        return px * 0.5f;
    };
    TTF_Font* own = impl_->Open(face, px, 0);
    if (own && TTF_GlyphIsProvided32(own, c)) {
        g = {face, measure(face)};
    } else {
        for (int f : impl_->fallbacks) {
            if (f == face) continue;
            TTF_Font* fb = impl_->Open(f, px, 0);
            if (fb && TTF_GlyphIsProvided32(fb, c)) {
                g = {f, measure(f)};
                break;
            }
        }
        // `g.face` is still -1 only when neither the face nor a fallback has the character.
        if (g.face < 0) g.advance = measure(face);
    }
    return impl_->glyphs[key] = g;
}

float Fonts::Kerning(int face, int px, char32_t a, char32_t b) {
    TTF_Font* f = impl_->Open(face, px, 0);
    return f ? float(TTF_GetFontKerningSizeGlyphs32(f, a, b)) : 0.f;
}

const AtlasGlyph* Fonts::Raster(Renderer& r, int face, int px, int outline, char32_t c) {
    // Nothing is cached here, so the glyph is still rasterised once the renderer is attached.
    if (!r.attached()) return nullptr;
    impl_->Bind(r);
    uint64_t key = Key(face, px, outline, c);
    if (auto it = impl_->rasters.find(key); it != impl_->rasters.end()) return &it->second;
    // The entry is stored before any drawing, so a glyph that fails or shows no pixels stays
    // cached as empty and is not attempted on every draw.
    AtlasGlyph& out = impl_->rasters[key];
    TTF_Font* plain = impl_->Open(face, px, 0);
    TTF_Font* font = impl_->Open(face, px, outline);
    if (!plain || !font) return &out;
    SDL_Surface* raw = TTF_RenderGlyph32_Blended(font, c, SDL_Color{255, 255, 255, 255});
    if (!raw) return &out;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return &out;
    // Crop to the pixels that show.
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    // RGBA32 stores the bytes as R, G, B, A on any platform, so offset 3 is alpha.
    auto* px8 = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (px8[y * s->pitch + x * 4 + 3]) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    // `x1` is still -1 when every pixel was transparent, as for a space.
    if (x1 >= 0) {
        int w = x1 - x0 + 1, h = y1 - y0 + 1, ax, ay;
        if (Page* page = impl_->Place(r, w, h, ax, ay)) {
            auto* dst = static_cast<uint8_t*>(page->pixels->pixels);
            for (int y = 0; y < h; ++y)
                std::memcpy(dst + (ay + y) * page->pixels->pitch + ax * 4, px8 + (y0 + y) * s->pitch + x0 * 4, size_t(w) * 4);
            // The view borrows the page's own pixels at the glyph's corner, with the page's pitch,
            // so only this rectangle is uploaded. Freeing it leaves the page's pixels alone.
            SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(dst + ay * page->pixels->pitch + ax * 4, w, h, 32,
                                                                   page->pixels->pitch, SDL_PIXELFORMAT_RGBA32);
            r.UpdateTexture(page->texture, {float(ax), float(ay), float(w), float(h)}, view);
            SDL_FreeSurface(view);
            // SDL_ttf puts the pen at the bitmap's left (or at the glyph's left edge when that reaches
            // back past the pen) and the ascent line at its top; an outline grows it on every side.
            int minx, maxx, miny, maxy, adv;
            // Measured on the font without an outline, because the outline is subtracted
            // separately below.
            TTF_GlyphMetrics32(plain, c, &minx, &maxx, &miny, &maxy, &adv);
            out.texture = page->texture;
            out.page = int(page - impl_->pages.data());
            out.uv = {float(ax) / kPage, float(ay) / kPage, float(w) / kPage, float(h) / kPage};
            // With minx -1, outline 2, ascent 15 and a crop starting at (1, 4), the offset is (-1
            // - 2 + 1, -15 - 2 + 4) = (-2, -13).
            out.offset = {float(std::min(0, minx) - outline + x0), float(-TTF_FontAscent(plain) - outline + y0)};
            out.size = {float(w), float(h)};
        }
    }
    SDL_FreeSurface(s);
    return &out;
}

// Clearing the renderer makes the next Bind rebuild every texture, even if the new renderer has
// the old one's address.
void Fonts::ForgetTextures() {
    impl_->renderer = nullptr;
    impl_->sdl = nullptr;
    for (auto& p : impl_->pages) p.texture = -1;
}

size_t Fonts::PageCount() const { return impl_->pages.size(); }

}  // namespace engine
