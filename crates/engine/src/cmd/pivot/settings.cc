// Value Field Settings and Calculated Field: what a value field shows, and the named formulas
// evaluated over each report cell's sums.
#include "cmd/pivot/pivot.h"
#include "pivot_calc/pivot_calc.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::pivot {

using cellwright_model::features::PivotShowAs;
using plv_base::ascii::iequal;

namespace {

// The text is lowercased first, so the words compared here must be all lowercase:
// `percentOfRowTotal` matches `percentofrowtotal`.
std::optional<PivotShowAs> show_as_param(std::string_view text) {
  const std::string t = plv_base::ascii::lower(text);
  if (t == "normal" || t == "none") return PivotShowAs::Normal;
  if (t == "percentofgrandtotal") return PivotShowAs::PercentOfGrandTotal;
  if (t == "percentofcolumntotal") return PivotShowAs::PercentOfColumnTotal;
  if (t == "percentofrowtotal") return PivotShowAs::PercentOfRowTotal;
  if (t == "runningtotal") return PivotShowAs::RunningTotal;
  if (t == "rank") return PivotShowAs::Rank;
  return std::nullopt;
}

// The caption is the function's automatic caption for the field, in any letter case, or that
// caption in the same case followed by digits (a numbered duplicate).
bool is_auto_caption(std::string_view caption, PivotFunc func, std::string_view field) {
  // With the automatic caption `Sum of Sales`, both `sum of sales` and `Sum of Sales2` count as
  // automatic, but `sum of sales2` and `Sum of Sales 2` don't.
  const std::string base = auto_name(func, field);
  if (iequal(caption, base)) return true;
  if (caption.size() <= base.size() || caption.substr(0, base.size()) != base) return false;
  for (char c : caption.substr(base.size()))
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// Changes one value field, chosen by `index`, by `field`, or by being the only one. Members that
// are left out keep their present setting.
Result value_settings(Session& session, const Json& params) {
  constexpr std::string_view id = "pivot.valueSettings";
  const auto field = text_member(params, "field");
  // A negative or non-integer index is treated as absent, so the choice falls back to `field`.
  std::optional<std::uint64_t> index;
  if (const Json* v = member(params, "index");
      v && (v->is_number_unsigned() || (v->is_number_integer() && v->get<std::int64_t>() >= 0)))
    index = v->get<std::uint64_t>();
  std::optional<PivotFunc> func;
  if (auto f = text_member(params, "func")) {
    func = func_param(f);
    if (!func) return bad(id, "unknown function `" + std::string(*f) + "`");
  }
  std::optional<PivotShowAs> show;
  if (auto s = text_member(params, "showAs")) {
    show = show_as_param(*s);
    if (!show) return bad(id, "unknown showAs `" + std::string(*s) + "`");
  }
  const auto name = text_member(params, "name");
  const Json* number_format = member(params, "numberFormat");
  auto place_r = find_pivot(session, params);
  if (auto* e = error_of(place_r)) return *e;
  return edit_pivot(
      session, std::get<Place>(place_r), replace_param(params),
      [&](PivotTable& pt, const Source& src, Ctx&) -> Or<Json> {
        std::size_t at = 0;
        // `index` takes precedence over `field`. With neither, the request is clear only if the
        // values area holds exactly one field.
        if (index) {
          if (*index >= pt.values.size())
            return bad(id, std::string("no value field at that index"));
          at = static_cast<std::size_t>(*index);
        } else if (!field) {
          if (pt.values.size() != 1) return bad(id, std::string("pass `field` or `index`"));
        } else {
          std::optional<std::size_t> found;
          // Captions are searched completely before source names. One source column can feed
          // several value fields, so its name may fit more than one, and then the first is taken.
          for (std::size_t i = 0; i < pt.values.size() && !found; ++i)
            if (iequal(pt.values[i].name, *field)) found = i;
          for (std::size_t i = 0; i < pt.values.size() && !found; ++i)
            if (iequal(pt.values[i].source_col, *field)) found = i;
          if (!found) return bad(id, "`" + std::string(*field) + "` isn't in the values area");
          at = *found;
        }
        // Changes are made on a copy that is put back only after every check has passed, so a
        // refused name or format leaves the list untouched.
        PivotValue v = pt.values[at];
        if (func) {
          // This has to run before the function is replaced, because it compares the caption with
          // the old function's automatic one. A caption the user chose stays; an automatic one
          // follows the new function. Passing `at` keeps the field's own caption from counting as
          // a clash.
          if (is_auto_caption(v.name, v.func, v.source_col))
            v.name = unique_value_name(pt, auto_name(*func, v.source_col), at);
          v.func = *func;
        }
        // Handled after the function, so an explicit name wins over the automatic caption.
        if (name) {
          const std::string n(plv_base::utf8::trim_white_space(*name));
          if (n.empty()) return other("The name isn't valid.");
          // A caption may equal neither a source column nor another value field's caption. The
          // field itself is left out of the comparison, so changing only its letter case is
          // allowed.
          bool taken = src.col(n).has_value();
          for (std::size_t i = 0; i < pt.values.size(); ++i)
            taken = taken || (i != at && iequal(pt.values[i].name, n));
          if (taken) return other("PivotTable field name already exists.");
          v.name = n;
        }
        if (show) v.show_as = *show;
        if (number_format) {
          // Null and empty text both remove the format. Other text may be up to 255 bytes long.
          if (number_format->is_null() || (number_format->is_string() &&
                                           number_format->get_ref<const std::string&>().empty())) {
            v.number_format.reset();
          } else if (number_format->is_string() &&
                     number_format->get_ref<const std::string&>().size() <= 255) {
            v.number_format = number_format->get<std::string>();
          } else {
            return bad(id, std::string("`numberFormat` is a format code or null"));
          }
        }
        pt.values[at] = v;
        return Json{{"name", v.name}};
      });
}

// Creates, changes or deletes a calculated field. Without a name it changes no PivotTable and only
// asks the interface for the dialog, filled with a suggested name.
Result calculated_field(Session& session, const Json& params) {
  constexpr std::string_view id = "pivot.calculatedField";
  const auto raw_name = text_member(params, "name");
  if (!raw_name) {
    auto place_r = find_pivot(session, params);
    if (auto* e = error_of(place_r)) return *e;
    const Place place = std::get<Place>(place_r);
    const Workbook& wb = *session.active_doc()->workbook;
    const auto* sh = wb.sheet(place.sheet);
    // The place is confirmed to hold a record before the sheet's list is indexed with it.
    if (!pivot_at(wb, place)) return no_such_pivot();
    const PivotTable& pt = sh->pivots[place.index];
    std::string name;
    // Takes the first free name: with Field1 and Field2 in use it suggests Field3. The list of
    // fields is finite, so the loop ends.
    for (std::uint64_t n = 1;; ++n) {
      name = "Field" + std::to_string(n);
      if (!calc_field(pt, name)) break;
    }
    const Json values{{"pivot", pt.name}, {"name", name}, {"formula", "= 0"}};
    session.ui_requests.push_back(
        UiRequest{UiRequest::Kind::Dialog, "pivotCalculatedField", dump(values)});
    return Json();
  }
  const std::string name(plv_base::utf8::trim_white_space(*raw_name));
  // Length is counted in characters, so a name in a multi-byte script gets the same 255 as an
  // ASCII one.
  const std::size_t chars = plv_base::utf8::char_count(name);
  if (name.empty() || chars >= 256)
    return bad(id, std::string("`name` must be 1 to 255 characters"));
  const Json* del = member(params, "delete");
  const bool remove = del && del->is_boolean() && del->get<bool>();
  std::optional<std::string> formula;
  if (auto f = text_member(params, "formula")) {
    std::string t(plv_base::utf8::trim_white_space(*f));
    // Stored formulas begin with an equals sign: `Sales*2` is kept as `=Sales*2`, and one that
    // already has the sign is not given another.
    formula = !t.empty() && t.front() == '=' ? t : "=" + t;
  }
  const Json* vals = member(params, "values");
  // Only an explicit `false` keeps a new field out of the values area.
  const bool to_values = !(vals && vals->is_boolean() && !vals->get<bool>());
  if (!remove && !formula) return bad(id, std::string("missing `formula`"));
  auto place_r = find_pivot(session, params);
  if (auto* e = error_of(place_r)) return *e;
  return edit_pivot(
      session, std::get<Place>(place_r), replace_param(params),
      [&](PivotTable& pt, const Source& src, Ctx&) -> Or<Json> {
        std::optional<std::size_t> at;
        for (std::size_t i = 0; i < pt.calculated_fields.size() && !at; ++i)
          if (iequal(pt.calculated_fields[i].name, name)) at = i;
        if (remove) {
          if (!at) return bad(id, "no calculated field `" + name + "`");
          // The stored spelling is copied before the erase, since the value fields drawing on this
          // field are still to be found by it and removed with it.
          const std::string stored = pt.calculated_fields[*at].name;
          pt.calculated_fields.erase(pt.calculated_fields.begin() +
                                     static_cast<std::ptrdiff_t>(*at));
          std::erase_if(pt.values,
                        [&](const PivotValue& v) { return iequal(v.source_col, stored); });
          return Json{{"name", stored}, {"deleted", true}};
        }
        if (src.col(name)) return other("PivotTable field name already exists.");
        const bool created = !at;
        // Changing an existing field replaces only its formula; the name keeps its stored spelling
        // even if the caller used other letter case.
        if (at) {
          pt.calculated_fields[*at].formula = *formula;
        } else {
          // The test runs before the addition: with 255 fields one more is accepted, with 256 it
          // is refused.
          if (pt.calculated_fields.size() > 255)
            return other("A PivotTable can have at most 256 calculated fields.");
          pt.calculated_fields.push_back(PivotCalcField{name, *formula});
        }
        // The set is built after the formula is in place, so errors and cycles are judged with the
        // new text: if A uses B and B is now changed to use A, the change is refused. The edit
        // works on a copy of the record, which is why returning an error here is enough.
        const pivot_calc::CalcSet set(pt, src.names);
        auto k = set.index(name);
        if (!k) return other("There's no such calculated field.");
        if (const auto* err = set.error(*k)) return bad(id, *err);
        if (set.is_cyclic(*k))
          return bad(id, "`" + name + "` refers to itself through its formula");
        const std::string stored =
            pt.calculated_fields[at ? *at : pt.calculated_fields.size() - 1].name;
        // Only a newly created field is placed in the values area, summed. Changing a formula
        // doesn't bring back a value field that was removed earlier.
        if (created && to_values) {
          bool present = false;
          for (const auto& v : pt.values) present = present || iequal(v.source_col, stored);
          if (!present) {
            auto d = add_to_area(id, pt, src, stored, "values", PivotFunc::Sum, std::nullopt,
                                 std::nullopt);
            if (!d.ok()) return d.error();
          }
        }
        Json all = Json::array();
        for (const auto& c : pt.calculated_fields)
          all.push_back(Json{{"name", c.name}, {"formula", c.formula}});
        return Json{{"name", stored}, {"formula", *formula}, {"calculatedFields", all}};
      });
}

}  // namespace cellwright_engine::cmd::pivot
