#pragma once
// Straight-alpha RGBA images and the few operations the packer needs on them.
#include <cstdint>
#include <string>
#include <vector>

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;  ///< Row-major RGBA, four bytes a pixel.

    Image() = default;
    Image(int width, int height) : w(width), h(height), px(size_t(width) * height * 4, 0) {}
    uint8_t* At(int x, int y) { return &px[(size_t(y) * w + x) * 4]; }
    const uint8_t* At(int x, int y) const { return &px[(size_t(y) * w + x) * 4]; }
};

/// Loads any image SDL_image reads; throws with the path on failure.
Image LoadImage(const std::string& path);
void SavePng(const Image& img, const std::string& path);

/// Gives fully transparent pixels near the drawing the colour of their visible neighbours, so that filtering
/// at a sprite's edge never mixes in black.
void BleedColour(Image& img, int passes);

/// The same picture in shades of grey, alpha kept.
Image Greyscale(const Image& img);

/// A soft dark silhouette for a drop shadow: the alpha blurred with the given deviation in pixels and scaled by
/// opacity, on a canvas grown by `margin` on every side.
Image Shadow(const Image& img, float sigma, float opacity, int margin);

/// Copies src into dst at (x, y) and repeats its outermost pixels `extrude` times outwards.
void Blit(Image& dst, const Image& src, int x, int y, int extrude);
