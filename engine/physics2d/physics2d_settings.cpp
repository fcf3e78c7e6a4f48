/*
 * Validates a JSON settings section and copies it into the physics settings, field by field. Each
 * field is checked by itself, so one bad value is reported without stopping the others from being
 * read. Layer pairs go through SetCollision, which keeps the matrix symmetric for Box2D's contact
 * filter to consult through Collides.
 */
#include "engine/physics2d/physics2d_settings.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/reflect/type_info.h"

namespace dangle {

// Sets or clears both halves of a pair, as Collides reads just one row. For layers 2 and 5, bit 5
// of row 2 and bit 2 of row 5 change together. An index out of range changes nothing.
void Physics2DSettings::SetCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA >= Layers::COUNT || layerB < 0 || layerB >= Layers::COUNT) return;
    if (collide) {
        collisionMatrix[layerA] |= 1u << layerB;
        collisionMatrix[layerB] |= 1u << layerA;
    } else {
        collisionMatrix[layerA] &= ~(1u << layerB);
        collisionMatrix[layerB] &= ~(1u << layerA);
    }
}

bool Physics2DSettings::Read(const nlohmann::json& s, std::vector<std::pair<std::string, std::string>>& problems,
                             const std::string& pointer) {
    // The caller's list may already hold problems from elsewhere, so success means that it did not
    // grow.
    const size_t before = problems.size();
    auto problem = [&](const std::string& key, const std::string& what) { problems.emplace_back(pointer + key, what); };
    if (!s.is_object()) {
        problem("", "expected object, got " + JsonTypeName(s));
        return false;
    }
    static const char* KNOWN[] = {"gravity", "velocityIterations", "positionIterations", "fixedStep", "allowSleeping",
                                  "ignoreCollisions"};
    // An unknown key makes the result false, yet the known keys are still read.
    for (auto it = s.begin(); it != s.end(); ++it) {
        bool known = false;
        for (const char* k : KNOWN) known = known || it.key() == k;
        if (!known) problem("/" + it.key(), "unknown key");
    }
    if (s.contains("gravity")) {
        const auto& g = s["gravity"];
        // Both components must pass before either is stored. The negated comparison also turns
        // away NaN.
        if (!g.is_array() || g.size() != 2 || !g[0].is_number() || !g[1].is_number())
            problem("/gravity", "expected vector of 2 numbers, got " + JsonTypeName(g));
        else if (!(std::fabs(g[0].get<double>()) <= 1000.0 && std::fabs(g[1].get<double>()) <= 1000.0))
            problem("/gravity", "must be numbers between -1000 and 1000");
        else
            gravity = {g[0].get<float>(), g[1].get<float>()};
    }
    auto readIterations = [&](const char* key, int& out) {
        if (!s.contains(key)) return;
        const auto& v = s[key];
        // A JSON 8.0 is a float and is refused here, even though its value is whole.
        if (!v.is_number_integer()) problem(std::string("/") + key, "expected int, got " + JsonTypeName(v));
        else if (v.get<long long>() < 1 || v.get<long long>() > 100 ||
                 (v.is_number_unsigned() && v.get<unsigned long long>() > 100))
            problem(std::string("/") + key, "must be between 1 and 100");
        else out = static_cast<int>(v.get<long long>());
    };
    readIterations("velocityIterations", velocityIterations);
    readIterations("positionIterations", positionIterations);
    if (s.contains("fixedStep")) {
        const auto& v = s["fixedStep"];
        // The range is tested in double: 0.1 passes, whereas 0.1 rounded to float is slightly
        // above the double 0.1 and would fail.
        if (!v.is_number()) problem("/fixedStep", "expected float, got " + JsonTypeName(v));
        else if (!(v.get<double>() > 0.0 && v.get<double>() <= 0.1)) problem("/fixedStep", "must be above 0 and at most 0.1");
        else fixedStep = v.get<float>();
    }
    if (s.contains("allowSleeping")) {
        const auto& v = s["allowSleeping"];
        if (!v.is_boolean()) problem("/allowSleeping", "expected bool, got " + JsonTypeName(v));
        else allowSleeping = v.get<bool>();
    }
    // Pairs only clear bits in the matrix as it stands; nothing here turns a collision back on. A
    // faulty entry is skipped and the rest still apply.
    if (s.contains("ignoreCollisions")) {
        const auto& list = s["ignoreCollisions"];
        if (!list.is_array()) {
            problem("/ignoreCollisions", "expected list of layer name pairs, got " + JsonTypeName(list));
        } else {
            for (size_t i = 0; i < list.size(); ++i) {
                const auto& pair = list[i];
                const std::string p = "/ignoreCollisions/" + std::to_string(i);
                if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                    problem(p, "expected a pair of layer names");
                    continue;
                }
                int layers[2];
                bool ok = true;
                for (int k = 0; k < 2; ++k) {
                    const std::string name = pair[k].get<std::string>();
                    // -2 marks the wildcard, kept apart from the -1 that means an unknown name.
                    // Both names are looked up before the pair is dropped, so two bad names give
                    // two problems, with pointers ending in /0 and /1.
                    layers[k] = name == "*" ? -2 : Layers::NameToLayer(name);
                    if (layers[k] == -1) {
                        problem(p + "/" + std::to_string(k), "unknown layer \"" + name + "\"");
                        ok = false;
                    }
                }
                if (!ok) continue;
                // Each side matches one layer or, for the wildcard, all of them. ["Rope", "*"]
                // runs the inner loop in full for Rope's row alone, which also stops Rope
                // colliding with itself.
                for (int a = 0; a < Layers::COUNT; ++a) {
                    if (layers[0] != -2 && layers[0] != a) continue;
                    for (int b = 0; b < Layers::COUNT; ++b) {
                        if (layers[1] != -2 && layers[1] != b) continue;
                        SetCollision(a, b, false);
                    }
                }
            }
        }
    }
    return problems.size() == before;
}

// Built with the defaults on the first call and shared from then on, so a change made through the
// reference is seen by later callers.
Physics2DSettings& Physics2DSettings::Global() {
    static Physics2DSettings settings;
    return settings;
}

}  // namespace dangle
