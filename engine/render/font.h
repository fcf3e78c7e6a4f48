#pragma once
// A TrueType font for screen text: glyphs are baked on first use, as signed distance fields, into
// one atlas image, so that one bake serves every size. Text is laid out in pixels.
//
// A text of pixel height h has its ascender-to-descender height equal to h; lines are
// LineHeight(h) apart; the first line's top (its ascender) sits at the given top. UTF-8 text; bytes
// that are not UTF-8 and characters the font lacks are shown as '?'. Line breaks ("\n") start new
// lines.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/image.h"

struct stbtt_fontinfo;

namespace dangle {

class Font {
public:
    static constexpr const char* DEFAULT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr float BAKE_SIZE = 40.0f;  // pixel height of the baked glyphs
    static constexpr int SPREAD = 5;           // pixels of distance field around each baked glyph
    static constexpr int ON_EDGE = 160;        // atlas value (of 255) on the outline
    static constexpr int ATLAS_SIZE = 1024;    // width of the atlas, and its most rows
    static constexpr int ATLAS_FIRST_ROWS = 64;  // rows of a new atlas; doubled when a shelf needs more

    enum class Align { Left, Center, Right };

    struct Quad {
        glm::vec2 min{0.0f}, max{0.0f};      // pixels
        glm::vec2 uvMin{0.0f}, uvMax{0.0f};  // coordinates in Atlas() as it is after the layout, v downwards
        uint32_t codepoint = 0;
    };

    // Reads a font file; nullptr and `problem` when it cannot be read or is not a font.
    static std::shared_ptr<Font> Load(const std::string& path, std::string* problem = nullptr);
    // DejaVu Sans, loaded once; nullptr (with one error line) when the file is missing.
    static std::shared_ptr<Font> Default();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    float Ascent(float pixelHeight) const { return ascent_ * pixelHeight; }
    float Descent(float pixelHeight) const { return descent_ * pixelHeight; }  // below 0
    float LineHeight(float pixelHeight) const { return lineHeight_ * pixelHeight; }

    // Width of the widest line and height from the first line's top to the last line's bottom.
    glm::vec2 Measure(std::string_view text, float pixelHeight);
    // Glyph quads of `text`. Lines are aligned within `boxWidth` starting at topLeft.x (Left needs
    // no width).
    std::vector<Quad> Layout(std::string_view text, glm::vec2 topLeft, float pixelHeight, Align align = Align::Left,
                             float boxWidth = 0.0f);

    // The atlas: white, the distance field in alpha (ON_EDGE on the outline, more inside). It is
    // ATLAS_SIZE wide and as many rows tall (a power of two) as its glyphs need, up to ATLAS_SIZE:
    // a bake that needs more rows puts a taller copy in its place (an image already handed out
    // keeps the glyphs it had, at the coordinates laid out for it).
    ImageRef Atlas() const { return atlas_; }
    // Whether the font has a glyph of its own for `codepoint`.
    bool HasGlyph(uint32_t codepoint) const;

    // Code points of a UTF-8 text; a malformed sequence gives U+FFFD for its first byte.
    static std::vector<uint32_t> DecodeUtf8(std::string_view text);

private:
    struct Glyph {
        bool baked = false;          // has an atlas cell (blank glyphs have none)
        glm::vec2 cellMin{0.0f};     // the cell's top-left in atlas pixels
        glm::vec2 offset{0.0f};      // pen position to the cell's top-left, at BAKE_SIZE
        glm::vec2 size{0.0f};        // cell size at BAKE_SIZE
        float advance = 0.0f;        // at BAKE_SIZE
        int index = 0;               // the font's glyph index
    };

    Font() = default;
    const Glyph& GetGlyph(uint32_t codepoint);
    float Kerning(const Glyph& a, const Glyph& b) const;
    std::vector<std::vector<uint32_t>> Lines(std::string_view text) const;
    float LineWidth(const std::vector<uint32_t>& line, float pixelHeight);

    std::vector<unsigned char> data_;
    std::unique_ptr<stbtt_fontinfo> info_;
    float scale_ = 1.0f;  // font units to pixels at BAKE_SIZE
    float ascent_ = 0.0f, descent_ = 0.0f, lineHeight_ = 0.0f;  // per pixel of height
    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::shared_ptr<Image> atlas_;
    int penX_ = 1, penY_ = 1, rowHeight_ = 0;  // shelf packing of the atlas
    bool reportedFull_ = false;
};

}  // namespace dangle
