/*
 * Each wrapper turns reads and writes into typed calls on the key-value store service, passing its
 * own key and, on reads, its default. Two wrappers with the same key therefore see each other's
 * writes.
 */
#include "game/core/store_wrapper.h"

#include <utility>

#include "engine/services/key_value_store.h"

namespace dangle {

namespace {
// Looked up on each call, so constructing a wrapper does not touch the store.
KeyValueStore& Store() { return Service<KeyValueStore>::Get(); }
}  // namespace

StoreWrapperInt::StoreWrapperInt(std::string key, int defaultValue)
    : _key(std::move(key)), _defaultValue(defaultValue) {}

// The default is only handed along for a missing key; nothing here writes it back.
int StoreWrapperInt::GetValue() const { return Store().GetInt(_key, _defaultValue); }

void StoreWrapperInt::SetValue(int value) { Store().SetInt(_key, value); }

StoreWrapperBool::StoreWrapperBool(std::string key, bool defaultValue)
    : _key(std::move(key)), _defaultValue(defaultValue) {}

// The default takes the stored form first, so a true default becomes 1 and passes the comparison.
bool StoreWrapperBool::GetValue() const { return Store().GetInt(_key, _defaultValue ? 1 : 0) == 1; }

void StoreWrapperBool::SetValue(bool value) { Store().SetInt(_key, value ? 1 : 0); }

StoreWrapperFloat::StoreWrapperFloat(std::string key, float defaultValue)
    : _key(std::move(key)), _defaultValue(defaultValue) {}

float StoreWrapperFloat::GetValue() const { return Store().GetFloat(_key, _defaultValue); }

void StoreWrapperFloat::SetValue(float value) { Store().SetFloat(_key, value); }

StoreWrapperString::StoreWrapperString(std::string key, std::string defaultValue)
    : _key(std::move(key)), _defaultValue(std::move(defaultValue)) {}

std::string StoreWrapperString::GetValue() const { return Store().GetString(_key, _defaultValue); }

void StoreWrapperString::SetValue(const std::string& value) { Store().SetString(_key, value); }

}  // namespace dangle
