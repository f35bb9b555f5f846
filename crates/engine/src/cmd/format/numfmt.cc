// The Number group: category codes, fixed button codes and the decimal-place steps.
#include <array>

#include "cellwright_core/number_text.h"
#include "cmd/format/format.h"

namespace cellwright_engine::cmd::format {

using cellwright_core::value::Value;

namespace {

// Sets number formats by category name, by explicit code or by adding and removing decimal places.
// number_format and decimals each work out one code and pass it to set_fmt, which gives it to the
// target cells through restyle. For decimals the code comes from the active cell: adjust_decimals
// splits its format at semicolons and adjust_section changes each part.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kCodes = {{
    {"General", "General"},
    {"Number", "0.00"},
    {"Currency", R"("$"#,##0.00)"},
    {"Accounting", R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))"},
    {"Comma", R"(_(* #,##0.00_);_(* \(#,##0.00\);_(* "-"??_);_(@_))"},
    {"Short Date", "m/d/yyyy"},
    {"Long Date", "[$-F800]dddd, mmmm dd, yyyy"},
    {"Time", "[$-F400]h:mm:ss AM/PM"},
    {"Percentage", "0.00%"},
    {"Fraction", "# ?/?"},
    {"Scientific", "0.00E+00"},
    {"Text", "@"},
}};

// Finds the last digit placeholder `p` and the first decimal point `d`, then adds or removes one
// place after `p`. Only the sign of `step` matters here, not its size.
std::string adjust_section(std::string s, int step) {
  bool quoted = false;
  bool bracketed = false;
  std::optional<std::size_t> p;
  std::optional<std::size_t> d;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // Quoted text and bracketed parts are passed over, so the zeros in "[$-F800]" do not count as
    // digits.
    if (quoted) {
      if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') {
      quoted = true;
      continue;
    }
    if (c == '[') {
      bracketed = true;
      continue;
    }
    if (c == ']') {
      bracketed = false;
      continue;
    }
    if (bracketed) continue;
    if (c == '0' || c == '#' || c == '?') {
      p = i;
    } else if (c == '.') {
      if (!d) d = i;
    } else if (c == 'E' || c == 'e') {
      // Stops at the exponent so that the places before it change: "0.00E+00" becomes "0.000E+00".
      break;
    }
  }
  // A section without digits, such as "@", is returned unchanged.
  if (!p) return s;
  if (step > 0) {
    // "0.00" becomes "0.000"; with no point yet, "0" becomes "0.0".
    s.insert(*p + 1, d ? "0" : ".0");
    return s;
  }
  if (d && *p > *d) {
    s.erase(*p, 1);
    // If that was the last decimal, the point goes too: in "0.0" `p` is 2 and `d` is 1, so the
    // result is "0" rather than "0.".
    if (*p == *d + 1) s.erase(*d, 1);
  }
  return s;
}

}  // namespace

std::string format_code_for(std::string_view name) {
  for (const auto& [n, code] : kCodes) {
    if (n == name) return std::string(code);
  }
  // A name not in the table is taken to be a format code itself.
  return std::string(name);
}

std::string adjust_decimals(std::string_view code, const Value& value, int step) {
  if (code == "General") {
    const std::string t = value.is_number() ? cellwright_core::value::number_to_text(value.as_number())
                                            : std::string();
    const auto dot = t.find('.');
    // General has no placeholders to count, so the decimals in the value's text are used. 1.25 has
    // two, so a step of 1 gives "0.000" and a step of -1 gives "0.0". A value that is not a number
    // counts as having none.
    const long e = dot == std::string::npos ? 0 : static_cast<long>(t.size() - dot - 1);
    const long k = e + step;
    if (k <= 0) return "0";
    return "0." + std::string(static_cast<std::size_t>(k), '0');
  }
  std::string out;
  std::size_t start = 0;
  while (true) {
    const auto semi = code.find(';', start);
    const auto piece = code.substr(start, semi == std::string_view::npos ? std::string_view::npos
                                                                         : semi - start);
    // Sections change together, so "0.00;(0.00)" becomes "0.000;(0.000)". Empty sections and their
    // semicolons are kept.
    out += adjust_section(std::string(piece), step);
    if (semi == std::string_view::npos) break;
    out += ';';
    start = semi + 1;
  }
  return out;
}

Result set_fmt(Session& session, const Json& params, std::string code) {
  const cellwright_model::style::NumFmtCode shared(std::move(code));
  return restyle(session, params, [shared](Style& s) { s.num_fmt = shared; });
}

Result number_format(Session& session, const Json& params) {
  std::string code;
  // `code` wins over `format` and is used as it stands, without the table lookup.
  if (auto c = str_param(params, "code")) {
    code = std::string(*c);
  } else if (auto f = str_param(params, "format")) {
    code = format_code_for(*f);
  } else {
    return bad("home.numberFormat", std::string_view("missing `format` or `code`"));
  }
  return set_fmt(session, params, std::move(code));
}

Result decimals(Session& session, const Json& params, int step) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  const Sheet* sheet = wb.sheet(wb.active_sheet);
  if (sheet == nullptr) return EngineError::no_workbook();
  const auto& at = doc->selection.active;
  // The code and value come from the active cell only. The adjusted code then replaces the format
  // of all target cells, whatever they had before.
  const std::string& code = wb.styles.get(sheet->style_id(at.row, at.col)).num_fmt.text();
  return set_fmt(session, params, adjust_decimals(code, sheet->value(at.row, at.col), step));
}

}  // namespace cellwright_engine::cmd::format
