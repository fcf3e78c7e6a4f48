/*
 * Makes a uniquely named temp directory and deletes its tree on destruction, with path_ empty when
 * none was made.
 */
#include "game/session/scratch_dir.h"

#include <stdlib.h>

#include <system_error>

namespace dangle {

namespace fs = std::filesystem;

ScratchDir::ScratchDir(const std::string& prefix) {
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec) return;
    std::string pattern = (temp / (prefix + "XXXXXX")).string();
    // mkdtemp writes the final name over the X's, so it needs the string's own writable buffer.
    if (char* made = ::mkdtemp(pattern.data())) path_ = made;
}

ScratchDir::~ScratchDir() {
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

}  // namespace dangle
