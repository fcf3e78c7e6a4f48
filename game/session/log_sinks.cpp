/*
 * Both sinks write the same formatted text and differ only in flushing.
 */
#include "game/session/log_sinks.h"

#include <ostream>

namespace dangle {

void StreamLogSink::Write(const LogLine& line) { out_ << Log::Format(line) << "\n"; }

void FileLogSink::Write(const LogLine& line) {
    out_ << Log::Format(line) << "\n";
    // Lines of other levels may stay buffered until then.
    if (line.level == LogLevel::Error) out_.flush();
}

}  // namespace dangle
