set(TEST_LIBS engine_content)
