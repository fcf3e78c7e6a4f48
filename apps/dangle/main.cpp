// dangle: the game in a window (see game_app.h).
#include <exception>
#include <iostream>

#include "apps/dangle/game_app.h"

// Nothing escapes: what is left over is one line and exit status 1.
int main(int argc, char** argv) {
    try {
        return dangle::GameMain(argc, argv, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "dangle: internal error: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "dangle: internal error\n";
    }
    return 1;
}
