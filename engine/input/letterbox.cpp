/*
 * Fits the largest rectangle of a given aspect into a drawable and maps window positions to pixels
 * of it. Fit computes the rectangle, ToViewUnbounded scales and shifts a position using the stored
 * sizes, and the other two conversions differ only in how they treat a result outside the
 * rectangle.
 */
#include "engine/input/letterbox.h"

#include <algorithm>
#include <cmath>

namespace dangle {

Letterbox Letterbox::Fit(glm::ivec2 windowSize, glm::ivec2 drawableSize, int aspectWidth, int aspectHeight) {
    Letterbox box;
    box.windowSize = glm::max(windowSize, glm::ivec2(1));
    box.drawableSize = glm::max(drawableSize, glm::ivec2(1));
    aspectWidth = std::max(aspectWidth, 1);
    aspectHeight = std::max(aspectHeight, 1);
    const long long w = box.drawableSize.x, h = box.drawableSize.y;
    int vw, vh;
    // Cross-multiplying in 64 bits compares the aspects without division or int overflow. For
    // 1920x1080 at 9:16, 30720 > 9720, so the height stays 1080, the width is 607.5 rounded to
    // 608, and the view starts at x = 656.
    if (w * aspectHeight > h * aspectWidth) {  // wider than the view: bars left and right
        vh = static_cast<int>(h);
        vw = static_cast<int>(std::llround(static_cast<double>(h) * aspectWidth / aspectHeight));
    } else {  // taller: bars above and below
        vw = static_cast<int>(w);
        vh = static_cast<int>(std::llround(static_cast<double>(w) * aspectHeight / aspectWidth));
    }
    // Rounding can give 0 for a very thin view, so each side keeps at least one pixel.
    vw = std::clamp(vw, 1, static_cast<int>(w));
    vh = std::clamp(vh, 1, static_cast<int>(h));
    box.view = {static_cast<int>((w - vw) / 2), static_cast<int>((h - vh) / 2), vw, vh};
    return box;
}

glm::vec2 Letterbox::ToViewUnbounded(glm::vec2 windowPosition) const {
    const glm::vec2 scale = glm::vec2(drawableSize) / glm::vec2(glm::max(windowSize, glm::ivec2(1)));
    return windowPosition * scale - glm::vec2(view.x, view.y);
}

std::optional<glm::vec2> Letterbox::ToView(glm::vec2 windowPosition) const {
    const glm::vec2 p = ToViewUnbounded(windowPosition);
    // Written as a negated test so that a NaN coordinate also gives none; the far edges count as
    // inside.
    if (!(p.x >= 0.0f && p.y >= 0.0f && p.x <= static_cast<float>(view.z) && p.y <= static_cast<float>(view.w)))
        return std::nullopt;
    return p;
}

glm::vec2 Letterbox::ToViewClamped(glm::vec2 windowPosition) const {
    const glm::vec2 p = ToViewUnbounded(windowPosition);
    return glm::clamp(p, glm::vec2(0.0f), glm::vec2(view.z, view.w));
}

}  // namespace dangle
