/*
 * Turns the pipe's state into label text: the authored entry count on the first frame, then
 * whatever `counter` says at each UpdateView() call.
 */
#include "game/level/rope_pipe_view.h"

#include "game/level/runtime_rope_character_generator.h"

namespace dangle {

void RopePipeView::Reflect(FieldBuilder<RopePipeView>& b) {
    ReflectLabel(b);
    b.Field("runtimeRopeCharacterGenerator", &RopePipeView::runtimeRopeCharacterGenerator);
}

void RopePipeView::OnFirstFrame() {
    if (const RuntimeRopeCharacterGenerator* pipe = runtimeRopeCharacterGenerator.Get())
        Show(std::to_string(pipe->datas.size()));
}

void RopePipeView::UpdateView() {
    const RuntimeRopeCharacterGenerator* pipe = runtimeRopeCharacterGenerator.Get();
    if (!pipe) return;
    // `counter` is an index, so 2 means three characters are left and shows "3".
    Show(pipe->counter < 0 ? std::string() : std::to_string(pipe->counter + 1));
}


}  // namespace dangle
