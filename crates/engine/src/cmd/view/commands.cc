// The view switches and the single-purpose page-setup commands. Each body but the formula
// bar's runs in the session's edit transaction on the active sheet (the target sheet for
// Header & Footer); page-setup values go through the same checked readers as Page Setup.
#include <algorithm>
#include <cmath>

#include "cellwright_model/sheet.h"
#include "cmd/frame.h"
#include "cmd/params.h"
#include "cmd/print/print.h"
#include "cmd/view/view.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::view {

namespace {

using cellwright_core::addr::CellRef;
using cellwright_model::features::PrintSettings;
namespace print = cellwright_engine::cmd::print;

// Runs `change` on sheet `index` of the transaction's copy; its answer is the result.
Result edit_sheet(Session& session, std::size_t index,
                  const std::function<Result(Sheet&)>& change) {
  // The transaction hands out a writable sheet or an error for `index`; the error is passed on
  // before the sheet pointer is read. The callers' lambdas capture their locals by reference, so
  // they count on `transact` running `change` before it returns.
  return transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(index);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    return change(*std::get<Sheet*>(s));
  });
}

// The sheet index is read from the document before the transaction opens, so the null test has to
// come first.
Result edit_active(Session& session, const std::function<Result(Sheet&)>& change) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  return edit_sheet(session, doc->workbook->active_sheet, change);
}

// `change` returns nothing and so cannot refuse. Commands built on this helper check their
// parameters before calling it, which means a bad value is answered with an error before any edit
// has begun. Success is a JSON null.
Result edit_print(Session& session, const std::function<void(PrintSettings&)>& change) {
  return edit_active(session, [&](Sheet& s) -> Result {
    change(s.print);
    return Json();
  });
}

// The pair counts the frozen rows and columns: a frozen top row reads `[1, 0]`, and no freeze
// reads null.
Json freeze_json(const Sheet& s) {
  if (!s.freeze) return Json{{"freeze", nullptr}};
  return Json{{"freeze", Json::array({s.freeze->row, s.freeze->col})}};
}

Result set_freeze(Session& session, std::optional<CellRef> at) {
  return edit_active(session, [&](Sheet& s) -> Result {
    // A freeze at (0, 0) would hold no rows and no columns, so it is stored as no freeze at all.
    // Freezing at A1 is therefore the same as unfreezing, and a freeze set here has at least one
    // coordinate above zero.
    s.freeze = at && (at->row > 0 || at->col > 0) ? at : std::nullopt;
    return freeze_json(s);
  });
}

// One flag of the sheet: "on" when given, else the opposite of the current value.
Result toggle(Session& session, const Json& params, bool Sheet::*flag) {
  const auto on = bool_param(params, "on");
  return edit_active(session, [&](Sheet& s) -> Result {
    // The current value is read from the transaction's own sheet, so the flip and the write act on
    // the same copy. The answer carries the state after the change, which tells a caller that left
    // out "on" which way it went.
    s.*flag = on.value_or(!(s.*flag));
    return Json{{"on", s.*flag}};
  });
}

// The same rule as `toggle`, for flags that live in the sheet's print settings: an explicit "on"
// wins, otherwise the flag flips.
Result toggle_print(Session& session, const Json& params, bool PrintSettings::*flag) {
  const auto on = bool_param(params, "on");
  return edit_active(session, [&](Sheet& s) -> Result {
    s.print.*flag = on.value_or(!(s.print.*flag));
    return Json{{"on", s.print.*flag}};
  });
}

// A page count for fitting, where 0 stands for a side that was not given. Whole numbers are capped
// at 32767, so 3 gives 3 and 40000 gives 32767; a missing value, a negative one, text or a
// floating-point 2.0 gives 0. The sign is tested before the unsigned read because -1 would
// otherwise wrap to a huge number and come out as 32767.
std::uint16_t pages(const Json* v) {
  if (v && (v->is_number_unsigned() || (v->is_number_integer() && v->get<std::int64_t>() >= 0)))
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(v->get<std::uint64_t>(), 32767));
  return 0;
}

// Built from the stored settings after the edit, so the caller sees the texts as they were kept,
// after any cutting and code conversion.
Json header_footer_json(const PrintSettings& p) {
  return Json{{"header", p.header},
              {"footer", p.footer},
              {"differentFirst", p.different_first},
              {"differentOddEven", p.different_odd_even},
              {"firstHeader", p.first_header},
              {"firstFooter", p.first_footer},
              {"evenHeader", p.even_header},
              {"evenFooter", p.even_footer}};
}

}  // namespace

// `theme` looks entries up by name, ignoring ASCII case, and falls back to "Wright" when no name
// is given, so that entry has to stay. The twelve colors of an entry follow the slot order noted
// at `BuiltInTheme`, and custom color lists are stored in the same order.
const std::array<BuiltInTheme, 7> themes = {{
    {"Wright",
     {0xFFFFFF, 0x000000, 0xE8E8E8, 0x0E2841, 0x156082, 0xE97132, 0x196B24, 0x0F9ED5, 0xA02B93,
      0x4EA72E, 0x467886, 0x96607D}},
    {"Slate",
     {0xFFFFFF, 0x1F2328, 0xEEF1F4, 0x3B4652, 0x4F6D8A, 0x8AA1B8, 0xC27C4C, 0x6F9A72, 0x9D6C9B,
      0xD3B25A, 0x2F6FB0, 0x7A5C8F}},
    {"Meadow",
     {0xFFFFFF, 0x16241A, 0xEEF4EA, 0x2E4A33, 0x4D8B3F, 0x9BC53D, 0xE4B33A, 0x2E8C83, 0xC4643C,
      0x7B6A9E, 0x2B7A57, 0x6E7F3A}},
    {"Ember",
     {0xFFFFFF, 0x2A1A14, 0xF6EEE8, 0x5A2E1E, 0xD9532B, 0xF2994A, 0xF2C94C, 0x8C3B2E, 0x4A6FA5,
      0x6F8F4E, 0xB5472A, 0x8C6A5A}},
    {"Ocean",
     {0xFFFFFF, 0x0B1E2D, 0xE8F1F7, 0x123A5A, 0x1F78B4, 0x33A6CC, 0x52C7B8, 0x3B5BA5, 0xF2A65A,
      0x8E6CB8, 0x1A6FA8, 0x6A7FB0}},
    {"Orchid",
     {0xFFFFFF, 0x24152B, 0xF3EDF6, 0x4B2C5E, 0x8E44AD, 0xC56CF0, 0xF78FB3, 0x3DC1D3, 0xF5CD79,
      0x63CDDA, 0x7E3FA0, 0xB066B0}},
    {"Graphite",
     {0xFFFFFF, 0x111111, 0xEDEDED, 0x333333, 0x595959, 0x7F7F7F, 0xA5A5A5, 0x3C78D8, 0xCC4125,
      0x6AA84F, 0x3C78D8, 0x8E7CC3}},
}};

// The flag belongs to the session's preferences and not to a workbook, so there is no transaction
// and no document is needed.
Result formula_bar(Session& session, const Json& params) {
  session.prefs.formula_bar = bool_param(params, "on").value_or(!session.prefs.formula_bar);
  return Json{{"on", session.prefs.formula_bar}};
}

// Acts as a switch when no cell is given: an existing freeze is removed, otherwise the panes
// freeze at the active cell. A given cell moves the freeze there even when one exists. B2 is row
// 1, column 1 counted from zero, so one row and one column stay in place.
Result freeze_panes(Session& session, const Json& params) {
  auto cell = cell_param(session, params, "cell");
  if (auto* e = error_of(cell)) return *e;
  const DocState* doc = session.active_doc();
  const Sheet* sheet = doc->workbook->sheet(doc->workbook->active_sheet);
  const auto at = std::get<std::optional<CellRef>>(cell);
  // This has to come before the fallback to the active cell, or a second call without a cell would
  // freeze again instead of releasing the panes.
  if (!at && sheet && sheet->freeze) return set_freeze(session, std::nullopt);
  return set_freeze(session, at.value_or(doc->selection.active));
}
// Coordinates count from zero, so row 1 with column 0 freezes one row and no columns. It replaces
// an existing freeze as a whole, including any frozen columns.
Result freeze_top_row(Session& session, const Json&) { return set_freeze(session, CellRef(1, 0)); }
Result freeze_first_column(Session& session, const Json&) {
  return set_freeze(session, CellRef(0, 1));
}
Result unfreeze_panes(Session& session, const Json&) { return set_freeze(session, std::nullopt); }

Result gridlines(Session& session, const Json& params) {
  return toggle(session, params, &Sheet::show_gridlines);
}
Result headings(Session& session, const Json& params) {
  return toggle(session, params, &Sheet::show_headings);
}
Result show_zeros(Session& session, const Json& params) {
  return toggle(session, params, &Sheet::show_zeros);
}
Result right_to_left(Session& session, const Json& params) {
  return toggle(session, params, &Sheet::right_to_left);
}
Result print_gridlines(Session& session, const Json& params) {
  return toggle_print(session, params, &PrintSettings::gridlines);
}
Result print_headings(Session& session, const Json& params) {
  return toggle_print(session, params, &PrintSettings::headings);
}

Result orientation(Session& session, const Json& params) {
  // Without the parameter the sheet is set to portrait, whatever it had before.
  auto o = cellwright_model::features::Orientation::Portrait;
  if (const auto text = str_param(params, "orientation")) {
    auto read = print::read_orientation(*text);
    if (!read.ok()) return bad("pageLayout.orientation", read.error());
    o = *read;
  }
  return edit_print(session, [o](PrintSettings& p) { p.orientation = o; });
}

Result size(Session& session, const Json& params) {
  // A call without `paper` sets Letter; it does not keep the present size.
  std::string paper = "Letter";
  if (const auto text = str_param(params, "paper")) {
    auto read = print::read_paper(*text);
    if (!read.ok()) return bad("pageLayout.size", read.error());
    paper = std::move(read).value();
  }
  return edit_print(session, [&paper](PrintSettings& p) {
    p.paper = paper;
    p.paper_code.reset();  // the chosen paper replaces the file's own
  });
}

// Values come from two sources, a preset and single sides, and the sides win. Everything is read
// and checked first and applied in one edit, so one refused side leaves all margins as they were.
// A preset name other than the three below selects no preset.
Result margins(Session& session, const Json& params) {
  std::optional<cellwright_model::features::Margins> preset;
  if (const auto name = str_param(params, "preset")) {
    if (*name == "normal")
      preset = cellwright_model::features::Margins{0.7f, 0.7f, 0.75f, 0.75f, 0.3f, 0.3f};
    if (*name == "wide") preset = cellwright_model::features::Margins{1, 1, 1, 1, 0.5f, 0.5f};
    if (*name == "narrow")
      preset = cellwright_model::features::Margins{0.25f, 0.25f, 0.75f, 0.75f, 0.3f, 0.3f};
  }
  // The order has to match `fields` in the edit below, since a value read under key `i` is written
  // to field `i`.
  static constexpr std::string_view kKeys[6] = {"left",   "right",  "top",
                                                "bottom", "header", "footer"};
  std::array<std::optional<float>, 6> values;
  for (int i = 0; i < 6; ++i) {
    const Json* v = member(params, kKeys[i]);
    // Sides that are missing or not numbers are skipped and keep the preset's value, or the
    // sheet's own when there is no preset.
    if (!v || !v->is_number()) continue;
    auto m = print::read_margin(kKeys[i], v->get<double>());
    if (!m.ok()) return bad("pageLayout.margins", m.error());
    values[i] = *m;
  }
  return edit_print(session, [&](PrintSettings& p) {
    // The preset goes first so that single sides can override it: "narrow" with left 0.5 ends with
    // left 0.5, right 0.25 and top 0.75.
    if (preset) p.margins = *preset;
    float* fields[6] = {&p.margins.left,   &p.margins.right,  &p.margins.top,
                        &p.margins.bottom, &p.margins.header, &p.margins.footer};
    for (int i = 0; i < 6; ++i)
      if (values[i]) *fields[i] = *values[i];
  });
}

Result print_area(Session& session, const Json& params) {
  // Clearing is decided before the range is looked at, so `clear` wins when both are given and a
  // bad range does not matter then.
  if (bool_param(params, "clear").value_or(false))
    return edit_print(session, [](PrintSettings& p) {
      p.print_area.reset();
      p.more_print_areas.clear();
    });
  auto range = target_range(session, params);
  if (auto* e = error_of(range)) return *e;
  const RangeRef r = std::get<RangeRef>(range);
  return edit_print(session, [r](PrintSettings& p) {
    p.print_area = r;
    // The new range replaces the whole set. Extra areas left behind would still belong to the
    // print area next to it.
    p.more_print_areas.clear();
  });
}

// Sets both titles on each call. A key that is missing or does not parse gives an empty span,
// which clears that title, so a caller that wants to keep the columns while changing the rows has
// to send both.
Result print_titles(Session& session, const Json& params) {
  const auto span = [&](std::string_view key,
                        bool rows) -> std::optional<std::pair<std::uint32_t, std::uint32_t>> {
    const auto text = str_param(params, key);
    if (!text) return std::nullopt;
    // A sheet name in front of the range is dropped. Only one axis of the range is kept: for rows
    // "1:2" that is the pair (0, 1), counted from zero with both ends included.
    const auto r = RangeRef::parse(split_sheet(*text).rest);
    if (!r) return std::nullopt;
    return rows ? std::pair(r->start.row, r->end.row) : std::pair(r->start.col, r->end.col);
  };
  const auto rows = span("rows", true);
  const auto cols = span("cols", false);
  return edit_print(session, [&](PrintSettings& p) {
    p.title_rows = rows;
    p.title_cols = cols;
  });
}

// `scale` and the page counts are two ways of sizing. A scale removes an earlier fit, but page
// counts in the same call are applied after it and set the fit again. With none of the three
// given, nothing changes.
Result scale_to_fit(Session& session, const Json& params) {
  const Json* scale = member(params, "scale");
  const Json* w = member(params, "width");
  const Json* h = member(params, "height");
  return edit_print(session, [&](PrintSettings& p) {
    if (scale && scale->is_number() && std::isfinite(scale->get<double>())) {
      // Clamping comes before the cast so that the value fits the 16-bit field. 85.9 becomes 85, 5
      // becomes 10 and 1000 becomes 400.
      p.scale =
          static_cast<std::uint16_t>(std::trunc(std::clamp(scale->get<double>(), 10.0, 400.0)));
      p.fit_to.reset();
    }
    // One side is enough to set the fit, and the other becomes 0: width 1 alone stores (1, 0).
    if (w || h) p.fit_to = std::pair(pages(w), pages(h));
  });
}

// One cell stands for two breaks, one above its row and one left of its column. C5 means row break
// 4 and column break 2, counted from zero. Without a cell the active one is used.
Result breaks(Session& session, const Json& params) {
  auto cell = cell_param(session, params, "cell");
  if (auto* e = error_of(cell)) return *e;
  const CellRef at =
      std::get<std::optional<CellRef>>(cell).value_or(session.active_doc()->selection.active);
  const bool reset = bool_param(params, "reset").value_or(false);
  const bool insert = bool_param(params, "insert").value_or(false);
  const bool remove = bool_param(params, "remove").value_or(false);
  return edit_print(session, [&](PrintSettings& p) {
    // Reset wins over the other two flags and removes the breaks of the whole sheet, not just
    // those at the cell.
    if (reset) {
      p.row_breaks.clear();
      p.col_breaks.clear();
      return;
    }
    const auto add = [](std::vector<std::uint32_t>& list, std::uint32_t v) {
      // Nothing lies before the first row or column, so index 0 makes no break. A cell in row 1
      // therefore adds only a column break, and A1 adds none.
      if (v == 0) return;
      // The binary search needs the list in ascending order, and inserting at the found place
      // keeps it so. A break that is already there is not added twice.
      const auto it = std::lower_bound(list.begin(), list.end(), v);
      if (it == list.end() || *it != v) list.insert(it, v);
    };
    // Inserting is the default: a call with no flags adds breaks, and `insert` wins when `remove`
    // is set too.
    if (insert || !remove) {
      add(p.row_breaks, at.row);
      add(p.col_breaks, at.col);
    } else {
      std::erase(p.row_breaks, at.row);
      std::erase(p.col_breaks, at.col);
    }
  });
}

// Takes two forms, which may be mixed: whole texts under their own keys, or one section of one
// text chosen by `page`, `part` and `section`. Either `part` or `section` switches the second form
// on, and the one left out defaults to header or center; `page` or `text` alone does not.
Result header_footer(Session& session, const Json& params) {
  constexpr std::string_view kCommand = "pageLayout.headerFooter";
  auto si = target_sheet(session, params);
  if (auto* e = error_of(si)) return *e;
  const bool one_section = member(params, "part") || member(params, "section");
  std::string part = "header", section = "center", page = "odd";
  if (const auto t = str_param(params, "part")) part = *t;
  if (const auto t = str_param(params, "section")) section = *t;
  if (const auto t = str_param(params, "page")) page = *t;
  int index = 1;
  if (one_section) {
    if (part != "header" && part != "footer")
      return bad(kCommand, "`part` must be header or footer, not `" + part + "`");
    if (section == "left") {
      index = 0;
    } else if (section == "right") {
      index = 2;
    } else if (section != "center" && section != "centre") {
      return bad(kCommand, "`section` must be left, center or right, not `" + section + "`");
    }
    // Checked here so that the edit below can read the parsed page without testing it again.
    if (!cellwright_model::features::parse_hf_page(page))
      return bad(kCommand, "`page` must be odd, even or first, not `" + page + "`");
  }
  // Field names become codes before the text is stored. A section call without `text` empties that
  // section.
  const std::string text = print::fields_to_codes(str_param(params, "text").value_or(""));
  return edit_sheet(session, std::get<std::size_t>(si), [&](Sheet& s) -> Result {
    auto& p = s.print;
    const std::pair<std::string_view, std::string*> texts[] = {{"header", &p.header},
                                                               {"footer", &p.footer},
                                                               {"firstHeader", &p.first_header},
                                                               {"firstFooter", &p.first_footer},
                                                               {"evenHeader", &p.even_header},
                                                               {"evenFooter", &p.even_footer}};
    // Only the keys that are present are written, so the other texts stay. These whole texts go in
    // before the single section, which then changes the text just set and not the older one.
    for (const auto& [key, field] : texts)
      if (const auto t = str_param(params, key)) *field = print::cut_hf(*t);
    if (const auto b = bool_param(params, "differentFirst")) p.different_first = *b;
    if (const auto b = bool_param(params, "differentOddEven")) p.different_odd_even = *b;
    if (one_section) {
      using cellwright_model::features::HfPage;
      const HfPage which = *cellwright_model::features::parse_hf_page(page);
      const bool header = part == "header";
      std::string& stored = which == HfPage::First  ? (header ? p.first_header : p.first_footer)
                            : which == HfPage::Even ? (header ? p.even_header : p.even_footer)
                                                    : (header ? p.header : p.footer);
      // The stored text is split into left, center and right (0, 1, 2), one part is replaced and
      // the three are joined again, so the other two sections survive. The cut comes after joining
      // because it applies to the whole text.
      auto sections = print::split_header_footer(stored);
      sections[index] = text;
      stored = print::cut_hf(print::join_header_footer(sections));
    }
    return header_footer_json(p);
  });
}

// The colors come from a list of exactly twelve readable entries, or else from the built-in theme
// of that name. With a full list the name is free and is stored as given; without one, an unknown
// name is refused.
Result theme(Session& session, const Json& params) {
  const std::string name = std::string(str_param(params, "name").value_or("Wright"));
  std::vector<std::uint32_t> colors;
  if (const Json* list = member(params, "colors"); list && list->is_array()) {
    for (const auto& e : *list) {
      if (!e.is_string()) continue;
      std::string_view t = e.get_ref<const std::string&>();
      while (!t.empty() && t.front() == '#') t.remove_prefix(1);
      if (!t.empty() && t.front() == '+') t.remove_prefix(1);
      // Eight hex digits fill the 32-bit value, and a ninth would shift the first one out.
      // "#4F6D8A" is read as 0x4F6D8A once the mark is gone.
      if (t.empty() || t.size() > 8) continue;
      std::uint32_t v = 0;
      bool ok = true;
      for (const char c : t) {
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        // A bad digit counts as 0 in the sum, but the flag keeps the whole entry out of the list.
        if (d < 0) ok = false;
        v = v << 4 | static_cast<std::uint32_t>(std::max(d, 0));
      }
      if (ok) colors.push_back(v);
    }
  }
  std::array<std::uint32_t, 12> chosen{};
  // Skipped entries shorten the list, so a single unreadable color out of twelve leads to the
  // named theme and not to a palette with shifted slots.
  if (colors.size() == 12) {
    std::copy(colors.begin(), colors.end(), chosen.begin());
  } else {
    const auto it = std::find_if(themes.begin(), themes.end(), [&](const BuiltInTheme& t) {
      return plv_base::ascii::iequal(t.name, name);
    });
    if (it == themes.end()) return bad("pageLayout.theme", "unknown theme `" + name + "`");
    chosen = it->colors;
  }
  const auto major = str_param(params, "majorFont");
  const auto minor = str_param(params, "minorFont");
  // The theme belongs to the workbook and not to a sheet, so this opens the transaction itself
  // instead of going through `edit_sheet`. Fonts that are not given stay as they are.
  return transact(session, [&](Ctx& ctx) -> Result {
    auto& t = ctx.workbook.theme;
    t.name = name;
    t.colors = chosen;
    if (major) t.major_font = std::string(*major);
    if (minor) t.minor_font = std::string(*minor);
    return Json();
  });
}

}  // namespace cellwright_engine::cmd::view
