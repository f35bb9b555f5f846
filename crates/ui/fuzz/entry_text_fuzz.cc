// Any entry text, with the caret anywhere: the reference scan gives in-bounds, ordered spans
// with colour slots 0 to 7, F4 keeps the caret inside the new text, pointing and completion
// keep the caret on a character boundary, and the Spanish formula language converts it
// without failing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "cellwright_model/workbook.h"
#include "plv_base/utf8.h"
#include "cellwright_ui/editor.h"
#include "cellwright_ui/formula_locale.h"

namespace {

void check_caret(const cellwright_ui::editor::EditState& e) {
  const std::size_t b = e.byte_caret();
  if (b > e.text.size()) __builtin_trap();
  if (b < e.text.size() && (static_cast<unsigned char>(e.text[b]) & 0xC0) == 0x80) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 8192) return 0;
  namespace editor = cellwright_ui::editor;
  const std::size_t caret = data[0] | (static_cast<std::size_t>(data[1]) << 8);
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  // An entry only ever holds UTF-8: typed text comes through the toolkit and
  // cell text through the readers, which both check it.
  if (!plv_base::utf8::valid(text)) return 0;

  std::size_t last_start = 0;
  for (const auto& r : editor::formula_refs(text)) {
    if (r.start >= r.end || r.end > text.size() || r.start < last_start || r.slot >= 8)
      __builtin_trap();
    if (r.range.start.row > r.range.end.row || r.range.start.col > r.range.end.col)
      __builtin_trap();
    last_start = r.start;
  }
  if (auto cycled = editor::cycle_reference(text, caret % (text.size() + 1))) {
    if (cycled->second > cycled->first.size()) __builtin_trap();
  }

  editor::EditState e = editor::EditState::make(0, 0, 0, text, true, false);
  e.set_byte_caret(caret);
  check_caret(e);
  (void)e.current_function();
  if (e.can_point()) {
    e.insert_ref("B2");
    check_caret(e);
  }
  e.update_autocomplete({"SUM", "SUMIF", "VLOOKUP"});
  if (e.candidates.size() > editor::kMaxCandidates) __builtin_trap();
  if (e.accept_autocomplete()) check_caret(e);

  static const cellwright_model::workbook::Workbook wb;
  for (bool spanish : {false, true}) {
    (void)cellwright_ui::formula_locale::display(text, spanish, wb, 0);
    const auto stored = cellwright_ui::formula_locale::canonical(text, spanish, wb, 0, 0, 0);
    if (!spanish && std::get<std::string>(stored) != text) __builtin_trap();
  }
  return 0;
}
