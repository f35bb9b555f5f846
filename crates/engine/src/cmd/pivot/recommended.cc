// Recommended PivotTables: a fixed sequence of candidate layouts over the source's categories,
// measures and dates; the first five present ones are offered.
#include "cmd/pivot/pivot.h"

namespace cellwright_engine::cmd::pivot {

// Sorts the source's columns into categories, measures and dates in source order, then builds
// candidates from the first one or two of each. The source must have been read with its rows,
// since the category test counts them.
Json suggestions(const Workbook& wb, const Source& src) {
  std::vector<std::string> cats, measures, dates;
  const std::size_t rows = src.rows.size();
  for (std::size_t c = 0; c < src.names.size(); ++c) {
    if (src.numeric[c]) {
      (src.dates[c] ? dates : measures).push_back(src.names[c]);
      continue;
    }
    // One label more than the accepted 1000 is requested, so a result of 1001 proves the column
    // has too many without listing them all.
    const std::size_t n =
        cellwright_engine::pivot::distinct_labels(wb, src, c, PivotDateGroup::None, 1001).size();
    if (n < 1 || n > 1000) continue;
    // A column with a different label on every row would group nothing. With fewer than three rows
    // the test is skipped, so two rows with two labels still give a category.
    if (rows >= 3 && n >= rows) continue;
    cats.push_back(src.names[c]);
  }
  // Replaces each `{}` with the next argument. Only the format is scanned, so a field name that
  // itself contains `{}` is copied unchanged.
  auto fill = [](std::string_view format, std::initializer_list<std::string_view> args) {
    std::string out;
    auto it = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
      if (format.substr(i, 2) == "{}" && it != args.end()) {
        out += *it++;
        ++i;
      } else {
        out.push_back(format[i]);
      }
    }
    return out;
  };
  auto value = [](const std::string& f, std::string_view func) {
    return Json{{"field", f}, {"func", func}};
  };
  Json list = Json::array();
  // Candidates past the fifth are dropped, so the order of the calls below is their priority.
  // `index` equals the position in the list, which is what `apply` refers to.
  auto add = [&](std::string title, Json r, Json c, Json v) {
    if (list.size() >= 5) return;
    list.push_back(Json{{"index", list.size()},
                        {"title", std::move(title)},
                        {"rows", std::move(r)},
                        {"columns", std::move(c)},
                        {"values", std::move(v)}});
  };
  // With two categories, two measures and a date, the first five candidates all fit and the
  // average is left out.
  const Json none = Json::array();
  if (!cats.empty() && !measures.empty())
    add(fill("Sum of {} by {}", {measures[0], cats[0]}), Json::array({cats[0]}), none,
        Json::array({value(measures[0], "sum")}));
  if (!measures.empty() && cats.size() >= 2)
    add(fill("Sum of {} by {} and {}", {measures[0], cats[0], cats[1]}), Json::array({cats[0]}),
        Json::array({cats[1]}), Json::array({value(measures[0], "sum")}));
  if (!measures.empty() && !dates.empty())
    add(fill("Sum of {} by {} (quarters)", {measures[0], dates[0]}),
        Json::array({Json{{"field", dates[0]}, {"group", "quarters"}}}), none,
        Json::array({value(measures[0], "sum")}));
  if (measures.size() >= 2 && !cats.empty())
    add(fill("Sum of {} and {} by {}", {measures[0], measures[1], cats[0]}), Json::array({cats[0]}),
        none, Json::array({value(measures[0], "sum"), value(measures[1], "sum")}));
  // Counts a category by itself, so a source without any measure still gets a suggestion.
  if (!cats.empty())
    add(fill("Count of {} by {}", {cats[0], cats[0]}), Json::array({cats[0]}), none,
        Json::array({value(cats[0], "count")}));
  if (cats.size() >= 2 && !measures.empty())
    add(fill("Average of {} by {}", {measures[0], cats[1]}), Json::array({cats[1]}), none,
        Json::array({value(measures[0], "average")}));
  if (!measures.empty() && cats.empty() && dates.empty())
    add(fill("Sum of {}", {measures[0]}), none, none, Json::array({value(measures[0], "sum")}));
  return list;
}

// Lists the suggestions, or creates the one chosen by `apply`.
Result recommended(Session& session, const Json& params) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  auto text_r = source_param(session, params);
  if (auto* e = error_of(text_r)) return *e;
  const std::string text = std::get<std::string>(text_r);
  auto src = cellwright_engine::pivot::read_source(wb, text, wb.active_sheet);
  if (auto* e = std::get_if<std::string>(&src)) return other(*e);
  const Json list = suggestions(wb, std::get<Source>(src));
  const Json* apply = member(params, "apply");
  // The sign is tested before the unsigned read, so -1 can't turn into a huge index. An `apply`
  // that isn't a non-negative integer is ignored and the list is returned.
  if (apply && (apply->is_number_unsigned() ||
                (apply->is_number_integer() && apply->get<std::int64_t>() >= 0))) {
    const std::uint64_t i = apply->get<std::uint64_t>();
    if (i >= list.size())
      return bad("insert.recommendedPivotTables", std::string("no suggestion with that index"));
    // The list is worked out anew on each call, so an index fits an earlier answer only while the
    // source still gives the same suggestions.
    const Json& s = list[i];
    Json p{
        {"source", text}, {"rows", s["rows"]}, {"columns", s["columns"]}, {"values", s["values"]}};
    if (const Json* d = member(params, "destination")) p["destination"] = *d;
    if (const Json* r = member(params, "replace")) p["replace"] = *r;
    Result made = insert_pivot(session, p);
    // The suggestion is attached only on success; an error from insert_pivot passes through
    // unchanged.
    if (auto* out = std::get_if<Json>(&made)) (*out)["suggestion"] = s;
    return made;
  }
  return Json{{"source", text}, {"suggestions", list}};
}

}  // namespace cellwright_engine::cmd::pivot
