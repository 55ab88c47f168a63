/*
 * Moves pictures between image files and plain RGBA byte buffers through SDL, and works on those
 * buffers in memory. Loading brings every source format to the same four-byte layout, which the
 * pixel loops rely on when they step by 4 and read alpha at offset 3. Colour bleeding changes its
 * image in place, while the greyscale and shadow functions leave theirs alone and return a new
 * one. The shadow is built from alpha alone, through a float plane blurred along rows and then
 * columns.
 */
#include "Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

Image LoadImage(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) throw std::runtime_error(path + ": " + IMG_GetError());
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) throw std::runtime_error(path + ": " + SDL_GetError());
    Image img(s->w, s->h);
    // Rows are copied one by one because a surface's pitch may be larger than its width times 4.
    for (int y = 0; y < s->h; ++y)
        std::memcpy(img.At(0, y), static_cast<uint8_t*>(s->pixels) + y * s->pitch, size_t(s->w) * 4);
    SDL_FreeSurface(s);
    return img;
}

void SavePng(const Image& img, const std::string& path) {
    // The surface borrows the image's pixels instead of copying them, so freeing it leaves the
    // buffer intact.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(img.px.data()), img.w, img.h, 32,
                                                        img.w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) throw std::runtime_error(path + ": " + SDL_GetError());
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) throw std::runtime_error(path + ": " + IMG_GetError());
}

void BleedColour(Image& img, int passes) {
    std::vector<uint8_t> known(size_t(img.w) * img.h);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) known[size_t(y) * img.w + x] = img.At(x, y)[3] > 0;
    for (int pass = 0; pass < passes; ++pass) {
        // Pixels filled in this pass are marked only in the copy, so each pass grows the colour by
        // one pixel; marking them at once would smear it along the scan direction. Alpha stays 0
        // throughout.
        std::vector<uint8_t> next = known;
        bool changed = false;
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                if (known[size_t(y) * img.w + x]) continue;
                int r = 0, g = 0, b = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= img.w || ny >= img.h || !known[size_t(ny) * img.w + nx]) continue;
                        const uint8_t* p = img.At(nx, ny);
                        r += p[0], g += p[1], b += p[2], ++n;
                    }
                if (!n) continue;
                uint8_t* p = img.At(x, y);
                p[0] = uint8_t(r / n), p[1] = uint8_t(g / n), p[2] = uint8_t(b / n);
                next[size_t(y) * img.w + x] = 1;
                changed = true;
            }
        known.swap(next);
        if (!changed) break;
    }
}

Image Greyscale(const Image& img) {
    Image out = img;
    for (size_t i = 0; i < out.px.size(); i += 4) {
        auto l = uint8_t(std::lround(0.299 * out.px[i] + 0.587 * out.px[i + 1] + 0.114 * out.px[i + 2]));
        out.px[i] = out.px[i + 1] = out.px[i + 2] = l;
    }
    return out;
}

namespace {
// One pass of a running-sum box blur of radius r along rows (step 1) or columns (step w) of a float plane.
void BoxBlur(std::vector<float>& a, int w, int h, int r, bool rows) {
    if (r <= 0) return;
    int lines = rows ? h : w, len = rows ? w : h;
    std::vector<float> line(len);
    for (int l = 0; l < lines; ++l) {
        auto idx = [&](int i) { return rows ? size_t(l) * w + i : size_t(i) * w + l; };
        float sum = 0;
        for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < len) ? a[idx(i)] : 0;
        for (int i = 0; i < len; ++i) {
            // Results go to a separate line because the sum later subtracts original values that
            // writing in place would already have replaced. Dividing by the full width even at the
            // ends treats the outside as empty.
            line[i] = sum / float(2 * r + 1);
            int out = i - r, in = i + r + 1;
            if (out >= 0) sum -= a[idx(out)];
            if (in < len) sum += a[idx(in)];
        }
        for (int i = 0; i < len; ++i) a[idx(i)] = line[i];
    }
}
}  // namespace

Image Shadow(const Image& img, float sigma, float opacity, int margin) {
    int w = img.w + 2 * margin, h = img.h + 2 * margin;
    std::vector<float> a(size_t(w) * h, 0);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) a[size_t(y + margin) * w + x + margin] = img.At(x, y)[3] / 255.f;
    // Three box blurs come close to a Gaussian of the same deviation.
    int r = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    // The radius makes three passes add up to the variance sigma squared: sigma 2.5 gives 2.05,
    // rounded to 2, so alpha spreads 6 pixels each way and a smaller margin would cut it off.
    for (int i = 0; i < 3; ++i) {
        BoxBlur(a, w, h, r, true);
        BoxBlur(a, w, h, r, false);
    }
    Image out(w, h);
    for (size_t i = 0; i < a.size(); ++i) out.px[i * 4 + 3] = uint8_t(std::lround(std::clamp(a[i] * opacity, 0.f, 1.f) * 255));
    return out;
}

// Overwrites without blending. Clamping the source position repeats edges and corners: a 10x10
// source with extrude 1 covers 12x12 pixels starting at (x0 - 1, y0 - 1), and whatever falls
// outside dst is skipped.
void Blit(Image& dst, const Image& src, int x0, int y0, int extrude) {
    for (int y = -extrude; y < src.h + extrude; ++y)
        for (int x = -extrude; x < src.w + extrude; ++x) {
            int dx = x0 + x, dy = y0 + y;
            if (dx < 0 || dy < 0 || dx >= dst.w || dy >= dst.h) continue;
            std::memcpy(dst.At(dx, dy), src.At(std::clamp(x, 0, src.w - 1), std::clamp(y, 0, src.h - 1)), 4);
        }
}
