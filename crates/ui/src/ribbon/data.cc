// The Data tab: getting data, sorting and filtering, the data tools and the outline. Every
// control is one command or one dialog with {}; the validation menu holds the only other
// parameters.

#include "cellwright_ui/app.h"
#include "cellwright_ui/ribbon.h"
#include "cellwright_ui/widgets.h"

namespace cellwright_ui::ribbon {

namespace {

namespace data_icon {
// Icon numbers for big_button and small_button. The Chart and Table Design tabs keep their own
// set, and the names are not interchangeable: kColumnChart is 61 here but 62 there, where 61 is
// kChart.
constexpr int kFolder = 108;
constexpr int kSortAscending = 80;
constexpr int kSortDescending = 81;
constexpr int kSortFilter = 40;
constexpr int kFilter = 79;
constexpr int kClear = 39;
constexpr int kReapply = 43;
constexpr int kTextToColumns = 83;
constexpr int kFillDown = 38;
constexpr int kRemoveDuplicates = 82;
constexpr int kValidation = 84;
constexpr int kGroup = 85;
constexpr int kUngroup = 86;
constexpr int kPlus = 52;
constexpr int kMinus = 58;
constexpr int kColumnChart = 61;
constexpr int kInsertFunction = 51;
constexpr int kGoalSeek = 78;
}  // namespace data_icon

// The array is constexpr, so its items refer to literals that last for the whole run. run_item
// strips "dialog:" from the first id and sends the other two as commands; the third carries the
// parameter that turns data.validation into a clear.
constexpr MenuItem kValidationMenu[] = {
    {"Data Validation…", "dialog:dataValidation"},
    {"Circle Invalid Data", "data.circleInvalid"},
    {"Clear Validation", "data.validation", R"({"clear":true})"}};

// A control that runs its command or opens its dialog ("dialog:" ids) when clicked; `keytip`
// names the badge's id, empty for none.
void act(SheetApp& app, tk::Ui& ui, const tk::Response& r, std::string_view keytip,
         std::string_view id) {
  if (!keytip.empty()) control_keytip(app, ui, r, keytip);
  // The item is built on the spot so that run_item can sort dialogs from commands, as it does for
  // menu entries. The label stays empty because run_item reads just the id and the parameters.
  if (r.clicked) run_item(app, {"", id, "{}"});
}

}  // namespace

// A click is handled in the same call that draws its control. Each ui.vertical closure stacks two
// small buttons and hands its own col to act, not the outer ui, so a badge is clipped to the
// column it belongs to.
void data(SheetApp& app, tk::Ui& ui) {
  using widgets::big_button;
  using widgets::small_button;
  // The badge is looked up under data.getData while the click opens the "open" dialog; the two ids
  // passed to act need not agree.
  act(app, ui,
      big_button(ui, data_icon::kFolder, "Get Data\n(Text/CSV)", "Import a text or CSV file",
                 false),
      "data.getData", "dialog:open");
  sep(ui);
  ui.vertical(
      [&](tk::Ui& col) {
        act(app, col, small_button(col, data_icon::kSortAscending, "", "Sort A to Z", false),
            "data.sortAscending", "data.sortAscending");
        act(app, col, small_button(col, data_icon::kSortDescending, "", "Sort Z to A", false),
            "data.sortDescending", "data.sortDescending");
      },
      2);
  act(app, ui, big_button(ui, data_icon::kSortFilter, "Sort", "Custom Sort", false), "dialog:sort",
      "dialog:sort");
  act(app, ui, big_button(ui, data_icon::kFilter, "Filter", "Filter (⌘⇧F)", false), "data.filter",
      "data.filter");
  ui.vertical(
      [&](tk::Ui& col) {
        act(app, col, small_button(col, data_icon::kClear, "Clear", "Clear Filter", false),
            "data.clearFilter", "data.clearFilter");
        act(app, col, small_button(col, data_icon::kReapply, "Reapply", "Reapply", false),
            "data.reapply", "data.reapply");
      },
      2);
  sep(ui);
  act(app, ui,
      big_button(ui, data_icon::kTextToColumns, "Text to\nColumns", "Text to Columns", false),
      "dialog:textToColumns", "dialog:textToColumns");
  act(app, ui, big_button(ui, data_icon::kFillDown, "Flash\nFill", "Flash Fill (⌘E)", false),
      "edit.flashFill", "edit.flashFill");
  // Opens a dialog, whereas the button of the same name in table_design runs data.removeDuplicates
  // at once.
  act(app, ui,
      big_button(ui, data_icon::kRemoveDuplicates, "Remove\nDuplicates", "Remove Duplicates",
                 false),
      "dialog:removeDuplicates", "dialog:removeDuplicates");
  {
    const tk::Response r =
        big_button(ui, data_icon::kValidation, "Data\nValidation", "Data Validation", true);
    // act is not used here because a click opens a menu instead of running something. The button
    // takes its badges from commands inside the menu, so their key sequences lead through it.
    group_keytips(app, ui, r, {"data.validation", "data.circleInvalid"});
    if (r.clicked) ui.open_popup("validation_menu");
    // Called on every frame, not just after the click; the popup's own state decides whether the
    // closure runs. menu_items closes the popup after a choice.
    ui.popup_below("validation_menu", r, 220,
                   [&](tk::Ui& pop) { menu_items(app, pop, kValidationMenu); });
  }
  sep(ui);
  ui.vertical(
      [&](tk::Ui& col) {
        act(app, col, small_button(col, data_icon::kGroup, "Group", "Group", false), "data.group",
            "data.group");
        act(app, col, small_button(col, data_icon::kUngroup, "Ungroup", "Ungroup", false),
            "data.ungroup", "data.ungroup");
      },
      2);
  ui.vertical(
      [&](tk::Ui& col) {
        act(app, col, small_button(col, data_icon::kPlus, "Show Detail", "Show Detail", false), "",
            "data.showDetail");
        act(app, col, small_button(col, data_icon::kMinus, "Hide Detail", "Hide Detail", false), "",
            "data.hideDetail");
      },
      2);
  sep(ui);
  act(app, ui, big_button(ui, data_icon::kColumnChart, "Data\nAnalysis", "Data Analysis", false),
      "", "dialog:analysisToolPak");
  // Goal Seek had only its key tip.
  act(app, ui, big_button(ui, data_icon::kGoalSeek, "Goal\nSeek", "Goal Seek…", false),
      "dialog:goalSeek", "dialog:goalSeek");
  sep(ui);
  act(app, ui, big_button(ui, data_icon::kInsertFunction, "Solver", "Solver", false), "",
      "dialog:solver");
}

}  // namespace cellwright_ui::ribbon
