#pragma once
// Persisted values: a typed value bound to one key of the key-value store, with a default for a key
// that was never written. Nothing is cached; every read and write goes to the store at once.
//
// A bool is kept as the int 0 or 1; any stored int other than 1 reads as false.
//
// A value bound to a store (`store` given) reads and writes that one, which must outlive the
// value; one without goes to the process's store (`Service<KeyValueStore>`) at every call.
#include <string>

namespace dangle {

class KeyValueStore;

class StoreWrapperInt {
public:
    StoreWrapperInt(std::string key, int defaultValue, KeyValueStore* store = nullptr);
    const std::string& key() const { return _key; }
    int GetValue() const;
    void SetValue(int value);

private:
    std::string _key;
    int _defaultValue;
    KeyValueStore* _store;
};

class StoreWrapperBool {
public:
    StoreWrapperBool(std::string key, bool defaultValue, KeyValueStore* store = nullptr);
    const std::string& key() const { return _key; }
    bool GetValue() const;
    void SetValue(bool value);

private:
    std::string _key;
    bool _defaultValue;
    KeyValueStore* _store;
};

class StoreWrapperFloat {
public:
    StoreWrapperFloat(std::string key, float defaultValue, KeyValueStore* store = nullptr);
    const std::string& key() const { return _key; }
    float GetValue() const;
    void SetValue(float value);

private:
    std::string _key;
    float _defaultValue;
    KeyValueStore* _store;
};

class StoreWrapperString {
public:
    StoreWrapperString(std::string key, std::string defaultValue, KeyValueStore* store = nullptr);
    const std::string& key() const { return _key; }
    std::string GetValue() const;
    void SetValue(const std::string& value);

private:
    std::string _key;
    std::string _defaultValue;
    KeyValueStore* _store;
};

}  // namespace dangle
