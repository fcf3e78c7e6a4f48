#include "game/ui/setting_view.h"

#include "engine/scene/scene.h"

namespace dangle {

void SettingView::DisplayWithAnimation() {}

void SettingView::OnCloseBtnClicked() {
    if (Scene* scene = GetScene()) scene->Destroy(&Object());
}

}  // namespace dangle
