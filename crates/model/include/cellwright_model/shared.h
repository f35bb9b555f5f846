#pragma once
// A one-pointer handle to an immutable value shared through an atomic reference count. Cells
// hold their formula through it, which keeps a stored cell at 40 bytes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace cellwright_model {

template <class T>
class Shared {
  struct Node;
  struct Header;

 public:
  Shared() noexcept = default;
  template <class... Args>
  static Shared make(Args&&... args) {
    Shared s;
    s.node_ = new Node(std::forward<Args>(args)...);
    return s;
  }

  // Makes values in blocks of up to `capacity`, one allocation each, for the
  // many values of one edit (a filled column's formulas): a block goes back
  // when the last value made in it and the maker have gone. The handles are
  // the same as make()'s.
  class Maker {
   public:
    explicit Maker(std::uint32_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}
    Maker(const Maker&) = delete;
    Maker& operator=(const Maker&) = delete;
    ~Maker() { leave(); }

    template <class... Args>
    Shared make(Args&&... args) {
      if (block_ == nullptr || used_ == capacity_) {
        leave();
        void* raw = ::operator new (kHeader + std::size_t{capacity_} * sizeof(Node));
        // Every place holds the block, and the maker one more until it leaves:
        // the places it never fills are given up then.
        block_ = new (raw) Header{{capacity_ + 1}};
        used_ = 0;
      }
      Node* n = new (nodes(block_) + used_) Node(std::forward<Args>(args)...);
      n->place = ++used_;
      Shared s;
      s.node_ = n;
      return s;
    }

   private:
    void leave() {
      if (block_ != nullptr) drop(block_, capacity_ - used_ + 1);
      block_ = nullptr;
    }
    Header* block_ = nullptr;
    std::uint32_t used_ = 0;
    std::uint32_t capacity_;
  };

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
    // 0 for a node allocated alone, else its place in its maker's block
    // (from 1): it sits in the padding after the count.
    std::uint32_t place = 0;
    const T value;
  };
  // A maker's block: the count of what still holds it, then the nodes.
  struct Header {
    std::atomic<std::uint32_t> live;
  };
  static constexpr std::size_t kHeader =
      (sizeof(Header) + alignof(Node) - 1) / alignof(Node) * alignof(Node);
  static_assert(alignof(Node) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  static Node* nodes(Header* h) {
    return std::launder(reinterpret_cast<Node*>(reinterpret_cast<char*>(h) + kHeader));
  }
  static void drop(Header* h, std::uint32_t holds) noexcept {
    if (h->live.fetch_sub(holds, std::memory_order_acq_rel) == holds) {
      h->~Header();
      ::operator delete(h);
    }
  }

  void release() noexcept {
    if (node_ && node_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      if (node_->place == 0) {
        delete node_;
      } else {
        auto* h = reinterpret_cast<Header*>(reinterpret_cast<char*>(node_) -
                                            std::size_t{node_->place - 1} * sizeof(Node) - kHeader);
        node_->~Node();
        drop(h, 1);
      }
    }
    node_ = nullptr;
  }

  Node* node_ = nullptr;
};

}  // namespace cellwright_model
