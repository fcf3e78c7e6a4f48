#pragma once
// One locator per service type instead of globals scattered through the code.
//
//   Service<KeyValueStore>::Get().SetInt("lvl", 3);
//
// `Provide(&instance)` installs an instance the caller owns (it must outlive its use);
// `Provide(nullptr)` goes back to the default. A service type that specialises `ServiceDefault<T>`
// (log, random, haptics device, app info, key-value store, analytics) answers `Get()` with a
// process-wide default instance while nothing is provided; for any other type `Get()` without a
// provided instance is a programming error and throws std::logic_error.
#include <concepts>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace dangle {

// Specialise with `static T& Get();` to give a service a default instance.
template <class T>
struct ServiceDefault;

template <class T>
concept HasServiceDefault = requires {
    { ServiceDefault<T>::Get() } -> std::same_as<T&>;
};

template <class T>
class Service {
public:
    static T& Get() {
        if (T* p = Slot()) return *p;
        if constexpr (HasServiceDefault<T>) {
            return ServiceDefault<T>::Get();
        } else {
            throw std::logic_error(std::string("no instance provided for service ") + typeid(T).name());
        }
    }
    static void Provide(T* instance) { Slot() = instance; }
    // True when an instance has been provided (the default does not count).
    static bool Has() { return Slot() != nullptr; }
    // The provided instance, or nullptr while the default (or nothing) answers.
    static T* Provided() { return Slot(); }

private:
    static T*& Slot() {
        static T* slot = nullptr;
        return slot;
    }
};

// Provides `replacement` for the lifetime of this object, then restores whatever was provided
// before (nothing included). Meant for tests; scopes must nest.
template <class T>
class ScopedService {
public:
    explicit ScopedService(T& replacement) : previous_(Service<T>::Provided()) { Service<T>::Provide(&replacement); }
    ~ScopedService() { Service<T>::Provide(previous_); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    T* previous_;
};

}  // namespace dangle
