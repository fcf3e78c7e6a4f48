#pragma once
// A ring over a fixed sequence of items: `Next` and `Previous` step through it without end.
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace dangle {

template <class T>
class CircularArray {
public:
    // Copies the items. A ring needs at least one item: none throws std::invalid_argument.
    explicit CircularArray(std::vector<T> items) : array_(std::move(items)), count_(array_.size()) {
        if (count_ == 0) throw std::invalid_argument("CircularArray: needs at least one item, got none");
    }
    CircularArray(std::initializer_list<T> items) : CircularArray(std::vector<T>(items)) {}

    // Steps forward, wrapping after the last item; the first call returns the first item.
    const T& Next() {
        index_ = (index_ + 1) % static_cast<std::ptrdiff_t>(count_);
        return array_[static_cast<std::size_t>(index_)];
    }
    // Steps back, wrapping before the first item; a first call returns the last item.
    const T& Previous() {
        --index_;
        if (index_ < 0) index_ = static_cast<std::ptrdiff_t>(count_) - 1;
        return array_[static_cast<std::size_t>(index_)];
    }

    // The current position: -1 before the first step.
    std::ptrdiff_t Index() const { return index_; }
    std::size_t Count() const { return count_; }
    const std::vector<T>& Items() const { return array_; }

private:
    std::vector<T> array_;
    std::ptrdiff_t index_ = -1;
    std::size_t count_ = 0;
};

}  // namespace dangle
