// A copy of a shipped template is the template again: the same objects in the same order with the
// same names, tags, layers, switches and placement, the same components in the same order, every
// listed field with the template's value (a reference into the template pointing at the same place
// in the copy, any other reference kept), and the ids of the copies handed out object by object,
// each object before its components and its children.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/physics2d/body2d.h"
#include "engine/physics2d/collider2d.h"
#include "engine/reflect/type_info.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_material.h"
#include "game/input/layer_mask.h"
#include "game/level/level_hint.h"
#include "game/level/level_view.h"
#include "game/level/runtime_rope_character_generator.h"
#include "game/merge/character_to_enum_mapping.h"
#include "game/rope/default_rope_settings.h"
#include "game/merge/character_color_type.h"
#include "game/rope/pipe_id.h"
#include "game/session/game_content.h"
#include "game/session/game_types.h"

namespace dangle {
namespace {

namespace fs = std::filesystem;

// The place of an object below `root`: the child index at each step down (empty for root itself);
// false when it is not below root.
bool PathBelow(const SceneObject* root, const SceneObject* o, std::vector<size_t>& path) {
    // Cleared first because Expected passes the same vector again for a second lookup. After a
    // false return it may hold part of a climb, so use it only when the result is true.
    path.clear();
    // Climbs from the object towards root. A null object skips the loop and gives false for any
    // real root, while root itself also skips it and gives true with an empty path.
    for (; o && o != root; o = o->Parent()) {
        const SceneObject* p = o->Parent();
        // An object without a parent that is not root lies in another tree.
        if (!p) return false;
        size_t i = 0;
        while (i < p->ChildCount() && p->Child(i) != o) ++i;
        // The climb meets the deepest index first, so each one goes in at the front. For child 0
        // of root's child 2 it finds 0, then 2, and the path reads {2, 0}.
        path.insert(path.begin(), i);
    }
    return o == root;
}

// The way back from PathBelow: the indices taken in the template are followed down from the root
// of the copy. An empty path gives root.
SceneObject* At(SceneObject* root, const std::vector<size_t>& path) {
    for (size_t i : path) root = i < root->ChildCount() ? root->Child(i) : nullptr;
    return root;
}

// Walks the template and its copy in step. Tree checks each pair of objects and hands their
// components to Fields, which tries one comparison per field type until one recognises the field.
// Mismatches are reported as non-fatal failures where possible, so one run shows many of them.
// Both trees are held by reference and must outlive the object.
class Comparison {
public:
    Comparison(const SceneObject& original, SceneObject& copy) : original_(original), copy_(copy) {}

    // Where a reference of the template should point in the copy.
    const Identified* Expected(const Identified* target) const {
        std::vector<size_t> path;
        if (const auto* o = dynamic_cast<const SceneObject*>(target))
            return PathBelow(&original_, o, path) ? At(&copy_, path) : target;
        if (const auto* c = dynamic_cast<const Component*>(target)) {
            // A component has no path of its own, so it is found by its owner's path plus its
            // index in the owner's component list. An owner outside the template means the copy
            // must keep the very same target.
            if (!PathBelow(&original_, &c->Object(), path)) return target;
            const auto& list = c->Object().Components();
            size_t i = 0;
            while (i < list.size() && list[i].get() != c) ++i;
            SceneObject* at = At(&copy_, path);
            return at && i < at->Components().size() ? at->Components()[i].get() : nullptr;
        }
        // A null target fails both casts and ends here, so an empty reference is expected to stay
        // empty.
        return target;
    }

    // The result says whether the field has type F, not whether the values agree; a difference is
    // reported through EXPECT_TRUE and still returns true.
    template <class F>
    bool Plain(const FieldInfo& f, const void* a, const void* b) {
        // The codec's address identifies the field's type. The casts below are valid only after
        // this match.
        if (f.codec != &CodecFor<F>()) return false;
        ++compared;
        EXPECT_TRUE(*static_cast<const F*>(a) == *static_cast<const F*>(b)) << where_ << "." << f.name;
        return true;
    }
    // A handle of any type: a slot and a generation, resolved as the handle would.
    static const Identified* Target(const void* handle) {
        uint32_t raw[2];
        // Copies the raw words, since the handle's own type is not known here and a cast to some
        // other handle type would be a guess. A generation of 0 stands for an empty handle.
        std::memcpy(raw, handle, sizeof raw);
        return raw[1] == 0 ? nullptr : detail::ResolveSlot(raw[0], raw[1]);
    }
    bool Reference(const FieldInfo& f, const void* a, const void* b) {
        const std::string type = f.codec->TypeName();
        static_assert(sizeof(Handle<SceneObject>) == 2 * sizeof(uint32_t));
        // Finds a prefix: rfind from position 0 can match only at the start. Going by the codec's
        // type name lets one branch serve handles to every type, where Plain would need a line for
        // each.
        if (type.rfind("reference to ", 0) == 0) {
            ++compared;
            EXPECT_EQ(Target(b), Expected(Target(a))) << where_ << "." << f.name;
            return true;
        }
        if (type.rfind("list of reference to ", 0) == 0) {
            // Every list of handles has the layout of a list of object handles.
            ++compared;
            const auto& x = *static_cast<const std::vector<Handle<SceneObject>>*>(a);
            const auto& y = *static_cast<const std::vector<Handle<SceneObject>>*>(b);
            EXPECT_EQ(x.size(), y.size()) << where_ << "." << f.name;
            // Stops at the shorter list, so a wrong length is reported above and the shared items
            // are still compared: with 3 against 2, items 0 and 1.
            for (size_t i = 0; i < x.size() && i < y.size(); ++i)
                EXPECT_EQ(Target(&y[i]), Expected(Target(&x[i]))) << where_ << "." << f.name << "[" << i << "]";
            return true;
        }
        return false;
    }
    // A button call mixes both rules: its target is moved into the copy like any reference, while
    // its method and argument must be equal as they stand.
    bool Calls(const FieldInfo& f, const void* a, const void* b) {
        if (f.codec != &CodecFor<std::vector<ButtonCall>>()) return false;
        ++compared;
        const auto& x = *static_cast<const std::vector<ButtonCall>*>(a);
        const auto& y = *static_cast<const std::vector<ButtonCall>*>(b);
        EXPECT_EQ(x.size(), y.size()) << where_ << "." << f.name;
        for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
            EXPECT_EQ(y[i].target.Get(), Expected(x[i].target.Get())) << where_ << "." << f.name << "[" << i << "]";
            EXPECT_EQ(y[i].method, x[i].method) << where_ << "." << f.name << "[" << i << "]";
            EXPECT_TRUE(y[i].argument == x[i].argument) << where_ << "." << f.name << "[" << i << "]";
        }
        return true;
    }
    // Handles a nested record, alone or in a list, by going back into Fields with the record's own
    // field list. References inside it are therefore mapped into the copy too.
    template <class S>
    bool Record(const FieldInfo& f, const void* a, const void* b) {
        if (f.codec == &CodecFor<S>()) {
            Fields(StructOf<S>(), a, b);
            return true;
        }
        if (f.codec == &CodecFor<std::vector<S>>()) {
            const auto& x = *static_cast<const std::vector<S>*>(a);
            const auto& y = *static_cast<const std::vector<S>*>(b);
            ++compared;
            EXPECT_EQ(x.size(), y.size()) << where_ << "." << f.name;
            // where_ is not extended here, so a failure inside names the object or component and
            // the inner field, without the list's name or index.
            for (size_t i = 0; i < x.size() && i < y.size(); ++i) Fields(StructOf<S>(), &x[i], &y[i]);
            return true;
        }
        return false;
    }

    // Every field of a record (or of a component, as its concrete type) at a and b.
    void Fields(const StructInfo& info, const void* a, const void* b) {
        for (const FieldInfo& f : info.fields) {
            const void* x = f.address(const_cast<void*>(a));
            const void* y = f.address(const_cast<void*>(b));
            // The chain stops at the first comparison that recognises the type. A component field
            // of a new type needs its own term here, or it falls through to the count below and
            // fails the test.
            if (Plain<int>(f, x, y) || Plain<float>(f, x, y) || Plain<bool>(f, x, y) || Plain<std::string>(f, x, y) ||
                Plain<glm::vec2>(f, x, y) || Plain<glm::vec3>(f, x, y) || Plain<glm::vec4>(f, x, y) ||
                Plain<glm::quat>(f, x, y) || Plain<Color>(f, x, y) || Plain<std::vector<Color>>(f, x, y) ||
                Plain<std::vector<float>>(f, x, y) || Plain<std::vector<int>>(f, x, y) ||
                Plain<std::vector<std::string>>(f, x, y) || Plain<BodyType2D>(f, x, y) ||
                Plain<ColliderShape2D>(f, x, y) || Plain<CapsuleDirection2D>(f, x, y) || Plain<TextAlignment>(f, x, y) ||
                Plain<CharacterColorType>(f, x, y) || Plain<PipeId>(f, x, y) || Plain<LevelMechanic>(f, x, y) || Plain<LayerMask>(f, x, y) ||
                Plain<std::shared_ptr<Mesh>>(f, x, y) || Plain<ImageRef>(f, x, y) || Plain<UiMaterialRef>(f, x, y) ||
                Plain<AssetRef<AnimatorController>>(f, x, y) || Plain<AssetRef<AudioClip>>(f, x, y) ||
                Plain<std::vector<AssetRef<AudioClip>>>(f, x, y) ||
                Plain<AssetRef<CharacterToEnumMapping>>(f, x, y) || Plain<AssetRef<DefaultRopeSettings>>(f, x, y) || Reference(f, x, y) || Calls(f, x, y) ||
                Record<Material>(f, x, y) || Record<RuntimeRopeCharacterGenerator::Data>(f, x, y) ||
                Record<LevelView::RopeRuntime>(f, x, y))
                continue;
            // Counts every such field, while the set keeps each type name once: two fields of one
            // unknown type give 2 and a single name.
            ++notCompared;
            unknown.insert(f.codec->TypeName());
        }
    }

    // Visits an object, its components, then its children. lastId is passed by reference so that
    // the count runs on from one subtree into the next sibling.
    void Tree(const SceneObject& a, const SceneObject& b, uint64_t& lastId) {
        // The recursion overwrites this, so the checks that use it for this object all come before
        // the children.
        where_ = a.Path();
        EXPECT_EQ(b.Name(), a.Name()) << where_;
        EXPECT_EQ(b.Tag(), a.Tag()) << where_;
        EXPECT_EQ(b.Layer(), a.Layer()) << where_;
        EXPECT_EQ(b.Active(), a.Active()) << where_;
        EXPECT_EQ(b.GetTransform().LocalPosition(), a.GetTransform().LocalPosition()) << where_;
        EXPECT_EQ(b.GetTransform().LocalRotation(), a.GetTransform().LocalRotation()) << where_;
        EXPECT_EQ(b.GetTransform().LocalScale(), a.GetTransform().LocalScale()) << where_;
        EXPECT_GT(b.Id(), lastId) << where_ << ": an object's id comes after everything before it";
        lastId = b.Id();
        // Fatal because the loop indexes both lists by the same i. It leaves only this call; the
        // caller goes on with the next sibling.
        ASSERT_EQ(b.Components().size(), a.Components().size()) << where_;
        for (size_t i = 0; i < a.Components().size(); ++i) {
            Component& x = *a.Components()[i];
            Component& y = *b.Components()[i];
            const TypeInfo& ti = x.Type();
            // Also fatal: one TypeInfo is used below to reach the fields on both sides, which is
            // valid only if both components are of that type.
            ASSERT_EQ(&y.Type(), &ti) << where_ << " component " << i;
            EXPECT_EQ(y.Enabled(), x.Enabled()) << where_ << "." << ti.name;
            EXPECT_EQ(y.Id(), lastId + 1) << where_ << "." << ti.name << ": components follow their object in order";
            lastId = y.Id();
            Fields(ti, ti.self(&x), ti.self(&y));
        }
        ASSERT_EQ(b.ChildCount(), a.ChildCount()) << where_;
        for (size_t i = 0; i < a.ChildCount(); ++i) Tree(*a.Child(i), *b.Child(i), lastId);
    }

    int compared = 0;
    int notCompared = 0;
    std::set<std::string> unknown;

private:
    const SceneObject& original_;
    SceneObject& copy_;
    std::string where_;
};

// The game's templates (the demonstrations' types belong to their own programs) and the levels of
// the first chapters, whose ropes, pipes and chains hold references all over their trees.
std::vector<std::string> ShippedTemplates() {
    std::vector<std::string> out;
    const fs::path root = fs::path(DANGLE_CONTENT_DIR) / "templates";
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".json" && e.path().parent_path().filename() != "demos")
            out.push_back(fs::relative(e.path(), DANGLE_CONTENT_DIR).generic_string());
    // This listing does not descend, so the solutions folder is left out, and the leading digit
    // leaves out files such as index.json.
    for (const auto& e : fs::directory_iterator(fs::path(DANGLE_CONTENT_DIR) / "levels"))
        if (e.path().extension() == ".json" && std::isdigit(static_cast<unsigned char>(e.path().filename().string()[0])))
            out.push_back(fs::relative(e.path(), DANGLE_CONTENT_DIR).generic_string());
    // Directory iteration has no specified order; sorting keeps the order of the tests stable.
    std::sort(out.begin(), out.end());
    return out;
}

class TemplateCopy : public ::testing::TestWithParam<std::string> {
protected:
    // Runs once, before the first template is loaded. The parameter list needs no registered
    // types, as it only gathers paths.
    static void SetUpTestSuite() { RegisterGameTypes(); }
};

TEST_P(TemplateCopy, IsTheTemplateAgain) {
    GameContent content(DANGLE_CONTENT_DIR);
    content.ApplyLayers();
    std::vector<ContentError> errors;
    const SceneObject* tpl = content.Library().LoadTemplate(GetParam(), &errors);
    // Every load error is listed before the null check can end the test.
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    ASSERT_NE(tpl, nullptr);

    for (const bool inScene : {false, true}) {
        SCOPED_TRACE(inScene ? "a copy in a scene" : "a detached copy");
        Scene scene;
        // Inactive under its parent, so that no component's own start changes what was copied.
        SceneObject* holder = scene.CreateObject("Holder");
        holder->SetActive(false);
        std::unique_ptr<SceneObject> detached;
        SceneObject* copy = nullptr;
        // The probe uses up one id just before the copy. If it gets 40, an object with two
        // components may take 41, 42 and 43, and the closing probe must then get 44. Creating
        // anything else between the two probes would break that sum.
        const uint64_t before = SceneObject("Probe").Id();
        if (inScene) {
            copy = scene.Copy(*tpl, holder);
        } else {
            detached = Scene::CopyDetached(*tpl);
            copy = detached.get();
        }
        ASSERT_NE(copy, nullptr);
        Comparison compare(*tpl, *copy);
        uint64_t lastId = before;
        compare.Tree(*tpl, *copy, lastId);
        EXPECT_EQ(SceneObject("Probe").Id(), lastId + 1) << "the copy took exactly the ids of its objects and components";
        std::string names;
        for (const auto& n : compare.unknown) names += n + "; ";
        EXPECT_EQ(compare.notCompared, 0) << "field types this comparison does not know: " << names;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, TemplateCopy, ::testing::ValuesIn(ShippedTemplates()), [](const auto& info) {
    std::string name = info.param;
    // Test names allow only letters, digits and underscores, and must be unique.
    // levels/001_first_cut.json becomes levels_001_first_cut_json; two paths differing only in
    // punctuation would clash.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

}  // namespace
}  // namespace dangle
