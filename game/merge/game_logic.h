#pragma once
// The rule engine of the merge area: where a landed character goes in the row of slots, who moves
// aside, when three of a colour merge and when a full row loses the level; and the choreography
// that acts it out (walks, shifts, merges, closing the gap, serving the queue in landing order),
// the reveal of hidden characters, the wandering of waiting characters and the death sweep.
//
// One GameLogic per level, owned by the level, which hands it its slots right after creating it.
// A character caught by the level's fall trigger comes in through one call, Land: the merge area
// converts it, journals its predicted placement, queues it and serves the queue in landing order
// from then on; the level hears back only through its MergeAreaHost (OnObjectMerged, OnGameOver).
// The queue and the journal are the merge area's own: others read them (CharactersInQueue,
// Journal, Outputs) and never change them.
//
//   // the level's OnObjectDrop, after its catch sound and trace:
//   gameLogic->Land(*hanging);   // converted, journalled, queued; placed now or sent to wait
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/routine/routine.h"
#include "engine/scene/handle.h"
#include "game/merge/blocks.h"
#include "game/merge/character_color_type.h"
#include "game/merge/character_view_for_blocks.h"

namespace dangle {

class MergeAreaHost;

class CharacterColorView;

class GameLogic {
public:
    using CharacterList = std::vector<Handle<CharacterViewForBlocks>>;
    // Characters grouped by colour, the groups in the order of their first member.
    using ColorGroups = std::vector<std::pair<CharacterColorType, CharacterList>>;

    // The record of one placement decision.
    struct Output {
        int index = 0;               // row position at which the added character is inserted
        int counter = 0;             // 1-based number in the journal; 0 outside it
        bool isBlackObject = false;  // hidden: appended without a merge test
        bool isBlackRevealed = false;
        bool hasMovedOthers = false;  // inserted behind the last of its colour in a mixed row
        bool isMatchingColors = false;
        bool isGameOver = false;
        Handle<CharacterViewForBlocks> addedItem;
        CharacterList beforeAddList;
        CharacterList afterAddList;
        CharacterList finalList;
        CharacterList mergedItems;

        // The record with these field names; characters as the ids of their objects (null for one
        // that no longer exists).
        nlohmann::ordered_json ToJson() const;
        std::string ToString() const { return ToJson().dump(); }
    };

    static constexpr float Z_POF_OF_BLOCKS = -8.87f;
    static constexpr float SHIFT_TIME_FACTOR = 0.5f;      // neighbours shift in half a walk
    static constexpr float NEXT_AFTER_MERGE_FACTOR = 0.7f;
    static constexpr float MERGE_LIFT_HEIGHT = 2.0f;
    static constexpr float MERGE_LIFT_TIME = 0.2f;
    static constexpr float MERGE_DESTROY_DELAY = 0.4f;
    static constexpr float WANDER_SECONDS_PER_UNIT = 0.2f;
    static constexpr float DEATH_TURN_TIME = 0.3f;

    static constexpr int SOUND_MERGE = 4;
    static constexpr int SOUND_SETTLE = 8;
    static constexpr int SOUND_REVEAL = 13;
    static constexpr int SOUND_PLACE = 16;
    static constexpr int SOUND_DEATH_SWEEP = 17;

    float MOVE_ANIMATION_TIME;
    float RANDOM_MOVE_ANIMATION_TIME;
    bool isGameOver = false;
    std::vector<Handle<Blocks>> blocks;
    CharacterList charactersOnBlock;
    // Told of every placement decision as AddObjToMergeArea makes it (the character, already
    // inserted into the row, and the record); for tools that trace play. Empty by default.
    std::function<void(const CharacterViewForBlocks&, const Output&)> onPlacement;

    // `host` is the level that owns this logic (it outlives it): the landing, the reveals and the
    // merges reach their level through it. Without a host they leave characters at the top level.
    explicit GameLogic(MergeAreaHost* host = nullptr);
    ~GameLogic();
    MergeAreaHost* Host() const { return host_; }
    GameLogic(const GameLogic&) = delete;
    GameLogic& operator=(const GameLogic&) = delete;

    // The landing of a character that the level's fall trigger caught: converts it as
    // GetCharacterViewForBlocks does, under this merge area's level and fitted to its slots;
    // remembers the name it had while it hung (HangingName) and takes it in (TakeIn). Returns the
    // landed character, or null (nothing queued) when the hanging character has no model holder.
    CharacterViewForBlocks* Land(CharacterColorView& hanging);
    // The landing of a character already in its merge-area form: journals it (ProcessForData,
    // AddOutput), appends it to the queue; then, if the queue was empty before, places it now
    // (AddObjToMergeArea), otherwise sends it to wait at a scatter point (MoveCharacterRandomPos)
    // and clears its slowFall.
    void TakeIn(CharacterViewForBlocks& character);

    // Landed characters in landing order; the first is the one being placed now, the others wait.
    // Entries whose character no longer exists may remain until the queue is next served.
    const CharacterList& CharactersInQueue() const { return charactersInQueue; }
    // Whether the queue still holds a character that exists (one being placed or waiting).
    bool HoldsWaitingCharacters() const;
    // The journal: one record per landing, in landing order (counter = position + 1).
    const std::vector<Output>& Journal() const { return dataList; }
    // The predicted placement of each landed character, by the id of its component.
    const std::map<uint64_t, Output>& Outputs() const { return outputMap; }
    // The name the landed character had while it hung (its own object is the model holder); its
    // object's name for a character that did not come in through Land.
    std::string HangingName(const CharacterViewForBlocks& character) const;

    // Conversion of a fallen hanging character into a merge-area character, under the object of the
    // level it hangs in (the nearest MergeAreaHost above it) and fitted to that level's slots.
    static CharacterViewForBlocks* GetCharacterViewForBlocks(CharacterColorView& characterColorView);

    // The journal: the placement predicted from the journal's own last row, appended to dataList.
    Output ProcessForData(CharacterViewForBlocks& character);
    // Adds (character, record) to outputMap; false (and nothing changes) when the character is in
    // it already.
    bool AddOutput(const CharacterViewForBlocks& character, const Output& output);

    // Places the character now: decides, walks, shifts, merges (see the algorithm notes in the
    // source). A character that stands in the row already is not placed a second time.
    void AddObjToMergeArea(CharacterViewForBlocks& character);
    // Serves the first waiting character, unless the game is over.
    void CheckList();
    // Presses the slots 0 to (row length − 1) and releases the others.
    void UpdateInstant();

    // The placement rule. `row` is not changed. Only live entries count: an entry whose character
    // no longer exists or has merged is left out of the decision (and of the record's lists).
    Output GetMatchingIndex(const CharacterList& row, CharacterViewForBlocks& character) const;
    static std::pair<bool, ColorGroups> IsMerge(const CharacterList& list);
    // The colour of the first group with 3 or more members; throws std::invalid_argument
    // ("Invalid Data") when there is none.
    static CharacterColorType GetMergeColorType(const ColorGroups& groups);
    bool IsGameOver(int size) const { return size >= static_cast<int>(blocks.size()); }
    glm::vec3 GetPositionForIndex(int index) const;

    // Motion of characters that do not stand in a slot.
    void MoveCharacterRandomPos(CharacterViewForBlocks& view);
    void PlayRandomDeathAnimationOnBlocks();
    void MoveCharacterToNearPosition(CharacterViewForBlocks& view, int index);

    // The reveals of hidden characters, as routines to start on the level object.
    Routine BlackCharacterAnimation(Handle<CharacterViewForBlocks> fellCharacter);
    static Routine RevealInstantBlackCharacterAnimation(Handle<CharacterColorView> fellCharacter);

    // Whether the character's merge has started (it is destroyed 0.4 s later). A merged character
    // has left the row and the queue and is never placed again.
    bool HasMerged(const CharacterViewForBlocks* character) const;
    // A row or queue entry that still takes part: its character exists and has not merged.
    bool IsLive(const Handle<CharacterViewForBlocks>& h) const { return h && !HasMerged(h.Get()); }

    // Index of the character in the list, or -1.
    static int IndexOf(const CharacterList& list, const CharacterViewForBlocks* character);
    static bool Remove(CharacterList& list, const CharacterViewForBlocks* character);

private:
    // The conversion, under `level` (null: the top of the scene), fitted to the slots of `logic`.
    static CharacterViewForBlocks* Convert(CharacterColorView& characterColorView, MergeAreaHost* level,
                                           const GameLogic* logic);
    void WalkIntoSlot(CharacterViewForBlocks& c, const Output& o);
    void AfterObjectAdd(CharacterViewForBlocks& c, const Output& o);
    void MergeOnArrival(CharacterViewForBlocks& c, const Output& o);
    void ServeNextAfter(const CharacterViewForBlocks* c);
    // Drops the entries of the row that are no longer live.
    void PruneRow();
    void PlaySound(int clipId) const;

    // Wraps a callback so that it does nothing once this GameLogic is gone.
    template <class F>
    auto Guard(F fn) {
        return [alive = std::weak_ptr<int>(alive_), fn = std::move(fn)](auto&&... args) mutable {
            if (!alive.expired()) fn(std::forward<decltype(args)>(args)...);
        };
    }

    std::shared_ptr<int> alive_;
    MergeAreaHost* host_ = nullptr;
    CharacterList charactersInQueue;
    std::vector<Output> dataList;
    std::map<uint64_t, Output> outputMap;
    std::unordered_map<uint64_t, std::string> hangingNames_;  // holder object id -> hanging name
    std::set<uint64_t> merged_;  // component ids of the characters whose merge has started
};

}  // namespace dangle
