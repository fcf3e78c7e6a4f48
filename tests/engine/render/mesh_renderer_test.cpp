// Mesh filters and renderers in content files and in copies.
#include "engine/render/mesh_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/content_library.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render_types.h"
#include "engine/scene/scene.h"
#include "tests/support/temp_dir.h"

namespace dangle {
namespace {

namespace fs = std::filesystem;

// Loads one-object templates from a temporary folder and checks the mesh and material they
// produce, or the first error they report; a separate test copies an object built in code. The
// fixture registers the render types before it creates the library, and Load writes the given
// components into a shape file and reads it back through that library. The folder is removed after
// each test.
class MeshContent : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        // The test's name in the prefix keeps the folders of different tests apart.
        root_ = dangle::testing::MakeTempDir(std::string("dangle_render_content_") +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_");
        fs::remove_all(root_);
        fs::create_directories(root_ / "templates");
        library_ = std::make_unique<ContentLibrary>(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    const SceneObject* Load(const std::string& components, std::vector<ContentError>& errors) {
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the library reads it.
        std::ofstream(root_ / "templates/shape.json") << R"({"name": "Shape", "components": )" << components << "}";
        return library_->LoadTemplate("templates/shape.json", &errors);
    }

    fs::path root_;
    std::unique_ptr<ContentLibrary> library_;
};

TEST_F(MeshContent, AFilterNamesABuiltInMeshAndARendererItsMaterial) {
    std::vector<ContentError> errors;
    const SceneObject* t = Load(R"([{"type": "MeshFilter", "mesh": "Capsule"},
        {"type": "MeshRenderer", "material": {"color": "#3080F0", "lit": false, "transparent": true, "specular": 0}}])",
                                errors);
    ASSERT_NE(t, nullptr) << (errors.empty() ? "" : errors[0].ToString());
    // Compares pointers: the name must resolve to the shared built-in mesh, not to an equal one
    // built anew.
    EXPECT_EQ(t->Get<MeshFilter>()->mesh, SharedPrimitiveMesh(PrimitiveMesh::Capsule));
    const Material& m = t->Get<MeshRenderer>()->material;
    // Green is the middle pair of #3080F0: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(m.color.g, 0x80 / 255.0f, 1e-6f);
    EXPECT_FALSE(m.lit);
    EXPECT_TRUE(m.transparent);
    EXPECT_EQ(m.specular, 0.0f);
}

TEST_F(MeshContent, UnknownMeshesAndAuthoredTexturesAreNamedErrors) {
    struct Case {
        const char* components;
        const char* expected;
    };
    // The expected texts are prefixes made of the file, the path inside the JSON and the start of
    // the reason, so the path must point at the faulty value itself.
    const Case cases[] = {
        {R"([{"type": "MeshFilter", "mesh": "Teapot"}])", "templates/shape.json: /components/0/mesh: expected a mesh name"},
        {R"([{"type": "MeshFilter", "mesh": 3}])", "templates/shape.json: /components/0/mesh: expected a mesh name"},
        {R"([{"type": "MeshRenderer", "material": {"texture": "wood.png"}}])",
         "templates/shape.json: /components/0/material/texture: textures are made by code"},
        {R"([{"type": "MeshRenderer", "material": {"color": "blue"}}])", "templates/shape.json: /components/0/material/color"},
    };
    for (const Case& c : cases) {
        std::vector<ContentError> errors;
        library_ = std::make_unique<ContentLibrary>(root_);  // no cached file
        EXPECT_EQ(Load(c.components, errors), nullptr) << c.components;
        // Has to stop the test, since the next line reads errors[0].
        ASSERT_FALSE(errors.empty()) << c.components;
        EXPECT_EQ(errors[0].ToString().rfind(c.expected, 0), 0u) << errors[0].ToString();
    }
}

TEST(MeshRendererCopy, CopiesShareTheMeshAndKeepTheMaterialAndTexture) {
    Scene scene;
    SceneObject* o = scene.CreateObject("Figure");
    auto mesh = std::make_shared<Mesh>(MakeBoxMesh());
    o->Add<MeshFilter>()->mesh = mesh;
    o->Get<MeshFilter>()->dynamic = true;
    auto* r = o->Add<MeshRenderer>();
    r->material = Material::Lit(Color(0.2f, 0.4f, 0.6f));
    r->material.texture = std::make_shared<Image>(2, 2);
    SceneObject* copy = scene.Copy(*o);
    // Equal pointers mean that the copy refers to the same mesh object; the texture below is
    // compared the same way.
    EXPECT_EQ(copy->Get<MeshFilter>()->mesh, mesh);
    EXPECT_TRUE(copy->Get<MeshFilter>()->dynamic);
    EXPECT_EQ(copy->Get<MeshRenderer>()->material.color, Color(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(copy->Get<MeshRenderer>()->material.texture, r->material.texture);
}

}  // namespace
}  // namespace dangle
