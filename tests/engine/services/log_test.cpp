/*
 * Checks how a log line travels: the static calls go to the current Log, which prints to the
 * console when that is on and passes the line to the attached sinks. LogCapture is the sink used
 * to look at the result; it attaches itself on construction and stops recording when destroyed, so
 * it must exist before the lines it should see. The console switch and the sink list outlive a
 * single test, so a test that changes them puts them back.
 */
#include "engine/services/log.h"

#include <gtest/gtest.h>

namespace dangle {
namespace {

TEST(Log, CaptureRecordsLevelTextAndContext) {
    LogCapture capture;
    Log::Info("Game Level Index : 3");
    // The trailing comma and space belong to the text and must come through untrimmed.
    Log::Error("Joint removed, ", LogContext{"Segment", 42});
    Log::Info("OnLevelLoad : Level_004", LogContext{"Level", 7});

    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_EQ(capture.Lines()[0].level, LogLevel::Info);
    EXPECT_FALSE(capture.Lines()[0].context.has_value());
    EXPECT_EQ(capture.Lines()[1].level, LogLevel::Error);
    ASSERT_TRUE(capture.Lines()[1].context.has_value());
    EXPECT_EQ(capture.Lines()[1].context->name, "Segment");
    EXPECT_EQ(capture.Lines()[1].context->id, 42u);
    EXPECT_EQ(capture.Texts(),
              (std::vector<std::string>{"Game Level Index : 3", "Joint removed, ", "OnLevelLoad : Level_004"}));
    EXPECT_EQ(capture.ErrorTexts(), (std::vector<std::string>{"Joint removed, "}));
}

TEST(Log, CountIsExactAndContainsIsSubstring) {
    LogCapture capture;
    Log::Info("hasMovedOthers : True");
    Log::Info("hasMovedOthers : True");
    Log::Info("hasMovedOthers : False");
    // Count compares whole texts, so the shared prefix alone matches none; Contains looks inside
    // the text and respects case.
    EXPECT_EQ(capture.Count("hasMovedOthers : True"), 2);
    EXPECT_EQ(capture.Count("hasMovedOthers"), 0);
    EXPECT_TRUE(capture.Contains("Others : Fa"));
    EXPECT_FALSE(capture.Contains("true"));
    capture.Clear();
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(Log, CaptureStopsRecordingWhenDestroyed) {
    LogCapture outer;
    {
        // Both captures are attached here, and the end of the scope detaches the inner one alone.
        LogCapture inner;
        Log::Info("both");
        EXPECT_EQ(inner.Count("both"), 1);
    }
    Log::Info("outer only");
    EXPECT_EQ(outer.Texts(), (std::vector<std::string>{"both", "outer only"}));
}

struct FormatCase {
    LogLine line;
    std::string expected;
};

class LogFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(LogFormat, OneLineWithContextAfterTheText) { EXPECT_EQ(Log::Format(GetParam().line), GetParam().expected); }

// A context is appended even when its name is empty, text ending in a space gives two spaces
// before it, line breaks are escaped to keep one line, and braces or %s are not read as format
// marks.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogFormat,
    ::testing::Values(FormatCase{{LogLevel::Info, "plain", {}}, "plain"},
                      FormatCase{{LogLevel::Error, "Joint removed, ", LogContext{"Rope (1)", 12}},
                                 "Joint removed,  (context: Rope (1)#12)"},
                      FormatCase{{LogLevel::Info, "", LogContext{"", 0}}, " (context: #0)"},
                      FormatCase{{LogLevel::Info, "two\nlines\r", {}}, "two\\nlines\\r"},
                      FormatCase{{LogLevel::Info, "braces {} and %s stay", {}}, "braces {} and %s stay"}));

TEST(Log, ConsoleSendsInfoToStdoutAndErrorsToStderr) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Log::Info("info {} line", LogContext{"Cube", 5});
    Log::Error("error line");
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "info {} line (context: Cube#5)\n");
    EXPECT_EQ(err, "error line\n");
}

TEST(Log, ConsoleCanBeSwitchedOffWhileSinksStillReceive) {
    LogCapture capture;
    Log::SetConsoleEnabled(false);
    ::testing::internal::CaptureStdout();
    Log::Info("quiet");
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Switched back on before the checks, because the setting outlasts the test.
    Log::SetConsoleEnabled(true);
    EXPECT_EQ(out, "");
    EXPECT_EQ(capture.Count("quiet"), 1);
}

// Nobody listens with the console off and no sink attached; the console or one sink is enough.
TEST(Log, ListenedWhileTheConsoleOrASinkTakesLines) {
    Log::SetConsoleEnabled(false);
    // Holds only if no earlier test left a sink attached.
    EXPECT_FALSE(Log::Listened());
    {
        LogCapture capture;
        EXPECT_TRUE(Log::Listened());
    }
    EXPECT_FALSE(Log::Listened());
    Log::SetConsoleEnabled(true);
    EXPECT_TRUE(Log::Listened());
}

// A sink that logs while it writes must not recurse without end.
class EchoSink : public LogSink {
public:
    // Logs from inside the dispatch; unless Log holds that line back, it would come to this method
    // again.
    void Write(const LogLine& line) override {
        ++writes;
        Log::Info("echo of " + line.text);
    }
    int writes = 0;
};

TEST(Log, LineWrittenFromASinkDoesNotReachTheSinksAgain) {
    Log::SetConsoleEnabled(false);
    EchoSink echo;
    LogCapture capture;
    Log::AddSink(&echo);
    Log::Info("start");
    Log::RemoveSink(&echo);
    Log::SetConsoleEnabled(true);
    // One write for "start"; its echo reaches neither this sink nor the capture.
    EXPECT_EQ(echo.writes, 1);
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"start"}));
}

// A sink that detaches another sink while writing: the detached one is not called.
class DetachingSink : public LogSink {
public:
    explicit DetachingSink(LogSink* victim) : victim_(victim) {}
    // Changes the sink list while Log is going through it.
    void Write(const LogLine&) override { Log::RemoveSink(victim_); }

private:
    LogSink* victim_;
};

TEST(Log, SinkDetachedDuringAWriteIsNotCalled) {
    Log::SetConsoleEnabled(false);
    LogCapture* victim = new LogCapture();  // attached second
    DetachingSink detacher(victim);
    // The capture attached itself when built, ahead of the detacher that needs its pointer. Taking
    // it off and adding it after the detacher puts the removal before its turn.
    Log::RemoveSink(victim);
    Log::AddSink(&detacher);
    Log::AddSink(victim);
    Log::Info("x");
    Log::RemoveSink(&detacher);
    Log::SetConsoleEnabled(true);
    EXPECT_TRUE(victim->Lines().empty());
    delete victim;
}

TEST(Log, ProvidedLogTakesOverSinksAndConsole) {
    // Attaches to the log in force here, before the other one takes over.
    LogCapture onDefault;
    Log mine;
    mine.EnableConsole(false);
    {
        ScopedService<Log> scope(mine);
        // Built inside the scope, so it attaches to the provided log, and is destroyed before the
        // scope ends the takeover.
        LogCapture onMine;
        Log::Info("to mine");
        EXPECT_EQ(onMine.Count("to mine"), 1);
    }
    EXPECT_EQ(onDefault.Count("to mine"), 0);
}

}  // namespace
}  // namespace dangle
