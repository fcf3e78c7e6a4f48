#pragma once
// Operations of component types that content files may bind to buttons, by type and name:
//
//   ButtonMethods::Register<UIManager>("ResetLevel", &UIManager::ResetLevel);
//   ButtonMethods::Register<UIManager>("GoToNextLevelInstant", &UIManager::GoToNextLevelInstant);
//
// An operation takes no argument or one bool, int, float or string, which the binding supplies.
// Register before loading content that names them; registering a name again replaces it.
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/scene/component.h"

namespace dangle {

using ButtonArgument = std::variant<std::monostate, bool, int, float, std::string>;

class ButtonMethods {
public:
    enum class ArgumentKind { None, Bool, Int, Float, String };
    struct Method {
        ArgumentKind argument = ArgumentKind::None;
        // Calls the operation on `target` (which is of the registered type) with `argument`.
        std::function<void(Component& target, const ButtonArgument& argument)> invoke;
    };

    template <class T>
    static void Register(const std::string& name, void (T::*m)()) {
        Add(T::TYPE_NAME, name, {ArgumentKind::None, [m](Component& c, const ButtonArgument&) {
                                     if (auto* t = dynamic_cast<T*>(&c)) (t->*m)();
                                 }});
    }
    template <class T>
    static void Register(const std::string& name, void (T::*m)(bool)) {
        AddWith<T, bool>(name, ArgumentKind::Bool, m);
    }
    template <class T>
    static void Register(const std::string& name, void (T::*m)(int)) {
        AddWith<T, int>(name, ArgumentKind::Int, m);
    }
    template <class T>
    static void Register(const std::string& name, void (T::*m)(float)) {
        AddWith<T, float>(name, ArgumentKind::Float, m);
    }
    template <class T>
    static void Register(const std::string& name, void (T::*m)(const std::string&)) {
        AddWith<T, std::string>(name, ArgumentKind::String, m);
    }

    // The operation `name` of the component type `typeName`, or nullptr.
    static const Method* Find(std::string_view typeName, std::string_view name);
    static const char* KindName(ArgumentKind kind);

private:
    template <class T, class A, class M>
    static void AddWith(const std::string& name, ArgumentKind kind, M m) {
        Add(T::TYPE_NAME, name, {kind, [m](Component& c, const ButtonArgument& arg) {
                                     auto* t = dynamic_cast<T*>(&c);
                                     const A* a = std::get_if<A>(&arg);
                                     if (t && a) (t->*m)(*a);
                                 }});
    }
    static void Add(std::string typeName, std::string name, Method method);
};

}  // namespace dangle
