#pragma once
// The data directory of a session that keeps nothing (a headless play, a solver's or a layout
// check's look at a level): made fresh with mkdtemp under the system temp directory and removed
// with everything in it when the object goes. A session on it may take
// SqliteStore::Durability::UntilExit: its store need not outlive a power cut.
#include <filesystem>
#include <string>

namespace dangle {

class ScratchDir {
public:
    // "<temp>/<prefix>XXXXXX"; Path() is empty when none could be made.
    explicit ScratchDir(const std::string& prefix);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace dangle
