#pragma once
// The settings pop-up, as far as the UI manager needs it: a template copied for every press of the
// settings button, shown with DisplayWithAnimation, gone when closed. Its switches, version text
// and the entry and exit animations come with the presentation; until then it appears at once and
// closes at once.
#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"

namespace dangle {

class SettingView : public Component {
    DANGLE_COMPONENT(SettingView)
public:
    // Shows the pop-up (its entry animation, once there is one).
    void DisplayWithAnimation();
    // Closes the pop-up: its object is destroyed at the end of the frame.
    void OnCloseBtnClicked();
};

}  // namespace dangle
