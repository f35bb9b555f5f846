#pragma once
// A one-pointer handle to an immutable value shared through an atomic reference count. Cells
// hold their formula through it, which keeps a stored cell at 40 bytes.

#include <atomic>
#include <cstdint>
#include <utility>

namespace cellwright_model {

template <class T>
class Shared {
 public:
  Shared() noexcept = default;
  template <class... Args>
  static Shared make(Args&&... args) {
    Shared s;
    s.node_ = new Node(std::forward<Args>(args)...);
    return s;
  }

  Shared(const Shared& o) noexcept : node_(o.node_) {
    if (node_) node_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  Shared(Shared&& o) noexcept : node_(std::exchange(o.node_, nullptr)) {}
  Shared& operator=(const Shared& o) noexcept {
    Shared(o).swap(*this);
    return *this;
  }
  Shared& operator=(Shared&& o) noexcept {
    Shared(std::move(o)).swap(*this);
    return *this;
  }
  ~Shared() { release(); }

  void reset() noexcept { Shared().swap(*this); }
  void swap(Shared& o) noexcept { std::swap(node_, o.node_); }

  explicit operator bool() const noexcept { return node_ != nullptr; }
  const T* get() const noexcept { return node_ ? &node_->value : nullptr; }
  const T& operator*() const noexcept { return node_->value; }
  const T* operator->() const noexcept { return &node_->value; }
  // Number of handles to the value (0 for an empty handle).
  std::uint32_t use_count() const noexcept {
    return node_ ? node_->refs.load(std::memory_order_acquire) : 0;
  }
  bool same(const Shared& o) const noexcept { return node_ == o.node_; }

 private:
  struct Node {
    template <class... Args>
    explicit Node(Args&&... args) : value(std::forward<Args>(args)...) {}
    std::atomic<std::uint32_t> refs{1};
    const T value;
  };

  void release() noexcept {
    if (node_ && node_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete node_;
    node_ = nullptr;
  }

  Node* node_ = nullptr;
};

}  // namespace cellwright_model
