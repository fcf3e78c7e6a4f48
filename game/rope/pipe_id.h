#pragma once
// Which character pipe a rope belongs to: a cut of a rope with a pipe id releases that pipe's next
// character. Ropes carry it, pipes own it.
#include "engine/reflect/codecs.h"

namespace dangle {

enum class PipeId { None = 0, Pipe_1 = 1, Pipe_2 = 2, Pipe_3 = 3, Pipe_4 = 4, Pipe_5 = 5 };
DANGLE_ENUM_INFO(PipeId, "pipe id", {PipeId::None, "None"}, {PipeId::Pipe_1, "Pipe_1"}, {PipeId::Pipe_2, "Pipe_2"},
                 {PipeId::Pipe_3, "Pipe_3"}, {PipeId::Pipe_4, "Pipe_4"}, {PipeId::Pipe_5, "Pipe_5"})

}  // namespace dangle
