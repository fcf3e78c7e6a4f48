#pragma once
// The arithmetic of screen-space layout, apart from any component or drawing.
//
// Canvas space: units of the canvas's reference resolution, origin at the bottom-left corner of the
// screen, y growing upwards. Screen space: pixels, origin at the top-left corner, y growing
// downwards (as the pointer reports them).
//
// A rectangle is laid out inside its parent's rectangle as follows (all in canvas units):
//   anchor box   A = [parent.min + parent.size * anchorMin, parent.min + parent.size * anchorMax]
//   size         S = A.size + sizeDelta
//   pivot point  P = A.min + A.size * pivot + anchoredPosition
//   rectangle    [P - S * pivot, P - S * pivot + S]
// so anchors that coincide give a rectangle of `sizeDelta` at a fixed offset from one point of the
// parent, and anchors at opposite corners stretch it with the parent (sizeDelta then grows or
// shrinks it).
//
// The scale that fits a canvas of reference resolution R to a screen W x H blends the two axis
// ratios in log space: scale = 2^((1 - m) * log2(W / R.x) + m * log2(H / R.y)), m = matchWidthOrHeight
// (0 follows the width, 1 the height).
#include <glm/glm.hpp>

namespace dangle {

struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};

    glm::vec2 Max() const { return min + size; }
    glm::vec2 Center() const { return min + size * 0.5f; }
    // Edges included.
    bool Contains(glm::vec2 point) const {
        const glm::vec2 max = Max();
        return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
    }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

// Per-axis scale and offset: canvas point = offset + scale * local point.
struct UiMap {
    glm::vec2 scale{1.0f};
    glm::vec2 offset{0.0f};

    glm::vec2 Apply(glm::vec2 p) const { return offset + scale * p; }
    // The rectangle's image, with min and max sorted again (a negative scale mirrors it).
    UiRect Apply(const UiRect& r) const;
    // This map after `inner` (inner first).
    UiMap Then(const UiMap& inner) const { return {scale * inner.scale, offset + scale * inner.offset}; }
    // Scaling by `s` about the point `pivot`.
    static UiMap ScaleAbout(glm::vec2 pivot, glm::vec2 s) { return {s, pivot - s * pivot}; }
};

struct UiAnchoring {
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 sizeDelta{100.0f};
    glm::vec2 anchoredPosition{0.0f};
};

// The rectangle that `a` describes inside `parent` (see the top of the file).
UiRect LayoutRect(const UiRect& parent, const UiAnchoring& a);
// The pivot point of that rectangle.
glm::vec2 LayoutPivot(const UiRect& parent, const UiAnchoring& a);

// The canvas scale for a screen size (see the top of the file). Sizes or references of zero or less
// count as one unit; the match is clamped to [0, 1].
float CanvasScaleFor(glm::vec2 screenSize, glm::vec2 referenceResolution, float matchWidthOrHeight);

// Canvas space -> screen pixels, and back, for a canvas of `scale` on a screen `screenHeight` high.
UiRect CanvasToScreen(const UiRect& canvasRect, float scale, float screenHeight);
glm::vec2 ScreenToCanvas(glm::vec2 pixel, float scale, float screenHeight);

}  // namespace dangle
