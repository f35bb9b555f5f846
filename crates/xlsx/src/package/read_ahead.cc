/*
 * Reads a source on a thread of its own, so that the next bytes are being fetched while the caller
 * works on the last ones. fill puts filled pieces at the back of ready_, read copies from the
 * front and hands used buffers back through spare_. Both queues and the flags are guarded by
 * lock_, and the source is called without it.
 */
#include "package/read_ahead.h"

#include <algorithm>
#include <cstring>

namespace cellwright_xlsx::package {

ReadAhead::ReadAhead(Source source) : source_(std::move(source)) {
  thread_ = std::jthread([this] { fill(); });
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard lock(lock_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_ = std::jthread();  // joins
}

void ReadAhead::fill() {
  while (true) {
    Piece piece;
    {
      std::unique_lock lock(lock_);
      // Set under the lock before waiting, so the reader can skip the notification when nobody
      // waits without losing a wake-up.
      filler_waits_ = true;
      changed_.wait(lock, [&] { return stop_ || ready_.size() < kPieces; });
      filler_waits_ = false;
      if (stop_) return;
      if (!spare_.empty()) {
        piece = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    // A buffer from spare_ still has its full size; only a new piece is allocated here.
    if (piece.bytes.empty()) piece.bytes.resize(kPieceBytes);
    piece.size = piece.taken = 0;
    // A piece is filled whole, as one call of the source with a piece's room would fill it.
    while (piece.size < piece.bytes.size()) {
      auto got = source_(std::span<std::uint8_t>(piece.bytes).subspan(piece.size));
      if (!got) {
        piece.failure = got.error();
        piece.last = true;
        break;
      }
      if (*got == 0) {
        piece.last = true;
        break;
      }
      piece.size += *got;
      std::lock_guard lock(lock_);
      // Checked after each source call, so destruction waits for one call at most, not a whole
      // piece.
      if (stop_) return;
    }
    const bool last = piece.last;
    bool wake = false;
    {
      std::lock_guard lock(lock_);
      ready_.push_back(std::move(piece));
      wake = reader_waits_;
    }
    if (wake) changed_.notify_all();
    if (last) return;
  }
}

Result<std::size_t> ReadAhead::read(std::span<std::uint8_t> out) {
  std::unique_lock lock(lock_);
  if (ended_) return std::size_t{0};
  std::size_t n = 0;
  while (n < out.size()) {
    reader_waits_ = true;
    changed_.wait(lock, [&] { return !ready_.empty(); });
    reader_waits_ = false;
    Piece& front = ready_.front();
    if (front.taken < front.size) {
      const std::size_t m = std::min(out.size() - n, front.size - front.taken);
      std::memcpy(out.data() + n, front.bytes.data() + front.taken, m);
      front.taken += m;
      n += m;
      // The last piece stays at the front even when used up, so the end or failure it carries is
      // still found.
      if (front.taken < front.size || front.last) continue;
    } else if (front.last) {
      // The bytes first; the end or the failure on the next call.
      if (n > 0) return n;
      ended_ = true;
      if (front.failure) return *front.failure;
      return std::size_t{0};
    }
    // Only pieces without last set get here, so a reused one brings no old failure or end mark.
    spare_.push_back(std::move(front));
    ready_.pop_front();
    if (filler_waits_) changed_.notify_all();
  }
  return n;
}

}  // namespace cellwright_xlsx::package
