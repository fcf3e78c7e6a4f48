/*
 * Makes a generated level for a date, keeps it in a content folder of its own under the data
 * directory, and finds it again later. The date is the key: its eight digits become the
 * generator's seed, and it names the level and solution files. Prepare does the slow work in the
 * calling process, while MakeInBackground starts a program with --make-daily and returns a process
 * id for Ended or Stop. Neither of those says whether a level was made; Find does, by reading the
 * files.
 */
#include "apps/dangle/daily_level.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/services/log.h"
#include "game/design/level_generator.h"

namespace dangle {
namespace fs = std::filesystem;

// The date is in UTC, so it changes at the same moment in every time zone.
std::string DailyLevels::Today() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &utc);
    return buf;
}

// Reads the eight digits as one number: 2024-03-07 gives 20240307, whose month is 202403 % 100 = 3
// and whose day is 7. Find and Prepare build file names from the date after this check, and digits
// with two dashes cannot hold a path separator.
std::optional<int> DailyLevels::DateNumber(const std::string& date) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
    int n = 0;
    for (size_t i = 0; i < date.size(); ++i) {
        if (i == 4 || i == 7) continue;
        if (date[i] < '0' || date[i] > '9') return std::nullopt;
        n = n * 10 + (date[i] - '0');
    }
    const int month = n / 100 % 100, day = n % 100;
    if (month < 1 || month > 12 || day < 1 || day > 31 || n / 10000 < 2000) return std::nullopt;
    return n;
}

namespace {

std::optional<nlohmann::json> ReadJson(const fs::path& p) {
    std::ifstream in(p);
    if (!in) return std::nullopt;
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// Anything without an "actions" array counts as 0 cuts, which Find and Prepare both treat as no
// plan at all.
int Cuts(const nlohmann::json& solution) {
    return solution.is_object() && solution.contains("actions") && solution["actions"].is_array()
               ? static_cast<int>(solution["actions"].size())
               : 0;
}

}  // namespace

std::optional<DailyLevel> DailyLevels::Find(const fs::path& dataDir, const std::string& date) {
    const std::optional<int> number = DateNumber(date);
    if (!number) return std::nullopt;
    DailyLevel d;
    d.date = date;
    d.number = *number;
    d.contentRoot = dataDir / FOLDER / "content";
    d.file = "levels/daily_" + date + ".json";
    const std::optional<nlohmann::json> solution = ReadJson(d.contentRoot / ("levels/solutions/daily_" + date + ".json"));
    const std::optional<nlohmann::json> level = ReadJson(d.contentRoot / d.file);
    if (!level || !solution || Cuts(*solution) == 0) return std::nullopt;
    d.planCuts = Cuts(*solution);
    d.name = level->value("name", "");
    return d;
}

std::optional<DailyLevel> DailyLevels::Prepare(const fs::path& dataDir, const fs::path& contentRoot, const std::string& date,
                                               std::string& problem) {
    const std::optional<int> number = DateNumber(date);
    if (!number) {
        problem = "daily level: \"" + date + "\" is not a date (YYYY-MM-DD)";
        return std::nullopt;
    }
    // Made already today: it was proven when it was made.
    if (std::optional<DailyLevel> made = Find(dataDir, date)) return made;
    DailyLevel d;
    d.date = date;
    d.number = *number;
    d.contentRoot = dataDir / FOLDER / "content";
    d.file = "levels/daily_" + date + ".json";
    const std::string solutionFile = "levels/solutions/daily_" + date + ".json";

    // The game's own settings, templates and assets beside the level, afresh.
    std::error_code ec;
    // The old copies go first because the recursive copy below does not overwrite: a file left in
    // place would make it fail.
    for (const char* dir : {"templates", "assets"}) fs::remove_all(d.contentRoot / dir, ec);
    fs::create_directories(d.contentRoot / "levels" / "solutions", ec);
    if (!ec) fs::copy_file(contentRoot / "settings.json", d.contentRoot / "settings.json", fs::copy_options::overwrite_existing, ec);
    for (const char* dir : {"templates", "assets"})
        if (!ec) fs::copy(contentRoot / dir, d.contentRoot / dir, fs::copy_options::recursive, ec);
    // From create_directories on, each step ran only if the one before it worked, so ec still
    // holds the first failure.
    if (ec) {
        problem = "daily level: cannot write " + d.contentRoot.string() + ": " + ec.message();
        return std::nullopt;
    }

    GenerateOptions options;
    options.contentRoot = contentRoot;
    std::string why;
    std::optional<GeneratedLevel> made = LevelGenerator::Generate(static_cast<uint64_t>(*number), options, why);
    if (!made) {
        problem = "daily level of " + date + ": none could be made (" + why + ")";
        return std::nullopt;
    }
    if (!made->report.Winnable() || Cuts(made->solution) == 0) {
        problem = "daily level of " + date + ": not proven winnable (" + made->report.verdict + ")";
        return std::nullopt;
    }
    // Earlier days' files go.
    for (const auto& entry : fs::directory_iterator(d.contentRoot / "levels", ec))
        if (entry.is_regular_file() && entry.path().filename().string().rfind("daily_", 0) == 0) fs::remove(entry.path(), ec);
    for (const auto& entry : fs::directory_iterator(d.contentRoot / "levels" / "solutions", ec))
        if (entry.is_regular_file() && entry.path().filename().string().rfind("daily_", 0) == 0) fs::remove(entry.path(), ec);
    nlohmann::ordered_json file = made->level;
    file["name"] = "Daily " + date;
    std::ofstream(d.contentRoot / solutionFile) << made->solution.dump(2) << "\n";
    // The level last, whole: once it is there, the level is ready.
    const fs::path part = d.contentRoot / (d.file + ".part");
    // The rename stays inside one folder, where POSIX replaces the name in one step, so a Find in
    // another process meets either no level or a whole one. The solution is written earlier
    // because Find needs both files.
    std::ofstream(part) << file.dump(2) << "\n";
    fs::rename(part, d.contentRoot / d.file, ec);
    if (ec || !fs::exists(d.contentRoot / d.file)) {
        problem = "daily level: cannot write " + (d.contentRoot / d.file).string();
        return std::nullopt;
    }
    d.planCuts = Cuts(made->solution);
    d.name = made->name;
    Log::Info("Daily level of " + date + ": " + made->name + ", " + std::to_string(d.planCuts) + " cuts, proven in " +
              std::to_string(made->tries) + " tries");
    return d;
}

// Returns the child's process id, or -1 when the date is malformed or the start fails. The caller
// passes the id to Ended until it says true, or to Stop; otherwise the ended child stays in the
// process table.
int DailyLevels::MakeInBackground(const fs::path& program, const fs::path& dataDir, const fs::path& contentRoot,
                                  const std::string& date) {
    if (!DateNumber(date)) return -1;
    const std::string p = program.string(), data = dataDir.string(), content = contentRoot.string();
    std::vector<std::string> args{p, "--make-daily", date, "--data-dir", data, "--content", content};
    std::vector<char*> argv;
    // These pointers look into the strings of args, so args must not change or go away before
    // posix_spawn has run.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, p.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : static_cast<int>(pid);
}

// With WNOHANG, waitpid gives 0 while the child still runs. The child's id means that it has ended
// and is now collected; -1, as for a child collected before, counts as ended too.
bool DailyLevels::Ended(int pid) {
    if (pid <= 0) return true;
    int status = 0;
    return ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG) != 0;
}

// Ended is asked first so that no signal goes to a child already collected, whose id the system
// may have given to another process. An uncollected child keeps its id.
void DailyLevels::Stop(int pid) {
    if (pid <= 0 || Ended(pid)) return;
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    int status = 0;
    // Blocks until the child has gone. A signal caught meanwhile interrupts waitpid with EINTR,
    // and only then is the wait repeated.
    while (::waitpid(static_cast<pid_t>(pid), &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace dangle
