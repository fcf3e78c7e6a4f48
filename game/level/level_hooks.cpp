// The instances of the level's small outward interfaces: UI, input switch and feedback.
#include "engine/scene/handle.h"
#include "game/level/level_feedback.h"
#include "game/level/level_input_switch.h"
#include "game/level/level_ui.h"

namespace dangle {
namespace {

// Pairs the interface pointer with a handle to its host component. The pointer alone cannot tell
// when that component has gone; once the handle is empty, Get returns nullptr.
template <class I>
struct Current {
    I* instance = nullptr;
    Handle<Component> component;

    I* Get() const { return instance && component ? instance : nullptr; }
    // Calls the virtual HostComponent, so the implementing object must already be constructed far
    // enough to answer it.
    void Set(I* i) {
        instance = i;
        component = i ? Handle<Component>(&i->HostComponent()) : Handle<Component>();
    }
};

// A function-local static is built on first use, so callers do not depend on initialisation order
// between source files.
Current<LevelUi>& TheUi() {
    static Current<LevelUi> c;
    return c;
}
Current<LevelInputSwitch>& TheInput() {
    static Current<LevelInputSwitch> c;
    return c;
}

class SilentFeedback : public LevelFeedback {
public:
    void PlayWinSound() override {}
    void PlayFailSound() override {}
    void PlayRopeCutSound(int) override {}
    void PlayClip(int) override {}
    void StopSwipeSoundLoop() override {}
    void TriggerHaptics(HapticKind) override {}
    const SceneObject* MergeEffectTemplate() override { return nullptr; }
    const SceneObject* WinEffectTemplate() override { return nullptr; }
};

LevelFeedback*& TheFeedback() {
    static LevelFeedback* f = nullptr;
    return f;
}

}  // namespace

// Clears the slot only if this object still holds it, so a replaced UI that dies late does not
// remove its successor. The raw pointer is compared because the handle may already be empty by
// now.
LevelUi::~LevelUi() {
    if (TheUi().instance == this) TheUi() = {};
}
LevelUi* LevelUi::Instance() { return TheUi().Get(); }
void LevelUi::SetInstance(LevelUi* ui) { TheUi().Set(ui); }

LevelInputSwitch::~LevelInputSwitch() {
    if (TheInput().instance == this) TheInput() = {};
}
LevelInputSwitch* LevelInputSwitch::Instance() { return TheInput().Get(); }
void LevelInputSwitch::SetInstance(LevelInputSwitch* input) { TheInput().Set(input); }
void LevelInputSwitch::SetEnabled(bool enable) {
    if (LevelInputSwitch* s = Instance()) s->SetInputEnable(enable);
}

// The slot is a plain pointer without a handle, so this reset is what makes Get fall back to the
// silent feedback after the installed one dies.
LevelFeedback::~LevelFeedback() {
    if (TheFeedback() == this) TheFeedback() = nullptr;
}
LevelFeedback& LevelFeedback::Get() {
    static SilentFeedback silent;
    return TheFeedback() ? *TheFeedback() : silent;
}
void LevelFeedback::SetInstance(LevelFeedback* feedback) { TheFeedback() = feedback; }

}  // namespace dangle
