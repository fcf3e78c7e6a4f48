/*
 * Claims a slot in one program-wide table on construction and recycles it on release; handles
 * resolve by comparing generations. Nothing here locks, so calls must not overlap across threads.
 */
#include "engine/scene/handle.h"

#include <typeinfo>

namespace dangle {
namespace {

struct SlotEntry {
    Identified* ptr = nullptr;
    uint32_t generation = 1;
};

struct SlotTable {
    std::vector<SlotEntry> slots;
    std::vector<uint32_t> freeList;
    uint64_t nextId = 1;
    int deferring = 0;  // open DeferIds scopes
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}

}  // namespace

Identified::Identified() {
    SlotTable& t = Table();
    // Id 0 marks one still to be assigned, which AssignId tests for.
    id_ = t.deferring > 0 ? 0 : t.nextId++;
    if (!t.freeList.empty()) {
        slot_ = t.freeList.back();
        t.freeList.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    SlotEntry& e = t.slots[slot_];
    e.ptr = this;
    generation_ = e.generation;
}

Identified::~Identified() { ReleaseHandles(); }

Identified::DeferIds::DeferIds() { ++Table().deferring; }
Identified::DeferIds::~DeferIds() { --Table().deferring; }

void Identified::AssignId() {
    if (id_ == 0) id_ = Table().nextId++;
}

void Identified::ReleaseHandles() {
    // The destructor calls this again after an early release; a second pass would free the slot
    // twice and let two objects share it.
    if (released_) return;
    released_ = true;
    SlotTable& t = Table();
    SlotEntry& e = t.slots[slot_];
    e.ptr = nullptr;
    ++e.generation;
    // 4294967295 + 1 wraps to 0, which Handle reads as never set.
    if (e.generation == 0) e.generation = 1;
    t.freeList.push_back(slot_);
}

namespace detail {

Identified* ResolveSlot(uint32_t slot, uint32_t generation) {
    SlotTable& t = Table();
    if (slot >= t.slots.size()) return nullptr;
    const SlotEntry& e = t.slots[slot];
    // A handle holding generation 1 fails once release makes it 2, even with a new object in the
    // slot.
    return e.generation == generation ? e.ptr : nullptr;
}

void ThrowEmptyHandle(const char* typeName) {
    throw std::logic_error(std::string("dereferenced an empty or destroyed handle to ") + typeName);
}

}  // namespace detail
}  // namespace dangle
