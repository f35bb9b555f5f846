// Requests on one held chart: redraw, value reads and writes, a new chart,
// the legend shift and the list of chart kinds.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "plv_base/result.h"
#include "plv_base/utf8.h"
#include "plv_json/json.h"
#include "plv_pptx_engine/chart/chart.h"
#include "plv_pptx_engine/chart/scene_paths.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/ascii_json.h"
#include "plv_pptx_mac_helper/boot/settings.h"
#include "plv_pptx_mac_helper/mac_platform.h"
#include "plv_pptx_mac_helper/picker.h"
#include "plv_pptx_mac_helper/ribbon.h"
#include "plv_pptx_mac_helper/settings.h"
#include "plv_pptx_ui/enabled.h"
#include "plv_pptx_ui/legend_anchor.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {
namespace {

using plv_json::Value;

// A JSON value read from request text, bounded like every outside input.
plv_base::Result<Value, Error> value_field(std::string_view text, std::string_view what) {
  // Nesting stops at 128 levels, so a deeply nested value comes back as a parse error. The error
  // names the field it was read for, as in "value: " followed by the parser's message.
  plv_json::Limits limits;
  limits.max_depth = 128;
  auto parsed = plv_json::parse(text, limits);
  if (auto* e = std::get_if<plv_json::ParseError>(&parsed))
    return Error{"bad_request", std::string(what) + ": " + e->message};
  return std::get<Value>(std::move(parsed));
}

Handled redraw(Ctx& c, const Request& r) {
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  // The reset has to come before write_shapes, which then writes from the reset state. This is
  // also the one handler here that passes true as the second argument of write_shapes.
  chart->reset_written_to_confirmed();
  std::string out;
  chart->write_shapes(out, true, std::nullopt, c.cx);
  return out;
}

Handled get(Ctx& c, const Request& r) {
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  PLV_TRY(path, r.text(3));
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  // A path that leads nowhere gives a null pointer and is answered as "J\tnull\n", the same reply
  // as for a stored JSON null, so the caller can't tell the two apart.
  const Value* v = plv_pptx_engine::chart::get_path(chart->document, path);
  return "J\t" + (v ? plv_json::dump(*v) : std::string("null")) + "\n";
}

Handled set(Ctx& c, const Request& r) {
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  PLV_TRY(path, r.text(3));
  // The value is everything from field 4 on. It is parsed before the chart is looked up, so
  // malformed JSON is reported even when the chart isn't held.
  PLV_TRY(value, value_field(r.rest(4), "value"));
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  // A full copy, taken before set_values runs, because linked_write needs the document as it stood
  // before the write.
  const Value before = chart->document;
  std::vector<std::pair<std::string, Value>> writes{{std::string(path), std::move(value)}};
  // Checked before set_values, so a refused value returns with nothing written to the chart.
  if (auto refused = chart->given_values_problem(writes); !refused.ok())
    return Error{"invalid_args", refused.error()};
  if (auto err = set_values(*chart, writes, c.cx); !err.ok()) return Error{"engine", err.error()};
  std::string out;
  linked_write(c.state.charts, std::string(id), before, on_slide(c.state.shown, id), false, c.cx,
               out);
  return out;
}

// Sets a data label's text: two label indices, then the text (fields 5
// onward joined with single spaces).
Handled labeltext(Ctx& c, const Request& r) {
  PLV_TRY(category, r.number(3));
  PLV_TRY(series, r.number(4));
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  const std::string text = r.rest(5, " ");
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  // The result holds either a refusal text or a bool that says whether the label changed. A change
  // sends the shapes again; no change sends "N" and the geometry only.
  auto changed = chart->label_text(to_u64(category), to_u64(series), text, c.cx);
  if (auto* refusal = std::get_if<std::string>(&changed)) return Error{"command", *refusal};
  std::string out;
  if (std::get<bool>(changed)) {
    chart->write_shapes(out, false, std::nullopt, c.cx);
  } else {
    out = "N\n";
    chart->geometry(out);
  }
  return out;
}

// Works like set, but the request carries no version: the chart is found by id alone, and the path
// and value each sit one field earlier.
Handled agentset(Ctx& c, const Request& r) {
  PLV_TRY(id, r.text(1));
  PLV_TRY(path, r.text(2));
  PLV_TRY(value, value_field(r.rest(3), "value"));
  auto it = c.state.charts.find(std::string(id));
  if (it == c.state.charts.end())
    return Error{"not_found", "chart " + std::string(id) + " is not open in PowerPoint"};
  const Value before = it->second.document;
  std::vector<std::pair<std::string, Value>> writes{{std::string(path), std::move(value)}};
  if (auto refused = it->second.given_values_problem(writes); !refused.ok())
    return Error{"invalid_args", refused.error()};
  if (auto err = set_values(it->second, writes, c.cx); !err.ok())
    return Error{"engine", err.error()};
  std::string out;
  linked_write(c.state.charts, std::string(id), before, on_slide(c.state.shown, id), false, c.cx,
               out);
  return out;
}

// Whether a "new" line's fields are ones the handler takes, checked before
// anything is taken from the picker or the id source.
bool new_fields_ok(const Request& r) {
  // An empty field 3 counts as absent, as in prepare_new, and leads to the default document. Only
  // a non-empty key that new_document doesn't know is refused.
  if (r.has(3) && !r.raw(3).empty() && !plv_pptx_engine::document::new_document(r.raw(3)))
    return false;
  return r.number(1).ok() && r.number(2).ok();
}

// The document, id and size of a new chart: the picker's choice (or the set
// chosen last) styles it.
plv_base::Result<Helper::NewWork, Error> prepare_new(Ctx& c, const Request& r) {
  Value document;
  if (r.has(3) && !r.raw(3).empty()) {
    auto templ = plv_pptx_engine::document::new_document(r.raw(3));
    if (!templ)
      return Error{"bad_request", "no chart type " + plv_base::utf8::shortened(r.raw(3), 40)};
    document = std::move(*templ);
  } else {
    document = plv_pptx_engine::document::default_document();
  }
  auto defaults = picker::take_defaults();
  // A document from the picker replaces the one built above, whatever type key the request named.
  // Otherwise the defaults are applied to the built document, which stays as it is when
  // chart_defaults returns nothing.
  if (auto* made = std::get_if<picker::Document>(&defaults)) {
    document = std::move(made->document);
  } else if (auto styled = boot::chart_defaults(document, defaults)) {
    document = std::move(*styled);
  }
  std::string id = c.helper.new_id();
  // Set last, because the steps above may replace the whole document and an id written earlier
  // would be lost with it.
  document["id"] = Value(id);
  PLV_TRY(width, r.number(1));
  PLV_TRY(height, r.number(2));
  return Helper::NewWork{std::move(id), std::move(document), width, height};
}

Handled new_chart(Ctx& c, const Request& r) {
  // Takes over what give_new left, if anything, so that work serves one request even if a later
  // step fails. The reset is needed because a moved-from optional still holds a value.
  std::optional<Helper::State::Made> ahead = std::move(c.state.made_new);
  c.state.made_new.reset();
  if (!ahead) {
    PLV_TRY(work, prepare_new(c, r));
    ahead = Helper::State::Made{std::move(work), nullptr};
  }
  // A reference into ahead, which lives to the end of the function. Only the document is moved out
  // of it below, so work.id stays usable.
  Helper::NewWork& work = ahead->work;
  // A chart built ahead is used as it is; a null pointer means only the work was prepared and the
  // chart is built here.
  auto made = ahead->made
                  ? std::move(*ahead->made)
                  : chart::Chart::make(std::move(work.document), c.cx, work.width, work.height);
  if (auto* e = std::get_if<std::string>(&made)) return Error{"engine", *e};
  auto chart = std::get<chart::Chart>(std::move(made));
  chart.id = work.id;
  std::string out;
  chart.write_shapes(out, false, std::nullopt, c.cx);
  c.state.charts.insert_or_assign(work.id, std::move(chart));
  if (c.state.shown) c.state.shown->known.pending_ids.push_back(work.id);
  return out;
}

Handled shift(Ctx& c, const Request& r) {
  (void)c;
  PLV_TRY(document, value_field(r.rest(3), "document"));
  PLV_TRY(dx, r.number(1));
  PLV_TRY(dy, r.number(2));
  auto moved = plv_pptx_ui::legend_anchor::shifted(document, dx, dy);
  // With nothing to shift the reply is empty, which is still a handled request.
  if (!moved) return std::string();
  return "X\t" + chart::ascii_json(*moved) + "\n";
}

Handled types() {
  std::string out;
  for (const auto& t : ribbon::chart_types()) {
    // A kind is listed only if its key yields a document the engine can draw, so ribbon entries
    // without one are left out.
    auto doc = plv_pptx_engine::document::document_for(t.key);
    if (doc && plv_pptx_engine::chart::drawable(*doc)) {
      out += "Y\t" + std::string(t.group) + "\t" + std::string(t.key) + "\t" +
             std::string(t.label) + "\n";
    }
  }
  return out;
}

// "+" and one to eight hexadecimal digits.
plv_base::Result<std::uint32_t, Error> colour_field(const Request& r, std::size_t i) {
  if (!r.has(i)) return r.missing(i);
  std::string_view f = r.raw(i);
  // The plus sign is optional, but a lone "+" leaves no digits and is refused.
  if (!f.empty() && f.front() == '+') f.remove_prefix(1);
  std::uint64_t v = 0;
  bool ok = !f.empty();
  for (char ch : f) {
    int d = ch >= '0' && ch <= '9'   ? ch - '0'
            : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
            : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                     : -1;
    if (d < 0) ok = false;
    // Each digit shifts the value by four bits: "+1A" gives 1, then 1 * 16 + 10 = 26. The check
    // below stops at the first value above 32 bits, so the 64-bit sum can't wrap.
    v = v * 16 + static_cast<std::uint64_t>(d < 0 ? 0 : d);
    if (v > 0xFFFFFFFFull) ok = false;
    if (!ok) break;
  }
  if (!ok) return Error{"bad_request", "colour " + std::to_string(i) + " is RRGGBB"};
  return static_cast<std::uint32_t>(v);
}

Handled contrast(Ctx& c, const Request& r) {
  PLV_TRY(flag, r.text(1));
  HighContrast next;
  if (flag == "1") {
    next.on = true;
    for (std::size_t i = 0; i < 5; ++i) {
      // The colours are fields 2 to 6. All five are read before anything is stored, so one bad
      // colour leaves the current setting untouched.
      PLV_TRY(colour, colour_field(r, i + 2));
      next.colours[i] = colour;
    }
  }
  c.helper.set_high_contrast(next);
  std::optional<plv_pptx_ui::platform::Contrast> colours;
  // With the flag off, colours stays empty and that is what gets stored.
  if (next.on)
    std::copy(std::begin(next.colours), std::end(next.colours), colours.emplace().begin());
  mac_platform::store_contrast(colours);
  return std::string("N\n");
}

// The switches are kept in the state file, so a helper started later (and
// the Settings window) sees what the user chose.
Handled enabled(const Request& r) {
  // Without field 1 the request is a plain query. The reply is read back from the settings after
  // the write instead of echoing the request.
  if (r.has(1)) settings::set_enabled(r.raw(1) == "1");
  return std::string(settings::enabled() ? "N\t1\n" : "N\t0\n");
}

}  // namespace

// Does the preparing part of a "new" request ahead of time. The fields are checked first because
// prepare_new uses up the picker's choice and an id; the result goes back through give_new for
// new_chart to pick up.
std::optional<Helper::NewWork> Helper::new_work(std::string_view line) {
  const Request r(line);
  if (r.word() != "new" || !new_fields_ok(r)) return std::nullopt;
  Ctx c{*this, *state_, cx_};
  auto work = prepare_new(c, r);
  if (!work.ok()) return std::nullopt;
  return std::move(work.value());
}

// Replaces any work given earlier. A null made is allowed.
void Helper::give_new(NewWork work, std::shared_ptr<chart::Chart::Made> made) {
  state_->made_new = State::Made{std::move(work), std::move(made)};
}

// After this the next "new" request prepares its own work.
void Helper::drop_new() { state_->made_new.reset(); }

Handled chart_request(Ctx& c, const Request& r, bool& handled) {
  handled = true;
  const std::string_view w = r.word();
  if (w == "redraw") return redraw(c, r);
  if (w == "get") return get(c, r);
  if (w == "set") return set(c, r);
  if (w == "agentset") return agentset(c, r);
  if (w == "labeltext") return labeltext(c, r);
  if (w == "new") return new_chart(c, r);
  if (w == "shift") return shift(c, r);
  if (w == "types") return types();
  if (w == "contrast") return contrast(c, r);
  if (w == "en") return enabled(r);
  // The caller must go by handled and not by the text, since an empty reply is also a valid answer
  // to "shift".
  handled = false;
  return std::string();
}

}  // namespace plv_pptx_mac_helper::protocol
