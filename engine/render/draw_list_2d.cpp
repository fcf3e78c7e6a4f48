/*
 * Collects a frame's 2D shapes as quads in one vertex and one index list, cut into batches that
 * can each be drawn with one texture and one clip. Every drawing call ends in Quad, which applies
 * the current transform and lets BatchFor choose the batch to extend. Corners and holes are not
 * built from triangles: the vertices carry the offset from the shape's centre, its half size,
 * radius and mode for the drawing side to work out the edge. Transform and clip are state that
 * affects later calls only, until changed or reset by Clear.
 */
#include "engine/render/draw_list_2d.h"

#include <algorithm>

namespace dangle {

// Also drops clips that were never popped and the transform, so neither leaks into the next frame.
void DrawList2D::Clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    clips_.clear();
    transform_ = glm::mat3(1.0f);
}

DrawList2D::Batch& DrawList2D::BatchFor(const ImageRef& texture) {
    const bool clipped = !clips_.empty();
    const glm::vec4 clip = clipped ? clips_.back() : glm::vec4(0.0f);
    if (!batches_.empty()) {
        Batch& last = batches_.back();
        // Clips are compared by value, so pushing and popping without drawing in between does not
        // split a batch.
        const bool sameClip = last.clipped == clipped && (!clipped || last.clip == clip);
        // Only the last batch is ever extended, which keeps the drawing order. Shape, image A,
        // shape, image B give two batches: the first takes the shapes and A, and B opens the
        // second.
        const bool textureFits = !texture || !last.texture || last.texture == texture;
        if (sameClip && textureFits) {
            // A batch begun by shapes adopts the first texture that joins it; from then on a
            // different texture no longer fits.
            if (texture && !last.texture) last.texture = texture;
            return last;
        }
    }
    Batch b;
    b.texture = texture;
    b.clipped = clipped;
    b.clip = clip;
    // The batch starts at the current end of the index list, so the caller must append its indices
    // before another batch is opened.
    b.firstIndex = static_cast<uint32_t>(indices_.size());
    batches_.push_back(b);
    return batches_.back();
}

void DrawList2D::Quad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, Color color, glm::vec2 centre,
                      glm::vec2 halfSize, float radius, Mode mode, const ImageRef& texture) {
    // Written so that NaN is rejected along with empty and inverted rectangles, and placed before
    // BatchFor so that no batch without indices is opened.
    if (!(max.x > min.x) || !(max.y > min.y)) return;
    Batch& batch = BatchFor(texture);
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    const glm::vec2 corners[4] = {{min.x, min.y}, {max.x, min.y}, {max.x, max.y}, {min.x, max.y}};
    const glm::vec2 uvs[4] = {{uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}, {uvMin.x, uvMax.y}};
    for (int i = 0; i < 4; ++i) {
        Vertex v;
        const glm::vec3 p = transform_ * glm::vec3(corners[i], 1.0f);
        v.position = glm::vec2(p);
        v.uv = uvs[i];
        v.color = color.ToVec4();
        // Taken from the untransformed corner, so radius and half size stay in the same units
        // however the shape is turned or scaled.
        v.local = corners[i] - centre;
        v.halfSize = halfSize;
        v.params = glm::vec4(radius, static_cast<float>(mode), 0.0f, 0.0f);
        vertices_.push_back(v);
    }
    // Two triangles sharing the diagonal from the first to the third corner; a second quad has
    // base 4 and adds 4, 5, 6, 4, 6, 7.
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    batch.indexCount += 6;
}

namespace {
float ClampRadius(float radius, glm::vec2 min, glm::vec2 max) {
    // A 100 x 40 rectangle limits a radius of 30 to 20, where the short sides become half circles.
    return std::clamp(radius, 0.0f, 0.5f * std::min(max.x - min.x, max.y - min.y));
}
}  // namespace

void DrawList2D::RoundedRect(glm::vec2 min, glm::vec2 max, Color color, float radius) {
    const glm::vec2 half = (max - min) * 0.5f;
    // One pixel more on each side so the smoothed edge is not cut off.
    const glm::vec2 pad(1.0f);
    // Only the quad is padded. For x from 20 to 520 it spans 19 to 521, while the half width stays
    // 250.
    Quad(min - pad, max + pad, {0, 0}, {0, 0}, color, min + half, half, ClampRadius(radius, min, max), Mode::Shape, {});
}

void DrawList2D::DrawImage(glm::vec2 min, glm::vec2 max, const ImageRef& image, Color tint, float radius,
                           glm::vec2 uvMin, glm::vec2 uvMax) {
    if (!image || image->Empty()) return;
    const glm::vec2 half = (max - min) * 0.5f;
    // No padding here, so uvMin and uvMax fall exactly on the rectangle's corners.
    Quad(min, max, uvMin, uvMax, tint, min + half, half, ClampRadius(radius, min, max), Mode::Image, image);
}

void DrawList2D::CutOut(glm::vec2 min, glm::vec2 max, glm::vec2 holeMin, glm::vec2 holeMax, Color color,
                        float radius) {
    const glm::vec2 half = (holeMax - holeMin) * 0.5f;
    // The quad covers the outer rectangle, but centre, half size and radius describe the hole.
    Quad(min, max, {0, 0}, {0, 0}, color, holeMin + half, glm::max(half, glm::vec2(0.0f)),
         ClampRadius(radius, holeMin, holeMax), Mode::CutOut, {});
}

glm::vec2 DrawList2D::Text(Font& font, std::string_view text, glm::vec2 topLeft, float pixelHeight, Color color) {
    const std::vector<Font::Quad> quads = font.Layout(text, topLeft, pixelHeight);
    const ImageRef atlas = font.Atlas();  // after the layout: the atlas its coordinates are in
    // All glyphs share one atlas reference and clip, so a string stays within one batch.
    for (const Font::Quad& q : quads)
        Quad(q.min, q.max, q.uvMin, q.uvMax, color, (q.min + q.max) * 0.5f, (q.max - q.min) * 0.5f, 0.0f, Mode::Text,
             atlas);
    return font.Measure(text, pixelHeight);
}

void DrawList2D::TextInBox(Font& font, std::string_view text, glm::vec2 min, glm::vec2 max, float pixelHeight,
                           Color color, Font::Align align) {
    const glm::vec2 size = font.Measure(text, pixelHeight);
    // Text 40 high in a box 100 high starts 30 below its top; taller text sticks out equally above
    // and below. Layout does the horizontal alignment from the box width.
    const glm::vec2 topLeft(min.x, min.y + (max.y - min.y - size.y) * 0.5f);
    const std::vector<Font::Quad> quads = font.Layout(text, topLeft, pixelHeight, align, max.x - min.x);
    const ImageRef atlas = font.Atlas();  // after the layout: the atlas its coordinates are in
    for (const Font::Quad& q : quads)
        Quad(q.min, q.max, q.uvMin, q.uvMax, color, (q.min + q.max) * 0.5f, (q.max - q.min) * 0.5f, 0.0f, Mode::Text,
             atlas);
}

void DrawList2D::PushClip(glm::vec2 min, glm::vec2 max) {
    glm::vec4 c(min, max);
    if (!clips_.empty()) {
        const glm::vec4& o = clips_.back();
        // The top entry is already the intersection of those beneath it, so intersecting with it
        // alone is enough.
        c = glm::vec4(std::max(c.x, o.x), std::max(c.y, o.y), std::min(c.z, o.z), std::min(c.w, o.w));
    }
    // Clips that do not overlap would give a maximum below the minimum. With x 0 to 100 outside
    // and 150 to 200 inside, the result is 150 to 150: empty, never negative.
    c.z = std::max(c.z, c.x);
    c.w = std::max(c.w, c.y);
    clips_.push_back(c);
}

void DrawList2D::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
}

}  // namespace dangle
