// dangle-play: see play_runner.h.
#include <iostream>

#include "apps/dangle-play/play_runner.h"

// Passes the arguments and both standard streams on to PlayMain.
int main(int argc, char** argv) { return dangle::PlayMain(argc, argv, std::cout, std::cerr); }
