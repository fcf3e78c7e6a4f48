#pragma once
// The settings pop-up. The UI manager copies it from its template for every press of the settings
// button and runs DisplayWithAnimation; the pop-up destroys itself when it is closed. It offers
// three switches, persisted as ints (1 on, any other value off, a missing key on) and applied at
// once: sound effects "Sound" (the sound manager's isSoundEnable), music "Music" (the sound
// manager's background music) and vibration "Vibrate" (the haptics controller re-reads it). It also
// shows "Version " and the application's version, and opens the privacy-policy address, the
// "privacyPolicyUrl" of content/settings.json, in the system browser.
//
// Entry (DisplayWithAnimation): the input blocker goes on, the backdrop `tintImage` starts from its
// authored colour with alpha 0, `blurImage` gets a material of its own (a copy, so the template's
// stays as it is) with "_Size" 0, and a value runs from 0 to 1 over ENTRY_SECONDS (the tween
// facility's default ease); every update is AnimationLerp, the end switches the blocker off. At
// progress x: `layout` is x * maxSize high (its width stays), "_Size" is 2x, the tint is the
// authored colour with x times its alpha (all four components mixed). Exit (HideAndDestory): the
// blocker goes on and the value runs back from 1 to 0, then the pop-up's object is destroyed (which
// calls `onClose`, when set). The tweens are bound to the pop-up, so a pop-up destroyed meanwhile
// ends them silently.
//
// First frame: each switch button shows entry 0 of its sprite pair when on, 1 when off; click
// listeners are added in this order: sound, music, vibration toggles; the click feedback on the
// three switches; the three sprite updates; close. A switch press therefore toggles, then gives
// feedback (a medium haptic impulse, not forced; the click sound; isSoundEnable re-read), then
// shows its new sprite, so switching sound off is silent and switching vibration on vibrates.
//
// References left empty in the template are skipped.
#include <functional>
#include <string>
#include <vector>

#include "engine/reflect/type_info.h"
#include "engine/reflect/value_types.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_material.h"

namespace dangle {

class SettingView : public Component {
    DANGLE_COMPONENT(SettingView)
public:
    static constexpr const char* SOUND_KEY = "Sound";
    static constexpr const char* MUSIC_KEY = "Music";
    static constexpr const char* VIBRATE_KEY = "Vibrate";
    static constexpr const char* SIZE_PROPERTY = "_Size";
    static constexpr const char* VERSION_PREFIX = "Version ";
    static constexpr const char* PRIVACY_URL_SETTING = "privacyPolicyUrl";
    static constexpr float ENTRY_SECONDS = 0.4f;
    static constexpr float EXIT_SECONDS = 0.4f;
    static constexpr float MAX_BLUR = 2.0f;
    static constexpr int DEFAULT_MAX_SIZE = 560;

    static void Reflect(FieldBuilder<SettingView>& b) {
        b.Field("soundBtn", &SettingView::soundBtn)
            .Field("musicBtn", &SettingView::musicBtn)
            .Field("hapticBtn", &SettingView::hapticBtn)
            .Field("closeBtn", &SettingView::closeBtn)
            .Field("soundSprite", &SettingView::soundSprite)
            .Field("musicSprite", &SettingView::musicSprite)
            .Field("hapticSprite", &SettingView::hapticSprite)
            .Field("layout", &SettingView::layout)
            .Field("tintImage", &SettingView::tintImage)
            .Field("blurImage", &SettingView::blurImage)
            .Field("inputBlocker", &SettingView::inputBlocker)
            .Field("maxSize", &SettingView::maxSize)
            .Field("text", &SettingView::text);
    }

    Handle<Button> soundBtn;
    Handle<Button> musicBtn;
    Handle<Button> hapticBtn;
    Handle<Button> closeBtn;
    // Sprite names of each switch button's image: entry 0 when on, entry 1 when off.
    std::vector<std::string> soundSprite;
    std::vector<std::string> musicSprite;
    std::vector<std::string> hapticSprite;
    Handle<RectTransform> layout;  // its vertical anchors together, so its height is sizeDelta.y
    Handle<UiImage> tintImage;
    Handle<UiImage> blurImage;     // its material carries "_Size"
    Handle<UiImage> inputBlocker;  // enabled while an animation runs
    Color endColor;                // set at display time: the authored colour of tintImage
    Color initColor;               // endColor with alpha 0
    UiMaterialRef mat;             // the pop-up's own copy of blurImage's material
    std::function<void()> onClose;  // called when the pop-up is destroyed, if set
    int maxSize = DEFAULT_MAX_SIZE;
    Handle<Text> text;             // the version label

    // The switches in the store (true: the stored int is 1, or nothing is stored).
    static bool IsSound();
    static void SetIsSound(bool on);
    static bool IsMusic();
    static void SetIsMusic(bool on);
    static bool IsHaptic();
    static void SetIsHaptic(bool on);
    // Stores 1 under each switch key that is missing.
    static void SetDefaultValues();

    void DisplayWithAnimation();
    // Applies animation progress x (clamped to [0, 1]).
    void AnimationLerp(float x);
    void OnEntryAnimationDone();
    void HideAndDestory();

    void UpdateSoundBtn();
    void UpdateMusicBtn();
    void UpdateHapticBtn();
    void ToggleSound();
    void ToggleMusic();
    void ToggleHaptic();
    void PlayBtnClickSound();
    void UpdateBackgroundSound();
    void OnCloseBtnClicked();
    // Opens the "privacyPolicyUrl" of settings.json; a missing or empty setting is reported on the
    // error log and opens nothing, and the app info refuses anything but a web address.
    void OpenPrivacyPopup();

    // Whether the exit animation has begun.
    bool IsClosing() const { return closing_; }

protected:
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    static void ShowSprite(const Handle<Button>& button, const std::vector<std::string>& sprites, bool on);
    void SetBlocker(bool on);

    bool closing_ = false;
};

}  // namespace dangle
