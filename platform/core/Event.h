#pragma once
// A multicast event with add and remove, for the few places that need more than one subscriber.
#include <functional>
#include <utility>
#include <vector>

namespace tb {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    int add(Handler handler) {
        int id = nextId_++;
        handlers_.emplace_back(id, std::move(handler));
        return id;
    }
    void remove(int id) {
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    bool hasSubscribers() const { return !handlers_.empty(); }
    size_t size() const { return handlers_.size(); }

    void raise(Args... args) const {
        auto copy = handlers_; // a handler may unsubscribe while being called
        for (auto& [id, handler] : copy) handler(args...);
    }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int nextId_ = 1;
};

} // namespace tb
