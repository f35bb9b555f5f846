// Page Setup in one step, and the checked readers of page-setup values that it shares with
// the single-purpose page-layout commands. Every value is read before anything changes, so
// a refused parameter leaves the sheet as it was.
#include <algorithm>
#include <cmath>

#include "cellwright_core/cell_ref.h"
#include "cellwright_core/json.h"
#include "cellwright_model/features_json.h"
#include "cmd/frame.h"
#include "cmd/print/print.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::print {

namespace {

using cellwright_model::features::Orientation;
constexpr std::string_view kCommand = "pageLayout.pageSetup";

// A break value: a non-negative integer number or a run of digits with an optional "+".
std::optional<std::uint64_t> break_number(const Json& v) {
  // Unsigned is tested first because the signed test also accepts unsigned values, and one above
  // the signed 64-bit range would not survive that conversion.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    return i >= 0 ? std::optional<std::uint64_t>(i) : std::nullopt;
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // The upper bound keeps the cast in range and whole numbers exact. 3.0 is taken as 3, while
    // 3.5 and NaN are refused.
    if (d >= 0 && d <= 1e15 && std::floor(d) == d) return static_cast<std::uint64_t>(d);
    return std::nullopt;
  }
  if (!v.is_string()) return std::nullopt;
  std::string_view t = plv_base::utf8::trim_white_space(v.get_ref<const std::string&>());
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  // Twelve digits at most keep the sum below far inside 64 bits. The sign is already gone, so a
  // lone "+" ends here as empty text.
  if (t.empty() || t.size() > 12) return std::nullopt;
  std::uint64_t n = 0;
  for (const char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

// Sorting comes first because std::unique only drops neighbours that are equal: 7, 3, 7 becomes 3,
// 7.
std::vector<std::uint32_t> sorted_unique(std::vector<std::uint32_t> v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// A range parameter after its sheet prefix is dropped.
std::optional<RangeRef> range_text(std::string_view text) {
  return RangeRef::parse(split_sheet(text).rest);
}

using Span = std::optional<std::pair<std::uint32_t, std::uint32_t>>;

// titleRows and titleCols: null or empty text clears, a range sets, anything else refuses.
plv_base::Result<Span, std::string> read_titles(const Json& v, bool rows) {
  const std::string_view key = rows ? "titleRows" : "titleCols";
  // An empty Span is a successful result meaning "clear the titles", distinct from the error text
  // returned for bad input.
  if (v.is_null()) return Span{};
  if (!v.is_string())
    return "`" + std::string(key) + "` must be text like \"" + (rows ? "1:2" : "A:B") + "\"";
  const std::string& text = v.get_ref<const std::string&>();
  if (plv_base::utf8::trim_white_space(text).empty()) return Span{};
  const auto r = range_text(text);
  if (!r)
    return "`" + std::string(key) + "` is not a " + (rows ? "row" : "column") + " range: `" + text +
           "`";
  // Only one axis of the parsed range is kept. "B3:D5" gives its rows for titleRows and its
  // columns for titleCols, and the other axis is ignored without complaint.
  return Span{rows ? std::pair(r->start.row, r->end.row) : std::pair(r->start.col, r->end.col)};
}

}  // namespace

plv_base::Result<Orientation, std::string> read_orientation(std::string_view text) {
  const std::string lower = plv_base::ascii::lower(text);
  if (lower == "portrait") return Orientation::Portrait;
  if (lower == "landscape") return Orientation::Landscape;
  return "orientation must be portrait or landscape, not `" + std::string(text) + "`";
}

// The result is the caller's own spelling, trimmed, not the folded key: " US Letter " is stored as
// "US Letter". page_geometry can still resolve it because it goes through known_paper too.
plv_base::Result<std::string, std::string> read_paper(std::string_view text) {
  if (!known_paper(text)) return plv_base::fail("unknown paper size `" + std::string(text) + "`");
  return std::string(plv_base::utf8::trim_white_space(text));
}

// Negative and non-finite values are refused, but a large one is quietly cut: 25 becomes 20, the
// same ceiling page_geometry applies.
plv_base::Result<float, std::string> read_margin(std::string_view key, double inches) {
  if (!std::isfinite(inches) || inches < 0)
    return "margin `" + std::string(key) + "` must be a non-negative number of inches";
  return static_cast<float>(std::min(inches, 20.0));
}

// Entries that cannot be used are skipped, not refused. A row number n is stored as n - 1, so 5
// becomes 4. Row 1 is dropped, since it would give 0.
std::vector<std::uint32_t> read_row_breaks(const Json& list) {
  std::vector<std::uint32_t> out;
  if (!list.is_array()) return out;
  // The cap counts entries looked at, not breaks kept, so skipped entries use it up as well.
  const std::size_t count = std::min<std::size_t>(list.size(), 1026);
  for (std::size_t i = 0; i < count; ++i) {
    const auto v = break_number(list[i]);
    if (v && *v >= 2 && *v <= 1048576) out.push_back(static_cast<std::uint32_t>(*v - 1));
  }
  return sorted_unique(std::move(out));
}

// Columns come as letters or as numbers. Numbers lose one as in read_row_breaks, while letters are
// stored just as letters_to_col returns them. Text takes only the letter path and never reaches
// break_number, unlike text in the row list.
std::vector<std::uint32_t> read_col_breaks(const Json& list) {
  std::vector<std::uint32_t> out;
  if (!list.is_array()) return out;
  const std::size_t count = std::min<std::size_t>(list.size(), 1026);
  for (std::size_t i = 0; i < count; ++i) {
    const Json& e = list[i];
    if (e.is_string()) {
      std::string_view t = plv_base::utf8::trim_white_space(e.get_ref<const std::string&>());
      while (!t.empty() && t.front() == '$') t.remove_prefix(1);
      if (const auto col = cellwright_core::addr::letters_to_col(t); col && *col > 0)
        out.push_back(*col);
    } else if (const auto v = break_number(e); v && *v >= 2 && *v <= 16384) {
      out.push_back(static_cast<std::uint32_t>(*v - 1));
    }
  }
  return sorted_unique(std::move(out));
}

// Text that is too long is shortened rather than refused, so a long header or footer never fails
// the command.
std::string cut_hf(std::string_view text) {
  return std::string(plv_base::utf8::prefix(text, kMaxHfChars));
}

// The settings are written with the model's own writer and parsed back, so the reply takes its
// field names and layout from that one place.
Json settings_json(const PrintSettings& settings) {
  std::string text;
  cellwright_core::json::Writer w(text);
  cellwright_model::features::write(w, settings);
  return Json::parse(text);
}

// Parameters are applied in a fixed order to a copy of the sheet's settings, the copy is stored in
// one transaction, and the stored settings are the reply. A parameter that is absent keeps its
// present value. Where parameters overlap, as scale and the fit options do, the later block wins.
Result page_setup(Session& session, const Json& params) {
  auto si_r = target_sheet(session, params);
  if (auto* e = error_of(si_r)) return *e;
  const std::size_t si = std::get<std::size_t>(si_r);
  const Sheet* before = session.active_doc()->workbook->sheet(si);
  if (before == nullptr) return EngineError::no_workbook();
  // This is a copy, so any refusal below just drops it and the sheet is untouched.
  PrintSettings p = before->print;
  const auto refuse = [](const std::string& message) { return bad(kCommand, message); };

  if (const auto t = str_param(params, "orientation")) {
    auto o = read_orientation(*t);
    if (!o.ok()) return refuse(o.error());
    p.orientation = *o;
  }
  if (const Json* t = member(params, "paper"); t && t->is_string()) {
    auto paper = read_paper(t->get_ref<const std::string&>());
    if (!paper.ok()) return refuse(paper.error());
    p.paper = std::move(paper).value();
    p.paper_code.reset();  // the chosen paper replaces the file's own
  }
  const Json* margins = member(params, "margins");
  // A `margins` of the wrong type counts as absent, which leaves the top-level keys in use.
  if (margins && !margins->is_object()) margins = nullptr;
  // This list and kKeys are matched by index, so their order must change together.
  float* fields[6] = {&p.margins.left,   &p.margins.right,  &p.margins.top,
                      &p.margins.bottom, &p.margins.header, &p.margins.footer};
  static constexpr std::string_view kKeys[6] = {"left",   "right",  "top",
                                                "bottom", "header", "footer"};
  for (int i = 0; i < 6; ++i) {
    const Json* v = margins ? member(*margins, kKeys[i]) : nullptr;
    // A number inside `margins` wins over the top-level key of the same name. With `margins`
    // {left: 1} plus left: 3 and top: 2, the left margin is 1 and the top is 2.
    if (!v || !v->is_number()) v = member(params, kKeys[i]);
    if (!v || !v->is_number()) continue;
    auto m = read_margin(kKeys[i], v->get<double>());
    if (!m.ok()) return refuse(m.error());
    *fields[i] = *m;
  }
  for (const bool rows : {true, false}) {
    const Json* v = member(params, rows ? "titleRows" : "titleCols");
    // A missing key keeps the titles, whereas null goes on to read_titles and clears them.
    if (!v) continue;
    auto t = read_titles(*v, rows);
    if (!t.ok()) return refuse(t.error());
    (rows ? p.title_rows : p.title_cols) = *t;
  }
  if (const Json* v = member(params, "printArea")) {
    if (v->is_null() ||
        (v->is_string() &&
         plv_base::utf8::trim_white_space(v->get_ref<const std::string&>()).empty())) {
      p.print_area.reset();
      // The further areas go along with the first one, here and when a new range is set; otherwise
      // old areas would remain beside the new choice.
      p.more_print_areas.clear();
    } else if (v->is_string()) {
      const auto r = range_text(v->get_ref<const std::string&>());
      if (!r) return refuse("`printArea` is not a range: `" + v->get<std::string>() + "`");
      p.print_area = *r;
      p.more_print_areas.clear();
    } else {
      return refuse("`printArea` must be a range like \"A1:F50\"");
    }
  }
  // An array replaces the whole list, so an empty one, or one with no usable entry, removes all
  // breaks. A value of another type changes nothing.
  if (const Json* v = member(params, "rowBreaks"); v && v->is_array())
    p.row_breaks = read_row_breaks(*v);
  if (const Json* v = member(params, "colBreaks"); v && v->is_array())
    p.col_breaks = read_col_breaks(*v);
  if (const Json* v = member(params, "scale"); v && v->is_number()) {
    const double s = v->get<double>();
    if (std::isfinite(s)) {
      // Clamping before the cast keeps the value within 16 bits: 5 becomes 10, 62.5 rounds to 63
      // and 1000 becomes 400.
      p.scale = static_cast<std::uint16_t>(std::round(std::clamp(s, 10.0, 400.0)));
      // A scale switches fitting off. This must stay ahead of the fit parameters, which can set it
      // again in the same call.
      p.fit_to.reset();
    }
  }
  const Json* fw = member(params, "fitWidth");
  const Json* fh = member(params, "fitHeight");
  if (fw || fh) {
    // Anything but a non-negative integer yields 0, and larger counts stop at 32767, which fits
    // the 16-bit field.
    const auto pages = [](const Json* v) -> std::uint16_t {
      if (v->is_number_unsigned() || (v->is_number_integer() && v->get<std::int64_t>() >= 0))
        return static_cast<std::uint16_t>(std::min<std::uint64_t>(v->get<std::uint64_t>(), 32767));
      return 0;
    };
    // When only one side is given, the other keeps its old count, or 1 if there was no fitting:
    // fitWidth 2 alone then gives 2 by 1.
    const auto old = p.fit_to.value_or(std::pair<std::uint16_t, std::uint16_t>(1, 1));
    p.fit_to = std::pair(fw ? pages(fw) : old.first, fh ? pages(fh) : old.second);
  }
  // Read last of the fit options, so it overrides them: fitWidth 3 with fitToPage false ends with
  // no fitting, and with true it ends as 1 by 1.
  if (const Json* v = member(params, "fitToPage"); v && v->is_boolean()) {
    if (v->get<bool>()) {
      p.fit_to = std::pair<std::uint16_t, std::uint16_t>(1, 1);
    } else {
      p.fit_to.reset();
    }
  }
  // Only a real boolean is accepted; with anything else the setting keeps its value.
  const auto flag = [&](std::string_view key, bool& out) {
    if (const Json* v = member(params, key); v && v->is_boolean()) out = v->get<bool>();
  };
  flag("centerH", p.center_h);
  flag("centerV", p.center_v);
  flag("gridlines", p.gridlines);
  flag("headings", p.headings);
  if (const Json* v = member(params, "header"); v && v->is_string())
    p.header = cut_hf(v->get_ref<const std::string&>());
  if (const Json* v = member(params, "footer"); v && v->is_string())
    p.footer = cut_hf(v->get_ref<const std::string&>());

  Result r = transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    std::get<Sheet*>(s)->print = p;
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  // The sheet is looked up again instead of using `before`, which was fetched ahead of the
  // transaction, so the reply shows what is now stored.
  const Sheet* after = session.active_doc()->workbook->sheet(si);
  return settings_json(after ? after->print : PrintSettings{});
}

}  // namespace cellwright_engine::cmd::print
