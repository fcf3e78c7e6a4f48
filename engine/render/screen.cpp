/*
 * Keeps one default Screen, built at 540 × 960 on first use.
 */
#include "engine/render/screen.h"

namespace dangle {

Screen& ServiceDefault<Screen>::Get() {
    static Screen screen;
    return screen;
}

}  // namespace dangle
