/*
 * Formats a grid coordinate as text, with the stream operator going through ToString so that both
 * give the same form.
 */
#include "game/graph/grid_index.h"

#include <ostream>

namespace dangle {

std::string GridIndex::ToString() const {
    std::string text;
    text.reserve(24);
    text.push_back('[');
    text.append(std::to_string(x));
    text.push_back(',');
    text.append(std::to_string(y));
    text.push_back(']');
    return text;
}

std::ostream& operator<<(std::ostream& out, const GridIndex& g) { return out << g.ToString(); }

}  // namespace dangle
