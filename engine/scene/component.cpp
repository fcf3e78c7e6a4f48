/*
 * Links a component to its object and scene, and answers cached type tests. IsA looks in a small
 * table, then in a full map, and runs the given test when neither knows the pair. SetEnabled
 * reports real changes to the scene.
 */
#include "engine/scene/component.h"

#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

#include <unordered_map>

namespace dangle {

namespace detail {

bool IsA(const std::type_info& actual, const std::type_info& wanted, bool (*test)(Component*), Component* c) {
    // A small direct-mapped table in front of the full map: a query over a scene asks the same few
    // pairs again and again.
    struct Entry {
        const std::type_info* actual = nullptr;
        const std::type_info* wanted = nullptr;
        bool is = false;
    };
    static Entry recent[256];
    // The mask keeps the index within the 256 entries: shifted addresses 10 and 3 give 310 ^ 3 =
    // 309, hence slot 53. Colliding pairs overwrite each other here but stay in the map.
    const size_t slot = ((reinterpret_cast<uintptr_t>(&actual) >> 4) * 31u ^ (reinterpret_cast<uintptr_t>(&wanted) >> 4)) & 255u;
    Entry& e = recent[slot];
    if (e.actual == &actual && e.wanted == &wanted) return e.is;

    struct PairHash {
        size_t operator()(const std::pair<const std::type_info*, const std::type_info*>& p) const {
            return std::hash<const void*>()(p.first) * 31u ^ std::hash<const void*>()(p.second);
        }
    };
    static std::unordered_map<std::pair<const std::type_info*, const std::type_info*>, bool, PairHash> known;
    const auto key = std::make_pair(&actual, &wanted);
    auto it = known.find(key);
    // The answer is kept per type pair, so test must depend on the type of c, not its state.
    if (it == known.end()) it = known.emplace(key, test(c)).first;
    e = {&actual, &wanted, it->second};
    return it->second;
}

}  // namespace detail

Component::~Component() = default;

Transform& Component::GetTransform() const { return object_->GetTransform(); }
Scene* Component::GetScene() const { return object_ ? object_->GetScene() : nullptr; }
const std::string& Component::Name() const { return object_->Name(); }

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->ActiveInTree();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored first, so the scene's callback reads the new value.
    enabled_ = enabled;
    if (Scene* s = GetScene()) s->OnComponentEnabledChanged(*this);
}

}  // namespace dangle
