// The label side of the pipe counter, apart from the pipe itself.
#include "engine/ui/graphic.h"
#include "game/level/rope_pipe_view.h"

namespace dangle {

void RopePipeView::ReflectLabel(FieldBuilder<RopePipeView>& b) { b.Field("countLabel", &RopePipeView::countLabel); }

void RopePipeView::Show(std::string text) {
    text_ = std::move(text);
    if (Text* label = countLabel.Get()) label->text = text_;
}

}  // namespace dangle
