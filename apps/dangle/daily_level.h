#pragma once
// The level of the day: one extra level on the progress map, the same for every player on a given
// date, made by the level generator (game/design/level_generator.h) from the date and proven
// winnable by its solver and a real play before the game shows it.
//
// It is made once a day and kept in the data directory:
//   daily/content/                      the game's settings, templates and assets, as they were
//                                       when the level was made (the level is read with them)
//   daily/content/levels/daily_<date>.json, daily/content/levels/solutions/daily_<date>.json
// The level file is written last, through a rename, so a level file that is there is whole and
// proven. A later day's level replaces the files of earlier days.
//
// Making one takes the generator from a few seconds to half a minute, and the generator runs
// headless sessions of its own, which cannot share the process with the game's: the game asks a
// child process (`dangle --make-daily DATE`, MakeInBackground) and picks the level up from the
// data directory once it is there (Find). Its stars live under
// "Stars:daily_<date>" and it never changes "lvl" or "dummyLvl" (LevelManager::PlayDaily).
//
// The seed is the date's number (2026-12-24 -> 20261224).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace dangle {

struct DailyLevel {
    std::string date;                   // "2026-12-24"
    std::filesystem::path contentRoot;  // daily/content in the data directory
    std::string file;                   // "levels/daily_2026-12-24.json", inside contentRoot
    int planCuts = 0;                   // the cuts of its proven solution
    int number = 0;                     // 20261224: its analytics name is Level_20261224
    std::string name;                   // what the generator says it is ("pipe and knots, 7 cuts")
};

class DailyLevels {
public:
    static constexpr const char* FOLDER = "daily";

    // Today's date in UTC, "YYYY-MM-DD".
    static std::string Today();
    // 20261224 for "2026-12-24"; nullopt for anything that is not such a date.
    static std::optional<int> DateNumber(const std::string& date);

    // The level of `date` if it has been made already (nothing is written).
    static std::optional<DailyLevel> Find(const std::filesystem::path& dataDir, const std::string& date);
    // The level of `date`, read back or made now (in this process: no game session may exist).
    // Nullopt with `problem` when the date is malformed, the files cannot be written, or no level
    // could be made and proven.
    static std::optional<DailyLevel> Prepare(const std::filesystem::path& dataDir, const std::filesystem::path& contentRoot,
                                             const std::string& date, std::string& problem);
    // Starts `program --make-daily DATE --data-dir DIR --content ROOT` as a child process, its
    // output discarded. Returns the child's id, or -1 when it could not be started.
    static int MakeInBackground(const std::filesystem::path& program, const std::filesystem::path& dataDir,
                                const std::filesystem::path& contentRoot, const std::string& date);
    // Whether the child `pid` has ended (it is reaped then); true for -1.
    static bool Ended(int pid);
    // Ends the child `pid` if it still runs (SIGTERM) and reaps it; nothing for -1. Its level is
    // written last and whole, so a child stopped half-way leaves no level, and the next start makes
    // it again.
    static void Stop(int pid);
};

}  // namespace dangle
