#pragma once
// A part inflated on a thread of its own a few pieces ahead of its reader, so that inflating
// (serial by nature) runs alongside the parsing of what came before instead of between its
// steps. It holds at most kPieces pieces of kPieceBytes besides what the reader holds.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "cellwright_xlsx/error.h"

namespace cellwright_xlsx::package {

class ReadAhead {
 public:
  // Fills its buffer and gives how many bytes it wrote, 0 at the end (PartReader::read).
  using Source = std::function<Result<std::size_t>(std::span<std::uint8_t>)>;
  static constexpr std::size_t kPieceBytes = 64 << 10;
  // 2 MiB: a large sheet's reader takes its text a window of up to 1 MiB at a time, and
  // the inflating thread, which shares the cores with the scanning ones, falls behind in a
  // window's busiest part. Twelve pieces (768 KiB) ahead left the reader waiting for it
  // at the start of nearly every window while the scanning threads idled; 4 MiB read the
  // mixed 100,000-row sheet no faster than 2.
  static constexpr std::size_t kPieces = 32;

  // `source` is called on the read-ahead thread alone until this object is destroyed.
  explicit ReadAhead(Source source);
  // Stops the thread once its current call of the source returns.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The source's bytes in order, as the source itself gives them: a call fills `out` as far
  // as the part goes (0 at the end), and a failure comes after the bytes read before it.
  Result<std::size_t> read(std::span<std::uint8_t> out);

 private:
  struct Piece {
    std::vector<std::uint8_t> bytes;
    std::size_t size = 0;
    std::size_t taken = 0;
    bool last = false;               // nothing follows: the end, or the failure below
    std::optional<IoError> failure;  // after the piece's bytes
  };
  void fill();

  Source source_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Piece> ready_;
  std::vector<Piece> spare_;
  bool stop_ = false;
  bool ended_ = false;  // the reader has seen the last piece
  // Who waits on `changed_`, so that neither side wakes the other needlessly.
  bool filler_waits_ = false;
  bool reader_waits_ = false;
  std::jthread thread_;
};

}  // namespace cellwright_xlsx::package
