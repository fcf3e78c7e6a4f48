/*
 * Turns JSON files below one content root into scene object trees (templates) and typed shared
 * values (assets), and keeps each outcome, good or bad, under the file's normalised path. A
 * request goes through path resolution, a size-limited read and JSON parsing, and then a
 * TemplateLoader fills the result and records each problem with its file and JSON pointer. Loading
 * is recursive, because a file can place or refer to templates and name assets; includeStack_ and
 * inProgress_ are what let nested loaders notice a file that is still being built. Trees are built
 * in two passes, structure first and fields second, so a reference may point at a node that
 * appears later in its file. The caches own the finished templates, and callers get plain pointers
 * into them.
 */
#include "engine/content/content_library.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/content/plain_json.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"

namespace dangle {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Escapes a key for a JSON Pointer in one pass, so the "~" of an escape just written is not
// escaped again: "a/b~c" becomes "a~1b~0c".
std::string EscapePointerToken(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

std::string Join(const std::string& pointer, const std::string& token) {
    return pointer + "/" + EscapePointerToken(token);
}
// An index is all digits, so it needs no escaping.
std::string Join(const std::string& pointer, size_t index) { return pointer + "/" + std::to_string(index); }

}  // namespace

namespace {

// Opens `rel` below the folder `dirFd` with openat2, refusing any link on the way and any way out
// of the folder (the common case of a content path: a few system calls over a short path).
// -1 when the path is anything else, or when the kernel has no openat2.
int OpenBelow(int dirFd, const std::string& rel, int flags) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__) && defined(SYS_openat2)
    if (dirFd < 0) return -1;
    // The struct starts zeroed because the kernel refuses a call whose unused fields hold anything
    // else, mode included when no file is created.
    open_how how{};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, dirFd, rel.c_str(), &how, sizeof how));
#else
    (void)dirFd;
    (void)rel;
    (void)flags;
    return -1;
#endif
}

// Reads the regular file open as `fd` whole, if it is at most `limit` bytes; nothing otherwise.
// Closes `fd`.
std::optional<std::string> ReadOpenFile(int fd, std::uintmax_t limit) {
    // The checks run on the open descriptor, not on a path, so they describe the very file that is
    // read even if the name now leads elsewhere.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::uintmax_t>(st.st_size) > limit) {
        ::close(fd);
        return std::nullopt;
    }
    // Read at most one byte past the limit: a file that grows while it is read is refused.
    std::string text(static_cast<size_t>(st.st_size) + 1, '\0');
    // The buffer has one spare byte so that a file of unchanged size ends without growing it: for
    // 10 bytes the buffer is 11, the first read can bring 10, and the next asks for 1 and gets 0,
    // which is the end.
    size_t have = 0;
    bool failed = false;
    while (have <= limit) {
        // Reached when the file has grown past its first size. Here have is at most limit, so the
        // new size, capped at limit + 1, is larger than have and the next read asks for at least
        // one byte.
        if (have == text.size()) text.resize(std::min<std::uintmax_t>(text.size() * 2, limit + 1));
        const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
        // A signal can interrupt a read before any data arrives; that is neither an error nor the
        // end, so the read is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    if (failed || have > limit) return std::nullopt;
    text.resize(have);
    return text;
}

// A regular file of at most `limit` bytes read with one look at it, one open and plain reads;
// nothing when anything is otherwise, for the caller to look again and name the problem.
std::optional<std::string> ReadRegularFileQuickly(const fs::path& p, std::uintmax_t limit) {
#if defined(__unix__) || defined(__EMSCRIPTEN__)
    struct stat st {};
    // The type is checked before opening because opening a named pipe for reading would wait for a
    // writer.
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    return ReadOpenFile(fd, limit);
#else
    (void)p;
    (void)limit;
    return std::nullopt;
#endif
}

}  // namespace

// Tries the quick read first and falls back to a slower one that can say what went wrong. The
// problem is worded as the end of a sentence ("is not a regular file"), so the caller puts the
// subject in front; on success it is left untouched.
std::optional<std::string> ReadWholeFile(const fs::path& p, std::uintmax_t limit, std::string& problem) {
    if (auto text = ReadRegularFileQuickly(p, limit)) return text;
    std::error_code ec;
    const fs::file_status status = fs::status(p, ec);
    if (ec || !fs::is_regular_file(status)) {
        problem = ec ? "cannot be read (" + ec.message() + ")" : "is not a regular file";
        return std::nullopt;
    }
    const std::uintmax_t size = fs::file_size(p, ec);
    if (ec) {
        problem = "cannot be read (" + ec.message() + ")";
        return std::nullopt;
    }
    if (size > limit) {
        problem = "is " + std::to_string(size) + " bytes, more than the limit of " + std::to_string(limit);
        return std::nullopt;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        problem = "cannot be read";
        return std::nullopt;
    }
    // Read at most one byte past the limit: a file that grows while it is read is still refused.
    std::string text;
    text.reserve(static_cast<size_t>(size));
    char chunk[1 << 16];
    // The last chunk is usually short, which sets the stream's fail state although bytes did
    // arrive. So the byte count decides whether to append, and the stream state is looked at after
    // that to stop.
    while (text.size() <= limit && in.read(chunk, sizeof chunk).gcount() > 0) {
        text.append(chunk, static_cast<size_t>(in.gcount()));
        if (!in) break;
    }
    if (in.bad()) {
        problem = "cannot be read";
        return std::nullopt;
    }
    if (text.size() > limit) {
        problem = "is more than the limit of " + std::to_string(limit) + " bytes";
        return std::nullopt;
    }
    return text;
}

namespace {

// The member `key` of an object node, or nullptr (one look in the object's map).
const json* Member(const json& j, const char* key) {
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// Accepts one to nine decimal digits and leaves out unchanged on refusal. Nine digits give at most
// 999999999, which fits in 32 bits, so the conversion below cannot overflow or throw; "1234567890"
// and "-1" are refused, while "007" is read as 7.
bool ParseIndex(const std::string& token, size_t& out) {
    if (token.empty() || token.size() > 9) return false;
    for (char c : token)
        if (c < '0' || c > '9') return false;
    out = static_cast<size_t>(std::stoul(token));
    return true;
}

}  // namespace

// Reads one file of the content root into objects (or into an asset record) and resolves the
// references it holds.
class TemplateLoader : public LoadContext {
public:
    // Keeps references to the library and to the error list, so both must outlive the loader. The
    // file name must be the normalised key, since ResolveRef compares it with keys of that form.
    TemplateLoader(ContentLibrary& lib, std::string file, std::vector<ContentError>& errors)
        : lib_(lib), file_(std::move(file)), errors_(errors) {}

    bool Failed() const { return failed_; }

    // Records a problem and marks the whole file as failed, but does not stop the load, so one run
    // can report several mistakes. An empty pointer means the document root and is shown as "/".
    // Errors that a nested load appends to the same list do not set the flag, which is why callers
    // of nested loads add an error of their own.
    void Error(const std::string& pointer, const std::string& problem) override {
        errors_.push_back({file_, pointer.empty() ? "/" : pointer, problem});
        failed_ = true;
    }

    // Builds the full tree while noting components and overrides in pending_ and sets_, then fills
    // the fields. Both lists point into j, so j must stay alive and unchanged until this returns.
    // The tree comes back even when errors were recorded; the caller has to ask Failed().
    std::unique_ptr<SceneObject> BuildRoot(const json& j) {
        auto root = BuildNode(j, "", true);
        if (!root) return nullptr;
        // Second pass: fields (references can point anywhere in the finished tree).
        for (auto& p : pending_) LoadComponentFields(*p.component, *p.node, p.pointer);
        // Overrides run after the plain component fields, so where both write the same field the
        // override wins.
        for (auto& s : sets_) ApplySet(*s.placedRoot, *s.node, s.pointer);
        return root;
    }

    // No root_ is set on this path, so a reference inside an asset has to name a template.
    bool LoadAssetFields(const StructInfo& type, void* dst, const json& j) {
        return LoadStructFields(type, dst, j, *this, "");
    }

    // Accepts "ref", "template" or both. With "ref" alone the walk starts at this file's root,
    // with "template" alone the result is that template's root object, and with both the path is
    // followed inside the template. A reference to another template points at the library's one
    // cached tree, not at a copy. Nothing is written to out on failure.
    bool ResolveRef(const json& j, const std::string& pointer, Ref& out) override {
        const json* refField = j.is_object() ? Member(j, "ref") : nullptr;
        const json* templateField = j.is_object() ? Member(j, "template") : nullptr;
        if (!refField && !templateField) {
            Error(pointer, "expected a reference ({\"ref\": ...} or {\"template\": ...}), got " + JsonTypeName(j));
            return false;
        }
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "ref" && it.key() != "template") {
                Error(Join(pointer, it.key()), "unknown key \"" + it.key() + "\" in a reference");
                return false;
            }
        const SceneObject* base = root_;
        std::string path = "/";
        if (templateField) {
            if (!templateField->is_string()) {
                Error(Join(pointer, "template"), "expected string, got " + JsonTypeName(*templateField));
                return false;
            }
            const std::string tpl = templateField->get<std::string>();
            std::string problem;
            auto resolved = lib_.ResolvePath(tpl, problem);
            if (!resolved) {
                Error(Join(pointer, "template"), problem);
                return false;
            }
            // Normalising lets different spellings meet in one key: "a/../b.json" and "b.json"
            // both become "b.json".
            const std::string key = fs::path(tpl).lexically_normal().generic_string();
            if (key == file_ && root_) {
                base = root_;
            } else if (auto it = lib_.inProgress_.find(key); it != lib_.inProgress_.end()) {
                // The file has no entry in templates_ until its load ends, so loading it here
                // would start over and recurse without end. The tree registered by BuildNode is
                // used instead.
                base = it->second;  // a reference (not a placement) back to a file still loading
            } else {
                base = lib_.LoadTemplateInternal(key, errors_);
                if (!base) {
                    Error(Join(pointer, "template"), "referenced template \"" + key + "\" has problems");
                    return false;
                }
            }
        } else if (!root_) {
            Error(pointer, "an asset has no objects to refer to; use {\"template\": ...}");
            return false;
        }
        // Without "ref" the path stays "/", which yields no tokens in Walk and so selects the base
        // object itself.
        if (refField) {
            if (!refField->is_string()) {
                Error(Join(pointer, "ref"), "expected string, got " + JsonTypeName(*refField));
                return false;
            }
            path = refField->get<std::string>();
        }
        return Walk(base, path, pointer, out);
    }

    // Takes either a plain path string or an object whose sole key is "asset". The value is shared
    // with other users of the same file through the library's cache, and null means a problem has
    // been recorded.
    std::shared_ptr<void> LoadAsset(const json& j, const StructInfo& type, const std::string& pointer) override {
        std::string path;
        if (j.is_string()) path = j.get<std::string>();
        else if (j.is_object() && j.size() == 1 && j.contains("asset") && j["asset"].is_string())
            path = j["asset"].get<std::string>();
        else {
            Error(pointer, "expected an asset path, got " + JsonTypeName(j));
            return nullptr;
        }
        std::string problem;
        if (!lib_.ResolvePath(path, problem)) {
            Error(pointer, problem);
            return nullptr;
        }
        auto value = lib_.LoadAssetRaw(path, type, &errors_);
        if (!value) Error(pointer, "asset \"" + fs::path(path).lexically_normal().generic_string() + "\" has problems");
        return value;
    }

private:
    // A component whose fields wait for the second pass. The raw pointers hold because the
    // component belongs to the tree under construction and the node to the parsed document, and
    // both outlive the loader's work.
    struct Pending {
        Component* component;
        const json* node;
        std::string pointer;
    };
    // The overrides of one placed template, kept until the tree is complete so that references in
    // them can reach any node.
    struct PendingSet {
        SceneObject* placedRoot;
        const json* node;
        std::string pointer;
    };

    // Follows a path made of name and index pairs. "/children/2/components/0" gives four tokens:
    // the first pair moves to the third child, the second picks its first component. Empty tokens
    // are dropped, so leading, doubled and trailing slashes make no difference. An odd token, an
    // index out of range or another name makes the reference dangling.
    bool Walk(const SceneObject* base, const std::string& path, const std::string& pointer, Ref& out) {
        const SceneObject* cur = base;
        Component* comp = nullptr;
        std::vector<std::string> tokens;
        {
            std::string tok;
            std::istringstream ss(path);
            while (std::getline(ss, tok, '/'))
                if (!tok.empty()) tokens.push_back(tok);
        }
        auto dangling = [&] {
            Error(Join(pointer, "ref"), "dangling reference \"" + path + "\"");
            return false;
        };
        for (size_t i = 0; i < tokens.size(); i += 2) {
            size_t index = 0;
            if (i + 1 >= tokens.size() || !ParseIndex(tokens[i + 1], index)) return dangling();
            if (tokens[i] == "children") {
                if (comp || index >= cur->ChildCount()) return dangling();
                cur = cur->Child(index);
            } else if (tokens[i] == "components") {
                // A component has nothing below it, so its pair must be the last: in the
                // four-token example i is 2 and i + 2 equals the token count.
                if (comp || index >= cur->Components().size() || i + 2 != tokens.size()) return dangling();
                comp = cur->Components()[index].get();
            } else {
                return dangling();
            }
        }
        // A Ref holds a mutable object pointer although cached templates are handed around as
        // const, hence the cast.
        out.object = const_cast<SceneObject*>(cur);
        out.component = comp;
        return true;
    }

    // Builds one node and, recursively, its children; pointer strings grow along the way so that
    // each error names its place. Null is returned when the node is not an object or its template
    // cannot be placed. Other problems are recorded and building goes on, but the file then counts
    // as failed.
    std::unique_ptr<SceneObject> BuildNode(const json& j, const std::string& ptr, bool isRoot) {
        if (!j.is_object()) {
            Error(ptr, "expected an object node, got " + JsonTypeName(j));
            return nullptr;
        }
        static const std::set<std::string> keys = {"name",     "active",     "tag",      "layer", "position",
                                                   "rotation", "scale",      "components", "children",
                                                   "template", "set",        "comment"};
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!keys.count(it.key())) Error(Join(ptr, it.key()), "unknown key \"" + it.key() + "\"");

        std::unique_ptr<SceneObject> obj;
        // A placed template supplies the starting object, and the rest of this node is laid over
        // it: properties replace, components and children are added.
        if (const json* tpl = Member(j, "template")) {
            obj = Place(j, *tpl, ptr);
            if (!obj) return nullptr;
        } else {
            if (Member(j, "set")) Error(Join(ptr, "set"), "\"set\" is only allowed on a node that places a template");
            obj = std::make_unique<SceneObject>("Object");
        }
        // The root is registered before its children are built, because a template placed further
        // down may refer back to this file while it loads. Such a reference can reach what is
        // attached to the root by then.
        if (isRoot) {
            root_ = obj.get();
            lib_.inProgress_[file_] = root_;
        }
        ApplyProps(*obj, j, ptr);

        if (const json* components = Member(j, "components")) {
            const json& cs = *components;
            const std::string cptr = Join(ptr, "components");
            if (!cs.is_array()) {
                Error(cptr, "expected a list of components, got " + JsonTypeName(cs));
            } else {
                for (size_t i = 0; i < cs.size(); ++i) AddComponent(*obj, cs[i], Join(cptr, i));
            }
        }
        if (const json* children = Member(j, "children")) {
            const json& ch = *children;
            const std::string chptr = Join(ptr, "children");
            if (!ch.is_array()) {
                Error(chptr, "expected a list of nodes, got " + JsonTypeName(ch));
            } else {
                for (size_t i = 0; i < ch.size(); ++i) {
                    // A child that could not be built is skipped. Later siblings then have lower
                    // indexes than in the file, which does no harm because the recorded error
                    // already keeps this tree from being handed out.
                    auto child = BuildNode(ch[i], Join(chptr, i), false);
                    if (child) obj->AddChild(std::move(child));
                }
            }
        }
        return obj;
    }

    // Loads the template and returns a detached copy, so changes made by this node do not touch
    // the cached prototype.
    std::unique_ptr<SceneObject> Place(const json& j, const json& templateField, const std::string& ptr) {
        const std::string tptr = Join(ptr, "template");
        if (!templateField.is_string()) {
            Error(tptr, "expected string, got " + JsonTypeName(templateField));
            return nullptr;
        }
        const std::string tpl = templateField.get<std::string>();
        std::string problem;
        if (!lib_.ResolvePath(tpl, problem)) {
            Error(tptr, problem);
            return nullptr;
        }
        const std::string key = fs::path(tpl).lexically_normal().generic_string();
        // A placement needs a finished tree to copy, so a file that is still being built cannot be
        // placed. If a.json places b.json and b.json places a.json, the stack holds both when the
        // second placement is met; it is refused, b.json fails, and with it a.json.
        for (const auto& s : lib_.includeStack_)
            if (s == key) {
                Error(tptr, "template \"" + key + "\" includes itself");
                return nullptr;
            }
        const SceneObject* proto = lib_.LoadTemplateInternal(key, errors_);
        if (!proto) {
            Error(tptr, "placed template \"" + key + "\" has problems");
            return nullptr;
        }
        auto copy = Scene::CopyDetached(*proto);
        // The copy is later moved into its parent by unique_ptr, which changes the owner but not
        // the address, so the stored pointer stays good.
        if (const json* set = Member(j, "set")) sets_.push_back({copy.get(), set, Join(ptr, "set")});
        return copy;
    }

    // Writes the properties present in the node and leaves the others alone, so a placed copy
    // keeps its template's values for keys that are not given. A value that is refused is reported
    // and not applied.
    void ApplyProps(SceneObject& obj, const json& j, const std::string& ptr) {
        if (const json* name = Member(j, "name")) {
            if (name->is_string()) obj.SetName(name->get<std::string>());
            else Error(Join(ptr, "name"), "expected string, got " + JsonTypeName(*name));
        }
        if (const json* active = Member(j, "active")) {
            if (active->is_boolean()) obj.SetActive(active->get<bool>());
            else Error(Join(ptr, "active"), "expected bool, got " + JsonTypeName(*active));
        }
        if (const json* tag = Member(j, "tag")) {
            const json& t = *tag;
            if (!t.is_string()) {
                Error(Join(ptr, "tag"), "expected string, got " + JsonTypeName(t));
            } else {
                static const json none = json::array();
                const json* listed = Member(lib_.Settings(), "tags");
                const json& tags = listed ? *listed : none;
                // With no "tags" in the settings, or an empty list, any tag is accepted; otherwise
                // it must match an entry.
                bool known = tags.empty();
                for (const auto& k : tags)
                    if (k == t) known = true;
                if (known) obj.SetTag(t.get<std::string>());
                else Error(Join(ptr, "tag"), "unknown tag \"" + t.get<std::string>() + "\"");
            }
        }
        if (const json* layerField = Member(j, "layer")) {
            const json& l = *layerField;
            if (!l.is_string()) {
                Error(Join(ptr, "layer"), "expected layer name, got " + JsonTypeName(l));
            } else {
                // Nodes give layers by name, so the names from the settings must be defined by
                // now; LoadTemplate sees to that before building.
                const int layer = Layers::NameToLayer(l.get<std::string>());
                if (layer < 0) Error(Join(ptr, "layer"), "unknown layer \"" + l.get<std::string>() + "\"");
                else obj.SetLayer(layer);
            }
        }
        float v3[3];
        const json* position = Member(j, "position");
        if (position && LoadFloats(*position, v3, 3, *this, Join(ptr, "position"), nullptr, POSITION_LIMIT))
            obj.GetTransform().SetLocalPosition({v3[0], v3[1], v3[2]});
        glm::quat q;
        const json* rotation = Member(j, "rotation");
        if (rotation && CodecFor<glm::quat>().Load(&q, *rotation, *this, Join(ptr, "rotation")))
            obj.GetTransform().SetLocalRotation(q);
        const json* scale = Member(j, "scale");
        if (scale && LoadFloats(*scale, v3, 3, *this, Join(ptr, "scale"), nullptr, POSITION_LIMIT))
            obj.GetTransform().SetLocalScale({v3[0], v3[1], v3[2]});
    }

    // Creates the component and attaches it at once but leaves its fields for later. Attaching
    // first lets references find it by its index in the second pass, even from nodes that come
    // earlier in the file.
    void AddComponent(SceneObject& obj, const json& cj, const std::string& ptr) {
        if (!cj.is_object()) {
            Error(ptr, "expected a component object, got " + JsonTypeName(cj));
            return;
        }
        const json* typeField = Member(cj, "type");
        if (!typeField || !typeField->is_string()) {
            Error(ptr, "component has no \"type\"");
            return;
        }
        const std::string type = typeField->get<std::string>();
        const TypeInfo* ti = TypeRegistry::Find(type);
        // A type that is registered without a create function cannot be made from content and is
        // reported like an unknown one.
        if (!ti || !ti->create) {
            Error(Join(ptr, "type"), "unknown component type \"" + type + "\"");
            return;
        }
        std::unique_ptr<Component> c = ti->create();
        if (const json* enabled = Member(cj, "enabled")) {
            if (enabled->is_boolean()) c->SetEnabled(enabled->get<bool>());
            else Error(Join(ptr, "enabled"), "expected bool, got " + JsonTypeName(*enabled));
        }
        Component* raw = obj.AddComponent(std::move(c));
        pending_.push_back({raw, &cj, ptr});
    }

    // Serves both passes over fields: a component's own node and an override of a placed one. Each
    // key is matched to a registered field and its codec writes straight into the component's
    // memory. An unknown or bad field is reported and the rest are still loaded.
    void LoadComponentFields(Component& c, const json& cj, const std::string& ptr) {
        const TypeInfo& ti = c.Type();
        for (auto it = cj.begin(); it != cj.end(); ++it) {
            // These two keys are not fields; the callers deal with them.
            if (it.key() == "type" || it.key() == "enabled") continue;
            const FieldInfo* f = ti.FindField(it.key());
            if (!f) {
                Error(Join(ptr, it.key()), "unknown field \"" + it.key() + "\" of " + ti.name);
                continue;
            }
            f->codec->Load(ti.FieldAddress(*f, c), it.value(), *this, Join(ptr, it.key()));
        }
        // Told once after the loop rather than per field, so the component sees the whole group of
        // values together. An overridden component is told again after its override.
        ti.FieldsWritten(c);
    }

    // Each key names a component type, optionally after a child path and a colon: "Arm/Hand:T"
    // means component T on the child found at "Arm/Hand", and plain "T" means the placed root. A
    // bad key is reported and the next one is tried.
    void ApplySet(SceneObject& placed, const json& sj, const std::string& ptr) {
        if (!sj.is_object()) {
            Error(ptr, "expected an object of overrides, got " + JsonTypeName(sj));
            return;
        }
        for (auto it = sj.begin(); it != sj.end(); ++it) {
            const std::string& key = it.key();
            const std::string kptr = Join(ptr, key);
            std::string childPath, type = key;
            // Splitting at the last colon lets child names contain colons: "a:b:T" gives child
            // "a:b" and type "T".
            if (auto colon = key.rfind(':'); colon != std::string::npos) {
                childPath = key.substr(0, colon);
                type = key.substr(colon + 1);
            }
            SceneObject* target = childPath.empty() ? &placed : placed.FindChild(childPath);
            if (!target) {
                Error(kptr, "placed template has no child \"" + childPath + "\"");
                continue;
            }
            Component* comp = nullptr;
            // The first component of the type is taken, so a second one of the same type on that
            // object cannot be reached by an override.
            for (const auto& c : target->Components())
                if (c->Type().name == type) {
                    comp = c.get();
                    break;
                }
            if (!comp) {
                Error(kptr, "no component " + type + " on \"" + (childPath.empty() ? placed.Name() : childPath) + "\"");
                continue;
            }
            if (!it.value().is_object()) {
                Error(kptr, "expected an object of fields, got " + JsonTypeName(it.value()));
                continue;
            }
            // The value is const here, and indexing a const JSON object with an absent key is not
            // allowed, so presence is tested first.
            if (it.value().contains("enabled")) {
                if (it.value()["enabled"].is_boolean()) comp->SetEnabled(it.value()["enabled"].get<bool>());
                else Error(Join(kptr, "enabled"), "expected bool, got " + JsonTypeName(it.value()["enabled"]));
            }
            if (it.value().contains("type")) Error(Join(kptr, "type"), "an override cannot change the component type");
            LoadComponentFields(*comp, it.value(), kptr);
        }
    }

    ContentLibrary& lib_;
    std::string file_;
    std::vector<ContentError>& errors_;
    // Null until the root node exists, and for the whole load of an asset; ResolveRef uses it to
    // tell the two kinds of file apart.
    SceneObject* root_ = nullptr;
    bool failed_ = false;
    // Filled in document order during the first pass and read in the second, when nothing is added
    // to them any more.
    std::vector<Pending> pending_;
    std::vector<PendingSet> sets_;
};

}  // namespace dangle

namespace dangle {

// The root is made canonical because resolved files are later compared with it part by part; a
// link or ".." left in it would make files inside look as if they were outside. If that fails the
// absolute path is kept, without a folder handle, and lookups take the slower route.
ContentLibrary::ContentLibrary(fs::path root) {
    std::error_code ec;
    fs::path abs = fs::absolute(root, ec);
    fs::path canon = fs::weakly_canonical(abs, ec);
    root_ = ec ? abs : canon;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // O_PATH gives a handle that serves as a starting point for lookups and needs no read
    // permission on the folder itself.
    if (!ec) rootFd_ = ::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
}

ContentLibrary::~ContentLibrary() {
    if (rootFd_ >= 0) ::close(rootFd_);
}

// Remembers successes under the path exactly as written, so two spellings of one file have two
// entries. A remembered path is not checked again: if the file is removed later, the failure shows
// when it is read.
std::optional<fs::path> ContentLibrary::ResolvePath(const std::string& path, std::string& problem) const {
    if (auto it = resolved_.find(path); it != resolved_.end()) {
        problem = it->second.second;
        return it->second.first;
    }
    auto result = ResolvePathUncached(path, problem);
    if (result) resolved_[path] = {result, problem};  // problems are looked at again: a file may appear
    return result;
}

// Checks the path in two stages: first the text alone, then the real location on disk after links.
// A link that stays below the root is allowed, and the result is then the link's target rather
// than the path as written.
std::optional<fs::path> ContentLibrary::ResolvePathUncached(const std::string& path, std::string& problem) const {
    if (path.empty()) {
        problem = "empty path";
        return std::nullopt;
    }
    const fs::path p(path);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) {
        problem = "path \"" + path + "\" is absolute; content paths are relative to the content root";
        return std::nullopt;
    }
    const fs::path norm = p.lexically_normal();
    // After normalising, any ".." that still climbs out stands at the front: "a/../b" becomes "b"
    // and passes, "a/../../b" becomes "../b" and is refused.
    if (norm.empty() || *norm.begin() == "..") {
        problem = "path \"" + path + "\" leaves the content root";
        return std::nullopt;
    }
    // A path without links to a regular file below the root is its own real path.
    if (const int fd = OpenBelow(rootFd_, norm.generic_string(), O_PATH); fd >= 0) {
        struct stat st {};
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        ::close(fd);
        // A folder or other non-file goes on to the checks below, which word the problem.
        if (regular) return root_ / norm;
    }
    const fs::path full = root_ / norm;
    std::error_code ec;
    if (!fs::exists(full, ec)) {
        // A dangling link is still a link that may point outside; report it as missing either way.
        problem = "file \"" + norm.generic_string() + "\" not found";
        return std::nullopt;
    }
    const fs::path canon = fs::canonical(full, ec);
    if (ec) {
        problem = "file \"" + norm.generic_string() + "\" cannot be resolved: " + ec.message();
        return std::nullopt;
    }
    // The comparison goes by whole path parts, not by characters, so with a root of
    // "/data/content" the file "/data/content2/x" gives "../content2/x" and is refused, although
    // its text begins with the root's.
    const fs::path rel = canon.lexically_relative(root_);
    if (rel.empty() || *rel.begin() == "..") {
        problem = "path \"" + path + "\" leads outside the content root (through a link)";
        return std::nullopt;
    }
    if (!fs::is_regular_file(canon, ec)) {
        problem = "\"" + norm.generic_string() + "\" is not a file";
        return std::nullopt;
    }
    return canon;
}

// Reads and parses one file; on failure it returns nothing and adds an error, or drops it if
// errors is null. The result may be any JSON value, so callers check that it is an object.
std::optional<json> ContentLibrary::LoadJson(const std::string& path, std::vector<ContentError>* errors) {
    std::vector<ContentError> local;
    auto& errs = errors ? *errors : local;
    const std::string key = fs::path(path).lexically_normal().generic_string();
    std::string problem;
    auto full = ResolvePath(path, problem);
    if (!full) {
        errs.push_back({key.empty() ? path : key, "/", problem});
        return std::nullopt;
    }
    std::string readProblem;
    std::optional<std::string> text;
    // The two paths are equal when no link was followed, which is the case OpenBelow can open.
    // O_NONBLOCK keeps the open from waiting should the name now be a pipe, and ReadOpenFile then
    // refuses it by its type.
    if (*full == root_ / key)
        if (const int fd = OpenBelow(rootFd_, key, O_RDONLY | O_NONBLOCK | O_NOCTTY); fd >= 0)
            text = ReadOpenFile(fd, MAX_FILE_BYTES);
    if (!text) text = ReadWholeFile(*full, MAX_FILE_BYTES, readProblem);
    if (!text) {
        errs.push_back({key, "/", "the file " + readProblem});
        return std::nullopt;
    }
    try {
        // If the plain reader gives no result, the full parser decides, and its exceptions provide
        // the error text.
        if (auto quick = ParsePlainJson(*text)) return quick;
        return json::parse(*text);
    } catch (const json::parse_error& e) {
        // Turn the byte offset into a line and column for the designer.
        size_t line = 1, col = 1;
        for (size_t i = 0; i + 1 < e.byte && i < text->size(); ++i) {
            if ((*text)[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        std::string what = e.what();
        if (auto pos = what.find("syntax error"); pos != std::string::npos) what = what.substr(pos);
        // Cuts the echoed input out of the message and keeps what follows it. The 14 is the length
        // of the searched text, so the search for the closing quote starts inside the quoted part.
        if (auto a = what.find("; last read: '"); a != std::string::npos) {
            auto b = what.find("'; ", a + 14);
            what.erase(a, b == std::string::npos ? std::string::npos : b + 1 - a);
        }
        errs.push_back({key, "/", "invalid JSON at line " + std::to_string(line) + ", column " + std::to_string(col) +
                                      ": " + what});
        return std::nullopt;
    } catch (const json::exception& e) {
        // A number beyond the range of double ("1e999") and anything else the reader refuses.
        std::string what = e.what();
        // Drops the library's bracketed exception name from the front of the message.
        if (auto pos = what.find("] "); pos != std::string::npos) what = what.substr(pos + 2);
        errs.push_back({key, "/", "invalid JSON: " + what});
        return std::nullopt;
    }
}

// Loads settings.json on first use and keeps the result. A missing file is no error and gives an
// empty object; a bad one also gives an empty object, so callers can rely on an object. Its errors
// go both to the settings' own list and to lastErrors_, so the load that triggered the read
// reports them too.
const nlohmann::json& ContentLibrary::Settings() {
    if (!settings_) {
        std::error_code ec;
        if (fs::exists(root_ / "settings.json", ec)) {
            auto j = LoadJson("settings.json", &settingsErrors_);
            if (j && !j->is_object()) settingsErrors_.push_back({"settings.json", "/", "expected an object"});
            lastErrors_.insert(lastErrors_.end(), settingsErrors_.begin(), settingsErrors_.end());
            settings_ = (j && j->is_object()) ? *j : json::object();
        } else {
            settings_ = json::object();
        }
    }
    return *settings_;
}

const std::vector<ContentError>& ContentLibrary::SettingsErrors() {
    // The settings are read on demand, so the list could still be empty without this call.
    Settings();
    return settingsErrors_;
}

// The keys under "layers" are layer numbers written as text: an entry "8" with the value "Water"
// defines layer 8 as "Water". Entries with a bad number, a number outside the layer range or a
// value that is not a string are passed over.
void ContentLibrary::ApplyLayers() {
    const json& s = Settings();
    if (!s.contains("layers") || !s["layers"].is_object()) return;
    for (auto it = s["layers"].begin(); it != s["layers"].end(); ++it) {
        size_t index = 0;
        if (ParseIndex(it.key(), index) && index < static_cast<size_t>(Layers::COUNT) && it.value().is_string())
            Layers::Define(static_cast<int>(index), it.value().get<std::string>());
    }
}

// Entry point for callers outside a load. The returned tree belongs to the library and is null
// when the template or anything it needs has problems.
const SceneObject* ContentLibrary::LoadTemplate(const std::string& path, std::vector<ContentError>* errors) {
    // Cleared before the layers are applied, because that may read the settings and add their
    // errors to this list.
    lastErrors_.clear();
    static bool layersApplied = false;
    if (!layersApplied) {
        ApplyLayers();
        layersApplied = true;
    }
    const std::string key = fs::path(path).lexically_normal().generic_string();
    const SceneObject* result = LoadTemplateInternal(key.empty() ? path : key, lastErrors_);
    if (errors) errors->insert(errors->end(), lastErrors_.begin(), lastErrors_.end());
    return result;
}

// Loads a template or answers from the cache, where failures are kept too: asking again repeats
// the stored errors without reading the file. The parsed document lives in this function, which is
// long enough for the loader's pointers into it.
const SceneObject* ContentLibrary::LoadTemplateInternal(const std::string& key, std::vector<ContentError>& errors) {
    if (auto it = templates_.find(key); it != templates_.end()) {
        errors.insert(errors.end(), it->second.errors.begin(), it->second.errors.end());
        return it->second.ok ? it->second.root.get() : nullptr;
    }
    // The entry stays local until the load is over, so nested loads can add to templates_ without
    // disturbing it, and a half-built tree is not found there.
    TemplateEntry entry;
    auto j = LoadJson(key, &entry.errors);
    if (j) {
        includeStack_.push_back(key);
        TemplateLoader loader(*this, key, entry.errors);
        entry.root = loader.BuildRoot(*j);
        includeStack_.pop_back();
        inProgress_.erase(key);
        // A tree with errors is not returned but still stays in the entry, so a reference that
        // another file took to it while it was loading does not point at freed objects.
        entry.ok = entry.root && !loader.Failed();
    }
    errors.insert(errors.end(), entry.errors.begin(), entry.errors.end());
    auto& stored = templates_[key] = std::move(entry);
    return stored.ok ? stored.root.get() : nullptr;
}

// Returns the one shared value per file. The caller must pass the type it will treat the untyped
// pointer as; types are compared by the address of their StructInfo, so each type needs a single
// one.
std::shared_ptr<void> ContentLibrary::LoadAssetRaw(const std::string& path, const StructInfo& type,
                                                   std::vector<ContentError>* errors) {
    std::vector<ContentError> local;
    auto& errs = errors ? *errors : local;
    const std::string key = fs::path(path).lexically_normal().generic_string();
    if (auto it = assets_.find(key); it != assets_.end()) {
        if (it->second.value && it->second.type != &type) {
            errs.push_back({key, "/type", "asset is a " + it->second.type->name + ", expected " + type.name});
            return nullptr;
        }
        errs.insert(errs.end(), it->second.errors.begin(), it->second.errors.end());
        return it->second.value;
    }
    AssetEntry entry;
    entry.type = &type;
    auto j = LoadJson(key, &entry.errors);
    if (j) {
        if (!j->is_object()) {
            entry.errors.push_back({key, "/", "expected an asset object, got " + JsonTypeName(*j)});
        } else if (!j->contains("type") || !(*j)["type"].is_string()) {
            // The type is settled before any field is loaded, because the fields are written into
            // raw memory laid out for that type.
            entry.errors.push_back({key, "/type", "asset has no \"type\""});
        } else if ((*j)["type"].get<std::string>() != type.name) {
            entry.errors.push_back(
                {key, "/type", "asset is a " + (*j)["type"].get<std::string>() + ", expected " + type.name});
        } else {
            std::shared_ptr<void> value = type.createShared();
            TemplateLoader loader(*this, key, entry.errors);
            // The value is kept when loading succeeded without a recorded error; otherwise the
            // entry holds a null value with its errors, and a later request gets the same answer.
            if (loader.LoadAssetFields(type, value.get(), *j) && !loader.Failed()) entry.value = value;
        }
    }
    errs.insert(errs.end(), entry.errors.begin(), entry.errors.end());
    auto& stored = assets_[key] = std::move(entry);
    return stored.value;
}

namespace {
// Not owned: whoever sets it must keep the library alive while it is in use.
ContentLibrary* g_default = nullptr;
}

// Without a set library, one for the built-in content folder is created at the first call and
// shared from then on.
ContentLibrary& ContentLibrary::Default() {
    if (g_default) return *g_default;
    static ContentLibrary builtIn(DANGLE_CONTENT_DIR);
    return builtIn;
}

// Passing null brings the built-in library back. References already obtained from Default() go on
// naming the earlier library.
void ContentLibrary::SetDefault(ContentLibrary* library) { g_default = library; }

}  // namespace dangle
