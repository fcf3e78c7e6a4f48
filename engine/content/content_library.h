#pragma once
// Loads content files: templates (object trees kept as inactive prototypes outside any scene),
// assets (shared data records) and the settings file. See FORMAT.md.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/reflect/type_info.h"
#include "engine/scene/scene_object.h"

namespace dangle {

struct ContentError {
    std::string file;     // relative to the content root
    std::string pointer;  // JSON pointer inside the file ("/" for the whole file)
    std::string problem;
    std::string ToString() const { return file + ": " + pointer + ": " + problem; }
};

// Reads a whole file that must be a regular file of at most `limit` bytes; nullopt with `problem`
// ("is not a regular file", "is N bytes, more than the limit of L", ...) otherwise.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::uintmax_t limit, std::string& problem);

class ContentLibrary {
public:
    // The largest content file read (a level of the game is a few tens of kilobytes).
    static constexpr std::uintmax_t MAX_FILE_BYTES = 4u << 20;

    explicit ContentLibrary(std::filesystem::path root);
    ~ContentLibrary();
    ContentLibrary(const ContentLibrary&) = delete;
    ContentLibrary& operator=(const ContentLibrary&) = delete;

    const std::filesystem::path& Root() const { return root_; }

    // The prototype root of a template file, loaded once; nullptr when the file (or a file it
    // needs) has problems, which are then in `errors` (when given) and in LastErrors().
    const SceneObject* LoadTemplate(const std::string& path, std::vector<ContentError>* errors = nullptr);

    template <class A>
    AssetRef<A> LoadAsset(const std::string& path, std::vector<ContentError>* errors = nullptr) {
        return std::static_pointer_cast<const A>(LoadAssetRaw(path, StructOf<A>(), errors));
    }
    std::shared_ptr<void> LoadAssetRaw(const std::string& path, const StructInfo& type,
                                       std::vector<ContentError>* errors = nullptr);

    // A JSON file of the content root as it stands (for settings and indexes).
    std::optional<nlohmann::json> LoadJson(const std::string& path, std::vector<ContentError>* errors = nullptr);

    // settings.json, read once ({} when it is missing). Its "layers" define the named layers.
    // A settings.json that cannot be read (not JSON, not an object) is also {}: its problems are in
    // SettingsErrors(), for the program to refuse the content with them.
    const nlohmann::json& Settings();
    const std::vector<ContentError>& SettingsErrors();
    // Reads the "layers" of settings.json into Layers.
    void ApplyLayers();

    // Problems of the last load call.
    const std::vector<ContentError>& LastErrors() const { return lastErrors_; }

    // Checks a path of a content file: relative, inside the root once resolved (links included).
    // Returns the absolute path, or a problem.
    std::optional<std::filesystem::path> ResolvePath(const std::string& path, std::string& problem) const;

    // The library of the game's own content (DANGLE_CONTENT_DIR unless replaced).
    static ContentLibrary& Default();
    static void SetDefault(ContentLibrary* library);  // nullptr restores the built-in one

private:
    friend class TemplateLoader;
    struct TemplateEntry {
        std::unique_ptr<SceneObject> root;
        std::vector<ContentError> errors;
        bool ok = false;
    };
    struct AssetEntry {
        std::shared_ptr<void> value;
        const StructInfo* type = nullptr;
        std::vector<ContentError> errors;
    };

    const SceneObject* LoadTemplateInternal(const std::string& path, std::vector<ContentError>& errors);
    std::optional<std::filesystem::path> ResolvePathUncached(const std::string& path, std::string& problem) const;

    std::filesystem::path root_;
    int rootFd_ = -1;  // the root folder opened as a path, for opening files below it
    std::map<std::string, TemplateEntry> templates_;
    std::map<std::string, SceneObject*> inProgress_;
    std::vector<std::string> includeStack_;
    std::map<std::string, AssetEntry> assets_;
    std::optional<nlohmann::json> settings_;
    std::vector<ContentError> settingsErrors_;
    // Resolved paths by the text they were asked with (files are read once per library anyway).
    mutable std::map<std::string, std::pair<std::optional<std::filesystem::path>, std::string>> resolved_;
    std::vector<ContentError> lastErrors_;
};

}  // namespace dangle
