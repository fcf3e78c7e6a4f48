/*
 * Holds stateless layout arithmetic: anchors to rectangles, screen size to canvas scale, and
 * conversion between canvas units and pixels. CanvasToScreen and ScreenToCanvas must agree on the
 * scale and the y flip, since drawing uses one and pointer tests the other.
 */
#include "engine/ui/ui_layout.h"

#include <algorithm>
#include <cmath>

namespace dangle {

UiRect UiMap::Apply(const UiRect& r) const {
    const glm::vec2 a = Apply(r.min);
    const glm::vec2 b = Apply(r.Max());
    const glm::vec2 lo = glm::min(a, b);
    return {lo, glm::max(a, b) - lo};
}

UiRect LayoutRect(const UiRect& parent, const UiAnchoring& a) {
    const glm::vec2 boxMin = parent.min + parent.size * a.anchorMin;
    const glm::vec2 boxSize = parent.size * (a.anchorMax - a.anchorMin);
    const glm::vec2 size = boxSize + a.sizeDelta;
    const glm::vec2 pivotPoint = boxMin + boxSize * a.pivot + a.anchoredPosition;
    // With a parent from 0 to 200, anchors 0 and 1, pivot 0.5 and sizeDelta -20, the size is 180
    // and the pivot point 100, so the rectangle starts at 10.
    return {pivotPoint - size * a.pivot, size};
}

glm::vec2 LayoutPivot(const UiRect& parent, const UiAnchoring& a) {
    const glm::vec2 boxMin = parent.min + parent.size * a.anchorMin;
    const glm::vec2 boxSize = parent.size * (a.anchorMax - a.anchorMin);
    return boxMin + boxSize * a.pivot + a.anchoredPosition;
}

float CanvasScaleFor(glm::vec2 screenSize, glm::vec2 referenceResolution, float matchWidthOrHeight) {
    // Keeps zero, negative, infinite and NaN values away from the division and the logarithm.
    auto positive = [](float v) { return (v > 0.0f && std::isfinite(v)) ? v : 1.0f; };
    const float m = std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 0.0f;
    const double logW = std::log2(double(positive(screenSize.x)) / positive(referenceResolution.x));
    const double logH = std::log2(double(positive(screenSize.y)) / positive(referenceResolution.y));
    // Width ratio 2 and height ratio 0.5 at match 0.5 give exponents 1 and -1, which cancel to a
    // scale of 1.
    return static_cast<float>(std::exp2((1.0 - m) * logW + m * logH));
}

UiRect CanvasToScreen(const UiRect& canvasRect, float scale, float screenHeight) {
    const glm::vec2 max = canvasRect.Max();
    // The flip makes the canvas top edge the screen minimum: y 10 to 30 at scale 2 on a screen 100
    // high starts at 40 and is 40 tall.
    return {{canvasRect.min.x * scale, screenHeight - max.y * scale}, canvasRect.size * scale};
}

glm::vec2 ScreenToCanvas(glm::vec2 pixel, float scale, float screenHeight) {
    const float s = scale > 0.0f ? scale : 1.0f;
    return {pixel.x / s, (screenHeight - pixel.y) / s};
}

}  // namespace dangle
