// dangle-play: see play_runner.h.
#include <exception>
#include <iostream>

#include "apps/dangle-play/play_runner.h"

// Nothing escapes: what is left over is one line and exit status 1.
int main(int argc, char** argv) {
    try {
        return dangle::PlayMain(argc, argv, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "dangle-play: internal error: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "dangle-play: internal error\n";
    }
    return 1;
}
