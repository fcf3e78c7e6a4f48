#include "game/graph/grid_index.h"

#include <ostream>

namespace dangle {

std::string GridIndex::ToString() const { return "[" + std::to_string(x) + "," + std::to_string(y) + "]"; }

std::ostream& operator<<(std::ostream& out, const GridIndex& g) { return out << g.ToString(); }

}  // namespace dangle
