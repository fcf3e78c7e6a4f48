set(TEST_LIBS game_ui game_session)
