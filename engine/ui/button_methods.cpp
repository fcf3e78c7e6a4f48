/*
 * Keeps the table of operations, keyed by type name and operation name, that loading checks calls
 * against and clicks look them up in.
 */
#include "engine/ui/button_methods.h"

#include <map>
#include <utility>

namespace dangle {
namespace {

std::map<std::pair<std::string, std::string>, ButtonMethods::Method, std::less<>>& Table() {
    // Created on first use, so registering during static initialisation works in any order.
    static std::map<std::pair<std::string, std::string>, ButtonMethods::Method, std::less<>> table;
    return table;
}

}  // namespace

void ButtonMethods::Add(std::string typeName, std::string name, Method method) {
    Table()[{std::move(typeName), std::move(name)}] = std::move(method);
}

// The pointer stays valid as other operations are added, since map nodes do not move.
const ButtonMethods::Method* ButtonMethods::Find(std::string_view typeName, std::string_view name) {
    auto& table = Table();
    auto it = table.find(std::make_pair(std::string(typeName), std::string(name)));
    return it == table.end() ? nullptr : &it->second;
}

// Includes the article, to read as "takes an int argument".
const char* ButtonMethods::KindName(ArgumentKind kind) {
    switch (kind) {
        case ArgumentKind::None: return "no";
        case ArgumentKind::Bool: return "a bool";
        case ArgumentKind::Int: return "an int";
        case ArgumentKind::Float: return "a float";
        case ArgumentKind::String: return "a string";
    }
    return "an unknown";
}

}  // namespace dangle
