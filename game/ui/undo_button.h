#pragma once
// The undo button of the gameplay panel: shows the undo booster's count ("Undo 3") and its state,
// and asks the booster for an undo when clicked.
//
// Every frame: hidden where the booster is not offered (the tutorial level); otherwise shown,
// interactable only while an undo would be taken, with the caption "Undo N" (N undos left), or
// "Wait" while a character falls or walks into the row (the button is greyed then: the undo is
// refused until the characters have settled). Without a booster (a UI shown on its own) it stays
// hidden. The program that owns the booster hands it over when it builds the scene.
#include <string>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/ui/undo_booster.h"

namespace dangle {

class UndoButton : public Component {
    DANGLE_COMPONENT(UndoButton)
public:
    static constexpr const char* CAPTION = "Undo ";
    static constexpr const char* WAIT_CAPTION = "Wait";

    static void Reflect(FieldBuilder<UndoButton>& b) {
        b.Field("button", &UndoButton::button).Field("caption", &UndoButton::caption);
    }

    Handle<Button> button;
    Handle<Text> caption;      // "Undo N" or "Wait"
    UndoBooster* booster = nullptr;  // handed over by the program; not authored

    // The caption for a state and count.
    static std::string CaptionFor(UndoBooster::State state, int left);

    // The click: asks the booster.
    void OnClick();
    // Shows the booster's state now (the frame callback does this).
    void Refresh();

protected:
    void OnFrame() override { Refresh(); }
};

}  // namespace dangle
