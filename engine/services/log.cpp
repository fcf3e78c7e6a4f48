/*
 * Carries a line of text from the static calls to the console and to the attached sinks. Each
 * static call looks up the current log service and forwards to an instance method there, so
 * providing another log redirects all of them at once. Writing prints to the console first, then
 * hands the unformatted line to the sinks. One recursive mutex guards the sink list, the console
 * switch and the nesting depth. A capture is a sink that attaches itself on construction and
 * answers questions about what it recorded.
 */
#include "engine/services/log.h"

#include <algorithm>

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace dangle {

namespace {

// The bare pattern prints the message without a timestamp or level, and flushing from info level
// up pushes out each line as it is logged.
std::shared_ptr<spdlog::logger> MakeConsoleLogger(const char* name, spdlog::sink_ptr sink) {
    auto logger = std::make_shared<spdlog::logger>(name, std::move(sink));
    logger->set_pattern("%v");
    logger->set_level(spdlog::level::info);
    logger->flush_on(spdlog::level::info);
    return logger;
}

}  // namespace

Log& ServiceDefault<Log>::Get() {
    // Never destroyed: lines written from static destructors at exit still have a log.
    static Log* instance = new Log();
    return *instance;
}

Log::Log()
    : out_(MakeConsoleLogger("dangle", std::make_shared<spdlog::sinks::stdout_sink_mt>())),
      err_(MakeConsoleLogger("dangle-error", std::make_shared<spdlog::sinks::stderr_sink_mt>())) {}

Log::~Log() = default;

void Log::Info(std::string_view text) { Service<Log>::Get().Write(LogLine{LogLevel::Info, std::string(text), {}}); }

void Log::Info(std::string_view text, LogContext ctx) {
    Service<Log>::Get().Write(LogLine{LogLevel::Info, std::string(text), std::move(ctx)});
}

bool Log::Listened() { return Service<Log>::Get().Listening(); }

bool Log::Listening() const {
    std::lock_guard lock(mutex_);
    return console_ || !sinks_.empty();
}

void Log::Error(std::string_view text) {
    Service<Log>::Get().Write(LogLine{LogLevel::Error, std::string(text), {}});
}

void Log::Error(std::string_view text, LogContext ctx) {
    Service<Log>::Get().Write(LogLine{LogLevel::Error, std::string(text), std::move(ctx)});
}

void Log::AddSink(LogSink* sink) { Service<Log>::Get().Attach(sink); }
void Log::RemoveSink(LogSink* sink) { Service<Log>::Get().Detach(sink); }
void Log::SetConsoleEnabled(bool enabled) { Service<Log>::Get().EnableConsole(enabled); }

// Text "a", line break, "b" with context Door and id 7 gives a\nb (context: Door#7), the break
// shown as a backslash and an n.
std::string Log::Format(const LogLine& line) {
    std::string out;
    out.reserve(line.text.size() + 16);
    for (char c : line.text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    if (line.context) {
        out += " (context: ";
        out += line.context->name;
        out += '#';
        out += std::to_string(line.context->id);
        out += ')';
    }
    return out;
}

// The lock is held while sinks run, so other threads wait; it must be recursive because a sink may
// log, attach or detach on the same thread.
void Log::Write(const LogLine& line) {
    std::lock_guard lock(mutex_);
    if (console_) WriteConsole(line);
    if (depth_ > 0) return;
    ++depth_;
    // A sink may attach or detach sinks (itself included) while it writes; only sinks still
    // attached receive the line.
    const std::vector<LogSink*> sinks = sinks_;
    // Looping over a copy keeps the iteration valid when sinks_ changes; a sink attached during
    // the loop first gets the next line.
    for (LogSink* sink : sinks) {
        if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) continue;
        // An escaping exception would also skip the decrement below, leaving depth_ above zero and
        // cutting the sinks off from later lines.
        try {
            sink->Write(line);
        } catch (...) {
            // A failing sink must not take the caller down; the console already has the line.
        }
    }
    --depth_;
}

void Log::WriteConsole(const LogLine& line) {
    const std::string text = Format(line);
    try {
        if (line.level == LogLevel::Error) {
            err_->log(spdlog::level::err, spdlog::string_view_t(text));
        } else {
            out_->log(spdlog::level::info, spdlog::string_view_t(text));
        }
    } catch (...) {
        // Console trouble (a closed stream) is not the caller's problem.
    }
}

// Null and already attached sinks are ignored, so a sink gets each line once. The pointer is not
// owned: detach it before the sink dies.
void Log::Attach(LogSink* sink) {
    if (!sink) return;
    std::lock_guard lock(mutex_);
    if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) sinks_.push_back(sink);
}

void Log::Detach(LogSink* sink) {
    std::lock_guard lock(mutex_);
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

void Log::EnableConsole(bool enabled) {
    std::lock_guard lock(mutex_);
    console_ = enabled;
}

bool Log::ConsoleEnabled() const {
    std::lock_guard lock(mutex_);
    return console_;
}

// Remembers the log found here, so the destructor detaches from that same one even if another has
// been provided since; that log must outlive the capture.
LogCapture::LogCapture() : log_(&Service<Log>::Get()) { log_->Attach(this); }

LogCapture::~LogCapture() { log_->Detach(this); }

void LogCapture::Write(const LogLine& line) { lines_.push_back(line); }

std::vector<std::string> LogCapture::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(lines_.size());
    for (const LogLine& line : lines_) texts.push_back(line.text);
    return texts;
}

std::vector<std::string> LogCapture::ErrorTexts() const {
    std::vector<std::string> texts;
    for (const LogLine& line : lines_) {
        if (line.level == LogLevel::Error) texts.push_back(line.text);
    }
    return texts;
}

// Compares the raw text, so neither the context suffix nor escaped line breaks count.
int LogCapture::Count(std::string_view exactText) const {
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& line) { return line.text == exactText; }));
}

bool LogCapture::Contains(std::string_view substring) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& line) { return line.text.find(substring) != std::string::npos; });
}

}  // namespace dangle
