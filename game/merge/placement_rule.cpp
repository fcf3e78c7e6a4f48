/*
 * Both functions only count and search the colours they are given; they change nothing and keep no
 * state between calls.
 */
#include "game/merge/placement_rule.h"

#include <algorithm>
#include <utility>

namespace dangle {

RowPlace PlaceInRow(const std::vector<CharacterColorType>& row, CharacterColorType colour, bool hidden) {
    const int n = static_cast<int>(row.size());
    if (hidden || n == 0) return {n, false};
    const auto same = std::count(row.begin(), row.end(), colour);
    if (same == 0 || same == n) return {n, false};
    // At least one match is certain here, so the backward scan stops before it can pass index 0.
    int last = n - 1;
    while (row[static_cast<size_t>(last)] != colour) --last;
    return {last + 1, true};
}

std::optional<CharacterColorType> MergingColour(const std::vector<CharacterColorType>& row) {
    std::vector<std::pair<CharacterColorType, int>> counts;  // in order of first appearance
    for (CharacterColorType c : row) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& p) { return p.first == c; });
        if (it == counts.end()) counts.push_back({c, 1});
        else ++it->second;
    }
    // Red, Blue, Blue, Blue, Red, Red returns Red: both count three, and Red appeared first.
    for (const auto& [c, count] : counts)
        if (count >= 3) return c;
    return std::nullopt;
}

}  // namespace dangle
