#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <spdlog/spdlog.h>

namespace fs = std::filesystem;

namespace engine {

static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "Vertex must match SDL_Vertex");

namespace {
// Premultiplied colours over what is drawn: source plus destination times one less the source's alpha.
const SDL_BlendMode kPremultiplied =
    SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                               SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);

/// Multiplies the colour of each RGBA pixel (a byte a channel, alpha last) by its alpha, in place.
void Premultiply(unsigned char* px, int w, int h, int pitch) {
    for (int y = 0; y < h; ++y) {
        unsigned char* row = px + size_t(y) * size_t(pitch);
        for (int x = 0; x < w; ++x) {
            unsigned char* p = row + x * 4;
            const unsigned a = p[3];
            if (a == 255) continue;
            for (int c = 0; c < 3; ++c) p[c] = (unsigned char)((p[c] * a + 127) / 255);
        }
    }
}
/// Reads an index line `name page x y w h pivotX pivotY scale`, its fields apart by spaces or tabs.
bool ReadIndexLine(std::string_view line, std::string& name, int& page, int& x, int& y, int& w, int& h, float& px,
                   float& py, float& scale) {
    const char* at = line.data();
    const char* const end = line.data() + line.size();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    auto word = [&]() -> std::string_view {
        while (at < end && blank(*at)) ++at;
        const char* from = at;
        while (at < end && !blank(*at)) ++at;
        return {from, size_t(at - from)};
    };
    auto number = [&](auto& out) {
        std::string_view t = word();
        auto [stop, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        return !t.empty() && ec == std::errc() && stop == t.data() + t.size();
    };
    std::string_view n = word();
    if (n.empty()) return false;
    name.assign(n);
    return number(page) && number(x) && number(y) && number(w) && number(h) && number(px) && number(py) &&
           number(scale);
}

/// An atlas page read into RGBA pixels (a byte a channel, alpha last) premultiplied by their alpha where
/// they lie, without a second copy of a large page; null when it cannot be read. Safe on any thread.
SDL_Surface* DecodePage(const std::string& file) {
    SDL_Surface* px = IMG_Load(file.c_str());
    if (px && px->format->format != SDL_PIXELFORMAT_ABGR8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(px, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(px);
        px = converted;
    }
    if (px) Premultiply(static_cast<unsigned char*>(px->pixels), px->w, px->h, px->pitch);
    return px;
}
}  // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() {
    for (auto& t : textures_)
        if (t.sdl) SDL_DestroyTexture(t.sdl);
    for (auto& [id, px] : decoded_) SDL_FreeSurface(px);
}

void Renderer::LoadAtlases(const fs::path& genDir) {
    fs::path dir = genDir / "atlases";
    if (!fs::exists(dir)) {
        spdlog::warn("No atlases in {}: the build made no art", dir.string());
        return;
    }
    std::vector<fs::path> indexes;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".atlas") indexes.push_back(e.path());
    std::sort(indexes.begin(), indexes.end());
    for (auto& index : indexes) {
        std::string text;
        {
            std::ifstream in(index, std::ios::binary);
            std::ostringstream all;
            all << in.rdbuf();
            text = std::move(all).str();
        }
        std::unordered_map<int, int> pageTexture;
        std::string stem = index.stem().string();
        int lineNo = 0;
        // An atlas of copies holds pictures of other atlases under their names: they go aside, drawn only
        // while a scene asks for them (UseCopies).
        std::vector<std::pair<std::string, SpriteFrame>>* copies = nullptr;
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string_view line(text.data() + at, end - at);
            at = end + 1;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++lineNo;
            if (lineNo == 1 && line == "# copies") copies = &copies_[stem];
            if (line.empty() || line[0] == '#') continue;
            SpriteFrame f;
            int page, x, y, w, h;
            float px, py, scale;
            if (!ReadIndexLine(line, f.name, page, x, y, w, h, px, py, scale) || scale <= 0) {
                spdlog::error("{}:{}: expected `name page x y w h pivotX pivotY scale`", index.string(), lineNo);
                continue;
            }
            if (!pageTexture.count(page)) {
                fs::path png = dir / (stem + "-" + std::to_string(page) + ".png");
                if (!fs::exists(png)) png = dir / (stem + ".png");
                textures_.push_back({png.string(), {}, nullptr, 0, 0, false});
                pageTexture[page] = int(textures_.size()) - 1;
            }
            f.texture = pageTexture[page];
            f.src = {float(x), float(y), float(w), float(h)};
            f.size = {w / scale, h / scale};
            f.pivot = {px, py};
            if (copies) copies->emplace_back(f.name, f);
            else sprites_[f.name] = f;
        }
    }
    spdlog::info("Loaded {} sprites from {} atlases", sprites_.size(), indexes.size());
    solid_ = -1;
    if (const SpriteFrame* s = Sprite(kSolidSprite)) {
        solid_ = s->texture;
        solidSrc_ = {s->src.x + s->src.w / 2, s->src.y + s->src.h / 2};
    }
}

const SpriteFrame* Renderer::Sprite(std::string_view name) const {
    auto it = sprites_.find(std::string(name));
    return it == sprites_.end() ? nullptr : &it->second;
}

void Renderer::Attach(SDL_Renderer* r, int w, int h) {
    if (r != sdl_)
        for (auto& t : textures_) {
            if (t.sdl) SDL_DestroyTexture(t.sdl);
            t.sdl = nullptr;
            t.failed = false;
        }
    sdl_ = r;
    width_ = w;
    height_ = h;
    // Pictures drawn over others and pictures added to them (glows, hit flashes, sparks) mix the same way
    // once colours are premultiplied by their alpha: an added picture is one whose alpha is 0. Sprites of
    // one page then join one batch whichever of the two they are. A renderer without custom blending keeps
    // straight colours and a blend mode for each.
    premultiplied_ = r && SDL_SetRenderDrawBlendMode(r, kPremultiplied) == 0;
    if (r && !premultiplied_) spdlog::info("This renderer blends straight colours: added and blended pictures draw apart");
}

SDL_Texture* Renderer::Resolve(int id) {
    if (id < 0 || id >= int(textures_.size()) || !sdl_) return nullptr;
    Texture& t = textures_[id];
    if (t.sdl || t.failed) return t.sdl;
    if (t.file.empty()) {
        t.sdl = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, t.w, t.h);
        if (t.sdl && !t.pixels.empty()) {
            if (premultiplied_) {
                scratch_ = t.pixels;
                Premultiply(scratch_.data(), t.w, t.h, t.w * 4);
                SDL_UpdateTexture(t.sdl, nullptr, scratch_.data(), t.w * 4);
            } else {
                SDL_UpdateTexture(t.sdl, nullptr, t.pixels.data(), t.w * 4);
            }
        }
    } else if (!premultiplied_) {
        t.sdl = IMG_LoadTexture(sdl_, t.file.c_str());
        if (t.sdl) SDL_QueryTexture(t.sdl, nullptr, nullptr, &t.w, &t.h);
    } else {
        SDL_Surface* px = nullptr;
        if (auto ahead = decoded_.find(id); ahead != decoded_.end()) {
            px = ahead->second;
            decoded_.erase(ahead);
        } else {
            px = DecodePage(t.file);
        }
        if (px) {
            t.sdl = SDL_CreateTextureFromSurface(sdl_, px);
            t.w = px->w, t.h = px->h;
            SDL_FreeSurface(px);
        }
    }
    if (!t.sdl) {
        spdlog::error("Cannot load texture {}: {}", t.file, SDL_GetError());
        t.failed = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(t.sdl, premultiplied_ ? kPremultiplied : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.sdl, SDL_ScaleModeLinear);
    if (!t.file.empty()) spdlog::debug("Loaded atlas page {} ({}x{})", t.file, t.w, t.h);
    return t.sdl;
}

bool Renderer::UseCopies(std::string_view atlas) {
    for (auto& [name, original] : replaced_) {
        SpriteFrame& f = sprites_[name];
        f.texture = original.texture;
        f.src = original.src;
    }
    replaced_.clear();
    using_.clear();
    if (atlas.empty()) return true;
    auto it = copies_.find(std::string(atlas));
    if (it == copies_.end()) {
        spdlog::error("There is no atlas of copies named '{}'", atlas);
        return false;
    }
    // The frames change where they lie, so every sprite and particle that holds one draws the copy; the
    // pages drawn so far are let go, and only those still drawn load again.
    for (const auto& [name, copy] : it->second) {
        auto at = sprites_.find(name);
        if (at == sprites_.end()) continue;
        replaced_.emplace_back(name, at->second);
        at->second.texture = copy.texture;
        at->second.src = copy.src;
    }
    using_ = it->first;
    ReleaseAtlasPages();
    // A page of copies is larger than any other; a renderer that cannot hold it draws from the own pages.
    if (sdl_ && !it->second.empty() && !Resolve(it->second.begin()->second.texture)) {
        spdlog::error("The atlas of copies '{}' cannot be drawn here; the battle draws from its own pages", atlas);
        UseCopies("");
        return false;
    }
    return true;
}

void Renderer::ReleaseAtlasPages() {
    for (auto& [id, px] : decoded_) SDL_FreeSurface(px);
    decoded_.clear();
    for (auto& t : textures_)
        if (!t.file.empty() && t.sdl) {
            SDL_DestroyTexture(t.sdl);
            t.sdl = nullptr;
        }
}

int Renderer::LoadedAtlasPages(double* mb) const {
    int n = 0;
    double bytes = 0;
    for (auto& t : textures_)
        if (!t.file.empty() && t.sdl) ++n, bytes += 4.0 * t.w * t.h;
    if (mb) *mb = bytes / (1024.0 * 1024.0);
    return n;
}

std::string Renderer::CallTrail() const {
    std::string trail;
    for (int id : stats_.textures) {
        if (!trail.empty()) trail += ' ';
        if (id >= 0 && id < int(textures_.size()) && !textures_[id].file.empty())
            trail += fs::path(textures_[id].file).stem().string();
        else
            trail += id < 0 ? "shape" : "texture";
    }
    return trail;
}

int Renderer::CreateTexture(int w, int h, bool) {
    textures_.push_back({"", {}, nullptr, w, h, false});
    return int(textures_.size()) - 1;
}

int Renderer::CreateTexture(int w, int h, std::vector<unsigned char> rgba) {
    if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * size_t(h) * 4) return -1;
    textures_.push_back({"", std::move(rgba), nullptr, w, h, false});
    return int(textures_.size()) - 1;
}

void Renderer::UpdateTexture(int id, const Rect& region, SDL_Surface* rgba) {
    SDL_Texture* t = Resolve(id);
    if (!t || !rgba) return;
    SDL_Rect r{int(region.x), int(region.y), int(region.w), int(region.h)};
    if (!premultiplied_) {
        SDL_UpdateTexture(t, &r, rgba->pixels, rgba->pitch);
        return;
    }
    scratch_.resize(size_t(rgba->w) * size_t(rgba->h) * 4);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(scratch_.data() + size_t(y) * size_t(rgba->w) * 4,
                    static_cast<const unsigned char*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch), size_t(rgba->w) * 4);
    Premultiply(scratch_.data(), rgba->w, rgba->h, rgba->w * 4);
    SDL_UpdateTexture(t, &r, scratch_.data(), rgba->w * 4);
}

Vec2 Renderer::TextureSize(int id) const {
    if (id < 0 || id >= int(textures_.size())) return {1, 1};
    const Texture& t = textures_[id];
    if (t.w == 0 && !t.file.empty()) {
        // Not loaded yet: the page's size is in its PNG header.
        std::ifstream in(t.file, std::ios::binary);
        unsigned char h[24];
        if (in.read(reinterpret_cast<char*>(h), 24)) {
            auto be = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
            const_cast<Texture&>(t).w = be(16);
            const_cast<Texture&>(t).h = be(20);
        }
    }
    return {float(std::max(1, t.w)), float(std::max(1, t.h))};
}

void Renderer::Queue(bool ui, int texture, Blend blend, const SortKey& key, const Vertex* v, int nv, const int* idx,
                     int ni) {
    if (!sdl_) return;
    QueueData& q = ui ? ui_ : world_;
    const size_t first = q.vertices.size();
    q.vertices.insert(q.vertices.end(), v, v + nv);
    if (texture < 0 && solid_ >= 0) {
        // Untextured: coloured from the middle of the white sprite, in the batches of its page.
        Vec2 ts = TextureSize(solid_);
        for (size_t k = first; k < q.vertices.size(); ++k) q.vertices[k].u = solidSrc_.x / ts.x, q.vertices[k].v = solidSrc_.y / ts.y;
        texture = solid_;
    }
    if (premultiplied_ && blend != Blend::Opaque) {
        for (size_t k = first; k < q.vertices.size(); ++k) {
            Vertex& p = q.vertices[k];
            auto times = [a = p.a](uint8_t c) { return uint8_t((c * a + 127) / 255); };
            p.r = times(p.r), p.g = times(p.g), p.b = times(p.b);
            if (blend == Blend::Additive) p.a = 0;
        }
        blend = Blend::Alpha;
    }
    Item it{key, texture, blend, uint32_t(first), uint32_t(nv), uint32_t(q.indices.size()), uint32_t(ni)};
    it.key.seq = q.seq++;
    q.indices.insert(q.indices.end(), idx, idx + ni);
    q.items.push_back(it);
}

void Renderer::Draw(QueueData& q, bool sort) {
    if (sort)
        std::sort(q.items.begin(), q.items.end(), [](const Item& a, const Item& b) {
            if (a.key.layer != b.key.layer) return a.key.layer < b.key.layer;
            if (a.key.order != b.key.order) return a.key.order < b.key.order;
            if (a.key.z != b.key.z) return a.key.z > b.key.z;  // farther first
            return a.key.seq < b.key.seq;
        });
    else  // the interface: by layer (a canvas's sort order), each in the order it was queued
        std::stable_sort(q.items.begin(), q.items.end(),
                         [](const Item& a, const Item& b) { return a.key.layer < b.key.layer; });
    // Each item's box on the screen. A later item of the batch's texture joins it when its box meets none
    // of the items it would be drawn before; where boxes are apart the order cannot show, so the picture is
    // the same with fewer calls.
    const size_t n = q.items.size();
    boxes_.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const Item& it = q.items[k];
        Box b{1e30f, 1e30f, -1e30f, -1e30f};
        for (uint32_t v = 0; v < it.vertexCount; ++v) {
            const Vertex& p = q.vertices[it.firstVertex + v];
            b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
            b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
        }
        boxes_[k] = b;
    }
    drawn_.assign(n, 0);
    // What lies wholly off the target draws nothing: it is left out, and so never parts two batches.
    for (size_t k = 0; k < n; ++k) {
        const Box& b = boxes_[k];
        if (b.x1 <= 0 || b.y1 <= 0 || b.x0 >= float(width_) || b.y0 >= float(height_)) drawn_[k] = 1;
    }
    constexpr size_t kLookAhead = 1024, kMostPassed = 128;
    size_t i = 0;
    while (i < n) {
        if (drawn_[i]) {
            ++i;
            continue;
        }
        const Item& first = q.items[i];
        batchV_.clear();
        batchIdx_.clear();
        passed_.clear();
        auto add = [&](size_t k) {
            const Item& it = q.items[k];
            int base = int(batchV_.size());
            batchV_.insert(batchV_.end(), q.vertices.begin() + it.firstVertex,
                           q.vertices.begin() + it.firstVertex + it.vertexCount);
            for (uint32_t c = 0; c < it.indexCount; ++c) batchIdx_.push_back(base + q.indices[it.firstIndex + c]);
            drawn_[k] = 1;
        };
        add(i);
        for (size_t j = i + 1; j < n && j < i + kLookAhead && passed_.size() < kMostPassed; ++j) {
            if (drawn_[j]) continue;
            const Item& it = q.items[j];
            const Box& b = boxes_[j];
            bool joins = it.texture == first.texture && it.blend == first.blend &&
                         std::none_of(passed_.begin(), passed_.end(), [&](const Box& o) {
                             return b.x0 < o.x1 && o.x0 < b.x1 && b.y0 < o.y1 && o.y0 < b.y1;
                         });
            if (joins) add(j);
            else passed_.push_back(b);
        }
        SDL_Texture* tex = Resolve(first.texture);
        SDL_BlendMode mode = first.blend == Blend::Opaque  ? SDL_BLENDMODE_NONE
                             : premultiplied_               ? kPremultiplied
                             : first.blend == Blend::Additive ? SDL_BLENDMODE_ADD
                                                              : SDL_BLENDMODE_BLEND;
        if (tex) SDL_SetTextureBlendMode(tex, mode);
        SDL_SetRenderDrawBlendMode(sdl_, mode);
        if (first.texture < 0 || tex)
            SDL_RenderGeometry(sdl_, tex, reinterpret_cast<const SDL_Vertex*>(batchV_.data()), int(batchV_.size()),
                               batchIdx_.data(), int(batchIdx_.size()));
        stats_.drawCalls++;
        stats_.textures.push_back(first.texture);
        stats_.triangles += int(batchIdx_.size() / 3);
        ++i;
    }
    q.items.clear();
    q.vertices.clear();
    q.indices.clear();
    q.seq = 0;
}

void Renderer::DecodeAhead() {
    if (!premultiplied_) return;
    std::vector<int> wanted;
    for (const QueueData* q : {&world_, &ui_})
        for (const Item& it : q->items) {
            if (it.texture < 0 || it.texture >= int(textures_.size())) continue;
            const Texture& t = textures_[it.texture];
            if (t.file.empty() || t.sdl || t.failed) continue;
            if (std::find(wanted.begin(), wanted.end(), it.texture) != wanted.end()) continue;
            // What lies wholly off the target is never drawn, and loads no page (as in Draw).
            Box b{1e30f, 1e30f, -1e30f, -1e30f};
            for (uint32_t v = 0; v < it.vertexCount; ++v) {
                const Vertex& p = q->vertices[it.firstVertex + v];
                b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
                b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
            }
            if (b.x1 <= 0 || b.y1 <= 0 || b.x0 >= float(width_) || b.y0 >= float(height_)) continue;
            wanted.push_back(it.texture);
        }
    if (wanted.size() < 2) return;  // a single page reads as fast where it is drawn
    // A few at a time, each uploaded once its few are read: a page read waits in memory, whole, for that.
    constexpr size_t kAtOnce = 3;
    for (size_t from = 0; from < wanted.size(); from += kAtOnce) {
        const size_t to = std::min(wanted.size(), from + kAtOnce);
        std::vector<SDL_Surface*> read(to - from, nullptr);
        std::vector<std::thread> readers;
        for (size_t i = from; i < to; ++i)
            readers.emplace_back([&read, file = textures_[wanted[i]].file, k = i - from] { read[k] = DecodePage(file); });
        for (auto& r : readers) r.join();
        // A page that could not be read is tried again by Resolve, which tells why.
        for (size_t i = from; i < to; ++i) {
            if (read[i - from]) decoded_[wanted[i]] = read[i - from];
            Resolve(wanted[i]);
        }
    }
}

void Renderer::Flush(Color clear) {
    stats_.drawCalls = stats_.triangles = 0;
    stats_.textures.clear();
    if (!sdl_) return;
    DecodeAhead();
    SDL_SetRenderDrawColor(sdl_, Uint8(clear.r * 255), Uint8(clear.g * 255), Uint8(clear.b * 255), 255);
    SDL_RenderClear(sdl_);
    Draw(world_, true);
    Draw(ui_, false);
}

bool Renderer::SavePng(const fs::path& file) {
    if (!sdl_) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch) == 0;
    // The frame is opaque; the read-back alpha may not be.
    if (ok) {
        auto* px = static_cast<uint8_t*>(s->pixels);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) px[y * s->pitch + x * 4 + 3] = 255;
        if (file.has_parent_path()) fs::create_directories(file.parent_path());
        ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    }
    SDL_FreeSurface(s);
    return ok;
}

void Renderer::Finish() {
    if (!sdl_) return;
    SDL_Rect one{0, 0, 1, 1};
    uint32_t pixel = 0;
    SDL_RenderReadPixels(sdl_, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);
}

// ---- RenderContext ------------------------------------------------------------------------------

int WrapSpans(float offset, float fill, WrapSpan out[2]) {
    fill = std::clamp(fill, 0.f, 1.f);
    float o = offset - std::floor(offset);
    if (o >= 1) o = 0;  // a tiny negative offset rounds up to 1
    // Up to the seam the picture runs from o to its end; past it, from its start again.
    float first = std::min(fill, 1 - o);
    int n = 0;
    if (first > 0) out[n++] = {0, o, first};
    if (fill > first) out[n++] = {first, 0, fill - first};
    return n;
}

void RenderContext::DrawSprite(const SpriteFrame& s, const Affine& world, Color tint, Blend blend, const SortKey& key,
                               Vec2 fill, bool flipX, bool flipY, const Vec2* size, Vec2 uvOffset) {
    if (!r_.attached()) return;
    Vec2 sz = size ? *size : s.size / 100.f;
    // Local corners in world units, the pivot at the origin; y up.
    float left = -s.pivot.x * sz.x, top = s.pivot.y * sz.y;
    Affine m = view_ * world;
    Vec2 ts = r_.TextureSize(s.texture);
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    if (uvOffset.x == 0 && uvOffset.y == 0) {
        float right = left + sz.x * fill.x, bottom = top - sz.y * fill.y;
        float u0 = s.src.x / ts.x, v0 = s.src.y / ts.y;
        float u1 = (s.src.x + s.src.w * fill.x) / ts.x, v1 = (s.src.y + s.src.h * fill.y) / ts.y;
        if (flipX) std::swap(u0, u1);
        if (flipY) std::swap(v0, v1);
        Vertex v[4] = {MakeVertex(m.Apply({left, top}), tint, u0, v0), MakeVertex(m.Apply({right, top}), tint, u1, v0),
                       MakeVertex(m.Apply({right, bottom}), tint, u1, v1), MakeVertex(m.Apply({left, bottom}), tint, u0, v1)};
        r_.Queue(ui, s.texture, blend, key, v, 4, idx, 6);
        return;
    }
    // Scrolled: one quad per pair of runs across and down. A flip mirrors the drawn runs within the fill.
    WrapSpan xs[2], ys[2];
    int nx = WrapSpans(uvOffset.x, fill.x, xs), ny = WrapSpans(uvOffset.y, fill.y, ys);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const WrapSpan &a = xs[i], &b = ys[j];
            float x0 = a.at, x1 = a.at + a.length, y0 = b.at, y1 = b.at + b.length;
            float u0 = (s.src.x + s.src.w * a.from) / ts.x, u1 = (s.src.x + s.src.w * (a.from + a.length)) / ts.x;
            float v0 = (s.src.y + s.src.h * b.from) / ts.y, v1 = (s.src.y + s.src.h * (b.from + b.length)) / ts.y;
            if (flipX) x0 = fill.x - x0, x1 = fill.x - x1;
            if (flipY) y0 = fill.y - y0, y1 = fill.y - y1;
            float l = left + sz.x * x0, r = left + sz.x * x1, t = top - sz.y * y0, btm = top - sz.y * y1;
            Vertex v[4] = {MakeVertex(m.Apply({l, t}), tint, u0, v0), MakeVertex(m.Apply({r, t}), tint, u1, v0),
                           MakeVertex(m.Apply({r, btm}), tint, u1, v1), MakeVertex(m.Apply({l, btm}), tint, u0, v1)};
            r_.Queue(ui, s.texture, blend, key, v, 4, idx, 6);
        }
}

void RenderContext::DrawQuad(int texture, const Rect& uv, const Vec2 c[4], Color col, Blend blend, const SortKey& key) {
    Vertex v[4] = {MakeVertex(c[0], col, uv.x, uv.y), MakeVertex(c[1], col, uv.x + uv.w, uv.y),
                   MakeVertex(c[2], col, uv.x + uv.w, uv.y + uv.h), MakeVertex(c[3], col, uv.x, uv.y + uv.h)};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    r_.Queue(ui, texture, blend, key, v, 4, idx, 6);
}

}  // namespace engine
