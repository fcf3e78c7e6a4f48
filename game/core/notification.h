#pragma once
// A multicast notification without arguments: subscribers join and leave; raising it calls every
// subscriber once, in the order they joined. Subscribers may join or leave while it is raised; a
// subscriber that leaves during a raise is not called later in that raise.
#include <cstdint>
#include <functional>
#include <vector>

namespace dangle {

class Notification {
public:
    using Token = uint64_t;

    Token Add(std::function<void()> fn) {
        const Token t = ++lastToken_;
        subscribers_.push_back({t, std::move(fn)});
        return t;
    }
    void Remove(Token token) {
        for (auto& s : subscribers_)
            if (s.token == token) s.fn = nullptr;
        Compact();
    }
    void Clear() {
        for (auto& s : subscribers_) s.fn = nullptr;
        Compact();
    }
    bool Empty() const { return Count() == 0; }
    size_t Count() const {
        size_t n = 0;
        for (const auto& s : subscribers_)
            if (s.fn) ++n;
        return n;
    }
    void Invoke() {
        ++raising_;
        const size_t n = subscribers_.size();
        for (size_t i = 0; i < n && i < subscribers_.size(); ++i) {
            if (subscribers_[i].fn) {
                auto fn = subscribers_[i].fn;  // keeps the callable alive if it removes itself
                fn();
            }
        }
        --raising_;
        Compact();
    }

private:
    struct Subscriber {
        Token token;
        std::function<void()> fn;
    };
    void Compact() {
        if (raising_ > 0) return;
        std::erase_if(subscribers_, [](const Subscriber& s) { return !s.fn; });
    }
    std::vector<Subscriber> subscribers_;
    Token lastToken_ = 0;
    int raising_ = 0;
};

}  // namespace dangle
