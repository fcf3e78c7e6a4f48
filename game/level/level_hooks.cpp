// The instances of the level's small outward interfaces: UI, input switch, feedback and trace.
// Each is kept twice: as the scene's own (SceneServices), which the level's parts ask, and as the
// one set last in the process, for code that has no scene to ask.
#include "engine/scene/handle.h"
#include "engine/scene/scene_services.h"
#include "game/level/level_feedback.h"
#include "game/level/level_input_switch.h"
#include "game/level/level_trace.h"
#include "game/level/level_ui.h"

namespace dangle {
namespace {

template <class I>
struct Current {
    I* instance = nullptr;
    Handle<Component> component;

    I* Get() const { return instance && component ? instance : nullptr; }
    // Makes `i` the instance of the process and of its component's scene; nullptr clears the
    // process's and takes the one set before out of its scene.
    void Set(I* i) {
        if (I* old = Get())
            if (Scene* scene = old->HostComponent().GetScene())
                if (!i) scene->System<SceneServices>().Withdraw<I>(old);
        instance = i;
        component = i ? Handle<Component>(&i->HostComponent()) : Handle<Component>();
        if (!i) return;
        Component& host = i->HostComponent();
        if (Scene* scene = host.GetScene()) scene->System<SceneServices>().Provide<I>(i, &host);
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

LevelUi::~LevelUi() {
    if (TheUi().instance == this) TheUi() = {};
}
LevelUi* LevelUi::Instance() { return TheUi().Get(); }
LevelUi* LevelUi::Of(const Scene* scene) { return SceneInstance<LevelUi>(scene); }
void LevelUi::SetInstance(LevelUi* ui) { TheUi().Set(ui); }

LevelInputSwitch::~LevelInputSwitch() {
    if (TheInput().instance == this) TheInput() = {};
}
LevelInputSwitch* LevelInputSwitch::Instance() { return TheInput().Get(); }
LevelInputSwitch* LevelInputSwitch::Of(const Scene* scene) { return SceneInstance<LevelInputSwitch>(scene); }
void LevelInputSwitch::SetInstance(LevelInputSwitch* input) { TheInput().Set(input); }
void LevelInputSwitch::SetEnabled(bool enable) {
    if (LevelInputSwitch* s = Instance()) s->SetInputEnable(enable);
}
void LevelInputSwitch::SetEnabled(const Scene* scene, bool enable) {
    if (LevelInputSwitch* s = Of(scene)) s->SetInputEnable(enable);
}

LevelFeedback::~LevelFeedback() {
    if (TheFeedback() == this) TheFeedback() = nullptr;
}
LevelFeedback& LevelFeedback::Get() {
    static SilentFeedback silent;
    return TheFeedback() ? *TheFeedback() : silent;
}
void LevelFeedback::SetInstance(LevelFeedback* feedback) { TheFeedback() = feedback; }
LevelFeedback& LevelFeedback::Of(const Scene* scene) {
    if (LevelFeedback* own = SceneInstance<LevelFeedback>(scene)) return *own;
    return Get();
}

const LevelTrace& LevelTrace::Of(const Scene* scene) {
    static const LevelTrace silent;
    const LevelTrace* own = SceneInstance<LevelTrace>(scene);
    return own ? *own : silent;
}

}  // namespace dangle
