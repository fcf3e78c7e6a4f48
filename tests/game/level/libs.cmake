set(TEST_LIBS game_ui)
