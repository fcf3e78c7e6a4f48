# Starts the game program itself: built before the benchmark, found where it was built.
set(BENCH_LIBS_window_memory dangle_options)
set(BENCH_DEFS_window_memory DANGLE_GAME_BINARY="$<TARGET_FILE:dangle>")
set(BENCH_DEPS_window_memory dangle)
