#pragma once
// Information and error lines, optionally about one scene object.
//
// Every line goes to the attached sinks (a `LogCapture` in tests) and, unless switched off, to the
// console: information lines on stdout, error lines on stderr, one line each, the context written
// after the text as " (context: NAME#ID)".
//
// The static operations write through `Service<Log>::Get()`; a provided `Log` (or subclass) takes
// over everything, sinks and console switch included.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/service_locator.h"

namespace spdlog {
class logger;
}

namespace dangle {

enum class LogLevel { Info, Error };

// A scene object as the subject of a line.
struct LogContext {
    std::string name;
    uint64_t id = 0;
};

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
    std::optional<LogContext> context;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogLine& line) = 0;
};

class Log {
public:
    Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    virtual ~Log();

    static void Info(std::string_view text);
    static void Info(std::string_view text, LogContext ctx);
    static void Error(std::string_view text);
    static void Error(std::string_view text, LogContext ctx);
    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);
    static void SetConsoleEnabled(bool enabled);
    // Whether a line written now reaches anything (the console or a sink): callers that build a
    // line on a hot path can skip building it when nobody would read it.
    static bool Listened();

    // The line as the console shows it: the text, then " (context: NAME#ID)" when there is one.
    // Line breaks inside the text are written as "\n" so that one line stays one line.
    static std::string Format(const LogLine& line);

    // This log instance. A line written from inside a sink reaches the console only, never the
    // sinks again, so a sink cannot recurse without end.
    virtual void Write(const LogLine& line);
    void Attach(LogSink* sink);
    void Detach(LogSink* sink);
    void EnableConsole(bool enabled);
    bool ConsoleEnabled() const;
    virtual bool Listening() const;

private:
    void WriteConsole(const LogLine& line);

    mutable std::recursive_mutex mutex_;
    std::vector<LogSink*> sinks_;
    bool console_ = true;
    int depth_ = 0;
    std::shared_ptr<spdlog::logger> out_;
    std::shared_ptr<spdlog::logger> err_;
};

template <>
struct ServiceDefault<Log> {
    static Log& Get();
};

// Records every line written while it exists (attached to the log that answers at construction).
class LogCapture : public LogSink {
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(const LogLine& line) override;

    const std::vector<LogLine>& Lines() const { return lines_; }
    std::vector<std::string> Texts() const;
    std::vector<std::string> ErrorTexts() const;
    // Number of lines whose text is exactly `exactText`.
    int Count(std::string_view exactText) const;
    // True when some line's text contains `substring`.
    bool Contains(std::string_view substring) const;
    void Clear() { lines_.clear(); }

private:
    Log* log_;
    std::vector<LogLine> lines_;
};

}  // namespace dangle
