/*
 * Converts between tightly packed RGB rows and image files through SDL surfaces, and keeps the
 * clipboard text. Load reads a file whole and leaves the rest to Decode. SetText stores a copy
 * under a mutex before offering it to the desktop, and Text answers from that copy alone, so text
 * copied in other programs is not seen.
 */
#include "platform/Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

namespace platform {

std::vector<unsigned char> Picture::EncodePng() const {
    std::vector<unsigned char> out;
    // A 2 by 2 picture must hold exactly 12 bytes, since the surface below reads the pixels in
    // place.
    if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * height * 3) return out;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgb.data()), width, height, 24,
                                                        width * 3, SDL_PIXELFORMAT_RGB24);
    if (!s) return out;
    // Into a growing memory buffer.
    std::vector<unsigned char> buf(size_t(width) * height * 3 + 4096);
    SDL_RWops* rw = SDL_RWFromMem(buf.data(), int(buf.size()));
    // The 0 leaves the stream open, so its position can be read as the PNG's length.
    if (rw && IMG_SavePNG_RW(s, rw, 0) == 0) {
        Sint64 n = SDL_RWtell(rw);
        if (n > 0) out.assign(buf.begin(), buf.begin() + n);
    }
    if (rw) SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return out;
}

std::optional<Picture> Picture::Decode(const std::vector<unsigned char>& bytes) {
    if (bytes.empty()) return std::nullopt;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return std::nullopt;
    // The 1 hands the stream over to be closed, even on failure.
    SDL_Surface* s = IMG_Load_RW(rw, 1);
    if (!s) return std::nullopt;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(s);
    if (!c) return std::nullopt;
    Picture p;
    p.width = c->w;
    p.height = c->h;
    p.rgb.resize(size_t(c->w) * c->h * 3);
    // Copied row by row, as the surface may pad rows: 5 pixels take 15 bytes, but the pitch may be
    // 16.
    for (int y = 0; y < c->h; ++y)
        std::memcpy(p.rgb.data() + size_t(y) * c->w * 3, static_cast<unsigned char*>(c->pixels) + size_t(y) * c->pitch,
                    size_t(c->w) * 3);
    SDL_FreeSurface(c);
    return p;
}

std::optional<Picture> Picture::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto p = Decode(bytes);
    if (p) p->name = file.stem().string();
    return p;
}

namespace {
std::mutex g_clipM;
std::string g_clip;
}  // namespace

void Clipboard::SetText(const std::string& text) {
    {
        std::lock_guard lock(g_clipM);
        g_clip = text;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

std::string Clipboard::Text() {
    std::lock_guard lock(g_clipM);
    return g_clip;
}

}  // namespace platform
