/*
 * Keeps typed values in a sorted map and works out the directory for the user's data. Each setter
 * replaces the whole entry, so a key holds one kind at a time, and each getter checks that kind
 * before reading its field. The default service is the in-memory store, so its values end with the
 * process.
 */
#include "engine/services/key_value_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace dangle {

KeyValueStore& ServiceDefault<KeyValueStore>::Get() {
    static KeyValueStore* instance = new MemoryStore();
    return *instance;
}

bool MemoryStore::HasKey(const std::string& key) { return entries_.count(key) != 0; }

int MemoryStore::GetInt(const std::string& key, int def) {
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.kind == Entry::Kind::Int ? it->second.i : def;
}

void MemoryStore::SetInt(const std::string& key, int value) {
    // The key is repeated inside the entry so that AllEntries can return entries complete in
    // themselves. Unused fields go back to zero or empty, which lets the defaulted operator==
    // compare entries by their real content.
    entries_[key] = Entry{key, Entry::Kind::Int, value, 0.0f, {}};
}

float MemoryStore::GetFloat(const std::string& key, float def) {
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.kind == Entry::Kind::Float ? it->second.f : def;
}

void MemoryStore::SetFloat(const std::string& key, float value) {
    entries_[key] = Entry{key, Entry::Kind::Float, 0, value, {}};
}

std::string MemoryStore::GetString(const std::string& key, const std::string& def) {
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.kind == Entry::Kind::String ? it->second.s : def;
}

void MemoryStore::SetString(const std::string& key, const std::string& value) {
    entries_[key] = Entry{key, Entry::Kind::String, 0, 0.0f, value};
}

void MemoryStore::DeleteKey(const std::string& key) { entries_.erase(key); }

void MemoryStore::DeleteAll() { entries_.clear(); }

std::vector<KeyValueStore::Entry> MemoryStore::AllEntries() {
    std::vector<Entry> all;
    all.reserve(entries_.size());
    // The map iterates in std::string order, which is the byte order AllEntries promises, so no
    // sort is needed.
    for (const auto& [key, entry] : entries_) all.push_back(entry);
    return all;
}

std::filesystem::path DefaultDataDirectory() {
    // Relative values of XDG_DATA_HOME are to be ignored, as the XDG base directory rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return std::filesystem::path(xdg) / "dangle";
    }
    std::filesystem::path home;
    if (const char* env = std::getenv("HOME"); env && env[0] != '\0') {
        home = env;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] != '\0') {
        home = pw->pw_dir;
    }
    if (home.empty()) {
        std::error_code ec;
        // With `ec` passed, a failure gives an empty path instead of throwing, and the result is
        // then the relative path ".dangle".
        home = std::filesystem::current_path(ec);
        return home / ".dangle";
    }
    return home / ".local" / "share" / "dangle";
}

}  // namespace dangle
