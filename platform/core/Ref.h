#pragma once
// Weak references to scene objects and components. A reference reads as none once its target has
// been destroyed (at the end of the frame of the destroy request), so "exists" tests behave like the
// game code expects: `if (gun) gun->Fire();`.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace tb {

// Gives each scene object and component a life token that references watch.
class Lifetime {
public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    // A copy is a new life: references to the original never see the copy.
    Lifetime(const Lifetime&) : token_(std::make_shared<char>(0)) {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    virtual ~Lifetime() = default;

    bool alive() const { return token_ != nullptr; }
    std::weak_ptr<char> lifeToken() const { return token_; }

protected:
    void endLife() { token_.reset(); }

private:
    std::shared_ptr<char> token_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) token_ = target->lifeToken();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> token_;
};

// Wraps run-time state that a template copy must not share (handles to engine resources): a copy
// of a component starts with a fresh, default value here.
template <class T>
struct NotCopied {
    T value{};
    NotCopied() = default;
    NotCopied(const NotCopied&) : value{} {}
    NotCopied& operator=(const NotCopied&) { return *this; }
    T* operator->() { return &value; }
    const T* operator->() const { return &value; }
};

} // namespace tb
