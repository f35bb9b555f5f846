// The chart session's edits: commands checked against the house-style
// settings, the label-text command, and plain dotted-path writes with the
// follow-up that keeps legends and size keys placed outside the chart there.
#include <iostream>

#include "plv_pptx_engine/chart/scene_paths.h"
#include "plv_pptx_engine/model/check.h"
#include "plv_pptx_engine/schema/schema.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_ui/overlay/level.h"
#include "plv_pptx_ui/overlay/pie.h"
#include "plv_pptx_ui/overlay/scatter.h"
#include "plv_pptx_ui/overlay/spacing.h"
#include "plv_pptx_ui_model/menus/chart_writes.h"

namespace plv_pptx_mac_helper::chart {

using plv_json::Value;
namespace commands = plv_pptx_ui_model::commands;
namespace settings = plv_pptx_ui_model::settings;

Chart::Executed Chart::execute(commands::Command command) const {
  const std::size_t declared = command.writes.size();
  const std::string first = declared ? command.writes.front().path : std::string();
  Value copy = document;
  commands::CommandManager manager;
  commands::Host host;
  auto refused = manager.execute(std::move(command), copy, host);
  if (!trying_ahead())
    std::cerr << "write: CommandManager::execute " << (refused ? "refused" : "ran")
              << " after the settings check, " << declared << " path(s) " << first << "\n";
  if (refused) return std::move(*refused);
  return copy;
}

plv_base::Status Chart::run_command(commands::Command command, const Cx& cx) {
  auto result = execute(std::move(command));
  if (auto* violations = std::get_if<std::vector<settings::Violation>>(&result)) {
    std::string text;
    for (const auto& v : *violations) {
      if (!text.empty()) text += "; ";
      text += v.path + ": " + v.message;
    }
    return text;
  }
  return replace_document(std::get<Value>(std::move(result)), cx);
}

std::variant<bool, std::string> Chart::apply_command(commands::Command command, const Cx& cx) {
  auto result = execute(std::move(command));
  if (auto* violations = std::get_if<std::vector<settings::Violation>>(&result))
    return settings::debug_text(*violations);
  Value& next = std::get<Value>(result);
  if (plv_json::equal(next, document)) return false;
  if (auto err = replace_document(std::move(next), cx); !err.ok()) return err.error();
  return true;
}

std::variant<bool, std::string> Chart::label_text(std::uint64_t category, std::uint64_t series,
                                                  std::string_view text, const Cx& cx) {
  return apply_command(plv_pptx_ui_model::menus::chart_writes::label_text(document, category, series, text), cx);
}

namespace {

bool is_number(const Value* v) { return v && v->is_number(); }

double number_or_zero(const Value* v) { return is_number(v) ? plv_json::as_double(*v) : 0.0; }

bool written(const std::vector<std::pair<std::string, Value>>& writes, const std::string& path) {
  for (const auto& w : writes)
    if (w.first == path) return true;
  return false;
}

bool is_true(const Value* v) { return v && v->is_boolean() && v->get<bool>(); }

bool is_free(const Value& element) {
  const Value* position = plv_json::find(element, "position");
  return position && position->is_string() && position->get_ref<const std::string&>() == "free";
}

// Fills the slide place an element lacks from where its fractions put it
// for the chart's anchor; false when the chart does not lay out.
bool fill_slide_place(Value& work, Value& element, double anchor_left, double anchor_top,
                      const Cx& cx) {
  if (is_number(plv_json::find(element, "slideLeft")) &&
      is_number(plv_json::find(element, "slideTop")))
    return true;
  auto frame = solved_frame(work, cx);
  if (!frame) return false;
  const double x = number_or_zero(plv_json::find(element, "x"));
  const double y = number_or_zero(plv_json::find(element, "y"));
  auto point = plv_pptx_ui::legend_anchor::slide_point(*frame, x, y, anchor_left, anchor_top);
  if (!is_number(plv_json::find(element, "slideLeft"))) element["slideLeft"] = point.first;
  if (!is_number(plv_json::find(element, "slideTop"))) element["slideTop"] = point.second;
  return true;
}

// An element is drawn on the slide only while it is free: "outsideChart"
// written true on a docked one would be stored and never drawn. With a place
// on the slide, given in the call or kept from before, it goes there; a call
// that docks it in the same breath, or gives it nowhere to stand, is refused
// so that the caller is not told of a move the chart does not show.
plv_base::Status outside_written(Value& element,
                                 const std::vector<std::pair<std::string, Value>>& writes,
                                 const std::string& e) {
  if (!is_true(plv_json::find(element, "outsideChart")) || is_free(element)) return {};
  if (written(writes, e + ".position"))
    return e + ".outsideChart true places the " + e + " on the slide, which only a free " + e +
           " is: write " + e + ".position \"free\" with it";
  const bool place_written = written(writes, e + ".slideLeft") || written(writes, e + ".slideTop");
  const bool place_kept = is_number(plv_json::find(element, "slideLeft")) &&
                          is_number(plv_json::find(element, "slideTop"));
  if (!place_written && !place_kept)
    return e + ".outsideChart true places the " + e + " on the slide: give " + e +
           ".slideLeft and " + e + ".slideTop with it, or write " + e + ".position \"free\"";
  element["position"] = "free";
  return {};
}

// Keeps a legend or size key where the user put it when the writes make it
// leave the chart, or place it on the slide.
plv_base::Status outside_follow_up(Value& work,
                                   const std::vector<std::pair<std::string, Value>>& writes,
                                   const char* key, double anchor_left, double anchor_top,
                                   const Cx& cx) {
  const std::string e = key;
  if (!work.is_object()) return {};
  auto found = work.find(e);
  if (found == work.end() || !found->is_object()) return {};
  Value* element = &*found;
  if (written(writes, e + ".outsideChart")) {
    const bool docked = !is_free(*element);
    PLV_TRY(outside_written(*element, writes, e));
    // A place given by one of its sides takes the other from where it stands.
    if (docked && is_free(*element))
      (void)fill_slide_place(work, *element, anchor_left, anchor_top, cx);
    return {};
  }
  // Already on the slide. A docked element that kept the mark from an earlier
  // place outside is not, and a place written now puts it there.
  if (is_true(plv_json::find(*element, "outsideChart")) && is_free(*element)) return {};
  const bool place_written = written(writes, e + ".slideLeft") || written(writes, e + ".slideTop");
  const bool free = is_free(*element);
  if (!free && !(place_written && !written(writes, e + ".position"))) return {};
  const double x = number_or_zero(plv_json::find(*element, "x"));
  const double y = number_or_zero(plv_json::find(*element, "y"));
  if (place_written) {
    if (!fill_slide_place(work, *element, anchor_left, anchor_top, cx)) return {};
    (*element)["position"] = "free";
    (*element)["outsideChart"] = true;
    return {};
  }
  if (!written(writes, e + ".x") && !written(writes, e + ".y")) return {};
  auto frame = solved_frame(work, cx);
  if (!frame) return {};
  const double px = frame->left + x * frame->right;
  const double py = frame->top + y * frame->bottom;
  if (px > frame->width || py > frame->height || px < 0 || py < 0) {
    auto point = plv_pptx_ui::legend_anchor::slide_point(*frame, x, y, anchor_left, anchor_top);
    (*element)["outsideChart"] = true;
    (*element)["slideLeft"] = point.first;
    (*element)["slideTop"] = point.second;
  }
  return {};
}

// The path families whose values are checked (and rounded) as their drags
// store them; other paths are written as they are. A family takes every path
// under its prefix, so a malformed index or id is refused by its writer
// rather than written as a plain path.
struct Writer {
  bool (*takes)(std::string_view path);
  plv_base::Status (*put)(Value& document, std::string_view path, const Value& value);
};

const Writer kWriters[] = {
    {plv_pptx_ui::overlay_spacing::is_spacing_path,
     [](Value& d, std::string_view p, const Value& v) { return plv_pptx_ui::overlay_spacing::put_spacing(d, p, v); }},
    {[](std::string_view p) { return p.starts_with("pie.explode."); }, plv_pptx_ui::overlay_pie::put_explode},
    {[](std::string_view p) { return p.starts_with("pie.labels.overrides."); },
     plv_pptx_ui::overlay_pie::put_label_override},
    {[](std::string_view p) {
       return p.starts_with("annotations.levelLines.") && p.ends_with(".labelPositionIndex");
     },
     plv_pptx_ui::overlay_level::put_label_index},
    {plv_pptx_ui::overlay_scatter::is_diameter_path,
     [](Value& d, std::string_view, const Value& v) { return plv_pptx_ui::overlay_scatter::put_diameter(d, v); }},
};

const Writer* writer_of(std::string_view path) {
  for (const auto& w : kWriters) {
    if (w.takes(path)) return &w;
  }
  return nullptr;
}

}  // namespace

plv_base::Status Chart::set_values(const std::vector<std::pair<std::string, Value>>& writes,
                                   const Cx& cx) {
  Value work = document;
  for (const auto& [path, value] : writes) {
    if (const Writer* w = writer_of(path)) {
      if (auto err = w->put(work, path, value); !err.ok()) return err.error();
    } else if (plv_pptx_engine::chart::get_path(work, path)) {
      if (auto err = plv_pptx_engine::chart::set_path(work, path, value); !err.ok())
        return err.error();
    } else if (auto err = plv_pptx_engine::schema::put_path(work, path, value); !err.ok()) {
      return err.error().message;
    }
  }
  for (const char* key : {"legend", "sizeKey"})
    PLV_TRY(outside_follow_up(work, writes, key, anchor_left, anchor_top, cx));
  settle_written(document, work, anchor_left, anchor_top, cx);
  return replace_document(std::move(work), cx);
}

plv_base::Status Chart::given_values_problem(
    const std::vector<std::pair<std::string, Value>>& writes) const {
  for (const auto& [path, value] : writes) {
    if (writer_of(path)) continue;
    PLV_TRY(plv_pptx_engine::model::write_problem(document, path, value));
  }
  return {};
}

plv_base::Status Chart::set_value(std::string_view path, Value value, const Cx& cx) {
  return set_values({{std::string(path), std::move(value)}}, cx);
}

}  // namespace plv_pptx_mac_helper::chart
