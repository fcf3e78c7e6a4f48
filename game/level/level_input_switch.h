#pragma once
// The master switch of rope-cutting input, as the level sees it. The rope-cutting input manager
// (game/input, which builds on this module) implements it and makes itself the instance in its
// creation step:
//
//   class RopeCuttingInputManager : public Component, public LevelInputSwitch {
//       void OnCreate() override { LevelInputSwitch::SetInstance(this); ... }
//       Component& HostComponent() override { return *this; }
//       void SetInputEnable(bool enable) override { isInputEnable = enable; }
//       bool IsInputEnable() const override { return isInputEnable; }
//   };
//
// SetInstance makes the input the instance of its component's scene as well; the level switches
// the input of its own scene. The level turns input off while it builds itself and on at the end
// of its set-up, and off again when it is won or lost. Without an instance the switch is not
// stored anywhere and nothing is cut.
#include "engine/scene/component.h"

namespace dangle {

class Scene;

class LevelInputSwitch {
public:
    virtual ~LevelInputSwitch();

    // The input set last in the process, or nullptr.
    static LevelInputSwitch* Instance();
    // The input of `scene`, or nullptr.
    static LevelInputSwitch* Of(const Scene* scene);
    // Makes `input` the instance of the process and of its component's scene (nullptr clears the
    // process's and takes the one set before out of its scene). Its component must exist already.
    static void SetInstance(LevelInputSwitch* input);
    // Sets the switch of the process's instance, if there is one.
    static void SetEnabled(bool enable);
    // Sets the switch of `scene`'s input, if it has one.
    static void SetEnabled(const Scene* scene, bool enable);

    virtual Component& HostComponent() = 0;
    // `isInputEnable`: false stops all rope cutting from the next frame on.
    virtual void SetInputEnable(bool enable) = 0;
    virtual bool IsInputEnable() const = 0;
};

}  // namespace dangle
