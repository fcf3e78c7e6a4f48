#pragma once
// For the benchmarks that start the game program itself (dangle, built before them): their
// command line (`--runs N`, `--binary PATH` to measure another build) and the software renderer
// they measure on.
#include <stdlib.h>

#include <algorithm>
#include <string>

namespace dangle::bench {

struct GameProgramArgs {
    int runs;
    std::string binary;
};

// Reads `--runs N` (at least 1) and `--binary PATH` in pairs; anything else is passed over.
// Without `--binary` the dangle built beside the benchmark is started.
inline GameProgramArgs ReadGameProgramArgs(int argc, char** argv, int defaultRuns) {
    GameProgramArgs args{defaultRuns, DANGLE_GAME_BINARY};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--runs") args.runs = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--binary") args.binary = argv[i + 1];
    }
    return args;
}

// Mesa's llvmpipe for the programs started from here, unless the caller's environment says
// otherwise.
inline void UseSoftwareRendering() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
}

}  // namespace dangle::bench
