#include "engine/scene/component.h"

#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace dangle {

Component::~Component() = default;

Transform& Component::GetTransform() const { return object_->GetTransform(); }
Scene* Component::GetScene() const { return object_ ? object_->GetScene() : nullptr; }
const std::string& Component::Name() const { return object_->Name(); }

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->ActiveInTree();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (Scene* s = GetScene()) s->OnComponentEnabledChanged(*this);
}

}  // namespace dangle
