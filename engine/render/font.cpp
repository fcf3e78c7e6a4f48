/*
 * Turns a font file into textured quads for text. Load keeps the file's bytes and vertical
 * metrics; Layout and Measure then split the UTF-8 text into lines and ask GetGlyph for each
 * character. GetGlyph bakes a character on its first request into the shared atlas and caches it,
 * so even measuring can change the atlas. Glyph numbers are kept at BAKE_SIZE and scaled to the
 * requested height on use. Atlas() should be taken after Layout, since the quads' coordinates fit
 * the atlas as Layout leaves it.
 */
#include "engine/render/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

#include "engine/services/log.h"

namespace dangle {

namespace {
constexpr uint32_t REPLACEMENT = 0xFFFD;
constexpr uint32_t FALLBACK = '?';
}  // namespace

// Defined here, where stbtt_fontinfo is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path, std::string* problem) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (problem) *problem = "cannot read font \"" + path + "\"";
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    // stb_truetype keeps a pointer into these bytes rather than a copy, so data_ must stay
    // unchanged for as long as info_ is used.
    font->data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    font->info_ = std::make_unique<stbtt_fontinfo>();
    const int offset = stbtt_GetFontOffsetForIndex(font->data_.data(), 0);
    if (font->data_.size() < 12 || offset < 0 || !stbtt_InitFont(font->info_.get(), font->data_.data(), offset)) {
        if (problem) *problem = "\"" + path + "\" is not a TrueType font";
        return nullptr;
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(font->info_.get(), &ascent, &descent, &gap);
    const float height = static_cast<float>(ascent - descent);
    // Descent is negative below the baseline, so the difference is the full height. It divides the
    // metrics below: ascent 1500, descent -500 and gap 200 give 0.75, -0.25 and a line height of
    // 1.1.
    if (!(height > 0.0f)) {
        if (problem) *problem = "\"" + path + "\" has no vertical metrics";
        return nullptr;
    }
    font->scale_ = stbtt_ScaleForPixelHeight(font->info_.get(), BAKE_SIZE);
    font->ascent_ = static_cast<float>(ascent) / height;
    font->descent_ = static_cast<float>(descent) / height;
    font->lineHeight_ = static_cast<float>(ascent - descent + gap) / height;
    // White with zero alpha: baking writes only the alpha channel, so the colour never needs
    // touching again.
    font->atlas_ = std::make_shared<Image>(ATLAS_SIZE, ATLAS_FIRST_ROWS, Color(1, 1, 1, 0));
    return font;
}

std::shared_ptr<Font> Font::Default() {
    // The static keeps a failed load too, so a missing file is reported once and later calls
    // return nullptr without trying again.
    static std::shared_ptr<Font> font = [] {
        std::string problem;
        std::shared_ptr<Font> f = Load(DEFAULT_PATH, &problem);
        if (!f) Log::Error("No text can be shown: " + problem + " (install fonts-dejavu-core)");
        return f;
    }();
    return font;
}

std::vector<uint32_t> Font::DecodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        int len = 0;
        uint32_t cp = 0, min = 0;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; min = 0x10000; }
        // A stray continuation byte or a lead byte of 0xF8 and above leaves len at 0; a sequence
        // cut off by the end of the text fails the length test before any byte past it is read.
        bool ok = len > 0 && i + static_cast<size_t>(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((s[i + static_cast<size_t>(k)] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (s[i + static_cast<size_t>(k)] & 0x3F);
        }
        // Rejects overlong forms, values past Unicode's end and surrogates. C0 80 decodes to 0,
        // below the two-byte minimum of 0x80, so it is malformed.
        if (ok && len > 1 && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(REPLACEMENT);
            // Only one byte is skipped, so a valid character after a broken sequence survives: E2
            // 82 41 gives U+FFFD twice, then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

bool Font::HasGlyph(uint32_t codepoint) const {
    return stbtt_FindGlyphIndex(info_.get(), static_cast<int>(codepoint)) != 0;
}

const Font::Glyph& Font::GetGlyph(uint32_t codepoint) {
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end()) return it->second;
    // FALLBACK is exempt because the recursion below would otherwise never end in a font without
    // '?'; a space is exempt so that it is not replaced by a visible mark.
    if (codepoint == REPLACEMENT || (codepoint != FALLBACK && codepoint != ' ' && !HasGlyph(codepoint))) {
        const Glyph& fallback = GetGlyph(FALLBACK);
        // The copy points at the atlas cell of '?', so missing characters take no further atlas
        // room.
        return glyphs_.emplace(codepoint, fallback).first->second;
    }
    Glyph g;
    g.index = stbtt_FindGlyphIndex(info_.get(), static_cast<int>(codepoint));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(info_.get(), g.index, &advance, &bearing);
    g.advance = static_cast<float>(advance) * scale_;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // The value falls by 160 / 5 = 32 per pixel away from the outline, reaching 0 exactly at the
    // edge of the SPREAD margin.
    unsigned char* sdf = stbtt_GetGlyphSDF(info_.get(), scale_, g.index, SPREAD, static_cast<unsigned char>(ON_EDGE),
                                           static_cast<float>(ON_EDGE) / static_cast<float>(SPREAD), &w, &h, &xoff, &yoff);
    if (sdf && w > 0 && h > 0) {
        // Cells keep one free pixel between them so that filtering does not mix neighbours. At
        // penX_ 1000 a cell 30 wide would need 1031 columns, so it opens a new shelf below the
        // tallest cell of this one.
        if (penX_ + w + 1 > ATLAS_SIZE) {  // next shelf
            penX_ = 1;
            penY_ += rowHeight_ + 1;
            rowHeight_ = 0;
        }
        if (penY_ + h + 1 > ATLAS_SIZE) {
            // The glyph is still cached with its advance but stays unbaked, so the text keeps a
            // gap in its place.
            if (!reportedFull_) Log::Error("Font atlas is full; further characters are left out");
            reportedFull_ = true;
        } else {
            if (penY_ + h + 1 > atlas_->Height()) {
                // Doubling from 64 meets 1024 exactly, so with the check above it cannot pass
                // ATLAS_SIZE. A cell 40 high at penY_ 50 needs 91 rows and takes the atlas to 128.
                int rows = atlas_->Height();
                while (penY_ + h + 1 > rows) rows *= 2;
                atlas_ = std::make_shared<Image>(*atlas_, rows, Color(1, 1, 1, 0));
            }
            // Fetched after any growth, because growing replaces the image.
            std::vector<uint8_t>& px = atlas_->MutablePixels();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    px[(static_cast<size_t>(penY_ + y) * ATLAS_SIZE + static_cast<size_t>(penX_ + x)) * 4 + 3] =
                        sdf[y * w + x];
            atlas_->Touch();
            g.baked = true;
            g.cellMin = glm::vec2(static_cast<float>(penX_), static_cast<float>(penY_));
            g.offset = glm::vec2(static_cast<float>(xoff), static_cast<float>(yoff));
            g.size = glm::vec2(static_cast<float>(w), static_cast<float>(h));
            penX_ += w + 1;
            rowHeight_ = std::max(rowHeight_, h);
        }
    }
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
    // References to unordered_map elements survive rehashing, which lets callers hold the previous
    // glyph while the next one is added.
    return glyphs_.emplace(codepoint, g).first->second;
}

float Font::Kerning(const Glyph& a, const Glyph& b) const {
    return static_cast<float>(stbtt_GetGlyphKernAdvance(info_.get(), a.index, b.index)) * scale_;
}

std::vector<std::vector<uint32_t>> Font::Lines(std::string_view text) const {
    // Starts with one line, so empty text still counts as a line and Measure's size() - 1 cannot
    // wrap around.
    std::vector<std::vector<uint32_t>> lines(1);
    for (uint32_t cp : DecodeUtf8(text)) {
        if (cp == '\n') lines.emplace_back();
        else if (cp != '\r') lines.back().push_back(cp);
    }
    return lines;
}

float Font::LineWidth(const std::vector<uint32_t>& line, float pixelHeight) {
    const float k = pixelHeight / BAKE_SIZE;
    float w = 0.0f;
    const Glyph* prev = nullptr;
    for (uint32_t cp : line) {
        const Glyph& g = GetGlyph(cp);
        if (prev) w += Kerning(*prev, g);
        w += g.advance;
        prev = &g;
    }
    return w * k;
}

glm::vec2 Font::Measure(std::string_view text, float pixelHeight) {
    const auto lines = Lines(text);
    float width = 0.0f;
    for (const auto& line : lines) width = std::max(width, LineWidth(line, pixelHeight));
    // Three lines at height 20 with a line height of 22 measure 2 * 22 + 20 = 64; the gap after
    // the last line is not counted.
    const float height = static_cast<float>(lines.size() - 1) * LineHeight(pixelHeight) + (ascent_ - descent_) * pixelHeight;
    return {width, height};
}

std::vector<Font::Quad> Font::Layout(std::string_view text, glm::vec2 topLeft, float pixelHeight, Align align,
                                     float boxWidth) {
    std::vector<Quad> out;
    const float k = pixelHeight / BAKE_SIZE;
    float baseline = topLeft.y + Ascent(pixelHeight);
    for (const auto& line : Lines(text)) {
        float x = topLeft.x;
        if (align != Align::Left) {
            // In a box 100 wide, a line of 60 starts 20 in when centred and 40 in when
            // right-aligned. A line wider than the box makes this negative and starts left of
            // topLeft.x.
            const float free = boxWidth - LineWidth(line, pixelHeight);
            x += align == Align::Center ? free * 0.5f : free;
        }
        const Glyph* prev = nullptr;
        for (uint32_t cp : line) {
            const Glyph& g = GetGlyph(cp);
            if (prev) x += Kerning(*prev, g) * k;
            if (g.baked) {
                Quad q;
                q.min = glm::vec2(x, baseline) + g.offset * k;
                q.max = q.min + g.size * k;
                q.uvMin = g.cellMin;  // in pixels until every glyph of the text is baked
                q.uvMax = g.cellMin + g.size;
                q.codepoint = cp;
                out.push_back(q);
            }
            // Blank glyphs move the pen as well, though they produce no quad.
            x += g.advance * k;
            prev = &g;
        }
        baseline += LineHeight(pixelHeight);
    }
    // A glyph baked on the way may have made the atlas taller: every quad takes the rows it has now.
    // (Both sizes are powers of two, so these are exact: a quad's texels are the same whatever the
    // atlas's height.)
    const glm::vec2 perPixel(1.0f / static_cast<float>(atlas_->Width()), 1.0f / static_cast<float>(atlas_->Height()));
    for (Quad& q : out) {
        q.uvMin *= perPixel;
        q.uvMax *= perPixel;
    }
    return out;
}

}  // namespace dangle
