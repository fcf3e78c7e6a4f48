// The placement rule and the journal of the merge area.
//
// A character joins its own colour: in a row that holds its colour and another, it goes directly
// behind the last character of its colour and everyone behind moves one slot to the right; in any
// other row it is appended. Three (or more) of one colour anywhere in the row merge, one colour per
// placement, the first group in row order. A row that reaches the slot count without a merge loses
// the level. A hidden character is appended without a merge test; it is placed again by its colour
// once it has been revealed.
#include "game/merge/game_logic.h"

#include "game/merge/placement_rule.h"

#include <algorithm>
#include <stdexcept>

#include "engine/scene/scene_object.h"

namespace dangle {
namespace {

CharacterColorType ColorOf(const Handle<CharacterViewForBlocks>& h) {
    const CharacterViewForBlocks* c = h.Get();
    return c ? c->characterColorType : CharacterColorType::None;
}

nlohmann::ordered_json IdOf(const Handle<CharacterViewForBlocks>& h) {
    const CharacterViewForBlocks* c = h.Get();
    if (!c) return nullptr;
    return c->Object().Id();
}

nlohmann::ordered_json IdsOf(const GameLogic::CharacterList& list) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& h : list) out.push_back(IdOf(h));
    return out;
}

}  // namespace

nlohmann::ordered_json GameLogic::Output::ToJson() const {
    nlohmann::ordered_json j;
    j["index"] = index;
    j["counter"] = counter;
    j["isBlackObject"] = isBlackObject;
    j["isBlackRevealed"] = isBlackRevealed;
    j["hasMovedOthers"] = hasMovedOthers;
    j["isMatchingColors"] = isMatchingColors;
    j["isGameOver"] = isGameOver;
    j["addedItem"] = IdOf(addedItem);
    j["beforeAddList"] = IdsOf(beforeAddList);
    j["afterAddList"] = IdsOf(afterAddList);
    j["finalList"] = IdsOf(finalList);
    j["mergedItems"] = IdsOf(mergedItems);
    return j;
}

GameLogic::GameLogic(MergeAreaHost* host)
    : MOVE_ANIMATION_TIME(0.5f), RANDOM_MOVE_ANIMATION_TIME(1.0f), alive_(std::make_shared<int>(0)), host_(host) {}

GameLogic::~GameLogic() = default;

int GameLogic::IndexOf(const CharacterList& list, const CharacterViewForBlocks* character) {
    if (!character) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Get() == character) return static_cast<int>(i);
    return -1;
}

bool GameLogic::Remove(CharacterList& list, const CharacterViewForBlocks* character) {
    const int i = IndexOf(list, character);
    if (i < 0) return false;
    list.erase(list.begin() + i);
    return true;
}

glm::vec3 GameLogic::GetPositionForIndex(int index) const {
    const Blocks* slot = blocks.at(static_cast<size_t>(index)).Get();
    const glm::vec3 p = slot ? slot->GetTransform().Position() : glm::vec3(0.0f);
    return {p.x, p.y, Z_POF_OF_BLOCKS};
}

std::pair<bool, GameLogic::ColorGroups> GameLogic::IsMerge(const CharacterList& list) {
    ColorGroups groups;
    for (const auto& h : list) {
        const CharacterColorType color = ColorOf(h);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == color; });
        if (it == groups.end()) groups.push_back({color, {h}});
        else it->second.push_back(h);
    }
    const bool merge = std::any_of(groups.begin(), groups.end(), [](const auto& g) { return g.second.size() > 2; });
    return {merge, std::move(groups)};
}

CharacterColorType GameLogic::GetMergeColorType(const ColorGroups& groups) {
    for (const auto& g : groups)
        if (g.second.size() >= 3) return g.first;
    throw std::invalid_argument("Invalid Data");
}

bool GameLogic::HasMerged(const CharacterViewForBlocks* character) const {
    return character && merged_.count(character->Id()) > 0;
}

void GameLogic::PruneRow() {
    charactersOnBlock.erase(std::remove_if(charactersOnBlock.begin(), charactersOnBlock.end(),
                                           [this](const auto& h) { return !IsLive(h); }),
                            charactersOnBlock.end());
}

GameLogic::Output GameLogic::GetMatchingIndex(const CharacterList& row, CharacterViewForBlocks& c) const {
    Output o;
    const Handle<CharacterViewForBlocks> added(&c);
    o.addedItem = added;
    CharacterList w;
    for (const auto& h : row)
        if (IsLive(h)) w.push_back(h);
    o.beforeAddList = w;
    const int n = static_cast<int>(w.size());

    if (c.isBlack) {
        o.index = n;
        w.push_back(added);
        o.isGameOver = IsGameOver(n + 1);
        o.finalList = o.afterAddList = w;
        o.isBlackObject = true;
        return o;
    }
    // The placement rule (game/merge/placement_rule.h) over the colours of the live row.
    std::vector<CharacterColorType> colours;
    for (const auto& h : w) colours.push_back(ColorOf(h));
    const RowPlace place = PlaceInRow(colours, c.characterColorType, false);
    o.index = place.index;
    o.hasMovedOthers = place.movesOthers;
    w.insert(w.begin() + place.index, added);
    colours.insert(colours.begin() + place.index, c.characterColorType);
    o.afterAddList = w;
    if (n == 0) {
        o.finalList = o.afterAddList;
        return o;
    }

    const std::optional<CharacterColorType> mergeColor = MergingColour(colours);
    if (!mergeColor) {
        o.finalList = o.afterAddList;
        o.isGameOver = IsGameOver(static_cast<int>(w.size()));
        return o;
    }
    o.isMatchingColors = true;
    for (const auto& h : o.afterAddList) (ColorOf(h) == *mergeColor ? o.mergedItems : o.finalList).push_back(h);
    return o;
}

GameLogic::Output GameLogic::ProcessForData(CharacterViewForBlocks& character) {
    const CharacterList base = dataList.empty() ? CharacterList{} : dataList.back().finalList;
    Output o = GetMatchingIndex(base, character);
    dataList.push_back(o);
    o.counter = static_cast<int>(dataList.size());
    dataList.back().counter = o.counter;
    return o;
}

bool GameLogic::AddOutput(const CharacterViewForBlocks& character, const Output& output) {
    return outputMap.emplace(character.Id(), output).second;
}

}  // namespace dangle
