/*
 * Runs the settings pop-up: its stored switches, their buttons and its entry and exit animations.
 * The key-value store holds the state of the switches: a toggle flips the stored value and then
 * passes the change on to the sound manager or the haptics controller, and the sprite updates read
 * the store again. Both animations drive AnimationLerp, which relies on the colours and material
 * that DisplayWithAnimation captures beforehand. Tween and button callbacks hold a handle and look
 * the pop-up up each time they run, so they do nothing once it is gone.
 */
#include "game/ui/setting_view.h"

#include <algorithm>

#include "engine/content/content_library.h"
#include "engine/scene/scene.h"
#include "engine/services/app_info.h"
#include "engine/services/key_value_store.h"
#include "engine/services/log.h"
#include "engine/tween/tween_manager.h"
#include "game/ui/haptic_feedback_controller.h"
#include "game/ui/sound_manager.h"

namespace dangle {
namespace {

bool SwitchOn(const char* key) { return Service<KeyValueStore>::Get().GetInt(key, 1) == 1; }
void StoreSwitch(const char* key, bool on) { Service<KeyValueStore>::Get().SetInt(key, on ? 1 : 0); }

}  // namespace

bool SettingView::IsSound() { return SwitchOn(SOUND_KEY); }
void SettingView::SetIsSound(bool on) { StoreSwitch(SOUND_KEY, on); }
bool SettingView::IsMusic() { return SwitchOn(MUSIC_KEY); }
void SettingView::SetIsMusic(bool on) { StoreSwitch(MUSIC_KEY, on); }
bool SettingView::IsHaptic() { return SwitchOn(VIBRATE_KEY); }
void SettingView::SetIsHaptic(bool on) { StoreSwitch(VIBRATE_KEY, on); }

void SettingView::SetDefaultValues() {
    KeyValueStore& store = Service<KeyValueStore>::Get();
    // Only missing keys are filled, so a switch the player has turned off keeps its 0.
    for (const char* key : {SOUND_KEY, MUSIC_KEY, VIBRATE_KEY})
        if (!store.HasKey(key)) store.SetInt(key, 1);
}

void SettingView::SetBlocker(bool on) {
    if (UiImage* blocker = inputBlocker.Get()) blocker->SetEnabled(on);
}

void SettingView::DisplayWithAnimation() {
    SetBlocker(true);
    if (UiImage* tint = tintImage.Get()) {
        // The colour must be read before the tint is overwritten below, and the tint must still
        // have its authored colour at this point, because this value becomes the end of the fade.
        endColor = tint->color;
        initColor = Color(endColor.r, endColor.g, endColor.b, 0.0f);
        tint->color = initColor;
    }
    if (UiImage* blur = blurImage.Get()) {
        // An image without a material gets an empty one. The image and `mat` share the same
        // object, so later writes through `mat` reach the image.
        mat = blur->material ? std::make_shared<UiMaterial>(*blur->material) : std::make_shared<UiMaterial>();
        blur->material = mat;
        mat->SetFloat(SIZE_PROPERTY, 0.0f);
    }
    Object().SetActive(true);
    if (Scene* scene = GetScene()) {
        Handle<SettingView> self(this);
        scene->System<TweenManager>()
            .Float(0.0f, 1.0f, ENTRY_SECONDS,
                   [self](float x) {
                       if (SettingView* v = self.Get()) v->AnimationLerp(x);
                   },
                   &Object())
            .OnComplete([self] {
                if (SettingView* v = self.Get()) v->OnEntryAnimationDone();
            });
    }
    if (Text* label = text.Get()) label->text = VERSION_PREFIX + Service<AppInfo>::Get().Version();
}

// Serves both directions, as the exit feeds it values falling from 1 to 0. With maxSize 560, x
// 0.25 gives a height of 140, a blur of 0.5 and a quarter of the authored alpha.
void SettingView::AnimationLerp(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    if (RectTransform* panel = layout.Get()) panel->sizeDelta.y = x * static_cast<float>(maxSize);
    if (mat) mat->SetFloat(SIZE_PROPERTY, MAX_BLUR * x);
    if (UiImage* tint = tintImage.Get())
        tint->color = Color(initColor.r + (endColor.r - initColor.r) * x, initColor.g + (endColor.g - initColor.g) * x,
                            initColor.b + (endColor.b - initColor.b) * x, initColor.a + (endColor.a - initColor.a) * x);
}

void SettingView::OnEntryAnimationDone() { SetBlocker(false); }

// Nothing clears closing_ again, so repeated presses cannot start a second exit tween or a second
// Destroy.
void SettingView::HideAndDestory() {
    if (closing_) return;  // the exit under way goes on
    closing_ = true;
    SetBlocker(true);
    Scene* scene = GetScene();
    if (!scene) return;
    Handle<SettingView> self(this);
    scene->System<TweenManager>()
        .Float(1.0f, 0.0f, EXIT_SECONDS,
               [self](float x) {
                   if (SettingView* v = self.Get()) v->AnimationLerp(x);
               },
               &Object())
        .OnComplete([self] {
            if (SettingView* v = self.Get())
                if (Scene* s = v->GetScene()) s->Destroy(&v->Object());
        });
}

// Tied to destruction rather than to the close button, so onClose also runs when something else
// destroys the pop-up.
void SettingView::OnDestroy() {
    if (onClose) onClose();
}

void SettingView::ShowSprite(const Handle<Button>& button, const std::vector<std::string>& sprites, bool on) {
    Button* b = button.Get();
    if (!b) return;
    UiImage* image = b->Object().Get<UiImage>();
    const size_t entry = on ? 0 : 1;
    if (!image) return;
    // A list with a single sprite still serves the on state; for off, the error is logged and the
    // image keeps its current sprite.
    if (entry >= sprites.size()) {
        Log::Error("SettingView: " + b->Object().Name() + " has no sprite " + std::to_string(entry) + " (needs two)",
                   {b->Object().Name(), b->Object().Id()});
        return;
    }
    image->sprite = sprites[entry];
}

void SettingView::UpdateSoundBtn() { ShowSprite(soundBtn, soundSprite, IsSound()); }
void SettingView::UpdateMusicBtn() { ShowSprite(musicBtn, musicSprite, IsMusic()); }
void SettingView::UpdateHapticBtn() { ShowSprite(hapticBtn, hapticSprite, IsHaptic()); }

void SettingView::ToggleSound() {
    // A missing key reads as on, so the first toggle stores 0; a stored 5 reads as off, so a
    // toggle makes it 1.
    SetIsSound(!IsSound());
    if (SoundManager* sound = SoundManager::In(GetScene())) sound->isSoundEnable = IsSound();
}

void SettingView::ToggleMusic() {
    SetIsMusic(!IsMusic());
    UpdateBackgroundSound();
}

void SettingView::ToggleHaptic() {
    SetIsHaptic(!IsHaptic());
    HapticFeedbackController::UpdateValue();
}

void SettingView::PlayBtnClickSound() {
    HapticFeedbackController::TriggerHaptics(HapticKind::MediumImpact, false);
    SoundManager* sound = SoundManager::In(GetScene());
    if (!sound) return;
    sound->PlayButtonClickSound();
    // Set after the click, which is therefore played under the flag as it stood. For the sound
    // switch, ToggleSound has already updated that flag.
    sound->isSoundEnable = IsSound();
}

void SettingView::UpdateBackgroundSound() {
    if (SoundManager* sound = SoundManager::In(GetScene())) sound->EnableBgSound(IsMusic());
}

void SettingView::OnCloseBtnClicked() {
    PlayBtnClickSound();
    HideAndDestory();
}

void SettingView::OpenPrivacyPopup() {
    const nlohmann::json& settings = ContentLibrary::Default().Settings();
    const auto it = settings.find(PRIVACY_URL_SETTING);
    // The order of the tests matters: the iterator may be read only once it is known to be found,
    // and get<std::string> throws on a value that is not a string. An empty string is reported
    // with the second message.
    if (it == settings.end() || !it->is_string() || it->get<std::string>().empty()) {
        Log::Error(std::string("settings.json: /") + PRIVACY_URL_SETTING +
                       (it == settings.end() ? ": missing, no privacy policy to open"
                                             : ": expected the address of the privacy policy as a string"),
                   {Object().Name(), Object().Id()});
        return;
    }
    Service<AppInfo>::Get().OpenUrl(it->get<std::string>());
}

void SettingView::OnFirstFrame() {
    UpdateSoundBtn();
    UpdateMusicBtn();
    UpdateHapticBtn();
    Handle<SettingView> self(this);
    // Turns a member function into a listener that checks the handle first, so one helper serves
    // every button.
    auto call = [self](void (SettingView::*op)()) {
        return [self, op] {
            if (SettingView* v = self.Get()) (v->*op)();
        };
    };
    auto listen = [](const Handle<Button>& button, std::function<void()> fn) {
        if (Button* b = button.Get()) b->AddListener(std::move(fn));
    };
    listen(soundBtn, call(&SettingView::ToggleSound));
    listen(musicBtn, call(&SettingView::ToggleMusic));
    listen(hapticBtn, call(&SettingView::ToggleHaptic));
    listen(soundBtn, call(&SettingView::PlayBtnClickSound));
    listen(musicBtn, call(&SettingView::PlayBtnClickSound));
    listen(hapticBtn, call(&SettingView::PlayBtnClickSound));
    // Added after the toggles because they read the store: a press that turns a stored 1 into 0
    // must do so before entry 1 can be chosen.
    listen(soundBtn, call(&SettingView::UpdateSoundBtn));
    listen(musicBtn, call(&SettingView::UpdateMusicBtn));
    listen(hapticBtn, call(&SettingView::UpdateHapticBtn));
    listen(closeBtn, call(&SettingView::OnCloseBtnClicked));
    // The sound manager reads the stored switch when it is created; this picks up any change made
    // since.
    if (SoundManager* sound = SoundManager::In(GetScene())) sound->isSoundEnable = IsSound();
}

}  // namespace dangle
