/*
 * Turns a program and its arguments into one shell command, runs it to its end and hands back what
 * a test compares. Standard output comes through a pipe, while standard error goes to a file in a
 * temporary directory, read after the program has finished. The wrappers differ only in the
 * program they start, whose path is a build definition.
 */
#pragma once
// Runs a program of the build and collects its exit status and both output streams.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>
#include "tests/support/temp_dir.h"

namespace dangle::e2e {

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
    nlohmann::json Json() const { return nlohmann::json::parse(out); }
};

// Single quotes keep everything literal except the quote itself, which is closed, escaped and
// reopened: it's becomes 'it'\''s'.
inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline Ran RunProgram(const std::string& program, const std::vector<std::string>& args) {
    const dangle::testing::TempDir errDir("dangle_e2e_err_");
    const auto errFile = errDir / "stderr";
    std::string cmd = Quote(program);
    for (const auto& a : args) cmd += " " + Quote(a);
    cmd += " 2>" + Quote(errFile.string());
    Ran r;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, got);
        const int st = ::pclose(p);
        // WEXITSTATUS is meaningful only after a normal exit; otherwise -1, which no exit status
        // can equal.
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::ifstream e(errFile);
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    return r;
}

inline Ran Play(const std::vector<std::string>& args) { return RunProgram(DANGLE_PLAY_BIN, args); }
inline Ran Check(const std::vector<std::string>& args) { return RunProgram(DANGLE_CHECK_BIN, args); }
inline Ran Solve(const std::vector<std::string>& args) { return RunProgram(DANGLE_SOLVE_BIN, args); }
inline Ran Generate(const std::vector<std::string>& args) { return RunProgram(DANGLE_GEN_BIN, args); }

// A fresh directory that is removed with this object, with a file writer.
struct TempDir : dangle::testing::TempDir {
    // The base is constructed before path, so Path() can already be called here.
    explicit TempDir(const std::string& name) : dangle::testing::TempDir("dangle_e2e_" + name + "_"), path(Path()) {}
    const std::filesystem::path path;
    // Creates the parent folders first, since an ofstream does not, and returns the full path.
    std::string Write(const std::string& rel, const std::string& text) const {
        std::filesystem::create_directories((path / rel).parent_path());
        std::ofstream(path / rel) << text;
        return (path / rel).string();
    }
};

inline const std::string CONTENT = DANGLE_CONTENT_DIR;
inline std::string Solution(const std::string& levelFile) { return CONTENT + "/levels/solutions/" + levelFile; }

}  // namespace dangle::e2e
