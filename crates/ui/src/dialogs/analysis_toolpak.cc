// Data Analysis: the list of the thirteen tools, the chosen tool's form with its output
// options, and the question before a report overwrites cells. Which page shows is read from
// the value map every frame.

#include <array>

#include "cellwright_ui/app.h"
#include "dialogs/json_value.h"
#include "dialogs/page_parts.h"

namespace cellwright_ui::dialogs {

namespace {

// Pairs of the id stored under "tool" and the caption shown in the list and as the dialog title. A
// new tool also needs a branch in toolpak_fields, or its form shows only the output options.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kTools = {{
    {"anovaSingle", "Anova: Single Factor"},
    {"correlation", "Correlation"},
    {"covariance", "Covariance"},
    {"descriptive", "Descriptive Statistics"},
    {"exponentialSmoothing", "Exponential Smoothing"},
    {"fTest", "F-Test Two-Sample for Variances"},
    {"histogram", "Histogram"},
    {"movingAverage", "Moving Average"},
    {"rankPercentile", "Rank and Percentile"},
    {"regression", "Regression"},
    {"tTestPaired", "t-Test: Paired Two Sample for Means"},
    {"tTestEqual", "t-Test: Two-Sample Assuming Equal Variances"},
    {"tTestUnequal", "t-Test: Two-Sample Assuming Unequal Variances"},
}};

// The returned view points into the constant table, so it stays valid after the call. An unknown
// id, the empty one included, gives nullopt, which is how analysis_toolpak knows to show the list.
std::optional<std::string_view> tool_label(std::string_view id) {
  for (const auto& [tool, label] : kTools) {
    if (tool == id) return label;
  }
  return std::nullopt;
}

Field grouped_by() {
  return Field::make_choice("groupedBy", "Grouped By:", {{"columns", "Columns"}, {"rows", "Rows"}});
}
Field labels() { return Field::make_check("labels", "Labels in first row"); }
Field text(const char* name, const char* label) { return Field::make_text(name, label); }
Field check(const char* name, const char* label) { return Field::make_check(name, label); }

}  // namespace

bool is_toolpak_tool(std::string_view id) { return tool_label(id).has_value(); }

// Builds the whole starting map for a tool, with one set of keys for all of them, so the map also
// holds entries the chosen form does not show. Numbers are strings because they are edited in text
// fields. The tool id is stored without being checked.
std::string toolpak_defaults(std::string_view selection, std::string_view tool) {
  const std::string s(selection);
  Json v{{"tool", tool},          {"range", s},
         {"range1", s},           {"groupedBy", "columns"},
         {"labels", false},       {"summary", true},
         {"interval", "3"},       {"damping", "0.3"},
         {"alpha", "0.05"},       {"hypothesizedDifference", "0"},
         {"outputTo", "newSheet"}};
  // "newSheet" is a key here, for the text typed beside that option, while above it is a value of
  // "outputTo".
  for (const char* key : {"inputY", "inputX", "range2", "bins", "confidence", "kthLargest",
                          "kthSmallest", "output", "newSheet"})
    v[key] = "";
  // Regression reads its selection from "inputY" and not from "range", and starts at 95 percent.
  // For descriptive statistics the same "confidence" key stays blank, which its caption explains
  // as none.
  if (tool == "regression") {
    v["confidence"] = "95";
    v["inputY"] = s;
  }
  return dump(v);
}

// The first argument of each field is a key in the value map and must match the spelling in
// toolpak_defaults, or the field would not pick up its default. The vector's order is the form's
// order. An unknown tool gives an empty list.
std::vector<Field> toolpak_fields(std::string_view tool) {
  const Field range = text("range", "Input Range:");
  const Field alpha = text("alpha", "Alpha:");
  const Field range1 = text("range1", "Variable 1 Range:");
  const Field range2 = text("range2", "Variable 2 Range:");
  const Field std_errors = check("standardErrors", "Standard Errors");
  if (tool == "anovaSingle") return {range, grouped_by(), labels(), alpha};
  if (tool == "correlation" || tool == "covariance" || tool == "rankPercentile")
    return {range, grouped_by(), labels()};
  if (tool == "descriptive")
    return {range,
            grouped_by(),
            labels(),
            check("summary", "Summary statistics"),
            text("confidence", "Confidence Level for Mean (%), blank for none:"),
            text("kthLargest", "Kth Largest (blank for none):"),
            text("kthSmallest", "Kth Smallest (blank for none):")};
  if (tool == "exponentialSmoothing")
    return {range, labels(), text("damping", "Damping factor:"), std_errors};
  if (tool == "fTest") return {range1, range2, labels(), alpha};
  if (tool == "histogram")
    return {range, text("bins", "Bin Range (blank for automatic bins):"), labels(),
            check("pareto", "Pareto (sorted histogram)"),
            check("cumulative", "Cumulative Percentage")};
  if (tool == "movingAverage") return {range, labels(), text("interval", "Interval:"), std_errors};
  if (tool == "regression")
    return {text("inputY", "Input Y Range:"),
            text("inputX", "Input X Range:"),
            labels(),
            check("constantZero", "Constant is Zero"),
            text("confidence", "Confidence Level (%):"),
            check("residuals", "Residuals"),
            check("standardizedResiduals", "Standardized Residuals"),
            check("normalProbability", "Normal Probability")};
  if (tool == "tTestPaired" || tool == "tTestEqual" || tool == "tTestUnequal")
    return {range1, range2, text("hypothesizedDifference", "Hypothesized Mean Difference:"),
            labels(), alpha};
  return {};
}

void analysis_toolpak(SheetApp& app, tk::Ui& ui, Dialog& d, bool& ok, bool& open) {
  Json& v = json(d.values);
  // The question takes precedence over the other pages. "tool" stays in the map meanwhile, so
  // Cancel, which only erases the flag, brings the filled form back on the next frame.
  if (flag_of(v, "askOverwrite") == true) {
    ui.label("The output range already holds data. Replace it with the report?", std::nullopt,
             std::nullopt, true);
    ui.horizontal([&](tk::Ui& row) {
      if (row.button("Replace").clicked) {
        // The flag goes and "overwrite" is set before ok is raised, so the values submitted
        // already carry the answer.
        v.erase("askOverwrite");
        v["overwrite"] = true;
        ok = true;
      }
      if (row.button("Cancel").clicked) v.erase("askOverwrite");
    });
    return;
  }
  const std::string tool = text_of(v, "tool").value_or("");
  const auto label = tool_label(tool);
  if (!label) {
    ui.strong("Analysis Tools");
    // The highlighted row lives in the map under "pick" between frames, apart from "tool", so a
    // single click does not yet leave the list.
    std::string pick = text_of(v, "pick").value_or("");
    bool chosen = false;
    ui.scroll_area("tools", 260, false, [&](tk::Ui& list) {
      for (const auto& [id, caption] : kTools) {
        const tk::Response r = list.selectable(pick == id, caption);
        if (r.clicked || r.double_clicked) pick = std::string(id);
        if (r.double_clicked) chosen = true;
      }
    });
    v["pick"] = pick;
    // A local flag stands in for ok, because OK on this page only moves on to the form and must
    // not submit the dialog.
    bool confirmed = false;
    ok_cancel(ui, confirmed, open);
    // With nothing picked, pick is empty and no tool matches, so OK leaves the list showing.
    if ((confirmed || chosen) && is_toolpak_tool(pick)) {
      // Replaces the whole map, dropping "pick" and setting "tool", so the next frame finds a
      // label and shows the form. The repaint request asks for that frame without waiting for more
      // input. The selection is read at this moment and seeds the ranges.
      d.values = JsonValue::parse(toolpak_defaults(selection_reference(app), pick));
      ui.ctx().request_repaint();
    }
    return;
  }
  // Title and fields are set again on each frame of the form, so they follow "tool" and need no
  // separate reset.
  d.title = std::string(*label);
  d.fields = toolpak_fields(tool);
  form_fields(ui, d);
  ui.separator();
  ui.strong("Output options");
  Json& map = json(d.values);
  // Copied before the loop, so both radios are drawn from one state and a click shows on the next
  // frame. A missing entry counts as the new sheet.
  const std::string output_to = text_of(map, "outputTo").value_or("newSheet");
  struct OutputRow {
    const char* key;
    const char* value;  // of "outputTo"
    const char* caption;
  };
  // The key says where the typed text is stored, the value what "outputTo" becomes.
  const OutputRow rows[] = {{"output", "range", "Output Range:"},
                            {"newSheet", "newSheet", "New Worksheet Ply:"}};
  for (const OutputRow& r : rows) {
    ui.push_id(r.key);
    ui.horizontal([&](tk::Ui& row) {
      if (row.radio(output_to == r.value, r.caption).clicked) map["outputTo"] = r.value;
      std::string text = text_of(map, r.key).value_or("");
      // Typing also picks the row: entering F2 beside "Output Range:" stores "output" as F2 and
      // sets "outputTo" to "range".
      if (row.text_edit(std::string("output/") + r.key, &text, 160, 1, false).changed) {
        map[r.key] = text;
        map["outputTo"] = r.value;
      }
    });
    ui.pop_id();
  }
  ok_cancel(ui, ok, open);
}

}  // namespace cellwright_ui::dialogs
