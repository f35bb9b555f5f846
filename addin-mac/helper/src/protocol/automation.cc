// Automation operations: the "op" and "xl" lines of AI agents and the Excel
// link dialog, answered from the held charts with one "J" result line.
#include <cmath>
#include <iostream>
#include <iterator>

#include "plv_base/ascii.h"
#include "plv_pptx_engine/chart/chart.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/scale_link/scale_link.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/excel.h"
#include "plv_pptx_mac_helper/fields.h"
#include "plv_pptx_mac_helper/ops.h"
#include "plv_pptx_scene/parts.h"
#include "plv_pptx_ui/overlay/geom/geom.h"
#include "plv_pptx_ui/overlay/spacing.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {
namespace {

using plv_json::Value;
namespace sl = plv_pptx_engine::scale_link;

const Value* member(const Value& v, std::string_view key) { return plv_json::find(v, key); }

// Gives null for a missing member, so replies built with it carry the key in either case.
Value or_null(const Value& v, std::string_view key) {
  const Value* m = member(v, key);
  return m ? *m : Value();
}

// A missing member and one that is not a number both read as 0; place_chart relies on this to
// refuse a box without w or h.
double number_or_zero(const Value& v, std::string_view key) {
  const Value* m = member(v, key);
  return m && m->is_number() ? m->get<double>() : 0.0;
}

std::string text_or_empty(const Value& v, std::string_view key) {
  const Value* m = member(v, key);
  return m && m->is_string() ? m->get<std::string>() : std::string();
}

// The first slide entry of "charts", or null.
Value first_entry(const Value& args) {
  const Value* charts = member(args, "charts");
  if (!charts || !charts->is_array() || charts->empty()) return Value();
  return (*charts)[0];
}

// Keeps the list's order, which same_scale depends on: its first id decides the direction. Items
// that yield no id are dropped, and repeated ids stay.
std::vector<std::string> ref_ids(const Value* list) {
  std::vector<std::string> out;
  if (!list || !list->is_array()) return out;
  for (std::size_t i = 0; i < list->size(); ++i) {
    std::string id = ref_id(&(*list)[i]);
    if (!id.empty()) out.push_back(std::move(id));
  }
  return out;
}

bool is_current(const Ctx& c, const std::string& id) {
  return c.state.shown && c.state.shown->current == id;
}

// Only the shown chart is marked. There is one slot, so a later mark replaces an earlier one.
void resync(Ctx& c, const std::string& id, Resync::Kind kind) {
  if (is_current(c, id)) c.state.resync = Resync{id, kind};
}

Value box_json(double x, double y, double w, double h) {
  Value b = Value::object();
  b["h"] = Value(h);
  b["w"] = Value(w);
  b["x"] = Value(x);
  b["y"] = Value(y);
  return b;
}

// How many shapes the chart has on the slide once its last write lands.
Value shape_count(const chart::Chart& chart) {
  return Value(static_cast<std::int64_t>(chart.shape_order.size()));
}

// A refusal becomes an ordinary "ok": false result, so the caller still gets a "J" line with its
// code and message.
Value from_linked(Linked linked) {
  if (auto* r = std::get_if<Refused>(&linked)) return error_result(r->code, r->message);
  return std::get<Value>(std::move(linked));
}

// Lists the slide entries and loads their charts along the way. A chart that does not load is only
// logged: its entry stays in the list, with type and series read from the stored text as far as it
// parses.
Value list_charts(Ctx& c, const Value& args) {
  Value list = Value::array();
  const Value* charts = member(args, "charts");
  if (charts && charts->is_array()) {
    for (std::size_t i = 0; i < charts->size(); ++i) {
      const Value& entry = (*charts)[i];
      const std::string id = ref_id(member(entry, "chart_ref"));
      // The shown chart is left as the session holds it; loading the slide's text here could
      // replace it in the middle of an edit.
      if (!is_current(c, id)) {
        if (auto err = load_from_slide(c.state.charts, c.cx, id, entry); !err.ok()) {
          std::cerr << "ListCharts: chart " << id << " does not load: " << err.error() << "\n";
        }
      }
      const std::string doc_text = text_or_empty(entry, "doc");
      // A chart held as stored is read from its document, not parsed again.
      const auto held = c.state.charts.find(id);
      const bool as_stored =
          held != c.state.charts.end() && !doc_text.empty() && held->second.committed == doc_text;
      const Value parsed = as_stored ? Value() : plv_json::parse_or(doc_text);
      // Both choices are named values that outlive this pass of the loop, so the reference copies
      // nothing. When the held document is used, the parsed value is just null.
      const Value& doc = as_stored ? held->second.document : parsed;
      Value d = Value::object();
      d["box"] = or_null(entry, "box");
      d["chart_ref"] = or_null(entry, "chart_ref");
      d["chart_type"] = or_null(doc, "chartType");
      d["orientation"] = or_null(doc, "orientation");
      std::int64_t series = 0;
      if (const Value* rows = member(doc, "seriesData");
          rows && rows->is_array() && !rows->empty()) {
        // The first row of seriesData is not counted as a series: four rows give 3. A missing or
        // empty table leaves 0.
        series = static_cast<std::int64_t>(rows->size()) - 1;
      }
      d["series"] = Value(series);
      d["shape_id"] = or_null(entry, "shape_id");
      d["slide_id"] = or_null(entry, "slide_id");
      d["slide_index"] = or_null(entry, "slide_index");
      list.push_back(std::move(d));
    }
  }
  Value out = Value::object();
  out["charts"] = std::move(list);
  out["ok"] = Value(true);
  return out;
}

Value same_scale(Ctx& c, const Value& args, std::string& answer) {
  // Loaded before the ids are looked at, because the direction test below reads the held
  // documents.
  const auto loaded = load_slide_docs(c.state.charts, c.cx, or_null(args, "slide_docs"));
  std::vector<std::string> ids = ref_ids(member(args, "chart_refs"));
  const Value* on = member(args, "on_slide");
  // With on_slide set, the first id leads and only charts whose value axis runs its way are kept.
  // If A and C have the same direction and B another, the ids A, B, C become A, C. Without the
  // flag the ids go on to link_scale unfiltered.
  if (on && on->is_boolean() && on->get<bool>()) {
    std::vector<std::string> kept;
    if (!ids.empty()) {
      kept.push_back(ids.front());
      auto first = c.state.charts.find(ids.front());
      // A first chart that is not held counts as having no direction; then no partner is added and
      // the size test below refuses the request.
      const auto dir = first == c.state.charts.end() ? sl::Direction::None
                                                     : sl::direction(first->second.document);
      if (dir != sl::Direction::None) {
        for (std::size_t i = 1; i < ids.size(); ++i) {
          auto it = c.state.charts.find(ids[i]);
          if (it != c.state.charts.end() && sl::direction(it->second.document) == dir)
            kept.push_back(ids[i]);
        }
      }
    }
    if (kept.size() < 2) {
      return error_result("not_linkable",
                          "no other chart on this slide has a value axis that runs the same way");
    }
    ids = std::move(kept);
  }
  std::optional<std::vector<std::string>> scope = loaded;
  // The charts just loaded from the slide are the preferred scope. The id list in slide_charts
  // stands in when there are none, and without either the scope stays empty for link_scale to
  // handle.
  if (!scope) {
    if (const Value* sc = member(args, "slide_charts"); sc && sc->is_array()) scope = ref_ids(sc);
  }
  return from_linked(link_scale(c.state.charts, ids, scope, c.helper, c.cx, answer, true));
}

Value unlink(Ctx& c, const Value& args, std::string& answer) {
  const std::string id = ref_id(member(args, "chart_ref"));
  const Value vba = or_null(args, "vba");
  // A failed load, an empty id and a chart that is not held after the load all get the same
  // not_found answer. Testing the id here also guards the unlinking below from running without a
  // chart.
  if (!load_from_slide(c.state.charts, c.cx, id, vba).ok() || id.empty() ||
      !c.state.charts.count(id))
    return not_found();
  const auto scope = load_slide_docs(c.state.charts, c.cx, or_null(vba, "slide_docs"));
  return from_linked(unlink_scale(c.state.charts, id, scope, c.cx, answer));
}

// The refusal for a type the engine cannot draw, shared by create_chart and set_document so that
// an agent meets the same code either way. The type name is left blank in the message if the
// document has none.
Value not_drawn(const Value& document) {
  return error_result("not_supported_natively", "the native engine does not draw this " +
                                                    text_or_empty(document, "chartType") +
                                                    " chart yet");
}

// Makes a new chart, lays it out, writes its shapes to the answer and holds it only at the end, so
// a refusal on the way leaves no half-made chart in the state. The arguments are checked before an
// id is taken.
Value create_chart(Ctx& c, const Value& args, std::string& answer) {
  const Value vba = or_null(args, "vba");
  const ops::BoxArg box = ops::box_arg(args);
  const Value* doc = member(args, "document");
  if (!doc || !doc->is_object()) return error_result("invalid_args", "document is required");
  if (!plv_pptx_engine::chart::drawable(*doc)) return not_drawn(*doc);
  // box holds a message, a box or neither. A message means the argument was given but is wrong, so
  // it is refused and does not fall back to the proposed box.
  if (auto* message = std::get_if<std::string>(&box)) return error_result("invalid_args", *message);
  std::optional<ops::Box> frame;
  if (auto* b = std::get_if<ops::Box>(&box)) frame = *b;
  if (!frame) {
    const Value proposed = or_null(vba, "box");
    const Value* x = member(proposed, "x");
    const Value* y = member(proposed, "y");
    const Value* w = member(proposed, "w");
    const Value* h = member(proposed, "h");
    // The proposed box counts only if all four numbers are there. Otherwise frame stays empty, no
    // resize is done and the chart keeps the place Chart::make gave it.
    if (x && y && w && h && x->is_number() && y->is_number() && w->is_number() && h->is_number()) {
      frame = ops::Box{x->get<double>(), y->get<double>(), w->get<double>(), h->get<double>()};
    }
  }
  const Value* sw = member(vba, "slide_w");
  const Value* sh = member(vba, "slide_h");
  // Used when the request carries no slide size: 960 by 540 points is a slide of 13.33 by 7.5
  // inches.
  const double slide_w = sw && sw->is_number() ? sw->get<double>() : 960;
  const double slide_h = sh && sh->is_number() ? sh->get<double>() : 540;
  Value document = *doc;
  const std::string id = c.helper.new_id();
  // Overwrites an id that came with the document, so a document read from one chart can be used to
  // create another without the two sharing an id.
  document["id"] = Value(id);
  auto made = chart::Chart::make(std::move(document), c.cx, slide_w, slide_h);
  if (auto* e = std::get_if<std::string>(&made)) return error_result("unsupported_chart", *e);
  auto chart = std::get<chart::Chart>(std::move(made));
  chart.id = id;
  if (frame) {
    if (auto err = chart.resize_to(frame->x, frame->y, frame->w, frame->h, c.cx); !err.ok()) {
      return error_result("unsupported_chart", err.error());
    }
  }
  chart.write_shapes(answer, true, std::nullopt, c.cx);
  Value out = Value::object();
  // Read back from the chart and not from the arguments, since the request may have given no box
  // at all.
  out["box"] = box_json(chart.anchor_left, chart.anchor_top, chart.scene.width, chart.scene.height);
  out["chart_ref"] = Value(chart_ref(id));
  out["ok"] = Value(true);
  out["shapes"] = shape_count(chart);
  out["slide_id"] = or_null(vba, "slide_id");
  out["slide_index"] = or_null(vba, "index");
  c.state.charts.insert_or_assign(id, std::move(chart));
  // The new id is noted with the shown slide's known charts, and only if a slide is being shown.
  if (c.state.shown) c.state.shown->known.pending_ids.push_back(id);
  return out;
}

// Loads the chart if needed and lays it out in the given box. The outcomes are assigned to out
// instead of being returned, so that the resync at the end runs after a refusal too: by then the
// load may already have changed the held chart.
Value place_chart(Ctx& c, const Value& args, std::string& answer) {
  const std::string id = ref_id(member(args, "chart_ref"));
  const double x = number_or_zero(args, "x"), y = number_or_zero(args, "y");
  const double w = number_or_zero(args, "w"), h = number_or_zero(args, "h");
  Value out;
  if (auto err = load_from_slide(c.state.charts, c.cx, id, args); !err.ok()) {
    out = error_result("document", err.error());
  } else if (id.empty() || !c.state.charts.count(id)) {
    out = not_found();
  } else if (!(w > 0) || !(h > 0)) {
    out = error_result("invalid_args",
                       "give the whole box x, y, w, h in points (w and h above 0), or none");
  } else {
    chart::Chart& chart = c.state.charts.at(id);
    if (auto err = chart.resize_to(x, y, w, h, c.cx); !err.ok()) {
      out = error_result("engine", err.error());
    } else {
      chart.write_shapes(answer, true, std::nullopt, c.cx);
      out = Value::object();
      out["box"] = box_json(x, y, w, h);
      out["chart_ref"] = Value(chart_ref(id));
      out["ok"] = Value(true);
    }
  }
  resync(c, id, Resync::Kind::Frame);
  return out;
}

// Undoes the spacing changes that reset_writes finds in the document. As in place_chart, the
// outcomes run on to one resync at the end.
Value reset_spacing(Ctx& c, const Value& args, std::string& answer) {
  const std::string id = ref_id(member(args, "chart_ref"));
  const Value* charts = member(args, "charts");
  const Value entry = charts && charts->is_array() && !charts->empty() ? (*charts)[0] : Value();
  Value out;
  if (auto err = load_from_slide(c.state.charts, c.cx, id, entry); !err.ok()) {
    out = error_result("document", err.error());
  } else if (id.empty() || !c.state.charts.count(id)) {
    out = not_found();
  } else {
    chart::Chart& chart = c.state.charts.at(id);
    const auto writes = plv_pptx_ui::overlay_spacing::reset_writes(chart.document);
    // Nothing to reset is a success with "changed" false. No shapes are written, so the slide is
    // left alone, and the reply has neither paths nor version.
    if (writes.empty()) {
      out = Value::object();
      out["changed"] = Value(false);
      out["chart_ref"] = Value(chart_ref(id));
      out["ok"] = Value(true);
    } else if (auto err = set_values(chart, writes, c.cx); !err.ok()) {
      out = error_result("engine", err.error());
    } else {
      chart.write_shapes(answer, false, std::nullopt, c.cx);
      Value paths = Value::array();
      for (const auto& w : writes) paths.push_back(Value(w.first));
      out = Value::object();
      out["changed"] = Value(true);
      out["chart_ref"] = Value(chart_ref(id));
      out["ok"] = Value(true);
      out["paths"] = std::move(paths);
      // Taken after the write, so the reply carries the hash the chart holds at the end of the
      // operation.
      out["version"] = Value(chart.committed_hash);
    }
  }
  resync(c, id, Resync::Kind::Frame);
  return out;
}

// Copies in two passes. The first loads the sources and makes the copies in memory; the second
// writes and holds them. An entry that fails ends the request in the first pass, before a shape is
// written, so a request never leaves some of its copies behind.
Value copy_charts(Ctx& c, const Value& args, std::string& answer) {
  const double dx = number_or_zero(args, "dx"), dy = number_or_zero(args, "dy");
  const Value* charts = member(args, "charts");
  std::vector<chart::Chart> copies;
  Value entries = Value::array();
  if (charts && charts->is_array()) {
    for (std::size_t i = 0; i < charts->size(); ++i) {
      const Value& entry = (*charts)[i];
      const std::string from = text_or_empty(entry, "chart_ref");
      // The source is read from the entry's text and position, not from the held charts, so the
      // copy matches what the request says is on the slide.
      auto source = chart::Chart::load(text_or_empty(entry, "doc"), c.cx,
                                       number_or_zero(entry, "left"), number_or_zero(entry, "top"));
      if (auto* e = std::get_if<std::string>(&source))
        return error_result("document", from + ": " + *e);
      const std::string id = c.helper.new_id();
      auto copy = chart::Chart::copy_as(std::get<chart::Chart>(source), id, c.cx, dx, dy);
      if (auto* e = std::get_if<std::string>(&copy))
        return error_result("document", from + ": " + *e);
      auto made = std::get<chart::Chart>(std::move(copy));
      made.id = id;
      Value d = Value::object();
      d["chart_ref"] = Value(chart_ref(id));
      d["from"] = Value(from);
      // The offset is added to the source's position: left 100 with dx 20 gives 120.
      d["left"] = Value(number_or_zero(entry, "left") + dx);
      d["top"] = Value(number_or_zero(entry, "top") + dy);
      entries.push_back(std::move(d));
      copies.push_back(std::move(made));
    }
  }
  // Reached for a missing list, one that is not an array and an empty one alike.
  if (copies.empty())
    return error_result("invalid_args",
                        "chart_refs is a list of charts to copy (from list_charts)");
  for (auto& copy : copies) {
    // A line with "&" parts the copies' shape blocks, so two copies give block, "&", block. None
    // is put before the first.
    if (!answer.empty()) answer += "&\n";
    copy.write_shapes(answer, true, std::nullopt, c.cx);
    // Copied out before the move below, which may leave copy.id empty.
    const std::string id = copy.id;
    c.state.charts.insert_or_assign(id, std::move(copy));
    if (c.state.shown) c.state.shown->known.pending_ids.push_back(id);
  }
  Value by = Value::array();
  by.push_back(Value(dx));
  by.push_back(Value(dy));
  Value out = Value::object();
  out["by_pt"] = std::move(by);
  out["copies"] = std::move(entries);
  out["ok"] = Value(true);
  return out;
}

// A held chart's document as its chart session has it, for a read asked
// while PowerPoint runs another operation: the relay hands over no slide
// entry then. The helper writes only documents of the stored format 1; the
// shape's and slide's ids and the duplicates are PowerPoint's, and stay null.
Value held_document(const chart::Chart& chart) {
  // Serialised only to tell its size: doc_bytes counts the bytes of this text, while the reply
  // carries the document itself.
  const std::string text = plv_json::dump(chart.document);
  Value out = Value::object();
  out["chart_ref"] = Value(chart_ref(chart.id));
  out["doc_bytes"] = Value(static_cast<std::int64_t>(text.size()));
  out["document"] = chart.document;
  out["duplicates"] = Value();
  out["format"] = Value("editable");
  out["format_version"] = Value("1");
  out["ok"] = Value(true);
  out["parts"] = chart::drawn_parts(chart.scene);
  out["shape_id"] = Value();
  out["slide_id"] = Value();
  return out;
}

// Answers in one of two ways. Without "charts" in the arguments it gives the held document; with
// it, even if the list is empty, it reads the stored text of the first entry and reports on that.
// The stored text is parsed separately from the load, so the reply shows the slide's document even
// if the engine cannot load it.
Value get_chart_document(Ctx& c, const Value& args) {
  const std::string id = ref_id(member(args, "chart_ref"));
  if (!member(args, "charts")) {
    const auto held = c.state.charts.find(id);
    if (held == c.state.charts.end()) return not_found();
    return held_document(held->second);
  }
  const Value entry = first_entry(args);
  const std::string doc_text = text_or_empty(entry, "doc");
  auto parsed = plv_json::parse(doc_text);
  if (auto* e = std::get_if<plv_json::ParseError>(&parsed)) {
    return error_result("damaged_document", "the chart document does not parse: " + e->message);
  }
  // The shown chart is not reloaded, and a failed load is only logged: the document can still be
  // returned, just without drawn parts unless a held chart matches it.
  if (!is_current(c, id)) {
    if (auto err = load_from_slide(c.state.charts, c.cx, id, entry); !err.ok()) {
      std::cerr << "GetChartDocument: chart " << id << " does not load: " << err.error() << "\n";
    }
  }
  std::string stamp;
  bool stamp_text = false;
  if (const Value* v = member(entry, "version"); v && v->is_string()) {
    stamp_text = true;
    stamp = std::string(plv_base::ascii::trim_c_space(v->get_ref<const std::string&>()));
  }
  std::string format = "unreadable";
  // At most ten digits and nothing else, so stoull can neither throw nor overflow: the largest,
  // 9999999999, fits in 64 bits.
  if (stamp_text && !stamp.empty() && stamp.size() <= 10 &&
      stamp.find_first_not_of("0123456789") == std::string::npos) {
    const unsigned long long n = std::stoull(stamp);
    if (n == 1) format = "editable";
    // The upper bound is the largest unsigned 32-bit number. So "1" is editable, "2" and
    // "4294967295" are newer, and "0", "4294967296", "1.0" or a missing stamp stay unreadable.
    if (n >= 2 && n <= 4294967295ull) format = "newer";
  }
  Value out = Value::object();
  out["chart_ref"] = Value(chart_ref(id));
  out["doc_bytes"] = Value(static_cast<std::int64_t>(doc_text.size()));
  out["document"] = std::get<Value>(std::move(parsed));
  out["duplicates"] = or_null(entry, "duplicates");
  out["format"] = Value(format);
  out["format_version"] = Value(stamp);
  out["ok"] = Value(true);
  // What the session drew of this very document, so an agent reads back the
  // texts the slide shows (measured as the slide measures them); a document
  // the session does not hold as drawn comes without them.
  const auto held = c.state.charts.find(id);
  // Compares with the document placed in the reply above, so that assignment has to come first.
  out["parts"] = held != c.state.charts.end() && held->second.document == out["document"]
                     ? chart::drawn_parts(held->second.scene)
                     : Value();
  out["shape_id"] = or_null(entry, "shape_id");
  out["slide_id"] = or_null(entry, "slide_id");
  return out;
}

// Replaces the whole document, or with properties set applies a list of path and value writes.
// Both ways then share the end: the change is written out together with linked charts, the shown
// chart is marked for resync and the new hash is returned.
Value set_document(Ctx& c, const Value& args, bool properties, std::string& answer) {
  std::string id = ref_id(member(args, "chart_ref"));
  const Value vba = or_null(args, "vba");
  // Clearing the id turns a failed load into not_found, even when an older version of the chart is
  // still held.
  if (!load_from_slide(c.state.charts, c.cx, id, vba).ok()) id.clear();
  auto it = id.empty() ? c.state.charts.end() : c.state.charts.find(id);
  if (it == c.state.charts.end()) return not_found();
  chart::Chart& chart = it->second;
  // A copy, not a reference: the chart's document changes below, and linked_write needs the state
  // before the change.
  const Value before = chart.document;
  if (!properties) {
    const Value* doc = member(args, "document");
    if (!doc || !doc->is_object()) return error_result("invalid_args", "document is required");
    // A type the engine has no drawn template for gets the refusal a new
    // chart of it gets, so the agent picks another type; any other document
    // the engine refuses is a wrong argument, told with the engine's reason.
    if (const Value* type = member(*doc, "chartType"); type && type->is_string()) {
      // Only the type is tested here, through the engine's own document for it. A document without
      // a type in text form skips this and is left to replace_document.
      const auto drawn = plv_pptx_engine::document::document_for(type->get_ref<const std::string&>());
      if (!drawn || !plv_pptx_engine::chart::drawable(*drawn)) return not_drawn(*doc);
    }
    Value next = *doc;
    // The held chart's id replaces whatever the given document carries, so the write cannot turn
    // this chart into another.
    next["id"] = Value(id);
    chart::settle_written(before, next, chart.anchor_left, chart.anchor_top, c.cx);
    if (auto err = chart.replace_document(std::move(next), c.cx); !err.ok())
      return error_result("invalid_args", err.error());
  } else {
    const Value* writes = member(args, "writes");
    if (!writes || !writes->is_array() || writes->empty()) {
      return error_result("invalid_args", "writes is a list of {path, value}");
    }
    // All writes land together or none does: a refused write must not leave
    // the ones before it in the held chart, where the next edit would carry
    // them to the slide.
    std::vector<std::pair<std::string, Value>> all;
    for (std::size_t i = 0; i < writes->size(); ++i) {
      const Value& w = (*writes)[i];
      all.emplace_back(text_or_empty(w, "path"), or_null(w, "value"));
    }
    // The whole list is checked before set_values touches the chart.
    if (auto refused = chart.given_values_problem(all); !refused.ok())
      return error_result("invalid_args", refused.error());
    if (auto err = set_values(chart, all, c.cx); !err.ok()) {
      return error_result("invalid_args", err.error());
    }
  }
  // The partners are loaded only once the chart's own change is accepted, so a refused request
  // does not bring in the other charts of the slide.
  const auto scope = load_slide_docs(c.state.charts, c.cx, or_null(vba, "slide_docs"));
  linked_write(c.state.charts, id, before, scope, false, c.cx, answer);
  resync(c, id, Resync::Kind::Document);
  Value out = Value::object();
  out["chart_ref"] = Value(chart_ref(id));
  out["ok"] = Value(true);
  out["slide_id"] = or_null(vba, "slide_id");
  // Looked up again by id instead of using the earlier iterator, as the calls above were handed
  // the whole chart map.
  auto held = c.state.charts.find(id);
  out["version"] =
      Value(held == c.state.charts.end() ? std::string() : held->second.committed_hash);
  if (!properties && held != c.state.charts.end()) out["shapes"] = shape_count(held->second);
  return out;
}

// Gives pairs of x and y. A path of two pieces comes out like [[1,2],[null,null],[3,4]], since
// JSON has no NaN.
Value points_json(const std::vector<plv_pptx_ui::overlay_geom::Point>& points) {
  Value out = Value::array();
  for (const auto& p : points) {
    Value pt = Value::array();
    // A break between subpaths has no coordinates.
    pt.push_back(std::isnan(p.x) ? Value() : Value(p.x));
    pt.push_back(std::isnan(p.y) ? Value() : Value(p.y));
    out.push_back(std::move(pt));
  }
  return out;
}

// Lists the placed elements of a chart with their bounds and hit shapes. Nothing is written or
// held: if the entry has a document text, a chart is loaded from it for this call alone, otherwise
// the held one is used.
Value get_chart_elements(Ctx& c, const Value& args) {
  const std::string id = ref_id(member(args, "chart_ref"));
  const Value entry = first_entry(args);
  std::optional<chart::Chart> transient;
  const chart::Chart* chart = nullptr;
  const std::string doc = text_or_empty(entry, "doc");
  if (!doc.empty()) {
    auto made =
        chart::Chart::load(doc, c.cx, number_or_zero(entry, "left"), number_or_zero(entry, "top"));
    if (auto* e = std::get_if<std::string>(&made)) return error_result("document", *e);
    transient = std::get<chart::Chart>(std::move(made));
    // Points into the local optional, or in the other branch into the chart map. Neither changes
    // before the reply is built.
    chart = &*transient;
  } else {
    auto it = c.state.charts.find(id);
    if (id.empty() || it == c.state.charts.end()) return not_found();
    chart = &it->second;
  }
  // Indexed by the numeric value of the element's kind, so the names must stay in the order of
  // that enum. A value past the end of the table reads as "other".
  static constexpr const char* kKinds[] = {
      "plotArea",  "segment", "total",    "dataLabel", "axis",   "tickLabel",  "gridline",
      "axisTitle", "title",   "subtitle", "footnote",  "legend", "legendItem", "annotation",
      "textBox",   "point",   "line",     "connector", "other"};
  Value elements = Value::array();
  for (const auto& p :
       plv_pptx_ui::overlay_geom::place(chart->scene, chart->anchor_left, chart->anchor_top)) {
    Value e = Value::object();
    e["category"] = p.category ? Value(static_cast<std::int64_t>(*p.category)) : Value();
    e["height"] = Value(p.bounds.h);
    e["key"] = Value(p.id);
    const auto kind = static_cast<std::size_t>(p.kind);
    e["kind"] = Value(kind < std::size(kKinds) ? kKinds[kind] : "other");
    e["left"] = Value(p.bounds.x);
    e["outline"] = p.hit_area ? points_json(*p.hit_area) : Value();
    e["series"] = p.series ? Value(static_cast<std::int64_t>(*p.series)) : Value();
    e["stroke"] = p.hit_line ? points_json(p.hit_line->points) : Value();
    e["top"] = Value(p.bounds.y);
    e["width"] = Value(p.bounds.w);
    elements.push_back(std::move(e));
  }
  Value origin = Value::array();
  // The same anchor that was handed to place above, so a reader can relate the element positions
  // to the chart's own corner.
  origin.push_back(Value(chart->anchor_left));
  origin.push_back(Value(chart->anchor_top));
  Value out = Value::object();
  out["chart_ref"] = Value(chart_ref(id));
  out["elements"] = std::move(elements);
  out["ok"] = Value(true);
  out["origin"] = std::move(origin);
  return out;
}

// The names an "xl" line may carry. An "op" line is not held to this list.
bool excel_step(std::string_view name) {
  return name == "ExcelWatch" || name == "ExcelPreview" || name == "ExcelResolve" ||
         name == "ExcelLinkApply" || name == "ExcelWatchDecline";
}

}  // namespace

// Builds {"error":{"code":…,"message":…},"ok":false}, the form in which operations here report a
// failure.
Value error_result(std::string_view code, std::string_view message) {
  Value e = Value::object();
  e["code"] = Value(std::string(code));
  e["message"] = Value(std::string(message));
  Value out = Value::object();
  out["error"] = std::move(e);
  out["ok"] = Value(false);
  return out;
}

Value not_found() {
  return error_result("not_found",
                      "no such chart open in PowerPoint; select it once, or call ListCharts");
}

// Runs one operation and returns its shape lines followed by the "J" line. A malformed request
// line gives an Error, while an operation that fails gives a "J" line with "ok" false. The sign-in
// check stands before the staging of files and the dispatch, so a signed-out request changes no
// chart.
Handled automation(Ctx& c, const Request& r) {
  if (!r.has(1)) return r.missing(1);
  const std::string_view name = r.raw(1);
  if (r.word() == "xl" && !excel_step(name)) {
    return Error{"bad_request", "xl " + std::string(name) + " is not an Excel link step"};
  }
  plv_json::Limits limits;
  limits.max_depth = 128;
  // Arguments that do not parse become null and are not refused here; the operation then finds its
  // members missing and answers for itself.
  const Value args = plv_json::parse_or(r.rest(2), Value(), limits);
  if (auto signed_in = auth::refusal(); !signed_in.ok()) {
    return "J\t" + plv_json::dump(error_result("signed_out", signed_in.error())) + "\n";
  }
  const bool from_addin = r.word() == "xl";
  if (from_addin) {
    // Cleared before the operation runs, so that need_answer below does not pick up a need left by
    // an earlier request.
    excel::clear_need();
    excel::stage_files(args);
  }
  std::string answer;
  Value result;
  if (name == "ListCharts") {
    result = list_charts(c, args);
  } else if (name == "SameScale") {
    result = same_scale(c, args, answer);
  } else if (name == "UnlinkScale") {
    result = unlink(c, args, answer);
  } else if (name == "CreateChart") {
    result = create_chart(c, args, answer);
  } else if (name == "PlaceChart") {
    result = place_chart(c, args, answer);
  } else if (name == "CopyCharts") {
    result = copy_charts(c, args, answer);
  } else if (name == "GetChartDocument") {
    result = get_chart_document(c, args);
  } else if (name == "SetChartDocument") {
    result = set_document(c, args, false, answer);
  } else if (name == "SetChartProperties") {
    result = set_document(c, args, true, answer);
  } else if (name == "GetChartElements") {
    result = get_chart_elements(c, args);
  } else if (name == "ResetSpacing") {
    result = reset_spacing(c, args, answer);
  } else if (auto linked = excel_operation(c, name, args, answer)) {
    result = std::move(*linked);
  } else if (auto sheet = datasheet_operation(c, name, args)) {
    result = std::move(*sheet);
  } else {
    result = error_result("unknown_operation", std::string(name) + " is not on the Mac yet");
  }
  if (from_addin) result = excel::need_answer(std::move(result));
  // A need answer asks the add-in to stage files and send the request again: nothing the
  // handler wrote may reach the slide meanwhile.
  if (member(result, "need")) answer.clear();
  // The "J" line comes last, after the shapes it reports on, and stands alone when the operation
  // wrote none.
  return answer + "J\t" + plv_json::dump(result) + "\n";
}

}  // namespace plv_pptx_mac_helper::protocol
