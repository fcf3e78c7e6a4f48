#pragma once
// Analytics: a level-progress client and a design-event client, both sending through one hub to
// the sinks attached to it (a JSON Lines file in the game, a memory sink in tests).
//
// Fire-and-forget: no call here throws into the game. A sink that fails is reported with one
// error line and keeps being called; nothing else is done about it.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/service_locator.h"

namespace dangle {

struct AnalyticsEvent {
    enum class Kind { LevelStarted, LevelFinished, Design };
    Kind kind = Kind::Design;
    std::string name;            // level name, or the design event's ":"-separated name
    std::optional<float> value;  // design events only, when given
    bool success = false;        // level finished only
    int score = 0;               // level finished only
    double time = 0;             // seconds on the hub's clock when the event was sent

    // {"kind": "LevelStarted" | "LevelFinished" | "Design", "name", "time"} plus "success" and
    // "score" for a finished level and "value" for a design event that has one.
    nlohmann::json ToJson() const;
    // The inverse of ToJson; nothing for an object that is not an event.
    static std::optional<AnalyticsEvent> FromJson(const nlohmann::json& json);
    static const char* KindName(Kind kind);
};

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void Send(const AnalyticsEvent& event) = 0;
};

class MemoryAnalyticsSink : public AnalyticsSink {
public:
    void Send(const AnalyticsEvent& event) override { events_.push_back(event); }
    const std::vector<AnalyticsEvent>& Events() const { return events_; }
    std::vector<std::string> Names() const;
    void Clear() { events_.clear(); }

private:
    std::vector<AnalyticsEvent> events_;
};

// Appends one JSON object a line (the event's fields plus "run": the run id) to a file, flushed
// after every line. A file that cannot be opened or written is reported with one error line;
// from then on events are dropped, so that no half-written line is ever followed by another.
class JsonLinesAnalyticsSink : public AnalyticsSink {
public:
    JsonLinesAnalyticsSink(std::filesystem::path path, std::string runId);
    ~JsonLinesAnalyticsSink() override;
    JsonLinesAnalyticsSink(const JsonLinesAnalyticsSink&) = delete;
    JsonLinesAnalyticsSink& operator=(const JsonLinesAnalyticsSink&) = delete;

    void Send(const AnalyticsEvent& event) override;

    const std::filesystem::path& Path() const { return path_; }
    const std::string& RunId() const { return runId_; }
    // False once opening or a write has failed.
    bool Ok() const { return !failed_; }

private:
    void Fail(const std::string& what);

    std::filesystem::path path_;
    std::string runId_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

// A run id unique enough to tell runs apart in one file: UTC time and process id.
std::string MakeRunId();

class Analytics;

class LevelProgressClient {
public:
    explicit LevelProgressClient(Analytics& hub) : hub_(hub) {}
    virtual ~LevelProgressClient() = default;
    virtual void LevelStarted(const std::string& levelName);
    virtual void LevelFinished(bool success, int score, const std::string& levelName);

private:
    Analytics& hub_;
};

class DesignEventClient {
public:
    explicit DesignEventClient(Analytics& hub) : hub_(hub) {}
    virtual ~DesignEventClient() = default;
    virtual void Event(const std::string& name);
    virtual void Event(const std::string& name, float value);

private:
    Analytics& hub_;
};

class Analytics {
public:
    Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    void AddSink(AnalyticsSink* sink);
    void RemoveSink(AnalyticsSink* sink);
    LevelProgressClient& LevelProgress() { return levelProgress_; }
    DesignEventClient& Design() { return design_; }

    // Stamps `event.time` from `clock` and hands the event to every sink. Never throws.
    void Send(AnalyticsEvent event);

    // Seconds for the time stamp; by default the time since this hub was created.
    std::function<double()> clock;

private:
    struct Attached {
        AnalyticsSink* sink;
        bool failureLogged;
    };
    std::vector<Attached> sinks_;
    bool clockFailureLogged_ = false;
    LevelProgressClient levelProgress_;
    DesignEventClient design_;
};

// The default hub has a memory sink attached, reachable here.
template <>
struct ServiceDefault<Analytics> {
    static Analytics& Get();
    static MemoryAnalyticsSink& Sink();
};

// The clients default to those of the hub that `Service<Analytics>` answers with at the time.
template <>
struct ServiceDefault<LevelProgressClient> {
    static LevelProgressClient& Get();
};

template <>
struct ServiceDefault<DesignEventClient> {
    static DesignEventClient& Get();
};

}  // namespace dangle
