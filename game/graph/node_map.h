#pragma once
// A map from nodes (by identity) to values that keeps its keys in insertion order: iterating it
// visits the remaining entries in the order they were added, however many were removed between.
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/graph/node.h"

namespace dangle {

template <class V>
class NodeMap {
public:
    struct Entry {
        const Node* key;
        V value;
    };

private:
    struct Slot {
        Entry entry;
        bool live;
    };

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry*;
        using reference = const Entry&;

        const_iterator() = default;
        reference operator*() const { return (*slots_)[at_].entry; }
        pointer operator->() const { return &(*slots_)[at_].entry; }
        const_iterator& operator++() {
            ++at_;
            Skip();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }

    private:
        friend class NodeMap;
        const_iterator(const std::vector<Slot>* slots, std::size_t at) : slots_(slots), at_(at) { Skip(); }
        void Skip() {
            while (at_ < slots_->size() && !(*slots_)[at_].live) ++at_;
        }
        const std::vector<Slot>* slots_ = nullptr;
        std::size_t at_ = 0;
    };

    bool Contains(const Node* key) const { return index_.count(key) != 0; }
    std::size_t Count() const { return index_.size(); }
    bool Empty() const { return index_.empty(); }

    // The value of `key`; throws std::out_of_range when the key is absent.
    const V& At(const Node* key) const { return slots_[Find(key)].entry.value; }
    V& At(const Node* key) { return slots_[Find(key)].entry.value; }

    // Adds a new key at the end; throws std::invalid_argument when the key is already present.
    void Add(const Node* key, V value) {
        if (Contains(key)) {
            throw std::invalid_argument("NodeMap::Add: node " + Describe(key) + " is already a key");
        }
        index_.emplace(key, slots_.size());
        slots_.push_back(Slot{Entry{key, std::move(value)}, true});
    }

    // Removes `key`; returns false when it was absent.
    bool Remove(const Node* key) {
        const auto it = index_.find(key);
        if (it == index_.end()) return false;
        slots_[it->second].live = false;
        index_.erase(it);
        return true;
    }

    void Clear() {
        slots_.clear();
        index_.clear();
    }

    // The keys in insertion order.
    std::vector<const Node*> Keys() const {
        std::vector<const Node*> keys;
        keys.reserve(Count());
        for (const Entry& e : *this) keys.push_back(e.key);
        return keys;
    }

    const_iterator begin() const { return const_iterator(&slots_, 0); }
    const_iterator end() const { return const_iterator(&slots_, slots_.size()); }

private:
    static std::string Describe(const Node* key) { return key == nullptr ? "(none)" : std::to_string(key->ID); }

    std::size_t Find(const Node* key) const {
        const auto it = index_.find(key);
        if (it == index_.end()) throw std::out_of_range("NodeMap::At: node " + Describe(key) + " is not a key");
        return it->second;
    }

    std::vector<Slot> slots_;
    std::unordered_map<const Node*, std::size_t> index_;
};

}  // namespace dangle
