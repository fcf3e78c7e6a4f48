#pragma once
// The design-time drawing of a grid of cell corners, and the grid layout it reads.
//
// `GridLayout` places cells in its object's space: cell (x, y) has its corner at
// (x * (cellSize.x + cellGap.x), y * (cellSize.y + cellGap.y), 0) there, and CellToWorld carries
// that point into world space through the object's transform.
//
// `GridDebug` draws, in `gridColor`, one line per column x from rangeStart.x to rangeEnd.x
// inclusive, from cell (x, rangeStart.y) to cell (x, rangeEnd.y), then one line per row y from
// rangeStart.y to rangeEnd.y inclusive, from cell (rangeStart.x, y) to cell (rangeEnd.x, y). A range
// whose end lies below its start draws no column (or no row) but the other direction still spans
// from the start cell to the end cell. `offset` and `scale` are authored and not used. It is a
// design aid: nothing of it runs in the game; a design view asks for DesignLines or Draw.
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/reflect/type_info.h"
#include "engine/reflect/value_types.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/graph/grid_index.h"

namespace dangle {

class DebugLines;

class GridLayout : public Component {
    DANGLE_COMPONENT(GridLayout)
public:
    static void Reflect(FieldBuilder<GridLayout>& b) {
        b.Field("cellSize", &GridLayout::cellSize).Field("cellGap", &GridLayout::cellGap);
    }

    glm::vec3 cellSize{1.0f, 1.0f, 0.0f};
    glm::vec3 cellGap{0.0f};

    glm::vec3 CellToLocal(GridIndex cell) const;
    glm::vec3 CellToWorld(GridIndex cell) const;
};

class GridDebug : public Component {
    DANGLE_COMPONENT(GridDebug)
public:
    static void Reflect(FieldBuilder<GridDebug>& b) {
        b.Field("grid", &GridDebug::grid)
            .Field("offset", &GridDebug::offset)
            .Field("rangeStart", &GridDebug::rangeStart)
            .Field("rangeEnd", &GridDebug::rangeEnd)
            .Field("scale", &GridDebug::scale)
            .Field("gridColor", &GridDebug::gridColor);
    }

    Handle<GridLayout> grid;
    glm::vec3 offset{0.0f};
    GridIndex rangeStart;
    GridIndex rangeEnd;
    float scale = 1.0f;
    Color gridColor;

    // The columns, then the rows, as world segments; none without a grid.
    std::vector<std::pair<glm::vec3, glm::vec3>> DesignLines() const;
    // Adds DesignLines to `lines` for this frame, in gridColor.
    void Draw(DebugLines& lines) const;
};

}  // namespace dangle
