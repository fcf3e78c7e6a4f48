set(TEST_LIBS game_session)
