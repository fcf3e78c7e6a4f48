/*
 * Stores pixels as one tightly packed RGBA byte array, converts between those bytes and float
 * colours, and moves them to and from PNG files through stb. The byte of channel c at (x, y) is at
 * (y * width + x) * 4 + c, which every accessor relies on. FlipRows bumps the version itself,
 * while Set leaves that to the caller, so a run of edits can end in a single Touch.
 */
#include "engine/render/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace dangle {

uint8_t ToByte(float v) {
    // Written as a negated comparison because NaN fails every comparison and would otherwise reach
    // lround.
    if (!(v > 0.0f)) return 0;  // NaN too
    if (v >= 1.0f) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

Image::Image(int width, int height, Color fill) {
    // Negative sizes become 0, giving an empty image instead of a huge allocation.
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    rgba_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    const uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (size_t i = 0; i < rgba_.size(); i += 4) std::memcpy(&rgba_[i], px, 4);
}

Image::Image(const Image& top, int height, Color fill) : Image(top.width_, std::max(height, top.height_), fill) {
    // Width is unchanged and rows run from the top, so the old bytes form the start of the new
    // array and each pixel keeps its (x, y).
    std::copy(top.rgba_.begin(), top.rgba_.end(), rgba_.begin());
    version_ = top.version_ + 1;
}

// Clamps to the nearest edge pixel, but needs a non-empty image, as there is no pixel to point at
// otherwise; At checks that first.
const uint8_t* Image::Bytes(int x, int y) const {
    x = std::clamp(x, 0, std::max(width_ - 1, 0));
    y = std::clamp(y, 0, std::max(height_ - 1, 0));
    return &rgba_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
}

Color Image::At(int x, int y) const {
    if (Empty()) return Color(0, 0, 0, 0);
    const uint8_t* p = Bytes(x, y);
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

void Image::Set(int x, int y, Color c) {
    // Writes outside the image are dropped, unlike reads, which clamp to the edge.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &rgba_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

void Image::FlipRows() {
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> tmp(row);
    // With an odd height the middle row stays put: of 5 rows, 0 swaps with 4 and 1 with 3.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = &rgba_[static_cast<size_t>(y) * row];
        uint8_t* b = &rgba_[static_cast<size_t>(height_ - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    Touch();
}

bool Image::WritePng(const std::string& path, std::string* problem) const {
    if (Empty()) {
        if (problem) *problem = "the image is empty";
        return false;
    }
    if (!stbi_write_png(path.c_str(), width_, height_, 4, rgba_.data(), width_ * 4)) {
        if (problem) *problem = "cannot write \"" + path + "\"";
        return false;
    }
    return true;
}

Image Image::ReadPng(const std::string& path, std::string* problem) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb return RGBA whatever the file holds, so the buffer matches the size of
    // img; n only receives the file's own channel count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        if (problem) *problem = "cannot read \"" + path + "\": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return {};
    }
    Image img(w, h);
    std::memcpy(img.rgba_.data(), data, img.rgba_.size());
    stbi_image_free(data);
    return img;
}

}  // namespace dangle
