#pragma once
// Where a program streams the game's log: on a stream (the error stream of --verbose), or in a
// file of the data directory (dangle.log), each line as Log::Format writes it. A file sink flushes
// on every error line, so that a crash loses no error. A ScopedLogSink adds a sink to the log for
// its lifetime and takes it off again, also when the program leaves early.
//
//   StreamLogSink verbose(std::cerr);
//   ScopedLogSink on(verbose, options.verbose);
#include <filesystem>
#include <fstream>
#include <iosfwd>

#include "engine/services/log.h"

namespace dangle {

class StreamLogSink : public LogSink {
public:
    explicit StreamLogSink(std::ostream& out) : out_(out) {}
    void Write(const LogLine& line) override;

private:
    std::ostream& out_;
};

class FileLogSink : public LogSink {
public:
    // Truncates the file; IsOpen() is false when it cannot be written.
    explicit FileLogSink(const std::filesystem::path& file) : out_(file, std::ios::trunc) {}
    bool IsOpen() const { return out_.is_open(); }
    void Write(const LogLine& line) override;

private:
    std::ofstream out_;
};

class ScopedLogSink {
public:
    // Adds `sink` when `on` (a null sink is never added).
    ScopedLogSink(LogSink* sink, bool on = true) : sink_(on ? sink : nullptr) {
        if (sink_) Log::AddSink(sink_);
    }
    ~ScopedLogSink() {
        if (sink_) Log::RemoveSink(sink_);
    }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    LogSink* sink_;
};

}  // namespace dangle
