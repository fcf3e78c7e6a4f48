/*
 * Breaks every shape down into straight segments that AddLine stores in one list with their end
 * time. Draw puts nothing on screen: it erases the segments whose time is over, so it has to run
 * after the list has been read for the frame. Switching `enabled` off stops new lines, but those
 * already held stay until Draw or Clear removes them.
 */
#include "engine/render/debug_lines.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/scene/scene.h"

namespace dangle {

void DebugLines::AddLine(const glm::vec3& a, const glm::vec3& b, Color color, float seconds) {
    if (!enabled) return;
    // The negated test makes zero, negative and NaN durations all one-frame lines; NaN would
    // otherwise give an end time that is never reached.
    Line l{a, b, color, scene_.Clock().time + std::max(seconds, 0.0f), !(seconds > 0.0f)};
    lines_.push_back(l);
}

void DebugLines::Box(const Bounds& box, Color color, float seconds) {
    if (!enabled || !box.Valid()) return;
    const glm::vec3 lo = box.min, hi = box.max;
    auto corner = [&](int i) { return glm::vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z); };
    // Starting only from the corner that lacks the bit gives each of the 12 edges once: corner 0
    // yields 0-1, 0-2 and 0-4, corner 7 none.
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4})
            if (!(i & bit)) AddLine(corner(i), corner(i | bit), color, seconds);
}

void DebugLines::Circle(const glm::vec3& centre, const glm::vec3& normal, float radius, Color color, float seconds,
                        int segments) {
    if (!enabled) return;
    segments = std::max(segments, 3);
    glm::vec3 n = glm::length(normal) > 1e-6f ? glm::normalize(normal) : glm::vec3(0, 0, 1);
    // The helper axis must not be nearly parallel to `n`, or the cross product would shrink
    // towards zero and could not be normalised.
    const glm::vec3 other = std::abs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 u = glm::normalize(glm::cross(n, other)), v = glm::cross(n, u);
    glm::vec3 prev = centre + u * radius;
    for (int i = 1; i <= segments; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec3 p = centre + (u * std::cos(a) + v * std::sin(a)) * radius;
        AddLine(prev, p, color, seconds);
        prev = p;
    }
}

void DebugLines::Cross(const glm::vec3& p, float size, Color color, float seconds) {
    const float h = size * 0.5f;
    AddLine(p - glm::vec3(h, 0, 0), p + glm::vec3(h, 0, 0), color, seconds);
    AddLine(p - glm::vec3(0, h, 0), p + glm::vec3(0, h, 0), color, seconds);
    AddLine(p - glm::vec3(0, 0, h), p + glm::vec3(0, 0, h), color, seconds);
}

void DebugLines::GridXY(const glm::vec2& origin, int columns, int rows, float cell, float z, Color color,
                        float seconds) {
    if (!enabled || columns < 1 || rows < 1) return;
    const float w = cell * static_cast<float>(columns), h = cell * static_cast<float>(rows);
    for (int i = 0; i <= columns; ++i) {
        const float x = origin.x + cell * static_cast<float>(i);
        AddLine({x, origin.y, z}, {x, origin.y + h, z}, color, seconds);
    }
    for (int j = 0; j <= rows; ++j) {
        const float y = origin.y + cell * static_cast<float>(j);
        AddLine({origin.x, y, z}, {origin.x + w, y, z}, color, seconds);
    }
}

void DebugLines::Draw() {
    const double now = scene_.Clock().time;
    // The tolerance lets a line go on the frame that reaches its end even when rounding leaves the
    // clock slightly short.
    std::erase_if(lines_, [&](const Line& l) { return l.oneFrame || now + 1e-9 >= l.until; });
}

}  // namespace dangle
