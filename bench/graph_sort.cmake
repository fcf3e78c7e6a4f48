set(BENCH_LIBS_graph_sort game_graph)
