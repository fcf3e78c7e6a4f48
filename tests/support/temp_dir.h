#pragma once
// Temporary directories for tests and benchmarks.
//
// Every directory is made fresh by mkdtemp: its name is the prefix and six random characters, and
// the call fails rather than hand out a directory that exists already. Names built from the process
// id alone are not enough: a run that is killed leaves its directories behind, a later process gets
// the same id, and its set-up then meets files it did not write (copies that refuse to overwrite,
// stores that open with data in them).
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace dangle::testing {

// A new empty directory under the system temp directory, "<prefix>XXXXXX"; characters of the
// prefix that cannot stand in one file name (a parameterised test's "/") become "_". Throws when
// none can be made.
inline std::filesystem::path MakeTempDir(std::string prefix) {
    for (char& c : prefix)
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory " + pattern + ": " + std::strerror(errno));
    return pattern;
}

// A fresh directory removed with everything in it at the end of its scope.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "dangle-test-") : path_(MakeTempDir(prefix)) {}
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace dangle::testing
