// Buttons bound to component operations in content files: loading, copying, calling, and the
// errors that name what is wrong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/content_library.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_event_system.h"
#include "tests/support/temp_dir.h"

namespace dangle {
namespace {

namespace fs = std::filesystem;

// Offers one operation for each kind of argument that is tested: none, bool, int and string. Each
// appends its name and the value it got to `calls`, so comparing that one vector checks which
// operations ran, in what order and with what arguments.
class ClickTarget : public Component {
    DANGLE_COMPONENT(ClickTarget)
public:
    std::vector<std::string> calls;
    void Reset() { calls.push_back("Reset"); }
    void Go(bool next) { calls.push_back(next ? "Go true" : "Go false"); }
    void Pick(int i) { calls.push_back("Pick " + std::to_string(i)); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }
};

class ButtonContent : public ::testing::Test {
protected:
    void SetUp() override {
        // The types and operations are registered before the library loads anything, because the
        // JSON refers to them by name: "type": "ClickTarget" and "method": "Go". The parameter of
        // the registered member decides which argument a call must bring, so "Go" wants a bool and
        // "Reset" wants none.
        RegisterUiTypes();
        TypeRegistry::Register<ClickTarget>();
        ButtonMethods::Register<ClickTarget>("Reset", &ClickTarget::Reset);
        ButtonMethods::Register<ClickTarget>("Go", &ClickTarget::Go);
        ButtonMethods::Register<ClickTarget>("Pick", &ClickTarget::Pick);
        ButtonMethods::Register<ClickTarget>("Say", &ClickTarget::Say);
        root_ = dangle::testing::MakeTempDir(std::string("dangle_ui_content_") +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_");
        fs::remove_all(root_);
        // Write() opens its file with an ofstream, which does not create folders, so templates/
        // has to exist before the first write.
        fs::create_directories(root_ / "templates");
        lib_ = std::make_unique<ContentLibrary>(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    // The stream is a temporary that closes at the end of the statement, so the whole text is on
    // disk before LoadTemplate reads it.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
    // A UI with the target on the root and one button whose onClick is `calls`.
    std::string Ui(const std::string& calls) {
        // `calls` is pasted in as raw JSON and must be a complete array. The layout fixes the
        // paths used in the tests: "/" is the root, "/components/0" its ClickTarget and
        // "/components/1" its Canvas. The button is the third component of the first child, so its
        // calls are found under /children/0/components/2/onClick.
        return R"({"name": "UI", "components": [{"type": "ClickTarget"}, {"type": "Canvas"}],
                   "children": [{"name": "Button", "components": [{"type": "RectTransform"}, {"type": "UiImage"},
                                 {"type": "Button", "onClick": )" +
               calls + "}]}]}";
    }
    // Loads a template with these calls and turns each error into "pointer: problem", the form the
    // BrokenCall rows are written in. The loaded object is ignored; an empty result means that no
    // error was reported.
    std::vector<std::string> ErrorsOf(const std::string& calls) {
        Write("templates/ui.json", Ui(calls));
        std::vector<ContentError> errors;
        lib_->LoadTemplate("templates/ui.json", &errors);
        std::vector<std::string> out;
        for (const auto& e : errors) out.push_back(e.pointer + ": " + e.problem);
        return out;
    }

    fs::path root_;
    std::unique_ptr<ContentLibrary> lib_;
};

TEST_F(ButtonContent, AuthoredCallsRunInOrderOnTheCopyWithTheirArguments) {
    // A target may name an object or a component. "/" is the object, and the operation is looked
    // for among its components; "/components/0" points straight at the ClickTarget. Both forms
    // must reach the same component.
    Write("templates/ui.json", Ui(R"([{"target": {"ref": "/"}, "method": "Reset"},
                                      {"target": {"ref": "/components/0"}, "method": "Go", "argument": false},
                                      {"target": {"ref": "/"}, "method": "Pick", "argument": 3},
                                      {"target": {"ref": "/"}, "method": "Say", "argument": "hi"}])"));
    std::vector<ContentError> errors;
    const SceneObject* proto = lib_->LoadTemplate("templates/ui.json", &errors);
    // Every content error is printed as a failure of its own before the null check ends the test,
    // so a broken template shows its reasons.
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    ASSERT_NE(proto, nullptr);
    Scene scene;
    SceneObject* ui = scene.Copy(*proto);
    auto* button = ui->FindChild("Button")->Get<Button>();
    // Added at run time after the copy was made. It is expected last in the list, behind the four
    // authored calls.
    button->AddListener([&] { ui->Get<ClickTarget>()->calls.push_back("listener"); });
    button->InvokeClick();
    EXPECT_EQ(ui->Get<ClickTarget>()->calls,
              (std::vector<std::string>{"Reset", "Go false", "Pick 3", "Say hi", "listener"}));
    // The prototype's target was not called: the copy's calls point into the copy.
    EXPECT_TRUE(proto->Get<ClickTarget>()->calls.empty());
}

// One faulty onClick array and the exact text of the first error it must give, pointer included.
// The members are plain pointers to string literals, which live as long as the program.
struct BrokenCall {
    const char* name;
    const char* calls;
    const char* error;
};
// GoogleTest finds this overload through the namespace of BrokenCall and prints the case name
// instead of the bytes of the struct. The suite is instantiated without a name generator, so the
// tests themselves are only numbered.
void PrintTo(const BrokenCall& c, std::ostream* os) { *os << c.name; }

class BrokenButtonCall : public ButtonContent, public ::testing::WithParamInterface<BrokenCall> {};

TEST_P(BrokenButtonCall, IsReportedWithItsPlace) {
    const std::vector<std::string> errors = ErrorsOf(GetParam().calls);
    // Stops here when nothing was reported, since front() on an empty vector is undefined. Only
    // the first error is compared; later ones may follow from it.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), GetParam().error);
}

// The pointer ends at the key at fault, even when that key is absent, as in MissingArgument and
// NoTarget. The wording depends on the target: with "/" no component of "UI" has the operation,
// while "/components/1" names Canvas as the type lacking it. WrongArgumentType shows that the
// number 1 is not taken as true.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenButtonCall,
    ::testing::Values(
        BrokenCall{"UnknownMethod", R"([{"target": {"ref": "/"}, "method": "Rest"}])",
                   "/children/0/components/2/onClick/0/method: no component of \"UI\" has a button operation \"Rest\""},
        BrokenCall{"MethodOfAnotherType", R"([{"target": {"ref": "/components/1"}, "method": "Reset"}])",
                   "/children/0/components/2/onClick/0/method: Canvas has no button operation \"Reset\""},
        BrokenCall{"MissingArgument", R"([{"target": {"ref": "/"}, "method": "Go"}])",
                   "/children/0/components/2/onClick/0/argument: \"Go\" takes a bool argument"},
        BrokenCall{"WrongArgumentType", R"([{"target": {"ref": "/"}, "method": "Go", "argument": 1}])",
                   "/children/0/components/2/onClick/0/argument: \"Go\" takes a bool argument"},
        BrokenCall{"ArgumentNotTaken", R"([{"target": {"ref": "/"}, "method": "Reset", "argument": true}])",
                   "/children/0/components/2/onClick/0/argument: \"Reset\" takes no argument"},
        BrokenCall{"NoTarget", R"([{"method": "Reset"}])",
                   "/children/0/components/2/onClick/0/target: a button call needs a target"},
        BrokenCall{"DanglingTarget", R"([{"target": {"ref": "/children/5"}, "method": "Reset"}])",
                   "/children/0/components/2/onClick/0/target/ref: dangling reference \"/children/5\""},
        BrokenCall{"UnknownKey", R"([{"target": {"ref": "/"}, "method": "Reset", "args": 1}])",
                   "/children/0/components/2/onClick/0/args: unknown key \"args\" in a button call"},
        BrokenCall{"NotAnObject", R"(["Reset"])",
                   "/children/0/components/2/onClick/0: expected a button call ({\"target\": ..., \"method\": ...}), "
                   "got string"}));

}  // namespace
}  // namespace dangle
