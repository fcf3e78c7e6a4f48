/*
 * Carries game events from two small clients through a hub to the attached sinks. A client builds
 * the event, the hub stamps its time and passes it to the sinks in the order they were attached,
 * and a sink stores it in memory or writes it as a line of JSON. Exceptions from the clock or a
 * sink are caught in the hub and logged once per source, so one failing sink does not keep the
 * event from the next.
 */
#include "engine/services/analytics.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "engine/services/log.h"

namespace dangle {

namespace {

struct DefaultAnalytics {
    MemoryAnalyticsSink sink;
    Analytics hub;
    DefaultAnalytics() { hub.AddSink(&sink); }
};

// Created on first use and never deleted, so the hub and its sink can still be used while other
// static objects are being destroyed at exit.
DefaultAnalytics& Defaults() {
    static DefaultAnalytics* defaults = new DefaultAnalytics();
    return *defaults;
}

}  // namespace

Analytics& ServiceDefault<Analytics>::Get() { return Defaults().hub; }
MemoryAnalyticsSink& ServiceDefault<Analytics>::Sink() { return Defaults().sink; }
LevelProgressClient& ServiceDefault<LevelProgressClient>::Get() { return Service<Analytics>::Get().LevelProgress(); }
DesignEventClient& ServiceDefault<DesignEventClient>::Get() { return Service<Analytics>::Get().Design(); }

// These strings are what ToJson writes and FromJson compares against, so a changed name must be
// changed in both places or stored events no longer parse.
const char* AnalyticsEvent::KindName(Kind kind) {
    switch (kind) {
    case Kind::LevelStarted: return "LevelStarted";
    case Kind::LevelFinished: return "LevelFinished";
    case Kind::Design: return "Design";
    }
    return "Design";
}

nlohmann::json AnalyticsEvent::ToJson() const {
    nlohmann::json j;
    j["kind"] = KindName(kind);
    j["name"] = name;
    j["time"] = time;
    if (kind == Kind::LevelFinished) {
        j["success"] = success;
        j["score"] = score;
    }
    if (kind == Kind::Design && value) j["value"] = *value;
    return j;
}

// Only kind and name are required. Other fields that are absent or of the wrong type keep their
// defaults, and unknown keys, such as the "run" that the file sink adds, are ignored.
std::optional<AnalyticsEvent> AnalyticsEvent::FromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    auto kind = json.find("kind");
    auto name = json.find("name");
    if (kind == json.end() || !kind->is_string() || name == json.end() || !name->is_string()) return std::nullopt;
    AnalyticsEvent e;
    const std::string k = kind->get<std::string>();
    if (k == "LevelStarted") {
        e.kind = Kind::LevelStarted;
    } else if (k == "LevelFinished") {
        e.kind = Kind::LevelFinished;
    } else if (k == "Design") {
        e.kind = Kind::Design;
    } else {
        return std::nullopt;
    }
    e.name = name->get<std::string>();
    if (auto t = json.find("time"); t != json.end() && t->is_number()) e.time = t->get<double>();
    if (auto s = json.find("success"); s != json.end() && s->is_boolean()) e.success = s->get<bool>();
    // Only whole numbers count: a score of 12.5 is passed over and stays 0.
    if (auto s = json.find("score"); s != json.end() && s->is_number_integer()) e.score = s->get<int>();
    if (auto v = json.find("value"); v != json.end() && v->is_number()) e.value = v->get<float>();
    return e;
}

std::vector<std::string> MemoryAnalyticsSink::Names() const {
    std::vector<std::string> names;
    names.reserve(events_.size());
    for (const AnalyticsEvent& e : events_) names.push_back(e.name);
    return names;
}

JsonLinesAnalyticsSink::JsonLinesAnalyticsSink(std::filesystem::path path, std::string runId)
    : path_(std::move(path)), runId_(std::move(runId)) {
    std::error_code ec;
    // The error code is not looked at: if the directory could not be made, opening the file fails
    // next and is reported there.
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    // Append mode keeps the lines of earlier runs, which the run id tells apart.
    file_ = std::fopen(path_.c_str(), "ab");
    if (!file_) Fail("cannot open the file");
}

JsonLinesAnalyticsSink::~JsonLinesAnalyticsSink() {
    if (file_) std::fclose(file_);
}

void JsonLinesAnalyticsSink::Fail(const std::string& what) {
    // Saved first, because fclose may overwrite errno before the message is built.
    const int err = errno;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (failed_) return;
    failed_ = true;
    Log::Error("Analytics file " + path_.string() + ": " + what + " (" + std::strerror(err) +
               "); further events of this run are not written");
}

void JsonLinesAnalyticsSink::Send(const AnalyticsEvent& event) {
    // Fail closes the file and clears the pointer, so this check is what drops the events after a
    // failure.
    if (!file_) return;
    nlohmann::json j = event.ToJson();
    j["run"] = runId_;
    // Names come from content; bytes that are not UTF-8 are replaced rather than failing the line.
    std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    // Cleared so that the message cannot show an error left by some earlier call.
    errno = 0;
    // The flush hands each line to the system at once, so events already sent are not lost from
    // the buffer if the game crashes.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
        Fail("cannot write an event");
    }
}

// Gives eight digits of date, a dash, six digits of time, "Z", a dash and the process id. Two
// calls in one process within the same second return the same id.
std::string MakeRunId() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%SZ", &tm);
    return std::string(buf) + "-" + std::to_string(static_cast<long>(getpid()));
}

Analytics::Analytics() : levelProgress_(*this), design_(*this) {
    const auto start = std::chrono::steady_clock::now();
    // The start is captured by value, and a steady clock does not jump when the system time is
    // adjusted.
    clock = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
}

// The hub stores only the pointer, so a sink must outlive its attachment. Null and sinks already
// attached are ignored, which keeps an event from reaching one sink twice.
void Analytics::AddSink(AnalyticsSink* sink) {
    if (!sink) return;
    auto same = [&](const Attached& a) { return a.sink == sink; };
    if (std::none_of(sinks_.begin(), sinks_.end(), same)) sinks_.push_back(Attached{sink, false});
}

void Analytics::RemoveSink(AnalyticsSink* sink) {
    sinks_.erase(std::remove_if(sinks_.begin(), sinks_.end(), [&](const Attached& a) { return a.sink == sink; }),
                 sinks_.end());
}

void Analytics::Send(AnalyticsEvent event) {
    try {
        // An empty clock function gives time 0, as does one that throws; the event is sent either
        // way.
        event.time = clock ? clock() : 0.0;
    } catch (const std::exception& e) {
        event.time = 0.0;
        if (!clockFailureLogged_) {
            clockFailureLogged_ = true;
            Log::Error(std::string("Analytics clock failed: ") + e.what());
        }
    } catch (...) {
        event.time = 0.0;
        if (!clockFailureLogged_) {
            clockFailureLogged_ = true;
            Log::Error("Analytics clock failed");
        }
    }
    // A sink may remove itself (or another) while it sends; only sinks still attached are called.
    const std::vector<Attached> sinks = sinks_;
    for (const Attached& a : sinks) {
        auto it = std::find_if(sinks_.begin(), sinks_.end(), [&](const Attached& x) { return x.sink == a.sink; });
        if (it == sinks_.end()) continue;
        std::string failure;
        try {
            a.sink->Send(event);
            continue;
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "unknown error";
        }
        // Looked up again because the sink may have changed sinks_ during its Send, which would
        // leave the earlier iterator invalid. The flag is set in sinks_ rather than in the copy,
        // so it lasts; detaching and attaching a sink again resets it.
        it = std::find_if(sinks_.begin(), sinks_.end(), [&](const Attached& x) { return x.sink == a.sink; });
        if (it != sinks_.end() && !it->failureLogged) {
            it->failureLogged = true;
            Log::Error("Analytics sink failed on event \"" + event.name + "\": " + failure);
        }
    }
}

namespace {

// The clients never let anything escape into the game.
template <class F>
void Guarded(F&& send) {
    try {
        send();
    } catch (...) {
        // Only allocation can fail here; the event is dropped.
    }
}

}  // namespace

void LevelProgressClient::LevelStarted(const std::string& levelName) {
    Guarded([&] {
        AnalyticsEvent e;
        e.kind = AnalyticsEvent::Kind::LevelStarted;
        e.name = levelName;
        hub_.Send(std::move(e));
    });
}

void LevelProgressClient::LevelFinished(bool success, int score, const std::string& levelName) {
    Guarded([&] {
        AnalyticsEvent e;
        e.kind = AnalyticsEvent::Kind::LevelFinished;
        e.name = levelName;
        e.success = success;
        e.score = score;
        hub_.Send(std::move(e));
    });
}

void DesignEventClient::Event(const std::string& name) {
    Guarded([&] {
        AnalyticsEvent e;
        e.kind = AnalyticsEvent::Kind::Design;
        e.name = name;
        hub_.Send(std::move(e));
    });
}

// A given value of 0 is still a value and appears in the JSON, while the overload without one
// leaves the key out.
void DesignEventClient::Event(const std::string& name, float value) {
    Guarded([&] {
        AnalyticsEvent e;
        e.kind = AnalyticsEvent::Kind::Design;
        e.name = name;
        e.value = value;
        hub_.Send(std::move(e));
    });
}

}  // namespace dangle
