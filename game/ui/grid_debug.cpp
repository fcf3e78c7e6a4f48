/*
 * Converts cell indices to points and a range of cells to world segments, which Draw hands on in
 * one colour. The layout is read afresh on each call, so a moved or resized grid needs no refresh.
 */
#include "game/ui/grid_debug.h"

#include "engine/render/debug_lines.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace dangle {

// The cell's z size and gap play no part. With size 1 and gap 0.5, cell x = 3 starts at 3 * 1.5 =
// 4.5.
glm::vec3 GridLayout::CellToLocal(GridIndex cell) const {
    return {static_cast<float>(cell.x) * (cellSize.x + cellGap.x), static_cast<float>(cell.y) * (cellSize.y + cellGap.y),
            0.0f};
}

glm::vec3 GridLayout::CellToWorld(GridIndex cell) const { return GetTransform().TransformPoint(CellToLocal(cell)); }

std::vector<std::pair<glm::vec3, glm::vec3>> GridDebug::DesignLines() const {
    std::vector<std::pair<glm::vec3, glm::vec3>> out;
    const GridLayout* g = grid.Get();
    if (!g) return out;
    // 64-bit counters, so a range ending at the largest int still ends.
    for (long long x = rangeStart.x; x <= rangeEnd.x; ++x) {
        const int cx = static_cast<int>(x);
        out.emplace_back(g->CellToWorld({cx, rangeStart.y}), g->CellToWorld({cx, rangeEnd.y}));
    }
    for (long long y = rangeStart.y; y <= rangeEnd.y; ++y) {
        const int cy = static_cast<int>(y);
        out.emplace_back(g->CellToWorld({rangeStart.x, cy}), g->CellToWorld({rangeEnd.x, cy}));
    }
    return out;
}

void GridDebug::Draw(DebugLines& lines) const {
    for (const auto& [a, b] : DesignLines()) lines.AddLine(a, b, gridColor);
}

}  // namespace dangle
