#pragma once
// A picture held in memory: RGBA, 8 bits a channel, rows from the top down. Textures of materials
// and of the 2D overlay are images; screenshots are read into one.
//
// An image handed to the renderer is uploaded once per `Version()`: code that edits the pixels of an
// image already drawn calls Touch() so that the next frame uploads it again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/value_types.h"

namespace dangle {

class Image {
public:
    Image() = default;
    Image(int width, int height, Color fill = Color(0, 0, 0, 0));
    // A taller copy of `top`: its rows, then rows of `fill` down to `height` (never fewer rows than
    // top has). Its version follows top's, so whatever showed top uploads this one.
    Image(const Image& top, int height, Color fill);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    const std::vector<uint8_t>& Pixels() const { return rgba_; }
    std::vector<uint8_t>& MutablePixels() { return rgba_; }

    // The pixel at (x, y), x to the right, y downwards; the corner pixel when out of range.
    Color At(int x, int y) const;
    void Set(int x, int y, Color c);
    // Four bytes of the pixel at (x, y): r, g, b, a.
    const uint8_t* Bytes(int x, int y) const;

    uint64_t Version() const { return version_; }
    void Touch() { ++version_; }

    // Turns the rows upside down (OpenGL reads them from the bottom up).
    void FlipRows();

    // Writes a PNG file. On failure returns false and says why in `problem`.
    bool WritePng(const std::string& path, std::string* problem = nullptr) const;
    // Reads a PNG (or any format stb_image knows); an empty image and `problem` on failure.
    static Image ReadPng(const std::string& path, std::string* problem = nullptr);

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> rgba_;
    uint64_t version_ = 1;
};

using ImageRef = std::shared_ptr<const Image>;

// Channel value in [0, 1] to a byte, rounded, clamped.
uint8_t ToByte(float v);

}  // namespace dangle
