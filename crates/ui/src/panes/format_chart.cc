// The Format Chart pane: the selected chart's settings, each change one chart command.

#include <cctype>
#include <cmath>

#include "app/json_util.h"
#include "cellwright_chart/resolve.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/panes.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/widgets.h"

namespace cellwright_ui::panes {

using json_util::Json;
using tk::Color;

namespace {

// Shows the settings of the selected chart in collapsible sections and sends each change as a
// command tagged with the chart's id. The pane finds the chart by id in the active sheet on every
// frame and draws from a copy, so the sections do not depend on the sheet staying in place while
// commands run. Text fields and the size draft use keys that contain the id, which keeps one
// chart's unfinished edits away from another. Only the size section keeps a draft of its own; the
// other values are read anew from the chart.
std::string legend_name(cellwright_model::features::LegendPos p) {
  using L = cellwright_model::features::LegendPos;
  switch (p) {
    case L::None:
      return "none";
    case L::Bottom:
      return "bottom";
    case L::Top:
      return "top";
    case L::Left:
      return "left";
    case L::Right:
      return "right";
  }
  // Reached only by a value outside the enumerators above, which is then shown as no legend.
  return "none";
}

// The size being edited, kept in the context's memory between frames until the edit ends.
struct SizeDraft {
  float width = 0;
  float height = 0;
};

// JSON has no way to write infinity or NaN, so such a size is sent as null.
Json number_or_null(float v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

}  // namespace

void format_chart(SheetApp& app, tk::Ui& ui) {
  if (!app.selected_object) {
    ui.label("Select a chart to format it.", {}, {}, true, true);
    return;
  }
  const auto* sheet = app.active_sheet();
  const cellwright_model::features::Chart* found = nullptr;
  if (sheet) {
    // The selected id may belong to an object that is not a chart or has been deleted; both end in
    // the message below.
    for (const auto& c : sheet->charts) {
      if (c.id == *app.selected_object) {
        found = &c;
        break;
      }
    }
  }
  if (!found) {
    ui.label("The chart no longer exists.");
    return;
  }
  // A copy, because a command sent from one section may replace the sheet while later sections
  // still read the chart. The pointer found above must not be used after this.
  const cellwright_model::features::Chart chart = *found;
  const std::array<std::uint32_t, 12> theme_colors = app.active_doc()->workbook->theme.colors;
  const std::uint32_t id = chart.id;
  const std::string sid = std::to_string(id);
  // Adds the chart's id to the parameters, so callers give only what changes. The command runs at
  // once, in the middle of drawing, and a failure is shown as an alert.
  auto send = [&](std::string_view name, Json params) {
    params["chart"] = id;
    app.run_or_alert(name, params.dump());
  };
  tk::Context& ctx = ui.ctx();

  ui.collapsing("Chart Title", "Chart Title", [&](tk::Ui& s) {
    // A value comes back only when an edit is committed. Clearing the title sends an empty string,
    // unlike the axis titles, which send null.
    if (auto t = widgets::committed_text(s, "title#" + sid, chart.title.value_or("")))
      send("chart.set", {{"title", *t}});
  });
  ui.collapsing("Chart Type", "Chart Type", [&](tk::Ui& s) {
    // Label, type and subtype. Column and Stacked share a type, so the subtype is sent even when
    // empty: that is what tells the two apart.
    const std::tuple<const char*, const char*, const char*> types[] = {
        {"Column", "column", ""},     {"Stacked", "column", "stacked"},
        {"Bar", "bar", ""},           {"Line", "line", "markers"},
        {"Area", "area", ""},         {"Pie", "pie", ""},
        {"Doughnut", "doughnut", ""}, {"Scatter", "scatter", ""},
        {"Radar", "radar", ""}};
    s.horizontal(
        [&](tk::Ui& row) {
          for (auto [label, type, sub] : types) {
            if (row.button(label).clicked) send("chart.set", {{"subtype", sub}, {"type", type}});
          }
        },
        true);
  });
  ui.collapsing("Legend", "Legend", [&](tk::Ui& s) {
    const std::string current = legend_name(chart.legend);
    s.horizontal([&](tk::Ui& row) {
      for (auto [label, value] : {std::pair{"None", "none"},
                                  {"Bottom", "bottom"},
                                  {"Top", "top"},
                                  {"Left", "left"},
                                  {"Right", "right"}}) {
        if (row.selectable(current == value, label).clicked) send("chart.set", {{"legend", value}});
      }
    });
  });
  ui.collapsing("Elements", "Elements", [&](tk::Ui& s) {
    // The checkboxes flip these local copies; the chart itself changes only through the command,
    // and the next frame reads the new state.
    bool labels = chart.data_labels, grid = chart.gridlines;
    if (s.checkbox(&labels, "Data Labels").changed) send("chart.set", {{"dataLabels", labels}});
    if (s.checkbox(&grid, "Gridlines").changed) send("chart.set", {{"gridlines", grid}});
    auto axis_title = [&](const char* label, const char* key, const char* field,
                          const std::optional<std::string>& v) {
      s.horizontal(
          [&](tk::Ui& row) {
            row.label(label);
            if (auto t =
                    widgets::committed_text(row, std::string(field) + "#" + sid, v.value_or(""))) {
              // An emptied field sends null rather than an empty string.
              send("chart.set", {{key, t->empty() ? Json(nullptr) : Json(*t)}});
            }
          },
          false, -1, true);
    };
    // Each row is named by where its title stands: a horizontal bar chart
    // draws its category axis (x_title) down the left and its value axis
    // (y_title) along the foot, as the saved file places them.
    using K = cellwright_model::features::ChartKind;
    // Only the labels and their order change for bar charts. Each field stays tied to its own
    // command key, so on a bar chart the first row, named horizontal, edits yTitle.
    const bool bars = chart.kind == K::BarClustered || chart.kind == K::BarStacked ||
                      chart.kind == K::BarStacked100;
    if (bars) {
      axis_title("Horizontal axis title:", "yTitle", "ytitle", chart.y_title);
      axis_title("Vertical axis title:", "xTitle", "xtitle", chart.x_title);
    } else {
      axis_title("Horizontal axis title:", "xTitle", "xtitle", chart.x_title);
      axis_title("Vertical axis title:", "yTitle", "ytitle", chart.y_title);
    }
  });
  ui.collapsing("Series", "Series", [&](tk::Ui& s) {
    // Names and colours as the chart draws them, resolved against the live cells.
    std::optional<cellwright_chart::ChartData> data;
    // The workbook is fetched again here because a command from a section above may already have
    // replaced it.
    if (const auto* doc = app.active_doc()) {
      const auto& wb = *doc->workbook;
      data = cellwright_chart::resolve::resolve(wb, wb.active_sheet, chart);
    }
    for (std::size_t i = 0; i < chart.series.size(); ++i) {
      // The resolved data may be absent or hold fewer series than the copied chart. Such a series
      // gets a grey swatch and a name counted from one, so index 1 reads "Series 2".
      const cellwright_chart::SeriesData* resolved =
          data && i < data->series.size() ? &data->series[i] : nullptr;
      s.push_id(std::to_string(i));
      s.horizontal(
          [&](tk::Ui& row) {
            // The swatch only takes up space and reacts to nothing but hovering; colours are
            // changed through the Fill menu.
            tk::Response sw = row.allocate({14, 14}, tk::Sense::Hover, "#swatch");
            row.painter().fill_rect(
                sw.rect, 2,
                resolved ? Color::rgb(resolved->color.r, resolved->color.g, resolved->color.b)
                         : Color::rgb(160, 160, 160));
            row.label(resolved ? resolved->name : "Series " + std::to_string(i + 1));
            row.label(chart.series[i].values, Color::rgb(110, 110, 110));
            auto fill = [&](tk::Ui& menu) {
              // The palette gives a value only on the frame a choice is made. The choice "none" is
              // sent as a null colour, and the series is named by its index counted from zero.
              if (auto c = widgets::color_palette(menu, theme_colors, "Automatic")) {
                send("chart.formatSelection",
                     {{"color", *c == "none" ? Json(nullptr) : Json(*c)}, {"series", i}});
                menu.close_popup();
              }
            };
            // The pane's body may itself be drawn inside a menu, where the palette has to open as
            // a submenu instead of a popup of its own.
            if (row.inside_menu()) {
              row.submenu("Fill…", fill);
            } else {
              row.menu_button("fill", "Fill…", fill);
            }
          },
          false, -1, true);
      s.pop_id();
    }
  });
  ui.collapsing("Colors & Layout", "Colors & Layout", [&](tk::Ui& s) {
    s.horizontal(
        [&](tk::Ui& row) {
          for (const char* p : {"colorful", "monochrome", "accent1", "accent2", "accent3",
                                "accent4", "accent5", "accent6"}) {
            if (row.button(p).clicked) send("chart.changeColors", {{"palette", p}});
          }
        },
        true);
    s.horizontal(
        [&](tk::Ui& row) {
          for (int n = 1; n <= 6; ++n) {
            if (row.button("Layout " + std::to_string(n)).clicked)
              send("chart.quickLayout", {{"layout", n}});
          }
        },
        true);
  });
  ui.collapsing("Size", "Size", [&](tk::Ui& s) {
    const std::string key = s.id_key("size#" + sid);
    // Starts from the chart's present size, so a size changed elsewhere shows here, unless an edit
    // is under way and its draft takes over.
    SizeDraft d{chart.anchor.width, chart.anchor.height};
    if (auto* kept = ctx.get<SizeDraft>(key)) d = *kept;
    tk::Response w, h;
    s.horizontal([&](tk::Ui& row) {
      w = row.drag_value("width#" + sid, &d.width, 40, 4000, "Width ");
      h = row.drag_value("height#" + sid, &d.height, 40, 4000, "Height ");
    });
    // The edit ends when a drag stops or a field loses focus. The draft is dropped first in either
    // case, and Escape leaves it at that without sending. Width and height go out together even if
    // only one was edited, so a single command sets the whole size.
    if (w.drag_stopped || h.drag_stopped || w.lost_focus || h.lost_focus) {
      ctx.forget(key);
      if (!ctx.key_pressed(tk::Key::Escape)) {
        send("chart.set",
             {{"height", number_or_null(d.height)}, {"width", number_or_null(d.width)}});
      }
    } else if (w.dragged || h.dragged || ((w.has_focus || h.has_focus) && ctx.window_focused())) {
      // Without this the next frame would start from the chart's size again and undo the drag or
      // the typing so far. A field that merely has focus keeps its draft only while the window has
      // focus too.
      ctx.set_memory(key, d);
    } else {
      ctx.forget(key);
    }
  });
}

}  // namespace cellwright_ui::panes
