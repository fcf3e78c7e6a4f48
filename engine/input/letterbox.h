#pragma once
// The game's view inside a window of any shape: the largest rectangle of the view's aspect (9:16,
// portrait) centred in the window's drawable, with bars on the two other sides.
//
// Windows report pointer positions in window units, which differ from drawable pixels on screens
// that scale (a 2x screen has twice the pixels); `ToView` maps a window position to pixels of the
// view, origin at the view's top-left corner, y downwards, the way PointerInput reports them.
#include <optional>

#include <glm/glm.hpp>

namespace dangle {

struct Letterbox {
    static constexpr int ASPECT_WIDTH = 9;
    static constexpr int ASPECT_HEIGHT = 16;

    glm::ivec2 windowSize{540, 960};    // window units
    glm::ivec2 drawableSize{540, 960};  // pixels
    glm::ivec4 view{0, 0, 540, 960};    // x, y from the drawable's top-left, width, height; pixels

    // Sizes below one unit count as one.
    static Letterbox Fit(glm::ivec2 windowSize, glm::ivec2 drawableSize, int aspectWidth = ASPECT_WIDTH,
                         int aspectHeight = ASPECT_HEIGHT);

    glm::ivec2 ViewSize() const { return {view.z, view.w}; }
    // The view pixel under a window position, unbounded (negative or beyond the size outside it).
    glm::vec2 ToViewUnbounded(glm::vec2 windowPosition) const;
    // The view pixel under a window position; none over the bars.
    std::optional<glm::vec2> ToView(glm::vec2 windowPosition) const;
    // The nearest view pixel (positions over the bars go to the view's edge).
    glm::vec2 ToViewClamped(glm::vec2 windowPosition) const;
};

}  // namespace dangle
