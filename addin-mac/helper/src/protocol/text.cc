// The requests of in-place text editing: PowerPoint's own text shape takes
// the keys while these keep the shown chart in step ("tt" ticks, "tk"
// checkpoints) and store the text when editing ends ("te").
#include <algorithm>

#include "plv_pptx_mac_helper/chart_text.h"
#include "plv_pptx_mac_helper/text_format.h"
#include "plv_pptx_mac_helper/text_live.h"
#include "plv_pptx_ui/text_edit.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {
namespace text_requests {

namespace te = plv_pptx_ui::text_edit;
namespace tt = plv_pptx_ui::text_toolbar;

Error no_overlay() { return Error{"overlay", "no chart shown (ov first)"}; }
Error stale() { return Error{"stale", "the shown chart is not loaded"}; }

chart::Chart* shown_chart(Ctx& c) {
  auto it = c.state.charts.find(c.state.shown->current);
  return it == c.state.charts.end() ? nullptr : &it->second;
}

std::vector<tt::StyleWrite> style_writes(const Ctx& c) {
  if (!c.state.shown->text_edit) return {};
  return c.state.shown->text_edit->writes;
}

Handled live_text(Ctx& c, const Request& r) {
  const auto writes = style_writes(c);
  std::optional<text_live::Numbers> numbers;
  if (r.size() >= 18) {
    std::vector<std::string_view> fields;
    for (std::size_t i = 3; i <= 17; ++i) fields.push_back(r.raw(i));
    numbers = text_live::parse(fields);
  }
  if (!numbers) return Error{"bad_request", "tt needs the edited shape's 15 numbers"};
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  const std::string text = chart::from_vba(r.rest(18));
  chart::Chart* held = shown_chart(c);
  if (!held) return stale();
  // The edit is the element's under this chart version: a new version (the
  // chart was written meanwhile) starts the live state over.
  const std::string edit_key = std::string(id) + "\t" + std::string(version);
  std::string out;
  if (auto done = text_live::tick(*held, edit_key, id, *numbers, text, writes,
                                  c.helper.steady_now(), c.cx, out);
      !done.ok())
    return Error{"engine", done.error()};
  return out;
}

Handled checkpoint(Ctx& c, const Request& r) {
  const auto writes = style_writes(c);
  PLV_TRY(id, r.text(1));
  const std::string text = chart::from_vba(r.rest(2));
  chart::Chart* held = shown_chart(c);
  if (!held) return stale();
  std::string out;
  if (auto done = held->checkpoint(id, text, writes, out); !done.ok())
    return Error{"invalid_property", done.error()};
  return out;
}

// The shape-line columns of the style properties PowerPoint reported mixed.
std::vector<std::size_t> mixed_columns(const std::vector<std::string>& mixed) {
  std::vector<std::size_t> out;
  for (const auto& m : mixed) {
    const std::size_t column = m == "font"        ? 13
                               : m == "size"      ? 14
                               : m == "bold"      ? 15
                               : m == "italic"    ? 16
                               : m == "colour"    ? 17
                               : m == "underline" ? 21
                                                  : 0;
    if (column != 0) out.push_back(column);
  }
  return out;
}

Handled end_text(Ctx& c, const Request& r) {
  // Editing is over whatever follows.
  c.state.shown->mode.clear();
  std::vector<tt::StyleWrite> writes;
  if (c.state.shown->text_edit) writes = std::move(c.state.shown->text_edit->writes);
  c.state.shown->text_edit.reset();

  PLV_TRY(id_field, r.text(1));
  const std::string id(id_field);
  auto split = text_format::split(r.rest(2));
  const std::string text = chart::from_vba(split.text);
  chart::Chart* held = shown_chart(c);
  if (!held) return stale();
  const std::string chart_id = c.state.shown->current;

  auto learned = held->learn(split.records, c.cx);
  if (auto* e = std::get_if<std::string>(&learned)) return Error{"engine", *e};
  const auto& l = std::get<text_format::Learned>(learned);
  if (!l.mixed.empty()) te::show_notice(l.mixed.front().first, text_format::kPartialNotice);
  std::vector<std::size_t> columns;
  for (const auto& [key, mixed] : l.mixed) {
    if (key == id) columns = mixed_columns(mixed);
  }
  if (!columns.empty()) held->rewrite(id, columns);

  const plv_json::Value before = held->document;
  plv_json::Value copy = held->document;
  if (auto stored = te::store(copy, id, text); !stored.ok())
    return Error{"invalid_property", stored.error()};
  if (!writes.empty()) {
    if (auto applied = tt::apply(copy, id, writes); !applied.ok())
      return Error{"invalid_property", applied.error()};
  }
  const bool pending = chart::take_checkpoint(chart_id);
  if (copy == held->document && l.changed.empty() && columns.empty() && !pending)
    return std::string("N\n");
  if (auto replaced = held->replace_document(std::move(copy), c.cx); !replaced.ok())
    return Error{"engine", replaced.error()};
  std::string out;
  // After live writes PowerPoint's shapes may differ from the last recorded
  // ones: a pending checkpoint writes the chart whole.
  linked_write(c.state.charts, chart_id, before, on_slide(c.state.shown, chart_id), pending, c.cx,
               out);
  return out;
}

}  // namespace text_requests

Handled text_request(Ctx& c, const Request& r, bool& handled) {
  const std::string_view w = r.word();
  handled = w == "tt" || w == "tk" || w == "te";
  if (!handled) return std::string();
  if (!c.state.shown) return text_requests::no_overlay();
  if (w == "tt") return text_requests::live_text(c, r);
  if (w == "tk") return text_requests::checkpoint(c, r);
  return text_requests::end_text(c, r);
}

}  // namespace plv_pptx_mac_helper::protocol
