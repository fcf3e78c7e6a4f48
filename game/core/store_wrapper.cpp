/*
 * Forwards typed reads and writes to a key-value store: each call first picks the store through
 * `Store()`, then makes one typed call with the wrapper's key. Reads hand the default to the store
 * as well, so reading writes nothing back.
 */
#include "game/core/store_wrapper.h"

#include <utility>

#include "engine/services/key_value_store.h"

namespace dangle {

namespace {
// Resolved at each call, not in the constructors, so building a wrapper does not touch the
// process's service.
KeyValueStore& Store(KeyValueStore* bound) { return bound ? *bound : Service<KeyValueStore>::Get(); }
}  // namespace

StoreWrapperInt::StoreWrapperInt(std::string key, int defaultValue, KeyValueStore* store)
    : _key(std::move(key)), _defaultValue(defaultValue), _store(store) {}

int StoreWrapperInt::GetValue() const { return Store(_store).GetInt(_key, _defaultValue); }

void StoreWrapperInt::SetValue(int value) { Store(_store).SetInt(_key, value); }

StoreWrapperBool::StoreWrapperBool(std::string key, bool defaultValue, KeyValueStore* store)
    : _key(std::move(key)), _defaultValue(defaultValue), _store(store) {}

// The default takes the same int route as a stored value: with a default of true, a stored 2 still
// reads as false, because the default does not replace a value that exists.
bool StoreWrapperBool::GetValue() const { return Store(_store).GetInt(_key, _defaultValue ? 1 : 0) == 1; }

void StoreWrapperBool::SetValue(bool value) { Store(_store).SetInt(_key, value ? 1 : 0); }

StoreWrapperFloat::StoreWrapperFloat(std::string key, float defaultValue, KeyValueStore* store)
    : _key(std::move(key)), _defaultValue(defaultValue), _store(store) {}

float StoreWrapperFloat::GetValue() const { return Store(_store).GetFloat(_key, _defaultValue); }

void StoreWrapperFloat::SetValue(float value) { Store(_store).SetFloat(_key, value); }

StoreWrapperString::StoreWrapperString(std::string key, std::string defaultValue, KeyValueStore* store)
    : _key(std::move(key)), _defaultValue(std::move(defaultValue)), _store(store) {}

std::string StoreWrapperString::GetValue() const { return Store(_store).GetString(_key, _defaultValue); }

void StoreWrapperString::SetValue(const std::string& value) { Store(_store).SetString(_key, value); }

}  // namespace dangle
