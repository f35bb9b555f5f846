#include "plvmac_sim/vba.h"

#include "plvmac_sim/helper_modes.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "office_frame.h"
#include "plv_base/base64.h"
#include "plv_json/json.h"
#include "plv_pptx_excel_link/link.h"
#include "plv_pptx_mac_helper/chart_text.h"
#include "plvmac_sim/render.h"

namespace plvmac_sim {
namespace {

using frame::failed;
using plv_json::Value;

// The value of a key's line in a frame ("key TAB value", the value in the
// VBA's text encoding); empty when the frame has no such line.
std::string frame_value(const std::string& frame, const std::string& key) {
  std::istringstream in(frame);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + "\t", 0) == 0)
      return plv_pptx_mac_helper::chart::from_vba(line.substr(key.size() + 1));
  return {};
}

std::string text_of(const Value& object, const char* key) {
  const Value* v = object.is_object() ? plv_json::find(object, key) : nullptr;
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

}  // namespace

Vba::Vba(Deck& deck, std::string folder, Exports exports)
    : text(deck, folder),
      office(deck, folder),
      deck_(deck),
      folder_(std::move(folder)),
      exports_(exports) {}

std::string Vba::read(const std::string& name) const {
  std::ifstream in(folder_ + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Vba::write(const std::string& name, const std::string& text) const {
  const std::string path = folder_ + "/" + name, tmp = path + ".vba-tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

std::string Vba::run_operation(const std::string& op_text) {
  const auto nl = op_text.find('\n');
  const std::string first = op_text.substr(0, nl);
  if (first.rfind("Q\t", 0) != 0) return failed("bad_operation", "an operation begins with Q");
  const std::string name = first.substr(2);
  if (auto answer = office.run(name, op_text)) return *answer;
  if (name == "OpenDataSheet" || name == "OpenGridSheet") return open_data_sheet(name, op_text);
  return failed("not_supported", "the simulated PowerPoint does not run " + name);
}

std::string Vba::selected_chart() const {
  std::string id = read("chart.txt");
  while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
  if (id.empty() && deck_.selection.size() == 1) id = deck_.selection.front();
  return id;
}

Value Vba::slide_entry(const std::string& id) const {
  const Slide& slide = deck_.slide();
  for (const auto& c : slide.charts)
    if (c.id == id) return office.entry(slide, deck_.current + 1, c);
  return Value();
}

// The data sheet opens for the chart the agent named, else for the selected
// chart; the helper opens it with the chart's slide entry. A chart that is
// not on the slide is left for the helper to refuse. For the selected chart
// the VBA first opens the sheet as the ribbon's Edit Data button does, so
// that the library polls it: the user's edits there reach the slide, as one
// PowerPoint undo step, and its closing ends that session.
std::string Vba::open_data_sheet(const std::string& name, const std::string& op_text) {
  std::string ref = frame_value(op_text, "chart_ref");
  const std::string selected = selected_chart();
  if (ref.empty() && !selected.empty()) ref = "pptcom:" + selected;
  if (!selected.empty() && ref == "pptcom:" + selected && exports_.open_sheet)
    (void)exports_.open_sheet();
  Value charts = Value::array();
  if (ref.rfind("pptcom:", 0) == 0)
    if (Value entry = slide_entry(ref.substr(7)); !entry.is_null())
      charts.push_back(std::move(entry));
  Value relay = Value::object();
  relay["chart_ref"] = Value(ref);
  relay["charts"] = std::move(charts);
  relay["op"] = Value(name);
  Value out = Value::object();
  out["chart_relay"] = std::move(relay);
  out["ok"] = Value(true);
  return plv_json::dump(out);
}

long Vba::run_macro(const std::string& name) {
  macros.push_back(name);
  if (name != "UndoStep") return -1708;  // errAEEventNotHandled
  deck_.close_step();
  return 0;
}

long long Vba::insert_chart() {
  if (!exports_.insert) return 0;
  const long long r = exports_.insert(deck_.width, deck_.height);
  inserts.push_back(r);
  if (r != 1) return r;
  const std::string written = read("write.txt");
  const plv_base::Status applied = deck_.apply(written);
  last_refusal = applied.ok() ? "" : applied.error();
  if (applied.ok()) {
    const auto at = written.find("\nI\t");
    if (at != std::string::npos) {
      const auto end = written.find('\n', at + 3);
      inserted = written.substr(at + 3, end == std::string::npos ? end : end - at - 3);
    }
  }
  if (applied.ok()) (void)write("shapes.txt", deck_.description());
  if (exports_.wrote) exports_.wrote(applied.ok() ? 1 : 0);
  return applied.ok() ? 1 : 0;
}

XlAnswer Vba::excel(const std::string& operation, plv_json::Value arguments) {
  XlAnswer out;
  if (!exports_.excel) return {-100, ""};
  if (const std::string dir = text_of(arguments, "deck_dir"); !dir.empty()) deck_dir_ = dir;
  const std::string chart = text_of(arguments, "chart_ref");
  for (int round = 0; round < 2; ++round) {
    if (!write("xl-req.txt", "xl\t" + operation + "\t" + plv_json::dump(arguments) + "\n"))
      return {-101, ""};
    out.code = exports_.excel(1);
    out.result = read("xl.txt");
    if (out.code == 2) {
      const plv_base::Status applied = deck_.apply(read("write.txt"));
      last_refusal = applied.ok() ? "" : applied.error();
      if (applied.ok()) (void)write("shapes.txt", deck_.description());
      if (exports_.wrote) exports_.wrote(applied.ok() ? 1 : 0);
    }
    const plv_json::Value answer = plv_json::parse_or(out.result, plv_json::Value());
    const plv_json::Value* need = plv_json::find(answer, "need");
    if (round == 1 || !need || !need->is_array()) break;
    plv_json::Value files = plv_json::Value::object();
    for (const auto& n : *need) {
      const plv_json::Value* path = plv_json::find(n, "path");
      if (!path || !path->is_string()) continue;
      std::ifstream in(path->get<std::string>(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      files[path->get<std::string>()] = in ? "ok\x1fsim-" + std::to_string(bytes.str().size()) +
                                                 "\x1f" + plv_base::base64::encode(bytes.str())
                                           : std::string("unreadable");
    }
    arguments["files"] = std::move(files);
  }
  // The marker the helper shows comes from the last watch answer: a click on
  // it does what that answer's "click" says. An answer asking for the full
  // data decides nothing yet.
  if (operation == "ExcelWatch" && out.code >= 1) {
    const Value answer = plv_json::parse_or(out.result, Value());
    const Value* mark = answer.is_object() ? plv_json::find(answer, "mark") : nullptr;
    if (mark && mark->is_null()) watched_ = Watched{};
    if (mark && mark->is_string())
      watched_ = Watched{chart.rfind("pptcom:", 0) == 0 ? chart.substr(7) : chart,
                         text_of(answer, "click"), text_of(answer, "path")};
  }
  return out;
}

std::string Vba::watched_book(const std::string& link_path) const {
  const std::string watch = read("xl-watch.txt");
  const std::string book = watch.substr(0, watch.find('\t'));
  return watch.find('\t') == std::string::npos || book.empty() ? link_path : book;
}

long long Vba::xl_step(const std::string& what, const std::string& operation, Value args) {
  const XlAnswer a = excel(operation, std::move(args));
  xl_log.push_back(what + " " + std::to_string(a.code) + " " + a.result);
  return a.code == 1 || a.code == 2 ? 1 : 0;
}

// Operation 13: the watch's values changed, or it has none to compare yet.
// The VBA has Excel report the watched workbook in full, runs the full watch,
// and leaves the values-only request for the bridge's next rounds.
long long Vba::refresh_watch() {
  const std::string id = selected_chart();
  if (id.empty() || !ask_excel) return 0;
  const DeckChart* chart = deck_.chart(id);
  const auto link =
      chart ? plv_pptx_excel_link::link::Link::of(plv_json::parse_or(chart->document, Value()))
            : std::nullopt;
  if (!link) return 0;
  const std::string book = watched_book(link->path);
  Value args = Value::object();
  args["chart_ref"] = Value("pptcom:" + id);
  args["deck_dir"] = Value(deck_dir_);
  args["excel"] = Value(ask_excel("link\t" + book + "\t" + link->link_id));
  const long long r = xl_step("watch", "ExcelWatch", std::move(args));
  // The values go in for the empty "excel" member, which the bridge finds
  // by its text: it comes before "deck_dir".
  (void)write("xl-watch.txt", book + "\t{\"chart_ref\":" + plv_json::dump(Value("pptcom:" + id)) +
                                  ",\"command\":\"watch_values\",\"excel\":\"\",\"deck_dir\":" +
                                  plv_json::dump(Value(deck_dir_)) + "}\n");
  return r;
}

// Operation 14: the user clicked the marker. "update" takes the source's
// data again, "copy" takes it from the open copy, "relink" links the chart
// to the range the user selected in Excel under its own link id.
long long Vba::marker_click() {
  const Watched w = watched_;
  const DeckChart* chart = w.chart.empty() ? nullptr : deck_.chart(w.chart);
  const auto link =
      chart ? plv_pptx_excel_link::link::Link::of(plv_json::parse_or(chart->document, Value()))
            : std::nullopt;
  if (!link || !ask_excel) {
    xl_log.push_back("click " + (w.click.empty() ? std::string("-") : w.click) + " none");
    return 0;
  }
  Value args = Value::object();
  args["chart_ref"] = Value("pptcom:" + w.chart);
  args["deck_dir"] = Value(deck_dir_);
  if (w.click == "update") {
    args["command"] = Value("update");
    args["excel"] = Value(ask_excel("link\t" + watched_book(link->path) + "\t" + link->link_id));
  } else if (w.click == "copy") {
    args["command"] = Value("update_from");
    args["path"] = Value(w.path);
    args["excel"] = Value(ask_excel("link\t" + w.path + "\t" + link->link_id));
  } else if (w.click == "relink" && !excel_selection.empty()) {
    args["command"] = Value("link");
    args["link_id"] = Value(link->link_id);
    args["orientation"] =
        Value(std::string(plv_pptx_excel_link::link::orientation_text(link->orientation)));
    args["excel"] = Value(ask_excel("select\t" + excel_selection));
  } else {
    // Relinking needs a range chosen in Excel; the user has chosen none.
    xl_log.push_back("click " + (w.click.empty() ? std::string("-") : w.click) + " none");
    return 0;
  }
  watched_ = Watched{};
  return xl_step("click " + w.click, "ExcelLinkApply", std::move(args));
}

long long Vba::tc_select() {
  if (!tc_chart) return 0;
  tc_chart->selected = true;
  deck_.selection.clear();
  if (exports_.tc_slide) exports_.tc_slide(1);
  if (!exports_.tc_button) return 0;
  const long long shown =
      exports_.tc_button(tc_chart->x, tc_chart->y, tc_chart->w, tc_chart->h, deck_.height);
  tc_log.push_back("button " + std::to_string(shown));
  return shown;
}

long long Vba::tc_convert() {
  if (!tc_chart || !exports_.tc_find || !exports_.tc_convert) return 0;
  {
    std::ifstream in(tc_chart->deck, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!in || !write("tc-copy.pptx", bytes.str())) {
      tc_log.push_back("save refused");
      return 0;
    }
  }
  auto one_line = [](std::string t) {
    for (char& c : t)
      if (c == '\n') c = '|';
    return t;
  };
  const long long found =
      exports_.tc_find(static_cast<long long>(deck_.current) + 1, tc_chart->name.c_str());
  tc_log.push_back("find " + std::to_string(found) + " " + one_line(read("tc.txt")));
  if (found <= 0) return 0;
  const long long converted =
      exports_.tc_convert(tc_chart->x, tc_chart->y, tc_chart->w, tc_chart->h);
  tc_log.push_back("convert " + std::to_string(converted) + " " + one_line(read("tc.txt")));
  if (converted != 1) return 0;
  const plv_base::Status applied = deck_.apply(read("write.txt"));
  last_refusal = applied.ok() ? "" : applied.error();
  if (applied.ok()) {
    (void)write("shapes.txt", deck_.description());
    // The converted chart takes the place of the other add-in's.
    auto& items = deck_.slide().items;
    const std::string name = tc_chart->name;
    items.erase(
        std::remove_if(items.begin(), items.end(), [&](const Item& i) { return i.name == name; }),
        items.end());
    tc_chart.reset();
  }
  if (exports_.wrote) exports_.wrote(applied.ok() ? 1 : 0);
  tc_log.push_back(std::string("write ") +
                   (applied.ok() ? "applied" : "refused: " + applied.error()));
  return applied.ok() ? 1 : 0;
}

void Vba::changed() {
  // The description stays current: the library's refresh after the
  // operation reads it.
  (void)write("shapes.txt", deck_.description());
  office.trace();
}

long long Vba::selection_changed() {
  (void)write("shapes.txt", deck_.description());
  return exports_.selected ? exports_.selected(1) : -9;
}

long long Vba::paste() {
  // A chart pasted where its source stands is set a little below and to
  // the right of it, as PowerPoint pastes onto the same slide; PowerPoint
  // then selects what it pasted.
  if (clipped_.empty()) return 0;
  inserted.clear();
  for (const auto& c : clipped_) {
    const DeckChart* there = deck_.chart(c.id);
    const double shift = there && there->top_left() == c.top_left() ? 12 : 0;
    inserted += (inserted.empty() ? "" : " ") + deck_.paste_chart(c, shift, shift);
  }
  changed();
  return 1;
}

long long Vba::clipboard(long long kind) {
  if (kind == 3) return paste();
  // The charts named: an element id of a chart is not one.
  std::vector<std::string> named;
  std::istringstream in(read("clip.txt"));
  for (std::string id; std::getline(in, id);)
    if (deck_.chart(id)) named.push_back(id);
  if (named.empty()) return 0;
  if (kind == 1 || kind == 2) {
    clipped_.clear();
    for (const auto& id : named) clipped_.push_back(*deck_.chart(id));
  }
  if (kind == 2 || kind == 4) {
    for (const auto& id : named) deck_.remove_chart(id);
    changed();
  }
  return kind >= 1 && kind <= 4 ? 1 : 0;
}

long long Vba::gap() {
  // "L", "gap", the positions in the slide description's shape list and
  // each one's frame "x,y,w,h", blank-separated; "-" and "-" for nothing.
  std::istringstream in(read("gap.txt"));
  std::string line;
  std::getline(in, line);
  std::vector<std::string> f;
  std::istringstream fields(line);
  for (std::string one; std::getline(fields, one, '\t');) f.push_back(one);
  if (f.size() < 4 || f[0] != "L" || f[1] != "gap") return 0;
  std::vector<long long> shapes;
  if (f[2] != "-") {
    const std::vector<Hit> listed = deck_.listed();
    std::istringstream positions(f[2]), frames(f[3]);
    std::string at, frame;
    while (positions >> at && frames >> frame) {
      char* end = nullptr;
      const long long k = std::strtoll(at.c_str(), &end, 10);
      if (*end || k < 0 || k >= static_cast<long long>(listed.size())) continue;
      const Hit& hit = listed[static_cast<std::size_t>(k)];
      const Item* item = nullptr;
      for (const auto& i : deck_.slide().items)
        if (i.id == hit.item) item = &i;
      // Charts are the overlay's to select. A shape that no longer has the
      // frame the add-in saw is not the one it meant: the slide changed
      // under it.
      if (!item) continue;
      double box[4] = {0, 0, 0, 0};
      std::istringstream nums(frame);
      std::string n;
      int got = 0;
      while (got < 4 && std::getline(nums, n, ',')) box[got++] = std::atof(n.c_str());
      const HitFrame listed_frame = hit_frame(*item);
      if (got != 4 || std::abs(box[0] - listed_frame.x) > 0.01 ||
          std::abs(box[1] - listed_frame.y) > 0.01 || std::abs(box[2] - listed_frame.w) > 0.01 ||
          std::abs(box[3] - listed_frame.h) > 0.01)
        continue;
      if (std::find(shapes.begin(), shapes.end(), item->id) == shapes.end())
        shapes.push_back(item->id);
    }
    if (shapes.empty()) return 0;
  }
  if (!deck_.selection.empty() || deck_.selected_shapes != shapes) {
    deck_.selection.clear();
    deck_.selected_shapes = shapes;
    (void)selection_changed();
  }
  return 1;
}

long long Vba::call(long long op, long long arg) {
  calls.emplace_back(op, arg);
  switch (op) {
    case 1: {
      const plv_base::Status applied = deck_.apply(read("write.txt"));
      last_refusal = applied.ok() ? "" : applied.error();
      // The description stays current: the library's refresh after the
      // write reads it, and a later undo is told apart from the write by it.
      if (applied.ok()) (void)write("shapes.txt", deck_.description());
      if (applied.ok()) office.trace();
      if (exports_.wrote) exports_.wrote(applied.ok() ? 1 : 0);
      return applied.ok() ? 1 : 0;
    }
    case 2:
      return write("shapes.txt", deck_.description()) ? 1 : 0;
    case 6:
      // PowerPoint drops its whole selection, the other shapes with the charts.
      deck_.selection.clear();
      deck_.selected_shapes.clear();
      return 1;
    case 7: {
      const std::string before = deck_.description();
      const bool written = write("opreply.txt", run_operation(read("op.txt")));
      if (written && exports_.op_done) exports_.op_done();
      // A slide shown or selected by the operation, or shapes added, moved
      // or removed on the slide in view: the VBA describes the slide and
      // tells the library, as PowerPoint's selection event does, so that
      // the add-in knows at once what the user sees (a shape now in front
      // of a chart takes the clicks made on it).
      if (office.view_changed || deck_.description() != before) {
        office.view_changed = false;
        (void)selection_changed();
      }
      return written ? 1 : 0;
    }
    case 5: {
      // PowerPoint moves each listed chart's group of shapes by the shift
      // the helper gave ("F", "move", id, dx, dy); the library then has the
      // slide described again.
      std::istringstream in(read("frame.txt"));
      bool moved = false;
      for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::string tag, verb, id;
        double dx = 0, dy = 0;
        if (std::getline(f, tag, '\t') && std::getline(f, verb, '\t') &&
            std::getline(f, id, '\t') && f >> dx >> dy && tag == "F" && verb == "move")
          moved = deck_.move_chart(id, dx, dy) || moved;
      }
      if (moved) changed();
      return moved ? 1 : 0;
    }
    case 15:
      return gap();
    case 17:
      // Selection corrections are recorded in `calls`.
      return 1;
    case 8:
      return clipboard(arg);
    case 16:
      // Each of the add-in's changes is one PowerPoint step here: an undo
      // or redo never leaves half of one behind.
      return 1;
    case 3:
    case 21:
      return insert_chart();
    case 9:
      return text.step(arg);
    case 10:
      return write("theme.txt", theme + "\n") ? 1 : 0;
    case 13:
      return refresh_watch();
    case 14:
      return marker_click();
    case 11:
      // The library asks again after a while: the chart is still there.
      return tc_chart && tc_chart->selected ? tc_select() : 0;
    case 12:
      return tc_convert();
    case 20: {
      // The Settings window's "Continue": the add-in hands the machine-wide
      // update to the helper's open-update mode, outside the sandbox.
      const auto ran = helper_modes::run({"open-update"});
      (void)write("open-update.txt", ran.out);
      return ran.status == 0 ? 1 : 0;
    }
    case 19:
      ribbon.state = arg;
      ++ribbon.told;
      if (exports_.sign_in_code) exports_.sign_in_code();
      if (exports_.insert_tip) exports_.insert_tip();
      ribbon.code = read("signin-code.txt");
      ribbon.tip = read("insert-tip.txt");
      return 1;
    default:
      return 0;
  }
}

}  // namespace plvmac_sim
