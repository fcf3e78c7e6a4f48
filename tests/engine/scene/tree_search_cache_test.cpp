// A cached tree search finds what a fresh search finds after every change, and searches again only
// after a change that a search from its root can see.
#include "engine/scene/tree_search_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dangle {
namespace {

// Has no state to reflect; the searches only need something to find.
class Marker : public Component {
    DANGLE_COMPONENT(Marker)
public:
    static void Reflect(FieldBuilder<Marker>&) {}
};

// Keeps the order of the search, so two lists are equal only when the same names come in the same
// order, and a mismatch prints names instead of pointers.
std::vector<std::string> Names(const std::vector<Marker*>& found) {
    std::vector<std::string> out;
    for (const Marker* m : found) out.push_back(m->Object().Name());
    return out;
}

// World > Level > {Row > Slot, Pile}, and Elsewhere > Burst beside the world.
struct Tree {
    // Stands first because the pointers below are initialised from it, in declaration order.
    Scene scene;
    SceneObject* world = scene.CreateObject("World");
    SceneObject* level = scene.CreateObject("Level", world);
    SceneObject* row = scene.CreateObject("Row", level);
    SceneObject* slot = scene.CreateObject("Slot", row);
    SceneObject* pile = scene.CreateObject("Pile", level);
    SceneObject* elsewhere = scene.CreateObject("Elsewhere");
    SceneObject* burst = scene.CreateObject("Burst", elsewhere);
    Tree() {
        // Level itself gets no marker, so a search from it starts out with those of Row, Slot and
        // Pile, while Burst lies outside its view.
        for (SceneObject* o : {row, slot, pile, burst}) o->Add<Marker>();
    }
};

TEST(TreeSearchCache, FindsWhatAFreshSearchFindsAndSearchesAgainOnlyForChangesBelowItsRoot) {
    Tree t;
    // Lives outside the scene and is only copied from; the lambdas hold it by reference, so it
    // must outlast the loop.
    auto tpl = std::make_unique<SceneObject>("Copied");
    tpl->Add<Marker>();
    struct Case {
        const char* what;
        std::function<void()> change;
        bool searchesAgain;
    };
    // Runs in order on one tree, each case starting from what the last one left. Slot goes to Pile
    // before Row is destroyed, so it stays in the searched tree, and Burst is not touched again
    // once destroyed.
    const std::vector<Case> cases = {
        {"nothing", [] {}, false},
        {"make an object elsewhere", [&] { t.scene.CreateObject("Spark", t.elsewhere)->Add<Marker>(); }, false},
        {"add a component elsewhere", [&] { t.elsewhere->Add<Marker>(); }, false},
        {"copy a template elsewhere", [&] { t.scene.Copy(*tpl, t.burst); }, false},
        {"switch an object elsewhere off", [&] { t.burst->SetActive(false); }, false},
        {"move an object elsewhere", [&] { t.burst->SetParent(nullptr); }, false},
        {"destroy an object elsewhere", [&] { t.scene.DestroyNow(t.burst); }, false},
        {"move an object, switch a component off", [&] {
             // Neither change alters the result: a disabled component is still found, unlike one
             // on an inactive object.
             t.slot->GetTransform().SetLocalPosition({1, 2, 3});
             t.slot->Get<Marker>()->SetEnabled(false);
         }, false},
        {"add a component deep inside", [&] { t.scene.CreateObject("Deep", t.slot)->Add<Marker>(); }, true},
        {"copy a template inside", [&] { t.scene.Copy(*tpl, t.pile); }, true},
        {"switch an object inside off", [&] { t.row->SetActive(false); }, true},
        {"switch it on", [&] { t.row->SetActive(true); }, true},
        {"destroy a component inside", [&] { t.scene.DestroyNow(t.pile->Get<Marker>()); }, true},
        {"move an object out", [&] { t.slot->SetParent(t.elsewhere); }, true},
        {"move it back in", [&] { t.slot->SetParent(t.pile); }, true},
        {"destroy an object inside", [&] { t.scene.DestroyNow(t.row); }, true},
        {"switch the root's parent off", [&] { t.world->SetActive(false); }, true},
        {"switch it on", [&] { t.world->SetActive(true); }, true},
        {"move the root under an inactive object", [&] {
             t.elsewhere->SetActive(false);
             t.level->SetParent(t.elsewhere);
         }, true},
    };
    TreeSearchCache<Marker> cache;
    TreeSearchCache<Marker> withInactive(true);
    // Fills both caches before the loop; otherwise the first search would be counted against the
    // case that changes nothing.
    cache.Get(*t.level);
    withInactive.Get(*t.level);
    for (const Case& c : cases) {
        const uint64_t searches = cache.Searches();
        c.change();
        EXPECT_EQ(Names(cache.Get(*t.level)), Names(t.level->FindAllInTree<Marker>())) << c.what;
        EXPECT_EQ(Names(withInactive.Get(*t.level)), Names(t.level->FindAllInTree<Marker>(true))) << c.what;
        // Asks whether the count rose, not by how much, so a case made of several changes may cost
        // more than one search.
        EXPECT_EQ(cache.Searches() > searches, c.searchesAgain) << c.what;
    }
    EXPECT_TRUE(cache.Get(*t.level).empty());  // under an inactive object now
    // Row and the marker on Pile are gone, but Slot, Deep and the copy under Pile still carry
    // theirs.
    EXPECT_FALSE(withInactive.Get(*t.level).empty());
    // Another root is searched.
    const uint64_t searches = cache.Searches();
    // Pile is inactive through its ancestors too, so both lists are empty and the rising count is
    // what shows the search from the new root.
    EXPECT_EQ(Names(cache.Get(*t.pile)), Names(t.pile->FindAllInTree<Marker>()));
    EXPECT_GT(cache.Searches(), searches);
}

}  // namespace
}  // namespace dangle
