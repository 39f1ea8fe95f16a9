#pragma once
// A bounded single-producer single-consumer queue without locks: one thread pushes, one other
// thread pops. Used to hand commands from the main thread to the audio thread and finished clips
// back. Elements are moved in and out, so the consumer never copies (or frees) what it takes.
#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

namespace tb {

template <class T>
class SpscRing {
public:
    // Holds capacity elements; capacity is rounded up to a power of two.
    explicit SpscRing(std::size_t capacity) {
        std::size_t n = 2;
        while (n < capacity) n <<= 1;
        mask_ = n - 1;
        slots_ = std::make_unique<T[]>(n);
    }

    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    std::size_t capacity() const { return mask_ + 1; }

    // Producer side. False when full (the value is left untouched).
    bool push(T&& value) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - headCache_ > mask_) {
            headCache_ = head_.load(std::memory_order_acquire);
            if (tail - headCache_ > mask_) return false;
        }
        slots_[tail & mask_] = std::move(value);
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer side. False when empty.
    bool pop(T& out) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tailCache_) {
            tailCache_ = tail_.load(std::memory_order_acquire);
            if (head == tailCache_) return false;
        }
        out = std::move(slots_[head & mask_]);
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    // Approximate from either side; exact when the other side is idle.
    bool empty() const { return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire); }

private:
    std::unique_ptr<T[]> slots_;
    std::size_t mask_ = 0;
    alignas(64) std::atomic<std::size_t> head_{0}; // next to pop; written by the consumer
    std::size_t tailCache_ = 0;                    // consumer's view of tail_
    alignas(64) std::atomic<std::size_t> tail_{0}; // next to fill; written by the producer
    std::size_t headCache_ = 0;                    // producer's view of head_
};

} // namespace tb
