/*
 * Follows an analytics event from the client that raises it, through the hub that stamps it with
 * its clock and passes it to the attached sinks, to a sink that keeps it in memory or writes it as
 * a line of JSON. The fixture gives its tests a hub, a memory sink and a settable time. Failures
 * in a sink or in the clock must stay out of the caller and show up as one logged error, so those
 * tests start a LogCapture before the first failing call.
 */
#include "engine/services/analytics.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/services/log.h"
#include "tests/support/temp_dir.h"

namespace dangle {
namespace {

using Kind = AnalyticsEvent::Kind;

class AnalyticsTest : public ::testing::Test {
protected:
    // The clock reads now_ at the moment of the call, so a test moves time by assigning to it
    // before the next event.
    AnalyticsTest() {
        hub_.clock = [this] { return now_; };
        hub_.AddSink(&sink_);
    }
    double now_ = 0.0;
    Analytics hub_;
    MemoryAnalyticsSink sink_;
};

TEST_F(AnalyticsTest, ClientsSendTheirEventsWithTheHubsTime) {
    now_ = 1.5;
    hub_.LevelProgress().LevelStarted("Level_005");
    now_ = 9.25;
    hub_.LevelProgress().LevelFinished(false, 0, "Level_005");
    hub_.Design().Event("Fail:Due2Full:Level_005");
    hub_.Design().Event("Moves:Used:Level_005", 7.0f);

    const auto& e = sink_.Events();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].kind, Kind::LevelStarted);
    EXPECT_EQ(e[0].name, "Level_005");
    EXPECT_EQ(e[0].time, 1.5);
    EXPECT_EQ(e[1].kind, Kind::LevelFinished);
    EXPECT_FALSE(e[1].success);
    EXPECT_EQ(e[1].score, 0);
    EXPECT_EQ(e[1].time, 9.25);
    EXPECT_EQ(e[2].kind, Kind::Design);
    EXPECT_FALSE(e[2].value.has_value()) << "an event without a value has none, not 0";
    ASSERT_TRUE(e[3].value.has_value());
    EXPECT_EQ(*e[3].value, 7.0f);
}

TEST_F(AnalyticsTest, EverySinkReceivesEveryEventUntilRemoved) {
    MemoryAnalyticsSink second;
    hub_.AddSink(&second);
    hub_.AddSink(&second);  // attaching twice still delivers once
    hub_.Design().Event("Open", 2.0f);
    hub_.RemoveSink(&second);
    hub_.Design().Event("Open", 3.0f);
    // The fixture's sink gets both events; the second gets the one sent while it was attached,
    // once despite the double attach.
    EXPECT_EQ(sink_.Events().size(), 2u);
    EXPECT_EQ(second.Events().size(), 1u);
}

// Counts before it throws, so a test can see that the hub keeps calling a sink that fails.
class ThrowingSink : public AnalyticsSink {
public:
    void Send(const AnalyticsEvent&) override {
        ++calls;
        throw std::runtime_error("network down");
    }
    int calls = 0;
};

TEST_F(AnalyticsTest, FailingSinkNeverThrowsIntoTheGameAndIsLoggedOnce) {
    ThrowingSink bad;
    MemoryAnalyticsSink after;
    hub_.AddSink(&bad);
    // Attached behind the failing sink, so it receives events only if the hub carries on past the
    // exception.
    hub_.AddSink(&after);
    LogCapture capture;
    EXPECT_NO_THROW(hub_.Design().Event("Open", 2.0f));
    EXPECT_NO_THROW(hub_.LevelProgress().LevelStarted("Level_001"));
    EXPECT_NO_THROW(hub_.LevelProgress().LevelFinished(true, 0, "Level_001"));
    EXPECT_EQ(bad.calls, 3);
    EXPECT_EQ(after.Events().size(), 3u) << "sinks after a failing one still receive";
    // Three failures give one error, and its text carries the message of the exception.
    ASSERT_EQ(capture.ErrorTexts().size(), 1u);
    EXPECT_NE(capture.ErrorTexts()[0].find("network down"), std::string::npos);
}

TEST_F(AnalyticsTest, FailingClockStampsZeroAndIsLoggedOnce) {
    // The return type is spelled out because a body that only throws would be deduced as void.
    hub_.clock = []() -> double { throw std::runtime_error("no clock"); };
    LogCapture capture;
    EXPECT_NO_THROW(hub_.Design().Event("a"));
    EXPECT_NO_THROW(hub_.Design().Event("b"));
    ASSERT_EQ(sink_.Events().size(), 2u);
    EXPECT_EQ(sink_.Events()[1].time, 0.0);
    EXPECT_EQ(capture.ErrorTexts().size(), 1u);
}

// Sets the fields whatever the kind, so a case can show which of them ToJson leaves out.
AnalyticsEvent MakeEvent(Kind kind, std::string name, std::optional<float> value, bool success, int score,
                         double time) {
    AnalyticsEvent e;
    e.kind = kind;
    e.name = std::move(name);
    e.value = value;
    e.success = success;
    e.score = score;
    e.time = time;
    return e;
}

struct JsonCase {
    AnalyticsEvent event;
    nlohmann::json expected;
};

class AnalyticsEventJson : public ::testing::TestWithParam<JsonCase> {};

// Compares the way back through ToJson, since the JSON omits fields such as the success of a
// Design event.
TEST_P(AnalyticsEventJson, ToJsonAndBack) {
    const auto& c = GetParam();
    EXPECT_EQ(c.event.ToJson(), c.expected);
    const auto back = AnalyticsEvent::FromJson(c.expected);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->ToJson(), c.expected);
}

// The time is written for all three kinds, success and score for LevelFinished even when the score
// is 0, and value only when it is set.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnalyticsEventJson,
    ::testing::Values(
        JsonCase{MakeEvent(Kind::LevelStarted, "Level_001", std::nullopt, false, 0, 0.5),
                 {{"kind", "LevelStarted"}, {"name", "Level_001"}, {"time", 0.5}}},
        JsonCase{MakeEvent(Kind::LevelFinished, "Level_1000", std::nullopt, true, 0, 2.0),
                 {{"kind", "LevelFinished"}, {"name", "Level_1000"}, {"time", 2.0}, {"success", true}, {"score", 0}}},
        JsonCase{MakeEvent(Kind::Design, "FirstOpen", std::nullopt, false, 0, 0.0),
                 {{"kind", "Design"}, {"name", "FirstOpen"}, {"time", 0.0}}},
        JsonCase{MakeEvent(Kind::Design, "Time:Level_003", 12.5f, false, 0, 3.0),
                 {{"kind", "Design"}, {"name", "Time:Level_003"}, {"time", 3.0}, {"value", 12.5}}}));

// The parameterised suite is registered as Cases/AnalyticsEventJson, so this plain test can use
// the same name.
TEST(AnalyticsEventJson, FromJsonRejectsWhatIsNotAnEvent) {
    EXPECT_FALSE(AnalyticsEvent::FromJson(nlohmann::json::array()).has_value());
    EXPECT_FALSE(AnalyticsEvent::FromJson({{"kind", "Teleport"}, {"name", "x"}}).has_value());
    EXPECT_FALSE(AnalyticsEvent::FromJson({{"kind", "Design"}}).has_value());
}

// Splits at raw newlines, so a line break written unescaped would show up as an extra line. A file
// that cannot be opened gives an empty list.
std::vector<std::string> ReadLines(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(JsonLinesAnalyticsSink, WritesOneParseableLinePerEventWithTimeAndRun) {
    testing::TempDir dir;
    // The logs folder is not created here, so Ok() below also depends on the sink making it.
    const auto file = dir / "logs" / "analytics.jsonl";
    Analytics hub;
    double now = 0.0;
    hub.clock = [&] { return now; };
    {
        JsonLinesAnalyticsSink sink(file, "run-1");
        EXPECT_TRUE(sink.Ok());
        hub.AddSink(&sink);
        hub.Design().Event("FirstOpen");
        now = 1.25;
        hub.Design().Event("Open", 2.0f);
        now = 4.0;
        hub.LevelProgress().LevelStarted("Level_\"quoted\"\nname");  // needs escaping to stay one line
        // The hub was given a plain pointer, so the sink is detached before its scope ends.
        hub.RemoveSink(&sink);
    }
    {
        // A second run appends to the same file.
        JsonLinesAnalyticsSink sink(file, "run-2");
        hub.AddSink(&sink);
        hub.LevelProgress().LevelFinished(true, 0, "Level_001");
        hub.RemoveSink(&sink);
    }

    const auto lines = ReadLines(file);
    // Three events from run-1 and one from run-2; the newline in the quoted name must not make a
    // fifth line.
    ASSERT_EQ(lines.size(), 4u);
    std::vector<nlohmann::json> parsed;
    for (const auto& line : lines) parsed.push_back(nlohmann::json::parse(line));
    EXPECT_EQ(parsed[0], (nlohmann::json{{"kind", "Design"}, {"name", "FirstOpen"}, {"time", 0.0}, {"run", "run-1"}}));
    EXPECT_EQ(parsed[1]["value"], 2.0);
    EXPECT_EQ(parsed[1]["time"], 1.25);
    EXPECT_EQ(parsed[2]["name"], "Level_\"quoted\"\nname");
    EXPECT_EQ(parsed[2]["time"], 4.0);
    EXPECT_EQ(parsed[3]["run"], "run-2");
    EXPECT_EQ(parsed[3]["success"], true);
    for (const auto& j : parsed) {
        EXPECT_TRUE(j.contains("time"));
        EXPECT_TRUE(j.contains("run"));
        EXPECT_TRUE(AnalyticsEvent::FromJson(j).has_value());
    }
}

TEST(JsonLinesAnalyticsSink, NameThatIsNotUtf8StillGivesAValidLine) {
    testing::TempDir dir;
    const auto file = dir / "a.jsonl";
    {
        JsonLinesAnalyticsSink sink(file, "r");
        // Goes straight to the sink, so the hub's handling of exceptions cannot hide a throw. By
        // default nlohmann::json throws when it dumps invalid UTF-8, which must not reach the
        // caller.
        AnalyticsEvent e;
        e.name = "Level_\xff\xfe";
        EXPECT_NO_THROW(sink.Send(e));
    }
    const auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 1u);
    // With exceptions turned off, a bad line comes back as a discarded value.
    const auto parsed = nlohmann::json::parse(lines[0], nullptr, false);
    EXPECT_FALSE(parsed.is_discarded());
}

TEST(JsonLinesAnalyticsSink, FileThatCannotBeOpenedIsLoggedOnceAndNeverThrows) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir / "a-directory");
    LogCapture capture;
    JsonLinesAnalyticsSink sink(dir / "a-directory", "r");
    EXPECT_FALSE(sink.Ok());
    AnalyticsEvent e;
    EXPECT_NO_THROW(sink.Send(e));
    EXPECT_NO_THROW(sink.Send(e));
    // One error covers the failed open and both sends after it, and it names the path.
    ASSERT_EQ(capture.ErrorTexts().size(), 1u);
    EXPECT_NE(capture.ErrorTexts()[0].find((dir / "a-directory").string()), std::string::npos);
}

TEST(JsonLinesAnalyticsSink, WriteFailureIsLoggedOnce) {
    // On Linux this device opens normally and fails writes for lack of space, so the error appears
    // at Send instead of at construction.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    LogCapture capture;
    JsonLinesAnalyticsSink sink("/dev/full", "r");
    AnalyticsEvent e;
    e.name = "Open";
    for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(sink.Send(e));
    EXPECT_FALSE(sink.Ok());
    ASSERT_EQ(capture.ErrorTexts().size(), 1u);
    EXPECT_NE(capture.ErrorTexts()[0].find("/dev/full"), std::string::npos);
}

}  // namespace
}  // namespace dangle
