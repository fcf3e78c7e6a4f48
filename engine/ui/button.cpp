/*
 * Loads, copies and runs the calls a button makes when clicked. Load checks a JSON entry against
 * ButtonMethods and stores a component handle, a method name and a typed argument; Invoke looks
 * the name up again and passes the argument on. InvokeClick runs these authored calls and then the
 * listeners added in code, each under its own exception guard. Operations have to be registered
 * before Load, since an unknown name is a load error.
 */
#include "engine/ui/button.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <exception>
#include <set>

#include "engine/scene/scene_object.h"
#include "engine/services/log.h"

namespace dangle {
namespace {

LogContext ContextOf(const Component& c) { return {c.Object().Name(), c.Object().Id()}; }

// Stores the JSON value as exactly the alternative that `kind` names, because the registered
// wrapper fetches it with std::get_if and skips the call on another type. On false `out` is left
// as it was.
bool LoadArgument(ButtonMethods::ArgumentKind kind, const nlohmann::json& j, ButtonArgument& out) {
    using K = ButtonMethods::ArgumentKind;
    switch (kind) {
        case K::None: return false;
        case K::Bool:
            if (!j.is_boolean()) return false;
            out = j.get<bool>();
            return true;
        case K::Int:
            // Both bounds are tested before the narrowing cast. An unsigned value is compared as
            // unsigned because converting it first can wrap: 18446744073709551615 becomes -1 as
            // long long and would pass.
            if (!j.is_number_integer() || j.get<long long>() < std::numeric_limits<int>::min() ||
                (j.is_number_unsigned() ? j.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<int>::max())
                                        : j.get<long long>() > std::numeric_limits<int>::max()))
                return false;
            out = static_cast<int>(j.get<long long>());
            return true;
        case K::Float:
            // Whole numbers are accepted too, so 3 loads as 3.0f. The negated comparison also
            // turns down NaN.
            if (!j.is_number() || !(std::fabs(j.get<double>()) <= 1e6)) return false;
            out = j.get<float>();
            return true;
        case K::String:
            if (!j.is_string()) return false;
            out = j.get<std::string>();
            return true;
    }
    return false;
}

}  // namespace

void ButtonCall::Invoke() const {
    Component* c = target.Get();
    if (!c) return;
    if (const ButtonMethods::Method* m = ButtonMethods::Find(c->Type().name, method)) m->invoke(*c, argument);
}

void Codec<ButtonCall>::Copy(const void* src, void* dst, CopyContext& ctx) const {
    const auto& s = *static_cast<const ButtonCall*>(src);
    auto& d = *static_cast<ButtonCall*>(dst);
    d = s;
    // A target that was copied along is replaced by its copy; when Map gives nullptr, the copy
    // keeps calling the source's target.
    if (Component* t = s.target.Get())
        if (Identified* mapped = ctx.Map(t)) d.target = Handle<Component>(static_cast<Component*>(mapped));
}

bool Codec<ButtonCall>::Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& p) const {
    if (!j.is_object()) {
        ctx.Error(p, "expected a button call ({\"target\": ..., \"method\": ...}), got " + JsonTypeName(j));
        return false;
    }
    // Unknown keys only clear `ok`, so that all of them, and a missing method or target, are
    // reported before the load fails.
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "method" && it.key() != "argument") {
            ctx.Error(p + "/" + it.key(), "unknown key \"" + it.key() + "\" in a button call");
            ok = false;
        }
    if (!j.contains("method") || !j["method"].is_string()) {
        ctx.Error(p + "/method", "a button call needs the name of an operation");
        return false;
    }
    if (!j.contains("target")) {
        ctx.Error(p + "/target", "a button call needs a target");
        return false;
    }
    if (!ok) return false;
    const std::string method = j["method"].get<std::string>();
    LoadContext::Ref ref;
    if (!ctx.ResolveRef(j["target"], p + "/target", ref)) return false;
    Component* target = ref.component;
    const ButtonMethods::Method* m = nullptr;
    if (target) {
        m = ButtonMethods::Find(target->Type().name, method);
        if (!m) {
            ctx.Error(p + "/method", target->Type().name + " has no button operation \"" + method + "\"");
            return false;
        }
    } else if (ref.object) {
        for (const auto& c : ref.object->Components())
            if ((m = ButtonMethods::Find(c->Type().name, method))) {
                target = c.get();
                break;
            }
        if (!m) {
            ctx.Error(p + "/method",
                      "no component of \"" + ref.object->Name() + "\" has a button operation \"" + method + "\"");
            return false;
        }
    } else {
        ctx.Error(p + "/target", "a button call needs a target");
        return false;
    }
    ButtonArgument argument;
    if (m->argument == ButtonMethods::ArgumentKind::None) {
        if (j.contains("argument")) {
            ctx.Error(p + "/argument", "\"" + method + "\" takes no argument");
            return false;
        }
    } else if (!j.contains("argument") || !LoadArgument(m->argument, j["argument"], argument)) {
        ctx.Error(p + "/argument",
                  "\"" + method + "\" takes " + ButtonMethods::KindName(m->argument) + " argument");
        return false;
    }
    // `dst` is written only from here on, after the checks have passed, so a failed load leaves it
    // unchanged.
    auto& d = *static_cast<ButtonCall*>(dst);
    d.target = Handle<Component>(target);
    d.method = method;
    d.argument = std::move(argument);
    return true;
}

Button::ListenerId Button::AddListener(std::function<void()> listener) {
    // Ids count up from 1 and are not reused, even after RemoveAllListeners, so a stale id cannot
    // remove a newer listener.
    const ListenerId id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void Button::RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Button::RemoveAllListeners() { listeners_.clear(); }

void Button::InvokeClick() {
    // Snapshots: what a call changes in the lists takes effect from the next click.
    const Handle<Button> self(this);
    // The copies also keep a listener's function alive while it removes itself, and the loops
    // valid while the vectors change.
    const std::vector<ButtonCall> calls = onClick;
    const std::vector<Listener> listeners = listeners_;
    // Taken now because the button may be gone by the time an error is logged.
    const LogContext context = ContextOf(*this);
    auto guarded = [&context](const auto& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("Button click failed: ") + e.what(), context);
        }
    };
    for (const ButtonCall& call : calls) {
        guarded([&call] { call.Invoke(); });
        if (!self) return;
    }
    for (const Listener& l : listeners) {
        if (l.fn) guarded(l.fn);
        if (!self) return;
    }
}

}  // namespace dangle
