#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/scene.h"
#include "game/demos/demo_program.h"

using namespace dangle;

namespace {

// Takes "--mark TEXT" and shows TEXT as its figures.
class MarkScene : public DemoScene {
public:
    // An empty result means the arguments were accepted; any other text is the error to print.
    std::string Configure(const std::vector<std::string>& args) override {
        if (args.size() == 2 && args[0] == "--mark") {
            mark_ = args[1];
            return {};
        }
        return args.empty() ? std::string() : "expected --mark TEXT";
    }
    void Build(Scene&) override {}
    std::string Figures() const override { return mark_; }

private:
    std::string mark_ = "unmarked";
};

TEST(DemoSceneArguments, WhatTheProgramDoesNotTakeGoesToTheScene) {
    const DemoProgram p({{"mark", "marks", [] { return std::make_unique<MarkScene>(); }}});
    auto run = [&](std::vector<const char*> args, std::string& out, std::string& err) {
        // The arguments arrive by value, so the program name can be put in front without changing
        // the caller's list.
        args.insert(args.begin(), "dangle-demo");
        std::ostringstream o, e;
        const int code = p.Main(static_cast<int>(args.size()), args.data(), o, e);
        out = o.str();
        err = e.str();
        return code;
    };
    std::string out, err;
    EXPECT_EQ(run({"mark", "--headless", "--seconds", "1", "--mark", "x1"}, out, err), 0);
    EXPECT_NE(out.find("t=  1.00 s  x1"), std::string::npos) << out;

    // Without its text, --mark reaches the scene as a single argument and is refused. The exit
    // code is 2 and nothing goes to the normal output.
    EXPECT_EQ(run({"mark", "--headless", "--mark"}, out, err), 2);
    EXPECT_TRUE(out.empty()) << out;
    EXPECT_EQ(err, "dangle-demo mark: expected --mark TEXT\n");
}

}  // namespace
