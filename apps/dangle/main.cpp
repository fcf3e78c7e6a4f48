// dangle: the game in a window (see game_app.h).
#include <iostream>

#include "apps/dangle/game_app.h"

int main(int argc, char** argv) { return dangle::GameMain(argc, argv, std::cout, std::cerr); }
