#pragma once
// Event hubs: the scene-wide `Events` and the per-level `LevelEvents`, and `Cube`, whose one
// operation raises `Events::OnTearRope`.
#include "game/core/notification.h"
#include "game/core/singleton.h"

namespace dangle {

class Events : public Singleton<Events> {
    DANGLE_COMPONENT(Events)
public:
    Notification OnTearRope;
    Notification OnRopeGrowComplete;  // declared for the end of a rope's growth; nothing raises it yet
};

// One per level, created by the level's set-up; a new level starts with no subscribers.
class LevelEvents {
public:
    Notification onRopeCut;
};

class Cube : public Component {
    DANGLE_COMPONENT(Cube)
public:
    // `index` is accepted for controls and animation events and not used. Does nothing when the
    // scene has no `Events`.
    void TearRope(int index);
};

void RegisterCoreTypes();

}  // namespace dangle
