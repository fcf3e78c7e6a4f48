set(TEST_LIBS dangle_play_core)
