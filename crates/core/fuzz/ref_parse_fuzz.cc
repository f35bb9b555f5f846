// Reference parsing and typed-input recognition on arbitrary bytes: nothing
// may crash, and whatever is accepted must print back to the same thing.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cellwright_core/cell_ref.h"
#include "cellwright_core/compare.h"
#include "cellwright_core/parse.h"
#include "cellwright_core/range_ref.h"

namespace {

// Aborts instead of using assert, so the checks also hold in builds with NDEBUG, and the fuzzer
// sees a failure as a crash.
void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace addr = cellwright_core::addr;
  namespace parse = cellwright_core::parse;
  using cellwright_core::date::DateSystem;

  // The bytes have no closing NUL, so the length has to travel with them.
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (const auto p = addr::parse_a1_prefix(text)) {
    check(p->row <= addr::kMaxRow && p->col <= addr::kMaxCol);
    // An accepted prefix must have consumed something.
    check(p->rest.size() < text.size());
  }
  if (const auto c = addr::CellRef::parse(text)) {
    check(c->is_valid());
    // Compares cells, not texts: "$B$1" is accepted but prints as "B1".
    check(addr::CellRef::parse(c->a1()) == c);
  }
  if (const auto r = addr::RangeRef::parse(text)) {
    // Corners must come out ordered, whichever way they were typed; a valid end then implies a
    // valid start.
    check(r->start.row <= r->end.row && r->start.col <= r->end.col);
    check(r->end.is_valid());
    check(addr::RangeRef::parse(r->a1()) == r);
    check(r->contains_range(*r));
    check(r->intersection(*r) == r);
  }
  if (const auto col = addr::letters_to_col(text)) check(*col <= addr::kMaxCol);

  for (DateSystem sys : {DateSystem::D1900, DateSystem::D1904}) {
    const auto rec = parse::parse_input(text, sys);
    if (rec.value.is_number()) {
      check(std::isfinite(rec.value.as_number()));
      // Negative zero equals 0, so only the sign bit can reveal it.
      check(!(rec.value.as_number() == 0 && std::signbit(rec.value.as_number())));
    }
    if (rec.value.is_text()) {
      check(cellwright_core::value::compare(rec.value, rec.value) == 0);
    }
    (void)parse::parse_number_text_in(text, sys);
    if (const auto d = parse::parse_date(text, sys)) {
      check(d->serial >= 0 && d->serial <= 2958465);
    }
  }
  if (const auto t = parse::parse_time(text)) check(t->fraction >= 0);
  (void)parse::month_from_name(text);
  // Rejected input is a normal result; only a failed check or a crash counts as a finding.
  return 0;
}
