// Parses arbitrary bytes as a number-format code and renders a handful of
// values through it, in both date systems, as numbers and as text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "cellwright_numfmt/decimal.h"
#include "cellwright_numfmt/number_format.h"
#include "cellwright_numfmt/parse.h"
#include "cellwright_numfmt/render.h"

// Results are thrown away and 0 is always returned: a finding shows up as a crash, a hang or a
// sanitizer report, not as a wrong text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The view covers exactly `size` bytes, which may include zero bytes and invalid UTF-8.
  const std::string_view code(reinterpret_cast<const char*>(data), size);
  const auto format = cellwright_numfmt::NumberFormat::parse(code);
  (void)format.kind();
  // Both signs of zero, the smallest subnormal double and the largest finite one are included;
  // infinities and NaN are left out because format_number expects finite input.
  static const double kValues[] = {0.0,
                                   -0.0,
                                   1.0,
                                   -1.25,
                                   0.3333,
                                   45292.75,
                                   1234567.891,
                                   1e-300,
                                   5e-324,
                                   2958465.999999,
                                   1e15,
                                   -9.99999999999999e307,
                                   std::numeric_limits<double>::max()};
  // The width for the General text comes from the input length and stays within 0 to 39: 45 bytes
  // give width 5.
  for (double x : kValues) {
    (void)format.format_number(false, x);
    (void)format.format_number(true, x);
    (void)cellwright_numfmt::decimal::format_general_fit(static_cast<std::uint32_t>(size % 40), x);
  }
  (void)format.format_text(code.substr(0, 16));

  // The steps on their own, without the length limit of whole codes.
  if (size <= 4096) {
    // The input goes in as one section without being split, so even a ";" reaches the tokenizer.
    const auto section =
        cellwright_numfmt::parse::analyze(cellwright_numfmt::parse::tokenize(code));
    // No negative values here, since render_number takes a magnitude.
    for (double x : {0.0, 2.5, 45292.5}) {
      // Each renderer is given only sections of the kind that analyze() chose for it.
      switch (section.kind) {
        case cellwright_numfmt::parse::SectionKind::Number:
          (void)cellwright_numfmt::render::render_number(section, x);
          break;
        case cellwright_numfmt::parse::SectionKind::Date:
          (void)cellwright_numfmt::render::render_date(section, false, x);
          break;
        case cellwright_numfmt::parse::SectionKind::Text:
          (void)cellwright_numfmt::render::render_text(section, "t");
          break;
        case cellwright_numfmt::parse::SectionKind::General:
          (void)cellwright_numfmt::render::render_general(section, 11, x);
          break;
      }
    }
  }
  return 0;
}
