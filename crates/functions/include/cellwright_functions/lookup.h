// Lookup functions (VLOOKUP, HLOOKUP, LOOKUP, MATCH, XLOOKUP, XMATCH, INDEX,
// ROWS, COLUMNS, TRANSPOSE, ADDRESS) and the search primitives they share.
// They work on values: a range arrives as an Array of its cells. The
// namespace is `lookups` because `cellwright_functions::lookup` is the
// registry's name search.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_functions/util.h"

namespace cellwright_functions::lookups {

std::vector<FunctionSpec> specs();

// A search outcome; positions count from 0.
struct Found {
  bool found = false;
  std::size_t pos = 0;
  friend bool operator==(const Found&, const Found&) = default;
};

// The lookup value: the first argument's scalar; an Error ends the function,
// Empty reads as the number 0.
util::Res<Value> needle(Args args);

// First (last, with `reverse`) value equal to the needle; wildcards only when
// allowed and the needle is a text holding them.
Found find_exact(const Value& needle, std::span<const Value> values, bool allow_wildcards, bool reverse);

// Approximate search on sorted data: the last value equal to the needle, else
// the largest below it (smallest above it, `descending`); values of another
// kind than the needle's are stepped over.
Found bsearch_last(const Value& needle, std::span<const Value> values, bool descending);

// Exact binary search: the first position that does not order before the
// needle, when the value there equals it.
Found bsearch_exact(const Value& needle, std::span<const Value> values, bool descending);

// The search of XLOOKUP and XMATCH; a bad mode gives #VALUE!.
util::Res<Found> xsearch(const Value& needle, std::span<const Value> values, std::int64_t match_mode,
                         std::int64_t search_mode);

// VLOOKUP (vertical) and HLOOKUP.
// `shared` (may be null) lends the recalculation's shared table indexes.
util::Res<Value> vh_lookup(Args args, bool vertical, SharedWork* shared = nullptr);

// A sheet name as it stands before "!" in an address: quoted when needed.
std::string quote_sheet(std::string_view name);

}  // namespace cellwright_functions::lookups
