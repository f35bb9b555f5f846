// The Home tab: clipboard, font, alignment, number, styles, cells and editing groups. Every
// control turns a click into one command, one dialog or one clipboard operation; checked
// states are read from the active cell's style each frame.

#include "app/json_util.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/border_preview.h"
#include "cellwright_ui/datasheet.h"
#include "cellwright_ui/ribbon.h"
#include "cellwright_ui/ribbon/ds_ribbon.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/widgets.h"

namespace cellwright_ui::ribbon {

using json_util::Json;
using HAlign = cellwright_model::style::HAlign;
using VAlign = cellwright_model::style::VAlign;

namespace {

// The icons by their place in the window's icon set.
enum HomeIcon : int {
  // The numbers are positions in a set and have gaps, such as 9 to 12, so each is written out.
  // Adding or reordering names must not renumber the others.
  kPaste = 0,
  kCut = 1,
  kCopy = 2,
  kFormatPainter = 3,
  kBold = 4,
  kItalic = 5,
  kUnderline = 6,
  kStrike = 7,
  kBorders = 8,
  kFillColor = 13,
  kFontColor = 14,
  kAlignTop = 15,
  kAlignMiddle = 16,
  kAlignBottom = 17,
  kAlignLeft = 18,
  kAlignCenter = 19,
  kAlignRight = 20,
  kOrientation = 21,
  kDecreaseIndent = 22,
  kIncreaseIndent = 23,
  kWrapText = 24,
  kMergeCenter = 25,
  kAccounting = 26,
  kPercent = 27,
  kComma = 28,
  kIncreaseDecimal = 29,
  kDecreaseDecimal = 30,
  kConditional = 31,
  kFormatAsTable = 32,
  kCellStyles = 33,
  kInsertCells = 34,
  kDeleteCells = 35,
  kFormatCells = 36,
  kSum = 37,
  kFillDown = 38,
  kClear = 39,
  kSortFilter = 40,
  kFindSelect = 41,
  kPlus = 52,
  kMinus = 58
};

// Answers yes outside datasheet mode. The groups ask it before drawing a control, so a command
// that is not allowed has no button at all.
bool allowed(const SheetApp& app, std::string_view id) {
  return !app.datasheet || datasheet::allows(id);
}

// Gives no colour when swatch_of() cannot read the text; the split button is then passed an empty
// swatch.
std::optional<tk::Color> swatch(std::string_view text) {
  const auto rgb = swatch_of(text);
  if (!rgb) return std::nullopt;
  return tk::Color::rgb((*rgb)[0], (*rgb)[1], (*rgb)[2]);
}

// A menu pop-up under its anchor: opened by a click on it, or forced open this frame.
void drop_down(tk::Ui& ui, const std::string& id, const tk::Response& anchor, bool open_now,
               const std::function<void(tk::Ui&)>& body) {
  // The pop-up is opened only in the frame of the click or the forced request, while popup_below()
  // runs in every frame. Both must use the same id, or the menu would be opened but never drawn.
  if (anchor.clicked || open_now) ui.open_popup(id);
  ui.popup_below(id, anchor, 220, body);
}

// An entry holds a label, an id and, where the command needs them, arguments as JSON text. Ids
// starting with "dialog:" name a dialog, and the label "-" marks a separator with an empty id.
constexpr MenuItem kPasteMenu[] = {
    {"Paste", "edit.paste"},
    {"Paste Values", "edit.pasteSpecial", R"({"what":"values"})"},
    {"Paste Formulas", "edit.pasteSpecial", R"({"what":"formulas"})"},
    {"Paste Formatting", "edit.pasteSpecial", R"({"what":"formats"})"},
    {"Transpose", "edit.pasteSpecial", R"({"transpose":true,"what":"all"})"},
    {"Paste Link", "edit.pasteSpecial", R"({"link":true,"what":"all"})"},
    {"-", ""},
    {"Paste Special…", "dialog:pasteSpecial"}};

constexpr MenuItem kUnderlineMenu[] = {
    {"Underline", "home.underline", R"({"style":"single"})"},
    {"Double Underline", "home.underline", R"({"style":"double"})"}};

// The entries share one command and differ only in the angle, which is a word for the turned forms
// but the number 0 for horizontal.
constexpr MenuItem kOrientationMenu[] = {
    {"Angle Counterclockwise", "home.orientation", R"({"angle":"counterclockwise"})"},
    {"Angle Clockwise", "home.orientation", R"({"angle":"clockwise"})"},
    {"Vertical Text", "home.orientation", R"({"angle":"vertical"})"},
    {"Rotate Text Up", "home.orientation", R"({"angle":"up"})"},
    {"Rotate Text Down", "home.orientation", R"({"angle":"down"})"},
    {"Horizontal", "home.orientation", R"({"angle":0})"},
    {"-", ""},
    {"Format Cell Alignment…", "dialog:formatCells", R"({"tab":"Alignment"})"}};

constexpr MenuItem kMergeMenu[] = {{"Merge & Center", "home.mergeCenter"},
                                   {"Merge Across", "home.mergeAcross"},
                                   {"Merge Cells", "home.mergeCells"},
                                   {"Unmerge Cells", "home.unmergeCells"}};

// The raw strings use ~ as a delimiter because the first format code contains a parenthesis
// followed by a quote, which would end a plain raw string early. Inside them the backslashes
// belong to JSON: \" becomes a quote in the code, and \\( becomes an escaped parenthesis. The yen
// format has no decimals.
constexpr MenuItem kAccountingMenu[] = {
    {"$ English (United States)", "home.numberFormat",
     R"~({"code":"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)"})~"},
    {"£ English (United Kingdom)", "home.numberFormat",
     R"~({"code":"_-[$£-809]* #,##0.00_-;-[$£-809]* #,##0.00_-;_-[$£-809]* \"-\"??_-;_-@_-"})~"},
    {"€ Euro", "home.numberFormat",
     R"~({"code":"_-[$€-x-euro2] * #,##0.00_-;-[$€-x-euro2] * #,##0.00_-;_-[$€-x-euro2] * \"-\"??_-;_-@_-"})~"},
    {"¥ Japanese", "home.numberFormat",
     R"~({"code":"_-[$¥-411]* #,##0_-;-[$¥-411]* #,##0_-;_-[$¥-411]* \"-\"_-;_-@_-"})~"},
    {"-", ""},
    {"More Accounting Formats…", "dialog:formatCells", R"({"tab":"Number"})"}};

constexpr MenuItem kInsertMenu[] = {{"Insert Cells…", "dialog:insertCells"},
                                    {"Insert Sheet Rows", "home.insertRows"},
                                    {"Insert Sheet Columns", "home.insertColumns"},
                                    {"Insert Sheet", "home.insertSheet"}};
constexpr MenuItem kDeleteMenu[] = {{"Delete Cells…", "dialog:deleteCells"},
                                    {"Delete Sheet Rows", "home.deleteRows"},
                                    {"Delete Sheet Columns", "home.deleteColumns"},
                                    {"Delete Sheet", "home.deleteSheet"}};
// home() also opens this menu without a click, when the typed key tip prefix is "HO" or "OC".
constexpr MenuItem kFormatMenu[] = {{"Row Height…", "dialog:rowHeight"},
                                    {"AutoFit Row Height", "home.autofitRowHeight"},
                                    {"Column Width…", "dialog:columnWidth"},
                                    {"AutoFit Column Width", "home.autofitColumnWidth"},
                                    {"Default Width…", "dialog:defaultWidth"},
                                    {"-", ""},
                                    {"Hide Rows", "home.hideRows"},
                                    {"Hide Columns", "home.hideColumns"},
                                    {"Unhide Rows", "home.unhideRows"},
                                    {"Unhide Columns", "home.unhideColumns"},
                                    {"Hide Sheet", "sheet.hide"},
                                    {"Unhide Sheet…", "sheet.unhide"},
                                    {"-", ""},
                                    {"Rename Sheet", "dialog:renameSheet"},
                                    {"Move or Copy Sheet…", "dialog:moveSheet"},
                                    {"-", ""},
                                    {"Protect Sheet…", "dialog:protectSheet"},
                                    {"Lock Cell", "home.lockCell"},
                                    {"Format Cells…", "dialog:formatCells"}};
constexpr MenuItem kFillMenu[] = {{"Down", "edit.fillDown"},    {"Right", "edit.fillRight"},
                                  {"Up", "edit.fillUp"},        {"Left", "edit.fillLeft"},
                                  {"Series…", "dialog:series"}, {"Flash Fill", "edit.flashFill"}};
constexpr MenuItem kClearMenu[] = {{"Clear All", "edit.clearAll"},
                                   {"Clear Formats", "edit.clearFormats"},
                                   {"Clear Contents", "edit.clearContents"},
                                   {"Clear Comments and Notes", "edit.clearComments"},
                                   {"Clear Hyperlinks", "edit.clearHyperlinks"}};
constexpr MenuItem kSortMenu[] = {{"Sort A to Z", "data.sortAscending"},
                                  {"Sort Z to A", "data.sortDescending"},
                                  {"Custom Sort…", "dialog:sort"},
                                  {"-", ""},
                                  {"Filter", "data.filter"},
                                  {"Clear", "data.clearFilter"},
                                  {"Reapply", "data.reapply"}};
// Find and Replace open the same dialog, told apart by the "replace" argument. The last five
// entries skip the dialog and run edit.goToSpecial directly with a kind.
constexpr MenuItem kFindMenu[] = {
    {"Find…", "dialog:find"},
    {"Replace…", "dialog:find", R"({"replace":true})"},
    {"Go To…", "dialog:goTo"},
    {"Go To Special…", "dialog:goToSpecial"},
    {"-", ""},
    {"Formulas", "edit.goToSpecial", R"({"kind":"formulas"})"},
    {"Notes", "edit.goToSpecial", R"({"kind":"notes"})"},
    {"Conditional Formatting", "edit.goToSpecial", R"({"kind":"conditionalFormats"})"},
    {"Constants", "edit.goToSpecial", R"({"kind":"constants"})"},
    {"Data Validation", "edit.goToSpecial", R"({"kind":"dataValidation"})"}};

// Lists the command ids of a menu so that its key tips can be shown on the button. Separators are
// left out: kSortMenu has seven entries and gives six ids. Repeated ids are kept, and the views
// point into the menu tables, which last as long as the program.
std::vector<std::string_view> ids_of(std::span<const MenuItem> items) {
  std::vector<std::string_view> out;
  for (const MenuItem& m : items)
    if (m.label != "-") out.push_back(m.id);
  return out;
}

// A plain click on Paste pastes at once; its menu opens by a right click or by key tips. The place
// of the menu depends on which of the two opened it, and that choice has to outlast the frame.
void clipboard(SheetApp& app, tk::Ui& ui, const tk::Color ink) {
  const tk::Response paste = widgets::big_button(ui, kPaste, "Paste", "Paste (⌘V)", true);
  // Listed by hand because the menu repeats edit.pasteSpecial five times with different arguments;
  // here each id appears once.
  group_keytips(app, ui, paste, {"edit.paste", "edit.pasteSpecial", "dialog:pasteSpecial"});
  if (paste.clicked) app.paste_from_clipboard();
  const auto& prefix = app.key_tips.keytip_prefix;
  // Either prefix opens the paste menu: "HV" or "E".
  const bool forced = prefix && (*prefix == "HV" || *prefix == "E");
  tk::Context& ctx = ui.ctx();
  // The kept flag tells whether the menu hangs under the button or at the pointer. It is stored
  // under a key made from the button's own id.
  const std::string anchor_key = ui.id_key(std::to_string(paste.id) + "keytip_anchor");
  bool at_button = false;
  if (auto* kept = ctx.get<bool>(anchor_key)) at_button = *kept;
  // The order decides: the kept value is the starting point, key tips move the menu to the button,
  // and a right click moves it to the pointer even if both happen in one frame.
  if (forced) at_button = true;
  if (paste.secondary_clicked) at_button = false;
  ctx.set_memory(anchor_key, at_button);
  const std::string menu = "paste_menu";
  // The prefix stays the same over many frames, so the menu is opened only if it is not open yet.
  if (forced && !ui.popup_open(menu)) ui.open_popup(menu);
  if (at_button) {
    ui.popup_below(menu, paste, 220, [&](tk::Ui& pop) { menu_items(app, pop, kPasteMenu); });
  } else {
    if (paste.secondary_clicked) ui.open_popup(menu);
    // A copy of the response with its rectangle shrunk to one unit just above the pointer. A
    // pointer at (100, 50) gives 100 to 101 across and 49 to 50 down, so the menu starts at the
    // pointer. Without a pointer position the button's own rectangle serves.
    tk::Response at_pointer = paste;
    if (paste.pointer)
      at_pointer.rect = {paste.pointer->x, paste.pointer->y - 1, paste.pointer->x + 1,
                         paste.pointer->y};
    ui.popup_below(menu, at_pointer, 220, [&](tk::Ui& pop) { menu_items(app, pop, kPasteMenu); });
  }
  ui.vertical(
      [&](tk::Ui& col) {
        const tk::Response cut = widgets::icon_button(col, kCut, ink, "Cut (⌘X)", 26, 23);
        control_keytip(app, col, cut, "edit.cut");
        // Cut and Copy share one clipboard call, and the command name passed to it tells them
        // apart. They do not go through run_or_alert() as most buttons here do.
        if (cut.clicked) app.copy_to_clipboard(col.ctx(), "edit.cut");
        const tk::Response copy = widgets::icon_button(col, kCopy, ink, "Copy (⌘C)", 26, 23);
        control_keytip(app, col, copy, "edit.copy");
        if (copy.clicked) app.copy_to_clipboard(col.ctx(), "edit.copy");
        if (allowed(app, "edit.formatPainter")) {
          // The painter is the session's picked format: armed while one is held, single or
          // kept for several pastes.
          auto& painter = app.session().format_pick;
          const bool armed = painter.has_value();
          const tk::Response fp = widgets::toggle_button(
              col, kFormatPainter, armed, "Format Painter (double-click to keep it on)");
          control_keytip(app, col, fp, "edit.formatPainter");
          // The toolkit reports a double click on the second press and that click on its
          // release; the release belongs to the double click and must not disarm again.
          const std::string second = col.id_key("format_painter#second_click");
          // In a double click on an unarmed painter, the first release arms it for one use, the
          // second press makes it sticky and sets the mark, and the second release only removes
          // the mark. Without the mark, that last release would find the painter armed and clear
          // it.
          if (fp.double_clicked) {
            col.ctx().set_memory(second, true);
            app.run_or_alert("edit.formatPainter", R"({"sticky":true})");
          } else if (fp.clicked && col.ctx().get<bool>(second)) {
            col.ctx().forget(second);
          } else if (fp.clicked && !armed) {
            app.run_or_alert("edit.formatPainter", "{}");
          } else if (fp.clicked) {
            painter.reset();
          } else if (!fp.held) {
            col.ctx().forget(second);  // released off the button
          }
        }
      },
      1);
}

// The pressed look comes from the caller, which reads it from the cell's style; a click does not
// change it here. It changes once the command has altered the style and a later frame reads it
// again.
void toggle(SheetApp& app, tk::Ui& ui, int icon, bool on, std::string_view tooltip,
            std::string_view command) {
  const tk::Response r = widgets::toggle_button(ui, icon, on, tooltip);
  control_keytip(app, ui, r, command);
  if (r.clicked) app.run_or_alert(command, "{}");
}

// For commands with no lasting state to show. The height is fixed at 23 and only the width varies,
// so buttons in one row line up.
void icon_command(SheetApp& app, tk::Ui& ui, int icon, tk::Color ink, std::string_view tooltip,
                  std::string_view command, float width) {
  const tk::Response r = widgets::icon_button(ui, icon, ink, tooltip, width, 23);
  control_keytip(app, ui, r, command);
  if (r.clicked) app.run_or_alert(command, "{}");
}

void colour_split(SheetApp& app, tk::Ui& ui, bool fill) {
  // A reference to the app's field, so a colour picked below is remembered after this frame and
  // shown on the button's swatch.
  std::string& last = fill ? app.fill_color : app.font_color;
  const std::string_view command = fill ? "home.fillColor" : "home.fontColor";
  const auto [main, arrow] = widgets::split_button(ui, fill ? kFillColor : kFontColor, swatch(last),
                                                   fill ? "Fill Color" : "Font Color");
  control_keytip(app, ui, arrow, command);
  // The main part repeats the remembered colour without opening the palette; only the arrow opens
  // it.
  if (main) app.run_or_alert(command, Json{{"color", last}}.dump());
  // The command is part of the id, so the fill and font palettes are two separate pop-ups.
  const std::string id = std::string(command) + "#palette";
  // Opened by the arrow or by a request that take_dropdown() reports for this command, which lets
  // the palette open without a click.
  toggle_popup(ui, id, arrow.clicked, take_dropdown(app, command));
  ui.popup_below(id, arrow, 220, [&](tk::Ui& pop) {
    const auto chosen = widgets::color_palette(
        pop, theme_colors(app), widgets::tr(pop.ctx(), fill ? "No Fill" : "Automatic"));
    if (!chosen) return;
    // "none" is applied but never remembered, so the button always repeats a real colour.
    std::string sent = *chosen;
    // The palette answers "none" for its first choice in both cases, but the commands differ: for
    // a fill "none" is sent on, for a font it becomes "auto". Any other choice is remembered and
    // sent as it is.
    if (*chosen == "none") {
      sent = fill ? "none" : "auto";
    } else {
      last = *chosen;
    }
    app.run_or_alert(command, Json{{"color", sent}}.dump());
    pop.close_popup();
  });
}

void font_group(SheetApp& app, tk::Ui& ui, const cellwright_model::style::Style& style,
                tk::Color ink) {
  ui.vertical([&](tk::Ui& col) {
    col.horizontal(
        [&](tk::Ui& row) {
          // The combos and toggles show the style handed in by home(), so the whole group
          // describes the active cell, not a mixture over the selection.
          font_combo(app, row, style.font.name);
          size_combo(app, row, style.font.size);
          icon_command(app, row, kPlus, ink, "Increase Font Size", "home.increaseFontSize", 22);
          icon_command(app, row, kMinus, ink, "Decrease Font Size", "home.decreaseFontSize", 22);
        },
        false, 2);
    col.horizontal(
        [&](tk::Ui& row) {
          toggle(app, row, kBold, style.font.bold, "Bold (⌘B)", "home.bold");
          toggle(app, row, kItalic, style.font.italic, "Italic (⌘I)", "home.italic");
          {
            const auto [main, arrow] =
                widgets::split_button(row, kUnderline, std::nullopt, "Underline (⌘U)");
            control_keytip(app, row, arrow, "home.underline");
            // Sent without a style, unlike the menu entries, which name "single" or "double".
            if (main) app.run_or_alert("home.underline", "{}");
            drop_down(row, "underline_menu", arrow, false,
                      [&](tk::Ui& pop) { menu_items(app, pop, kUnderlineMenu); });
          }
          toggle(app, row, kStrike, style.font.strike, "Strikethrough", "home.strikethrough");
          {
            const auto [main, arrow] =
                widgets::split_button(row, kBorders, std::nullopt, "Borders");
            control_keytip(app, row, arrow, "home.borders");
            row.describe(arrow, tk::AccessNode::Role::Button, "Border presets");
            // The main part applies the preset used last; picking one from the menu below changes
            // what it will do next time.
            if (main) app.run_or_alert("home.borders", Json{{"preset", app.border_preset}}.dump());
            drop_down(row, "borders_menu", arrow, false, [&](tk::Ui& pop) {
              // The fourteen presets are the compact ribbon's as well.
              for (const auto& b : ds_ribbon::border_presets()) {
                if (border_preview::preset_button(pop, widgets::tr(pop.ctx(), b.label), b.preset)
                        .clicked) {
                  // Stored before the command runs, so the choice is remembered whatever the
                  // command's outcome.
                  app.border_preset = std::string(b.preset);
                  app.run_or_alert("home.borders", Json{{"preset", b.preset}}.dump());
                  pop.close_popup();
                }
              }
              pop.separator();
              if (pop.button(widgets::tr(pop.ctx(), "More Borders…")).clicked) {
                app.open_dialog("formatCells", R"({"tab":"Border"})");
                pop.close_popup();
              }
            });
          }
          colour_split(app, row, true);
          colour_split(app, row, false);
        },
        false, 2);
  });
}

// Upper row: vertical alignment, orientation and wrapping. Lower row: horizontal alignment, indent
// and merging. Datasheet mode may drop orientation, and the lower row may end after the three
// alignment buttons.
void alignment_group(SheetApp& app, tk::Ui& ui, const cellwright_model::style::Style& style,
                     tk::Color ink) {
  const tk::Font text_font{"ui", 12.5f};
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  ui.vertical([&](tk::Ui& col) {
    col.horizontal(
        [&](tk::Ui& row) {
          toggle(app, row, kAlignTop, style.align.v == VAlign::Top, "Top Align", "home.alignTop");
          toggle(app, row, kAlignMiddle, style.align.v == VAlign::Center, "Middle Align",
                 "home.alignMiddle");
          toggle(app, row, kAlignBottom, style.align.v == VAlign::Bottom, "Bottom Align",
                 "home.alignBottom");
          if (allowed(app, "home.orientation")) {
            const tk::Response o =
                widgets::small_button(row, kOrientation, "", "Orientation", true);
            control_keytip(app, row, o, "home.orientation");
            // The menu opens by a click or when take_dropdown() reports a request for this
            // command, so other code can open it without the button.
            drop_down(row, "orientation_menu", o, take_dropdown(app, "home.orientation"),
                      [&](tk::Ui& pop) { menu_items(app, pop, kOrientationMenu); });
          }
          toggle(app, row, kWrapText, style.align.wrap, "Wrap Text", "home.wrapText");
          // Plain text beside the toggle. It takes no clicks; only the icon does.
          row.label(widgets::tr(row.ctx(), "Wrap Text"), t.text, text_font);
        },
        false, 2);
    col.horizontal(
        [&](tk::Ui& row) {
          struct Align {
            std::string_view command;
            HAlign value;
            int icon;
            std::string_view tooltip;
          };
          static constexpr Align kAligns[] = {
              {"home.alignLeft", HAlign::Left, kAlignLeft, "Align Left"},
              {"home.alignCenter", HAlign::Center, kAlignCenter, "Center"},
              {"home.alignRight", HAlign::Right, kAlignRight, "Align Right"}};
          for (const Align& a : kAligns) {
            // With a horizontal alignment that is none of the three values, no button is pressed.
            const tk::Response r =
                widgets::toggle_button(row, a.icon, style.align.h == a.value, a.tooltip);
            if (app.key_tips.keytip_prefix) {
              // One command can have several key sequences under the current prefix, and each gets
              // its own badge. They are all placed at the bottom centre of the button.
              for (const auto& seq :
                   keytips::keytip_table::control_badges(*app.key_tips.keytip_prefix, a.command))
                keytip(app, row, seq, r.rect.center().x, r.rect.bottom);
            }
            if (r.clicked) app.run_or_alert(a.command, "{}");
          }
          // Leaves only this row's function. The one test stands for the rest of the row, so the
          // indent buttons go together with Merge when merging is not allowed.
          if (!allowed(app, "home.mergeCenter")) return;
          icon_command(app, row, kDecreaseIndent, ink, "Decrease Indent", "home.decreaseIndent",
                       24);
          icon_command(app, row, kIncreaseIndent, ink, "Increase Indent", "home.increaseIndent",
                       24);
          const auto [main, arrow] =
              widgets::split_button(row, kMergeCenter, std::nullopt, "Merge & Center");
          // The arrow carries the key tips for the whole merge menu, as the entries are not on
          // screen until it opens.
          anchor_keytip(app, row, arrow, ids_of(kMergeMenu));
          if (main) app.run_or_alert("home.mergeCenter", "{}");
          drop_down(row, "merge_menu", arrow, false,
                    [&](tk::Ui& pop) { menu_items(app, pop, kMergeMenu); });
          row.label(widgets::tr(row.ctx(), "Merge & Center"), t.text, text_font);
        },
        false, 2);
  });
}

void number_group(SheetApp& app, tk::Ui& ui, const cellwright_model::style::Style& style,
                  tk::Color ink) {
  ui.vertical([&](tk::Ui& col) {
    // Takes the whole style, where the font combos take one value each. It sits above the row of
    // format buttons.
    number_combo(app, col, style);
    col.horizontal(
        [&](tk::Ui& row) {
          const auto [main, arrow] =
              widgets::split_button(row, kAccounting, std::nullopt, "Accounting Number Format");
          control_keytip(app, row, arrow, "home.accounting");
          // The main part runs home.accounting with no arguments. The menu instead sends a full
          // format code through home.numberFormat, so the two take different commands.
          if (main) app.run_or_alert("home.accounting", "{}");
          drop_down(row, "accounting_menu", arrow, false,
                    [&](tk::Ui& pop) { menu_items(app, pop, kAccountingMenu); });
          icon_command(app, row, kPercent, ink, "Percent Style", "home.percent", 24);
          icon_command(app, row, kComma, ink, "Comma Style", "home.comma", 24);
          icon_command(app, row, kIncreaseDecimal, ink, "Increase Decimal", "home.increaseDecimal",
                       26);
          icon_command(app, row, kDecreaseDecimal, ink, "Decrease Decimal", "home.decreaseDecimal",
                       26);
        },
        false, 2);
  });
}

// A button whose only action is to open its menu; the label serves as its tooltip too. forced may
// stay true for many frames, so it counts only while the menu is closed, which keeps the menu from
// being opened again each frame.
void menu_small(SheetApp& app, tk::Ui& ui, int icon, std::string_view label,
                std::span<const MenuItem> items, const std::string& id, bool forced) {
  const tk::Response r = widgets::small_button(ui, icon, label, label, true);
  group_keytips(app, ui, r, ids_of(items));
  drop_down(ui, id, r, forced && !ui.popup_open(id),
            [&](tk::Ui& pop) { menu_items(app, pop, items); });
}

}  // namespace

void home(SheetApp& app, tk::Ui& ui) {
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  const tk::Color ink = t.text;
  // Taken once as a copy and passed to the groups, so they all show the same state even if a click
  // in one of them changes the cell within this frame. The change shows in the next frame.
  const cellwright_model::style::Style style = active_style(app);
  clipboard(app, ui, ink);
  sep(ui);
  font_group(app, ui, style, ink);
  sep(ui);
  alignment_group(app, ui, style, ink);
  sep(ui);
  number_group(app, ui, style, ink);
  sep(ui);
  {
    // The caption is broken over two lines for the large button, while the tooltip has it on one.
    // The line break belongs only to the caption.
    const tk::Response cf = widgets::big_button(ui, kConditional, "Conditional\nFormatting",
                                                "Conditional Formatting", true);
    anchor_keytip(app, ui, cf, {"home.conditionalFormat", "home.manageRules", "home.clearRules"});
    drop_down(ui, "cf_menu", cf, false, [&](tk::Ui& pop) { cf_menu(app, pop); });
    // This one permission covers both galleries: without it Cell Styles disappears along with
    // Format as Table.
    if (allowed(app, "home.formatAsTable")) {
      const tk::Response ft =
          widgets::big_button(ui, kFormatAsTable, "Format\nas Table", "Format as Table", true);
      anchor_keytip(app, ui, ft, {"table.style"});
      // The gallery itself does not know what a pick is for; the command given here makes it
      // format the selection as a table.
      drop_down(ui, "table_gallery", ft, false,
                [&](tk::Ui& pop) { table_gallery(app, pop, "home.formatAsTable"); });
      const tk::Response cs =
          widgets::big_button(ui, kCellStyles, "Cell\nStyles", "Cell Styles", true);
      anchor_keytip(app, ui, cs, {"home.newCellStyle"});
      drop_down(ui, "cell_style_gallery", cs, false,
                [&](tk::Ui& pop) { cell_style_gallery(app, pop); });
    }
  }
  sep(ui);
  const auto& prefix = app.key_tips.keytip_prefix;
  ui.vertical(
      [&](tk::Ui& col) {
        menu_small(app, col, kInsertCells, "Insert", kInsertMenu, "insert_menu", false);
        menu_small(app, col, kDeleteCells, "Delete", kDeleteMenu, "delete_menu", false);
        menu_small(app, col, kFormatCells, "Format", kFormatMenu, "format_menu",
                   prefix && (*prefix == "HO" || *prefix == "OC"));
      },
      2);
  sep(ui);
  ui.vertical(
      [&](tk::Ui& col) {
        col.horizontal([&](tk::Ui& row) {
          const auto [main, arrow] =
              widgets::split_button(row, kSum, std::nullopt, "AutoSum (⌘⇧T)");
          control_keytip(app, row, arrow, "formulas.autoSum");
          // Without arguments the command chooses its own function. The menu below names one, such
          // as {"function":"MAX"}.
          if (main) app.run_or_alert("formulas.autoSum", "{}");
          drop_down(row, "autosum_menu", arrow, false, [&](tk::Ui& pop) {
            // The names are used both as button text and as the argument, so they must stay the
            // function names the command knows.
            for (std::string_view f : {"SUM", "AVERAGE", "COUNT", "MAX", "MIN"}) {
              if (pop.button(f, std::nullopt, tk::Vec2{220, 22}).clicked) {
                app.run_or_alert("formulas.autoSum", Json{{"function", f}}.dump());
                pop.close_popup();
              }
            }
            pop.separator();
            if (pop.button("More Functions…").clicked) {
              app.open_dialog("insertFunction", "{}");
              pop.close_popup();
            }
          });
        });
        {
          // Fill and Clear have an empty label and show an icon with a tooltip. That is why they
          // are written out here: menu_small() would show its label on the button as well.
          const tk::Response r = widgets::small_button(col, kFillDown, "", "Fill", true);
          group_keytips(app, col, r, ids_of(kFillMenu));
          drop_down(col, "fill_menu", r, false,
                    [&](tk::Ui& pop) { menu_items(app, pop, kFillMenu); });
        }
        {
          const tk::Response r = widgets::small_button(col, kClear, "", "Clear", true);
          group_keytips(app, col, r, ids_of(kClearMenu));
          drop_down(col, "clear_menu", r, false,
                    [&](tk::Ui& pop) { menu_items(app, pop, kClearMenu); });
        }
      },
      2);
  {
    const tk::Response r =
        widgets::big_button(ui, kSortFilter, "Sort &\nFilter", "Sort & Filter", true);
    // The badges come from the same table as the menu, so an entry added to kSortMenu is
    // considered for key tips without a change here.
    group_keytips(app, ui, r, ids_of(kSortMenu));
    drop_down(ui, "sort_menu", r, false, [&](tk::Ui& pop) { menu_items(app, pop, kSortMenu); });
  }
  {
    const tk::Response r =
        widgets::big_button(ui, kFindSelect, "Find &\nSelect", "Find & Select", true);
    // Named one by one because the menu repeats ids: ids_of() would give dialog:find twice and
    // edit.goToSpecial five times. A new kind of entry in kFindMenu has to be added here too if it
    // is to have a key tip.
    group_keytips(app, ui, r,
                  {"dialog:find", "dialog:goTo", "dialog:goToSpecial", "edit.goToSpecial"});
    drop_down(ui, "find_menu", r, false, [&](tk::Ui& pop) { menu_items(app, pop, kFindMenu); });
  }
}

}  // namespace cellwright_ui::ribbon
