/*
 * Checks that copying a scene object keeps its component's plain values and remaps a handle that
 * points inside the copied subtree.
 */
#include <gtest/gtest.h>
#include "engine/scene/scene.h"
using namespace dangle;
struct Probe : Component {
    DANGLE_COMPONENT(Probe)
public:
    static void Reflect(FieldBuilder<Probe>& b) { b.Field("value", &Probe::value).Field("other", &Probe::other); }
    int value = 0;
    Handle<SceneObject> other;
};
TEST(SceneSmoke, CopyRemaps) {
    Scene scene;
    SceneObject* a = scene.CreateObject("a");
    SceneObject* b = scene.CreateObject("b", a);
    auto* p = a->Add<Probe>();
    p->value = 3; p->other = b;
    SceneObject* c = scene.Copy(*a);
    auto* q = c->Get<Probe>();
    ASSERT_TRUE(q);
    EXPECT_EQ(q->value, 3);
    // b is a's child, so the handle must follow to b's copy, the first child of c.
    EXPECT_EQ(q->other.Get(), c->Child(0));
}
