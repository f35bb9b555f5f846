/*
 * Words read errors for the user, gathers the warnings of a read and counts what it takes in
 * against its limits. A warning is dropped when the list is full or already holds the same text.
 * The Budget methods each add to their own counter through bounded, whose error the sheet reader
 * passes up to end the read.
 */
#include <algorithm>
#include <cstddef>
#include <string>

#include "cellwright_xlsx/error.h"

namespace cellwright_xlsx {

std::string IoError::display() const {
  switch (kind_) {
    case Kind::Zip:
      return "the file is not a valid zip package: " + message_;
    case Kind::Xml:
      return "the file contains invalid XML: " + message_;
    case Kind::Invalid:
      return "the file is not a valid spreadsheet: " + message_;
    case Kind::TooLarge:
      break;
  }
  return "the file is too large: " + message_;
}

void ReadReport::warn(std::string text) {
  // The set makes the duplicate check constant time; the list keeps the order.
  if (warnings_.size() >= kMaxWarnings || seen_.count(text)) return;
  seen_.insert(text);
  warnings_.push_back(std::move(text));
}

void ReadReport::warn_at(std::size_t position, std::string text) {
  if (warnings_.size() >= kMaxWarnings || seen_.count(text)) return;
  seen_.insert(text);
  // A position past the end is clamped: with 3 warnings listed, a position of 10 inserts at index
  // 3, which appends.
  const auto at = static_cast<std::ptrdiff_t>(std::min(position, warnings_.size()));
  warnings_.insert(warnings_.begin() + at, std::move(text));
}

namespace {
Status bounded(std::uint64_t& counter, std::uint64_t n, std::uint64_t limit, const char* what) {
  // The count is raised before the test, so a limit of 5 lets the fifth item through and fails on
  // the sixth.
  counter += n;
  if (counter > limit) {
    return IoError::too_large("more than " + std::to_string(limit) + " " + what);
  }
  return ok_status();
}
}  // namespace

Status Budget::add_sheet() { return bounded(sheets, 1, limits.sheets, "sheets"); }
Status Budget::add_shared_string() {
  return bounded(shared_strings, 1, limits.shared_strings, "shared strings");
}
Status Budget::add_formula_nodes(std::uint64_t n) {
  return bounded(formula_nodes, n, limits.formula_nodes, "formula nodes");
}
Status Budget::add_feature_items(std::uint64_t n) {
  return bounded(feature_items, n, limits.feature_items, "ranges and cells in sheet features");
}
Status Budget::add_cell() { return bounded(cells, 1, limits.cells, "cells"); }
Status Budget::add_feature_bytes(std::uint64_t n) {
  return bounded(feature_bytes, n, limits.feature_bytes, "bytes of text in sheet features");
}

}  // namespace cellwright_xlsx
