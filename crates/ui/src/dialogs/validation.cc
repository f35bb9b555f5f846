// Data Validation: the rule under the active cell as the dialog's first values, and the field
// list that follows the chosen type and operator.

#include "cellwright_engine/cf.h"
#include "cellwright_model/features.h"
#include "cellwright_ui/app.h"
#include "dialogs/json_value.h"

namespace cellwright_ui::dialogs {

namespace {

// Indexed by the integer value of a rule's kind in validation_defaults, so the order here must
// follow that enum. The names are also the "type" values that data_validation_fields compares and
// offers.
constexpr const char* kKinds[] = {"any",  "whole", "decimal",    "list",
                                  "date", "time",  "textLength", "custom"};
// Indexed by a rule's operator in the same way; each name must also be a choice value in
// operator_field, and bound_labels compares some of them.
constexpr const char* kOperators[] = {"between", "notBetween", "equal",          "notEqual",
                                      "greater", "less",       "greaterOrEqual", "lessOrEqual"};
constexpr const char* kErrorStyles[] = {"stop", "warning", "information"};

Field operator_field() {
  return Field::make_choice("operator", "Data",
                            {{"between", "between"},
                             {"notBetween", "not between"},
                             {"equal", "equal to"},
                             {"notEqual", "not equal to"},
                             {"greater", "greater than"},
                             {"less", "less than"},
                             {"greaterOrEqual", "greater than or equal to"},
                             {"lessOrEqual", "less than or equal to"}});
}

// The first and second bound labels of a type that has bounds.
std::pair<std::string, std::string> bound_labels(std::string_view t, std::string_view o) {
  // `one` is for operators that compare with a single value: a date with "equal" is labelled
  // "Date:".
  std::string low = "Minimum:", high = "Maximum:", one = "Value:";
  if (t == "date") low = "Start date:", high = "End date:", one = "Date:";
  if (t == "time") low = "Start time:", high = "End time:", one = "Time:";
  // "greater" sets a lower limit, so its only box takes the low label: a date with "greater" asks
  // for "Start date:".
  if (o == "between" || o == "notBetween" || o == "greater" || o == "greaterOrEqual")
    return {low, high};
  // An upper limit alone goes in the first box, so the high label comes first: a date with "less"
  // asks for "End date:". The second label is then unused, since formula2 is shown for the two
  // between operators only.
  if (o == "less" || o == "lessOrEqual") return {high, high};
  return {one, high};
}

}  // namespace

// Builds the whole list anew from the type and operator given. The type comes first and the
// message fields last whatever the type; "any" or an unknown type adds nothing between them.
// "whole" with "between" gives eight fields, with "equal" seven, as formula2 drops out.
std::vector<Field> data_validation_fields(std::string_view t, std::string_view o) {
  std::vector<Field> out;
  out.push_back(Field::make_choice("type", "Allow",
                                   {{"any", "Any value"},
                                    {"whole", "Whole number"},
                                    {"decimal", "Decimal"},
                                    {"list", "List"},
                                    {"date", "Date"},
                                    {"time", "Time"},
                                    {"textLength", "Text length"},
                                    {"custom", "Custom"}}));
  if (t == "list") {
    // The list source, the custom formula and the first bound share the key "formula1"; only the
    // label differs by type.
    out.push_back(Field::make_text("formula1", "Source:"));
    out.push_back(Field::make_check("ignoreBlank", "Ignore blank"));
    out.push_back(Field::make_check("dropdown", "In-cell dropdown"));
  } else if (t == "custom") {
    out.push_back(Field::make_text("formula1", "Formula:"));
    out.push_back(Field::make_check("ignoreBlank", "Ignore blank"));
  } else if (t == "whole" || t == "decimal" || t == "textLength" || t == "date" || t == "time") {
    const auto [first, second] = bound_labels(t, o);
    out.push_back(operator_field());
    out.push_back(Field::make_text("formula1", first));
    // Must test the same operators for which bound_labels returns a real low and high pair.
    if (o == "between" || o == "notBetween") out.push_back(Field::make_text("formula2", second));
    out.push_back(Field::make_check("ignoreBlank", "Ignore blank"));
  }
  out.push_back(Field::make_text("inputMessage", "Input message:"));
  out.push_back(Field::make_choice(
      "errorStyle", "Error style",
      {{"stop", "Stop"}, {"warning", "Warning"}, {"information", "Information"}}));
  out.push_back(Field::make_text("errorMessage", "Error message:"));
  return out;
}

// Starts from the values for a new list rule, then overwrites them with the first rule that covers
// the active cell. Without a document, a sheet or such a rule, the starting values are returned as
// they are, with no formula or message keys.
std::string validation_defaults(SheetApp& app) {
  Json v = {{"type", "list"},
            {"operator", "between"},
            {"ignoreBlank", true},
            {"dropdown", true},
            {"errorStyle", "stop"}};
  const auto* doc = app.active_doc();
  const auto* sheet = app.active_sheet();
  if (!doc || !sheet) return dump(v);
  const auto cell = doc->selection.active;
  for (const auto& rule : sheet->validations) {
    bool hit = false;
    for (const auto& r : rule.ranges) {
      // Both ends of a range count: rows 2 to 4 cover 2, 3 and 4. One matching range is enough for
      // the rule to apply.
      hit = hit || (r.start.row <= cell.row && cell.row <= r.end.row && r.start.col <= cell.col &&
                    cell.col <= r.end.col);
    }
    if (!hit) continue;
    v["type"] = kKinds[static_cast<int>(rule.kind)];
    v["operator"] = kOperators[static_cast<int>(rule.op)];
    v["errorStyle"] = kErrorStyles[static_cast<int>(rule.error_style)];
    // The dialog shows the formulas as they read from the active cell, as Excel shows them.
    const auto at = [&](const std::string& f) {
      // The formulas are anchored at the start of the rule's first range, even when the active
      // cell lies in a later one. A hit means the rule has at least one range, so front() has an
      // element to return.
      const auto anchor = rule.ranges.front().start;
      return cellwright_engine::cf::moved_rule_formula(f, anchor.row, anchor.col, cell.row, cell.col);
    };
    v["formula1"] = at(rule.f1);
    // The key is left out when the rule has no second formula.
    if (rule.f2) v["formula2"] = at(*rule.f2);
    v["ignoreBlank"] = rule.allow_blank;
    v["dropdown"] = rule.in_cell_dropdown;
    // The two titles have no field in data_validation_fields; they are only carried in the values
    // beside the messages.
    v["inputTitle"] = rule.input_title;
    v["inputMessage"] = rule.input_message;
    v["errorTitle"] = rule.error_title;
    v["errorMessage"] = rule.error_message;
    // The first matching rule in the sheet's order wins; later ones that cover the same cell are
    // not looked at.
    break;
  }
  return dump(v);
}

}  // namespace cellwright_ui::dialogs
