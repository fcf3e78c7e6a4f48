set(TEST_LIBS engine_time)
