// The relayed operations as the simulated PowerPoint's VBA carries them out
// on its object model. Every operation checks all it needs before it
// changes anything, so a refused one leaves the presentation as it was.
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "office_frame.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/vba_frame.h"
#include "plvmac_sim/office.h"
#include "plvmac_sim/render.h"

namespace plvmac_sim {
namespace {

using namespace frame;
namespace fs = std::filesystem;

// Accepts a list or one bare text. In a list, texts and numbers become ids and anything else
// becomes 0, so element i of the result still belongs to element i of the input, which
// apply_copies relies on. ["257", 258] gives 257 and 258, "257" gives one id, and a missing key
// gives an empty list.
std::vector<long long> ids_of(const Value& v, const char* key) {
  std::vector<long long> out;
  const Value* m = at(v, key);
  if (m && m->is_array())
    for (const auto& e : *m)
      out.push_back(e.is_string()   ? std::atoll(e.get<std::string>().c_str())
                    : e.is_number() ? static_cast<long long>(plv_json::as_double(e))
                                    : 0);
  else if (m && m->is_string())
    out.push_back(std::atoll(m->get<std::string>().c_str()));
  return out;
}

// Answers about shapes name a box by left, top, width and height, in points. check_editable and
// place_chart use x, y, w and h instead, so the two forms cannot be swapped.
Value box_json(double x, double y, double w, double h) {
  Value b = Value::object();
  b["height"] = Value(h);
  b["left"] = Value(x);
  b["top"] = Value(y);
  b["width"] = Value(w);
  return b;
}

std::string file_name(const std::string& path) { return fs::path(path).filename().string(); }

// The writes of `copies.txt`, separated by lines "&".
std::vector<std::string> copies_of(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line == "&") {
      // Empty blocks are dropped, so a leading "&" or two in a row yield no empty write. The index
      // of a write therefore counts non-empty blocks, and that is the index matched against the
      // `slides` argument.
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      // std::getline strips the line end, so it is put back. Every line of a write then ends in a
      // newline, even when the file's last line had none.
      cur += line + "\n";
    }
  }
  // The last write needs no closing "&" after it.
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// A write's chart id and the frame its "G frame" line gives (none when it
// has none).
std::string write_id(const std::string& write) {
  // The id line is found by the newline before it, so it cannot be the first line of a write. The
  // offset 3 skips the newline, the "I" and the tab: "...\nI\tab12\n" gives "ab12". A write
  // without such a line gives an empty id.
  const auto at = write.find("\nI\t");
  if (at == std::string::npos) return {};
  const auto end = write.find('\n', at + 3);
  return write.substr(at + 3, end == std::string::npos ? std::string::npos : end - at - 3);
}
// Splits the first frame line at its tabs and reads fields 5 to 8 as x, y, width and height, the
// order off_slide takes. The line needs at least nine fields; a shorter one counts as no frame.
// Texts that are not numbers read as 0 through atof. "G frame a b c 10 20 300 200", with tabs for
// the spaces, gives 10, 20, 300, 200.
std::optional<std::array<double, 4>> write_frame(const std::string& write) {
  std::istringstream in(write);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("G\tframe\t", 0) != 0) continue;
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
    if (f.size() < 9) return std::nullopt;
    return std::array<double, 4>{std::atof(f[5].c_str()), std::atof(f[6].c_str()),
                                 std::atof(f[7].c_str()), std::atof(f[8].c_str())};
  }
  return std::nullopt;
}

// A box that merely touches an edge counts as off. On a slide 960 wide, x = 960 is off and x = 959
// is not; x = -100 with w = 100 ends at 0 and is off. A partial overlap passes.
bool off_slide(double x, double y, double w, double h, double sw, double sh) {
  return x + w <= 0 || y + h <= 0 || x >= sw || y >= sh;
}

// %g prints a whole size without decimals, such as 960 by 540, and snprintf cuts the text to the
// buffer if it were ever longer.
std::string off_slide_message(double sw, double sh) {
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "the box lies wholly off the slide (%g by %g points); give a box that overlaps it",
                sw, sh);
  return buf;
}

// Reads the bytes unchanged. When the file cannot be opened `out` keeps its old value, and an
// empty file counts as read, with an empty text.
bool slurp(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// Writes a temporary file beside the target and then renames it over the target, so a reader sees
// the old text or the whole new one, and a failed write leaves the old file in place. Being in the
// same folder keeps the rename within one file system.
bool put(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".sim-tmp";
  {
    // The inner block closes the stream before the rename below, so the complete file is what gets
    // the final name.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// The font fields of a text argument set applied to a run.
void styled(TextRun& run, const Value& from) {
  // A field that is absent or cannot be read leaves the run as it was. flag() tells "false" from
  // absent, so bold: false takes bold off while no bold field keeps it.
  if (auto f = str(from, "font"); !f.empty()) run.font = f;
  if (auto s = number(from, "size")) run.size = *s;
  if (auto b = flag(from, "bold")) run.bold = *b;
  if (auto i = flag(from, "italic")) run.italic = *i;
  if (auto u = flag(from, "underline")) run.underline = *u;
  if (auto c = str(from, "colour"); !c.empty()) run.colour = c;
}

// The text of a call: its runs, or its plain text in the first run's
// formatting with the call's font fields.
std::vector<TextRun> runs_of(const Value& args, const std::vector<TextRun>& before) {
  std::vector<TextRun> out;
  // A list of runs wins over a plain "text" field. Its runs start from a default TextRun and take
  // nothing from the formatting the shape had before.
  if (const Value* runs = at(args, "runs"); runs && runs->is_array()) {
    for (const auto& r : *runs) {
      TextRun run;
      run.text = str(r, "text");
      styled(run, r);
      out.push_back(std::move(run));
    }
    return out;
  }
  // Plain text keeps the look of the shape's first run; the formatting of later runs is lost,
  // because the whole text becomes one run.
  TextRun run = before.empty() ? TextRun{} : before.front();
  run.text = str(args, "text");
  styled(run, args);
  // Empty text gives no run at all, which is how set_text empties a shape.
  if (!run.text.empty()) out.push_back(std::move(run));
  return out;
}

// A run may leave its colour, font or size unset, and the item's own value is then reported. A run
// of size 0 in an item of size 18 is listed as 18, so the reader gets the values in effect.
Value runs_json(const Item& i) {
  Value out = Value::array();
  for (const auto& r : i.runs) {
    Value o = Value::object();
    o["bold"] = Value(r.bold);
    o["colour"] = Value(r.colour.empty() ? i.colour : r.colour);
    o["font"] = Value(r.font.empty() ? i.font : r.font);
    o["italic"] = Value(r.italic);
    o["size"] = Value(r.size > 0 ? r.size : i.size);
    o["text"] = Value(r.text);
    o["underline"] = Value(r.underline);
    out.push_back(std::move(o));
  }
  return out;
}

// Describes one item for inspect_slide, calling itself for the members of a group. `z_order` is
// the rank the caller counted, not the item's stored z. With `runs` false the text is still given,
// but without its formatting.
Value item_json(const Item& i, long long z_order, bool runs) {
  Value o = Value::object();
  o["box"] = box_json(i.x, i.y, i.w, i.h);
  o["fill"] = Value(i.fill);
  o["line"] = Value(i.line);
  o["name"] = Value(i.name);
  // A shape that is no placeholder reports null here, while preset and alt_text are left out
  // altogether when empty.
  o["placeholder"] = i.placeholder.empty() ? Value() : Value(i.placeholder);
  o["rotation"] = Value(i.rotation);
  o["shape_id"] = whole(i.id);
  o["tags"] = Value::object();
  o["type"] = whole(i.type);
  o["visible"] = Value(i.visible);
  o["z_order"] = whole(z_order);
  if (!i.preset.empty()) o["preset"] = Value(i.preset);
  if (!i.alt_text.empty()) o["alt_text"] = Value(i.alt_text);
  if (i.has_text()) {
    o["text"] = Value(i.text());
    if (runs) o["runs"] = runs_json(i);
  }
  // The box of a line does not tell which way it runs, so the two end points are given as well, as
  // [x, y] pairs.
  if (i.type == kLine) {
    o["arrow"] = Value(i.arrow);
    o["from"] = Value::array();
    o["from"].push_back(Value(i.x1));
    o["from"].push_back(Value(i.y1));
    o["to"] = Value::array();
    o["to"].push_back(Value(i.x2));
    o["to"].push_back(Value(i.y2));
  }
  if (i.type == kPicture) {
    Value p = Value::object();
    p["file"] = Value(file_name(i.picture));
    p["height_px"] = whole(i.pixels_h);
    p["width_px"] = whole(i.pixels_w);
    o["picture"] = std::move(p);
  }
  if (i.type == kTable) {
    Value t = Value::object();
    t["cols"] = whole(i.cols);
    t["rows"] = whole(i.rows);
    Value cells = Value::array();
    for (const auto& row : i.cells) {
      Value r = Value::array();
      for (const auto& c : row) r.push_back(Value(c));
      cells.push_back(std::move(r));
    }
    t["cells"] = std::move(cells);
    o["table"] = std::move(t);
  }
  if (i.type == kGroup) {
    Value members = Value::array();
    // Members are numbered from 1 within their own group, in the order the group holds them.
    long long n = 0;
    for (const auto& m : i.members) members.push_back(item_json(m, ++n, runs));
    o["members"] = std::move(members);
  }
  return o;
}

// Replaces `find` in a text; the count of replacements.
long replace_in(std::string& text, const std::string& find, const std::string& with,
                bool match_case, bool whole_words) {
  // Lowers one byte at a time, so the result is as long as its input. That is what lets a position
  // found in the lowered text be used to cut the unlowered one.
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  // The search runs over `hay` and the pieces are cut from `text`, so the parts around a match
  // keep their case. `find` must not be empty: an empty needle matches at `from` without moving it
  // and the loop would not end. replace_text refuses an empty one beforehand.
  const std::string hay = match_case ? text : lower(text), needle = match_case ? find : lower(find);
  std::string out;
  long n = 0;
  std::size_t from = 0, pos;
  while ((pos = hay.find(needle, from)) != std::string::npos) {
    // A match is a whole word when neither neighbour is a letter, digit or underscore; the start
    // and end of the text count as boundaries too.
    const bool bounded =
        !whole_words || ((pos == 0 || !word(hay[pos - 1])) &&
                         (pos + needle.size() >= hay.size() || !word(hay[pos + needle.size()])));
    if (!bounded) {
      // A refused match advances by one character only, so a match overlapping it can still be
      // found. For the whole word "cat" in "concat cat", the hit at 3 follows an "n", "conc" is
      // copied, and the search goes on from 4 to the hit at 7.
      out += text.substr(from, pos + 1 - from);
      from = pos + 1;
      continue;
    }
    // The replacement goes into `out` and is not searched again, so replacing "a" by "aa" comes to
    // an end.
    out += text.substr(from, pos - from) + with;
    from = pos + needle.size();
    ++n;
  }
  // The tail after the last match is added here. Without a match the text is not touched.
  if (n) text = out + text.substr(from);
  return n;
}

// Covers an item's runs, its table cells and, by recursion, the members of a group. Each run or
// cell is searched by itself, so a match has to lie within one of them, and the replaced words
// keep that run's formatting.
long replace_item(Item& i, const std::string& find, const std::string& with, bool match_case,
                  bool whole_words) {
  long n = 0;
  for (auto& r : i.runs) n += replace_in(r.text, find, with, match_case, whole_words);
  for (auto& row : i.cells)
    for (auto& c : row) n += replace_in(c, find, with, match_case, whole_words);
  for (auto& m : i.members) n += replace_item(m, find, with, match_case, whole_words);
  return n;
}

// A chart copy under a new id: its document and shape lines name it.
DeckChart copied_chart(const DeckChart& c) {
  DeckChart out = c;
  out.id = plv_pptx_mac_helper::random_id();
  Value doc = plv_json::parse_or(c.document, Value());
  // The document repeats the chart's id, so it has to change together with `out.id`. A document
  // that does not parse to an object is copied as it stands.
  if (doc.is_object()) {
    doc["id"] = Value(out.id);
    out.document = plv_json::dump(doc);
  }
  return out;
}

}  // namespace

std::optional<std::string> Office::run(const std::string& name, const std::string& op_text) {
  // An operation must be listed here as well as handled in answer(). A name outside the list
  // returns nothing, which the caller can tell from a refusal, since that is a text. The list also
  // guards the end of answer(), where whatever matched no branch is answered as TestRun.
  static const std::vector<std::string> known = {
      "CheckEditable",     "ApplyCopies",      "ListCharts",       "GetChartDocument",
      "GetChartElements",  "ResetSpacing",     "CopyCharts",       "ListPresentations",
      "InspectDocument",   "InspectSlide",     "RenderSlide",      "ExportChartPng",
      "GetSelection",      "AddSlide",         "DeleteSlide",      "DuplicateSlide",
      "MoveSlide",         "GoToSlide",        "SetNotes",         "SetSlideHidden",
      "AddTextBox",        "AddShape",         "AddLine",          "InsertTable",
      "InsertPicture",     "DeleteShapes",     "DuplicateShapes",  "SetText",
      "ReplaceText",       "NewPresentation",  "OpenPresentation", "SavePresentation",
      "ClosePresentation", "Export",           "Select",           "PlaceChart",
      "SameScale",         "LinkScaleOnSlide", "RunCommands",      "ObjectModel",
      "TestRun",           "ShowLinkedChart"};
  if (std::find(known.begin(), known.end(), name) == known.end()) return std::nullopt;
  std::string out = answer(name, frame_tree(op_text));
  // Done after the operation, since it may have deleted charts or shapes that were selected.
  deck_.drop_gone_from_selection();
  trace();
  return out;
}

// Writes deck.txt only while a file or folder named "trace" exists in the working folder and
// something has changed since the last write. Revision and activation count are compared together,
// so a switch to another presentation is noticed even if both have the same revision.
void Office::trace() const {
  const std::pair<long, long> now{deck_.revision(), activations_};
  if (now == traced_ || !fs::exists(folder_ + "/trace")) return;
  // `traced_` moves on only after a successful write, so a failed one is tried again at the next
  // operation.
  if (put(folder_ + "/deck.txt", saved_text())) traced_ = now;
}

// Returns a finished refusal, or nothing when writing is allowed; callers pass it straight on. It
// looks at the active presentation, so it has to run after answer() has brought the named one to
// the window.
std::optional<std::string> Office::refuse_read_only() {
  if (!presentations[active].read_only) return std::nullopt;
  return failed(
      "read_only",
      presentations[active].name +
          " is open read-only; save it as another file with save_presentation and a path");
}

std::string Office::answer(const std::string& name, const Value& args) {
  // An operation on another open presentation brings it to the window first.
  if (name != "ListPresentations" && name != "OpenPresentation" && name != "NewPresentation" &&
      !str(args, "presentation").empty()) {
    // Switching happens before the dispatch, so the methods below can work on `deck_` and
    // `presentations[active]` without looking at the "presentation" argument. A refusal further on
    // does not switch back.
    const long which = presentation_of(args);
    if (which < 0)
      return failed("not_found", "no presentation \"" + str(args, "presentation") +
                                     "\" is open; list_presentations names them");
    activate(static_cast<std::size_t>(which));
  }
  if (name == "CheckEditable") return check_editable(args);
  if (name == "ApplyCopies") return apply_copies(args);
  if (name == "ListCharts") return list_charts(args);
  if (name == "GetChartDocument" || name == "GetChartElements" || name == "ResetSpacing" ||
      name == "CopyCharts")
    return relay_chart(name, args);
  if (name == "ListPresentations") return list_presentations();
  if (name == "InspectDocument") return inspect_document(args);
  if (name == "InspectSlide") return inspect_slide(args);
  if (name == "RenderSlide") return render_slide(args);
  if (name == "ExportChartPng") return export_chart_png(args);
  if (name == "GetSelection") return get_selection();
  if (name == "AddSlide") return add_slide(args);
  if (name == "DeleteSlide" || name == "DuplicateSlide" || name == "MoveSlide" ||
      name == "GoToSlide" || name == "SetNotes" || name == "SetSlideHidden")
    return slide_op(name, args);
  if (name == "AddTextBox" || name == "AddShape" || name == "AddLine" || name == "InsertTable")
    return add_item(name, args);
  if (name == "InsertPicture") return insert_picture(args);
  if (name == "DeleteShapes" || name == "DuplicateShapes") return shapes_op(name, args);
  if (name == "SetText") return set_text(args);
  if (name == "ReplaceText") return replace_text(args);
  if (name == "NewPresentation" || name == "OpenPresentation" || name == "SavePresentation" ||
      name == "ClosePresentation")
    return presentation_op(name, args);
  if (name == "Export") return export_deck(args);
  if (name == "Select") return select(args);
  if (name == "PlaceChart") return place_chart(args);
  if (name == "SameScale" || name == "LinkScaleOnSlide") return same_scale(name, args);
  if (name == "RunCommands") return run_commands(args);
  if (name == "ObjectModel") return object_model(args);
  if (name == "ShowLinkedChart") {
    // The target lookups return either an error text or what they found. The text has to be tested
    // for first, because std::get on the other alternative throws.
    auto c = chart_target(args);
    if (auto* e = std::get_if<std::string>(&c)) return failed("not_found", *e);
    const auto& at = std::get<ChartAt>(c);
    // `index` counts slides from 1 and `deck_.current` from 0.
    deck_.current = at.index - 1;
    deck_.selection = {at.chart->id};
    view_changed = true;
    Value out = Value::object();
    out["chart_ref"] = Value("pptcom:" + at.chart->id);
    out["slide_id"] = whole(at.slide->id);
    return done(std::move(out));
  }
  // TestRun: the project's own check that its macros run.
  Value out = Value::object();
  out["vba"] = Value("plvmac-sim");
  return done(std::move(out));
}

// Changes nothing: it tells the caller whether an edit may go ahead and hands over what the edit
// needs. A new chart needs only a slide, while the other operations need a chart that exists, so
// the two branches resolve different targets.
std::string Office::check_editable(const Value& args) {
  if (auto r = refuse_read_only()) return *r;
  const std::string op = str(args, "op");
  Value out = Value::object();
  if (op == "CreateChart") {
    auto t = slide_target(args);
    if (auto* e = std::get_if<std::string>(&t)) return failed("not_found", *e);
    const Target& target = std::get<Target>(t);
    // "box" is present only when the slide has a content area. The array is in the order x, y, w,
    // h.
    if (auto box = content_box(*target.slide)) {
      Value b = Value::object();
      b["h"] = Value((*box)[3]);
      b["w"] = Value((*box)[2]);
      b["x"] = Value((*box)[0]);
      b["y"] = Value((*box)[1]);
      out["box"] = std::move(b);
    }
    out["index"] = whole(static_cast<long long>(target.index));
    out["slide_id"] = whole(target.slide->id);
  } else {
    auto c = chart_target(args);
    if (auto* e = std::get_if<std::string>(&c)) return failed("not_found", *e);
    const ChartAt& at = std::get<ChartAt>(c);
    // This assignment replaces the whole object, so the fields added to the answer have to come
    // after it.
    out = entry(*at.slide, at.index, *at.chart);
    out["index"] = whole(static_cast<long long>(at.index));
    out["slide_docs"] = slide_docs(*at.slide);
  }
  out["editable"] = Value(true);
  out["presentation"] = Value(presentations[active].name);
  out["slide_h"] = Value(deck_.height);
  out["slide_w"] = Value(deck_.width);
  return done(std::move(out));
}

std::string Office::apply_copies(const Value& args) {
  if (auto r = refuse_read_only()) return *r;
  std::string text;
  if (!slurp(folder_ + "/copies.txt", text)) return failed("io", "copies.txt cannot be read");
  const auto writes = copies_of(text);
  // Slide i goes with write i. A write beyond the end of this list goes to the slide shown, and
  // both loops below must choose it in the same way.
  const std::vector<long long> slides = ids_of(args, "slides");
  const bool editing = flag(args, "edit").value_or(false);
  // Everything is checked before the first write lands.
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const long long sid = i < slides.size() ? slides[i] : deck_.slide().id;
    if (std::none_of(deck_.slides.begin(), deck_.slides.end(),
                     [&](const Slide& s) { return s.id == sid; }))
      return failed("not_found", "no slide with slide_id " + std::to_string(sid) + " in " +
                                     presentations[active].name);
    const std::string id = write_id(writes[i]);
    // Only a new chart is checked for its place. An edit, or a write to a chart the deck already
    // holds, may leave the chart where it lies, even off the slide. A write without a readable
    // frame passes as well.
    if (!editing && !deck_.slide_of(id))
      if (auto f = write_frame(writes[i]);
          f && off_slide((*f)[0], (*f)[1], (*f)[2], (*f)[3], deck_.width, deck_.height))
        return failed("invalid_args", off_slide_message(deck_.width, deck_.height));
  }
  Value ids = Value::array();
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const long long sid = i < slides.size() ? slides[i] : deck_.slide().id;
    if (auto applied = deck_.apply(writes[i], sid); !applied.ok())
      return failed("write_failed", applied.error());
    // Looked up after the write has landed, because a new chart is on no slide before that.
    Slide* s = deck_.slide_of(write_id(writes[i]));
    // One shape id is reported for each write, in the order of the writes; 0 stands for a chart
    // that was not found.
    long long shape = 0;
    for (const auto& c : s ? s->charts : std::vector<DeckChart>{})
      if (c.id == write_id(writes[i])) shape = c.shape_id;
    ids.push_back(whole(shape));
  }
  view_changed = true;
  Value out = Value::object();
  out["applied"] = whole(static_cast<long long>(writes.size()));
  out["shape_ids"] = std::move(ids);
  return done(std::move(out));
}

// Does none of the chart work itself: it resolves the charts and returns their entries under
// "chart_relay", with the operation's name, for the receiver to carry out. The deck is not changed
// here.
std::string Office::relay_chart(const std::string& op, const Value& args) {
  Value relay = Value::object();
  relay["op"] = Value(op);
  Value charts = Value::array();
  if (op == "CopyCharts") {
    if (auto r = refuse_read_only()) return *r;
    const Value* refs = at(args, "chart_refs");
    if (refs && refs->is_array())
      for (const auto& ref : *refs) {
        // chart_target reads a "chart_ref" field, so each reference is wrapped in an argument set
        // of its own. The first one that is not found refuses the whole call, and the entries keep
        // the order of the references.
        Value one = Value::object();
        one["chart_ref"] = ref;
        auto c = chart_target(one);
        if (auto* e = std::get_if<std::string>(&c)) return failed("not_found", *e);
        const ChartAt& at = std::get<ChartAt>(c);
        charts.push_back(entry(*at.slide, at.index, *at.chart));
      }
    relay["dx"] = Value(number_or(args, "dx", 10));
    relay["dy"] = Value(number_or(args, "dy", 10));
    relay["presentation"] = Value(presentations[active].name);
  } else {
    // Reading a chart's document or elements works in a read-only presentation; resetting its
    // spacing is an edit and does not.
    if (op == "ResetSpacing")
      if (auto r = refuse_read_only()) return *r;
    auto c = chart_target(args);
    if (auto* e = std::get_if<std::string>(&c)) return failed("not_found", *e);
    const ChartAt& at = std::get<ChartAt>(c);
    charts.push_back(entry(*at.slide, at.index, *at.chart));
    relay["chart_ref"] = Value("pptcom:" + at.chart->id);
  }
  relay["charts"] = std::move(charts);
  Value out = Value::object();
  out["chart_relay"] = std::move(relay);
  return done(std::move(out));
}

std::string Office::list_charts(const Value&) {
  Value charts = Value::array();
  for (auto& s : deck_.slides) {
    s.number_charts();
    for (const auto& c : s.charts) charts.push_back(entry(s, index_of(s), c));
  }
  Value relay = Value::object();
  relay["charts"] = std::move(charts);
  relay["op"] = Value("ListCharts");
  Value out = Value::object();
  out["chart_relay"] = std::move(relay);
  return done(std::move(out));
}

std::string Office::list_presentations() {
  Value list = Value::array();
  for (std::size_t i = 0; i < presentations.size(); ++i) {
    const Presentation& p = presentations[i];
    // The active presentation's slides, size and revision live in `deck_`, and its record in
    // `presentations` may lag behind. So the active one is described from `deck_` and the others
    // from their records, where "saved" means the revision equals the one last saved.
    const bool on = i == active;
    Value o = Value::object();
    o["active"] = Value(on);
    o["name"] = Value(p.name);
    o["path"] = Value(p.path);
    o["read_only"] = Value(p.read_only);
    o["saved"] = Value(on ? saved() : p.revision == p.saved_at);
    o["slide_height"] = Value(on ? deck_.height : p.height);
    o["slide_width"] = Value(on ? deck_.width : p.width);
    o["slides"] = whole(static_cast<long long>(on ? deck_.slides.size() : p.slides.size()));
    list.push_back(std::move(o));
  }
  Value out = Value::object();
  out["presentations"] = std::move(list);
  return done(std::move(out));
}

std::string Office::inspect_document(const Value&) {
  const Presentation& p = presentations[active];
  Value slides = Value::array();
  for (std::size_t i = 0; i < deck_.slides.size(); ++i) {
    const Slide& s = deck_.slides[i];
    Value o = Value::object();
    o["hidden"] = Value(s.hidden);
    o["index"] = whole(static_cast<long long>(i + 1));
    o["layout"] = Value(s.layout);
    o["master"] = Value("Office Theme");
    // Ordinary items and charts are kept in two lists, and both count as shapes, as they do in
    // inspect_slide.
    o["shapes"] = whole(static_cast<long long>(s.items.size() + s.charts.size()));
    o["slide_id"] = whole(s.id);
    slides.push_back(std::move(o));
  }
  Value layouts = Value::array();
  for (const auto& l : layout_names()) layouts.push_back(Value(l));
  Value master = Value::object();
  master["layouts"] = std::move(layouts);
  master["name"] = Value("Office Theme");
  Value masters = Value::array();
  masters.push_back(std::move(master));
  // The theme's colours and fonts, like the master's name, are fixed values and do not depend on
  // the presentation.
  Value colours = Value::array();
  for (const char* c : {"#156082", "#E97132", "#196B24", "#0F9ED5", "#A02B93", "#4EA72E"})
    colours.push_back(Value(c));
  Value fonts = Value::object();
  fonts["major"] = Value("Aptos Display");
  fonts["minor"] = Value("Aptos");
  Value theme = Value::object();
  theme["colours"] = std::move(colours);
  theme["fonts"] = std::move(fonts);
  Value out = Value::object();
  out["masters"] = std::move(masters);
  out["name"] = Value(p.name);
  out["path"] = Value(p.path);
  out["saved"] = Value(saved());
  out["slide_height"] = Value(deck_.height);
  out["slide_width"] = Value(deck_.width);
  out["slides"] = std::move(slides);
  out["theme"] = std::move(theme);
  return done(std::move(out));
}

std::string Office::inspect_slide(const Value& args) {
  auto t = slide_target(args);
  if (auto* e = std::get_if<std::string>(&t)) return failed("not_found", *e);
  Target target = std::get<Target>(t);
  Slide& s = *target.slide;
  // Runs before a chart's shape_id is read, as it does in shapes_op, set_text and select, so an id
  // listed here can be used in those calls.
  s.number_charts();
  const bool runs = flag(args, "runs").value_or(true);
  // One entry of the merged stacking order. Exactly one of the two pointers is set. They point
  // into the slide's own lists, which must not grow or shrink while `placed` is in use.
  struct Placed {
    long long z;
    const DeckChart* chart;
    const Item* item;
  };
  std::vector<Placed> placed;
  for (const auto& c : s.charts) placed.push_back({c.z, &c, nullptr});
  for (const auto& i : s.items) placed.push_back({i.z, nullptr, &i});
  // Charts were added first and the sort is stable, so at equal z a chart comes before an item.
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed& a, const Placed& b) { return a.z < b.z; });
  Value shapes = Value::array();
  long long n = 0;
  for (const auto& p : placed) {
    // The reported z_order is the rank from 1, without gaps: stored values 3, 7 and 9 come out as
    // 1, 2 and 3.
    ++n;
    if (p.item) {
      shapes.push_back(item_json(*p.item, n, runs));
      continue;
    }
    const DeckChart& c = *p.chart;
    Value o = Value::object();
    o["box"] = box_json(c.left, c.top, c.width, c.height);
    o["chart_ref"] = Value("pptcom:" + c.id);
    o["name"] = Value("Plotvane Chart " + std::to_string(c.shape_id));
    o["placeholder"] = Value();
    o["rotation"] = Value(0.0);
    o["shape_id"] = whole(c.shape_id);
    Value tags = Value::object();
    // A chart is reported as a group, and this tag with its id is what marks it as a chart to the
    // reader of the list. Items have an empty tag set.
    tags["PLOTVANE_CHART"] = Value(c.id);
    o["tags"] = std::move(tags);
    o["type"] = whole(kGroup);
    o["visible"] = Value(true);
    o["z_order"] = whole(n);
    shapes.push_back(std::move(o));
  }
  Value out = Value::object();
  out["hidden"] = Value(s.hidden);
  out["index"] = whole(static_cast<long long>(target.index));
  out["layout"] = Value(s.layout);
  out["notes"] = Value(s.notes);
  out["shapes"] = std::move(shapes);
  out["slide_id"] = whole(s.id);
  return done(std::move(out));
}

std::string Office::render_slide(const Value& args) {
  auto t = slide_target(args);
  if (auto* e = std::get_if<std::string>(&t)) return failed("not_found", *e);
  const Slide& s = *std::get<Target>(t).slide;
  // The width is in pixels and held between 16 and 4096, so a request beyond that is drawn at the
  // limit and not refused.
  const double width = std::clamp(number_or(args, "width", 1280), 16.0, 4096.0);
  // Pixels per point: 1280 pixels over a slide 960 points wide give about 1.33. The height follows
  // from the same scale. A deck without a width is drawn at 1, which avoids dividing by zero.
  const double scale = deck_.width > 0 ? width / deck_.width : 1;
  auto image = render(Deck::shapes_of(s), deck_.page(scale));
  // The counter is shared with export_chart_png and goes up even when drawing fails, so this
  // object does not give the same number to two pictures.
  const std::string path = folder_ + "/render-" + std::to_string(++pictures_) + ".png";
  if (!image || !write_png(*image, path))
    return failed("render_failed", "the slide could not be drawn");
  Value out = Value::object();
  out["height"] = whole(image->height);
  out["path"] = Value(path);
  out["slide_id"] = whole(s.id);
  out["width"] = whole(image->width);
  return done(std::move(out));
}

std::string Office::export_chart_png(const Value& args) {
  auto c = chart_target(args);
  if (auto* e = std::get_if<std::string>(&c)) return failed("not_found", *e);
  const DeckChart& chart = *std::get<ChartAt>(c).chart;
  // Points are CSS pixels at 96 to 72; the factor is pixels per CSS pixel.
  const double factor = std::clamp(number_or(args, "scale_factor", 2), 0.25, 8.0);
  // The page starts at the chart's own corner, so only the chart's area is drawn. At the default
  // factor of 2 the scale is 2 * 96 / 72, about 2.67 pixels a point, and a chart 300 points wide
  // becomes 800 pixels wide.
  const Page page{chart.left, chart.top, chart.width, chart.height, factor * 96 / 72};
  auto image = render(chart.shapes(), page);
  std::string path = str(args, "path");
  if (path.empty()) path = folder_ + "/chart-" + std::to_string(++pictures_) + ".png";
  if (!image || !write_png(*image, path))
    return failed("render_failed", "the chart could not be drawn");
  // Given an error code, file_size does not throw when the size cannot be read.
  std::error_code ec;
  Value out = Value::object();
  out["bytes"] = whole(static_cast<long long>(fs::file_size(path, ec)));
  out["chart_ref"] = Value("pptcom:" + chart.id);
  out["height"] = whole(image->height);
  out["path"] = Value(path);
  out["width"] = whole(image->width);
  return done(std::move(out));
}

std::string Office::get_selection() {
  Value refs = Value::array();
  for (const auto& id : deck_.selection) refs.push_back(Value("pptcom:" + id));
  Value out = Value::object();
  out["chart_refs"] = std::move(refs);
  // "shape_ids" is left out when no ordinary shape is selected, while "chart_refs" is always there
  // and may be empty.
  if (!deck_.selected_shapes.empty()) {
    Value ids = Value::array();
    for (long long id : deck_.selected_shapes) ids.push_back(whole(id));
    out["shape_ids"] = std::move(ids);
  }
  out["slide_id"] = whole(deck_.slide().id);
  out["slide_index"] = whole(static_cast<long long>(deck_.current + 1));
  return done(std::move(out));
}

std::string Office::add_slide(const Value& args) {
  if (auto r = refuse_read_only()) return *r;
  const std::size_t count = deck_.slides.size();
  // Without an index the slide goes to the end. With 3 slides the range is 1 to 4, where 4
  // appends.
  const long long index =
      static_cast<long long>(number_or(args, "index", static_cast<double>(count + 1)));
  if (index < 1 || index > static_cast<long long>(count) + 1)
    return failed("invalid_args", "index " + std::to_string(index) + " is past the end: " +
                                      presentations[active].name + " has " + std::to_string(count) +
                                      " slides (index 1 to " + std::to_string(count + 1) + ")");
  std::string name = str(args, "layout");
  // Without a layout the new slide takes that of the slide before it: for index 4, max(1, 3) - 1 =
  // 2, the third slide. At index 1 there is none before, so the first slide's layout is used. This
  // needs a deck with at least one slide.
  if (name.empty())
    name = deck_.slides[static_cast<std::size_t>(std::max(1LL, index - 1)) - 1].layout;
  if (!layout(name))
    return failed("not_found",
                  "no layout \"" + name + "\" in the master; inspect_document lists them");
  // Called after the last check and before the first change, here and in the other editing
  // methods, so a refused call makes no undo step.
  deck_.will_change();
  Slide s;
  s.id = next_slide_id();
  s.layout = name;
  add_placeholders(s);
  for (auto& i : s.items) {
    if (i.placeholder == "title") i.set_text(str(args, "title"));
    // The body text goes into the first body or subtitle placeholder and the loop stops there. A
    // second body stays empty, and the title has to stand before the body to be filled.
    if (i.placeholder == "body" || i.placeholder == "subTitle") {
      i.set_text(str(args, "body"));
      break;
    }
  }
  const long long id = s.id;
  deck_.slides.insert(deck_.slides.begin() + (index - 1), std::move(s));
  // Keeps the same slide in view. With the third slide shown (current 2), inserting at index 2
  // pushes it to fourth place, so current becomes 3.
  if (static_cast<std::size_t>(index - 1) <= deck_.current && count > 0) ++deck_.current;
  view_changed = true;
  Value out = Value::object();
  out["index"] = whole(index);
  out["slide_id"] = whole(id);
  return done(std::move(out));
}

std::string Office::slide_op(const std::string& name, const Value& args) {
  auto t = slide_target(args);
  if (auto* e = std::get_if<std::string>(&t)) return failed("not_found", *e);
  Target target = std::get<Target>(t);
  const std::size_t at = target.index - 1, count = deck_.slides.size();
  const long long id = target.slide->id;
  Value out = Value::object();
  out["slide_id"] = whole(id);
  // Answered before the read-only check, because it changes only what is shown and selected.
  if (name == "GoToSlide") {
    deck_.current = at;
    deck_.selection.clear();
    deck_.selected_shapes.clear();
    view_changed = true;
    out["index"] = whole(static_cast<long long>(target.index));
    return done(std::move(out));
  }
  if (auto r = refuse_read_only()) return *r;
  if (name == "DeleteSlide") {
    // The deck must keep a slide, since `deck_.slide()` and the default layout in add_slide rely
    // on one being there.
    if (count == 1)
      return failed("invalid_args",
                    presentations[active].name +
                        " has one slide only; the simulated PowerPoint keeps at least one");
    deck_.will_change();
    deck_.slides.erase(deck_.slides.begin() + static_cast<long>(at));
    // With three slides and the last one shown, deleting the first moves current from 2 to 1, the
    // same slide. Deleting the last leaves 2 past the end, so it also becomes 1. When a shown
    // slide in the middle goes, current stays and shows the one after it.
    if (deck_.current > at || deck_.current >= deck_.slides.size())
      deck_.current = deck_.current ? deck_.current - 1 : 0;
    deck_.selection.clear();
    view_changed = true;
    out["deleted"] = whole(id);
    out["slides"] = whole(static_cast<long long>(deck_.slides.size()));
    return done(std::move(out));
  }
  if (name == "DuplicateSlide") {
    // Copied in full before the insertion below, which may move the slides in memory and leave
    // `target.slide` pointing at nothing.
    Slide copy = *target.slide;
    copy.id = next_slide_id();
    // Charts are looked up across the deck by id, so the copies need ids of their own.
    for (auto& c : copy.charts) c = copied_chart(c);
    deck_.will_change();
    const long long new_id = copy.id;
    deck_.slides.insert(deck_.slides.begin() + static_cast<long>(at) + 1, std::move(copy));
    if (deck_.current > at) ++deck_.current;
    view_changed = true;
    // The copy lies right after its source: duplicating slide 3 (at = 2) puts it at offset 3,
    // which is slide 4.
    out["index"] = whole(static_cast<long long>(at + 2));
    out["slide_id"] = whole(new_id);
    return done(std::move(out));
  }
  if (name == "MoveSlide") {
    const auto to = number(args, "to_index");
    // Positions run from 1 to the slide count and must be whole; 2.5 is refused, not rounded.
    if (!to || *to < 1 || *to > static_cast<double>(count) || *to != std::floor(*to))
      return failed("invalid_args", "to_index is a position from 1 to " + std::to_string(count) +
                                        " in " + presentations[active].name);
    // The shown slide is remembered by its id, because removing and inserting may shift its
    // position. It is looked up again after the move.
    const long long shown = deck_.slide().id;
    deck_.will_change();
    Slide moving = std::move(deck_.slides[at]);
    deck_.slides.erase(deck_.slides.begin() + static_cast<long>(at));
    // The slide is taken out first, so `to` is its final position. Moving slide 1 of A B C D to 3
    // leaves B C D, and inserting at offset 2 gives B C A D.
    deck_.slides.insert(deck_.slides.begin() + static_cast<long>(*to) - 1, std::move(moving));
    for (std::size_t i = 0; i < deck_.slides.size(); ++i)
      if (deck_.slides[i].id == shown) deck_.current = i;
    view_changed = true;
    out["index"] = whole(static_cast<long long>(*to));
    return done(std::move(out));
  }
  if (name == "SetNotes") {
    deck_.will_change();
    // Replaces the notes as a whole; a missing text empties them.
    target.slide->notes = str(args, "text");
    return done(std::move(out));
  }
  // SetSlideHidden
  const auto hidden = flag(args, "hidden");
  // There is no default, so a missing or unreadable flag is refused rather than taken as false.
  if (!hidden) return failed("invalid_args", "hidden is true or false");
  deck_.will_change();
  target.slide->hidden = *hidden;
  out["hidden"] = Value(*hidden);
  return done(std::move(out));
}

std::string Office::add_item(const std::string& name, const Value& args) {
  if (auto r = refuse_read_only()) return *r;
  auto t = slide_target(args);
  if (auto* e = std::get_if<std::string>(&t)) return failed("not_found", *e);
  Slide& s = *std::get<Target>(t).slide;
  // The item is built and checked on its own and joins the slide only at the end, so a refusal in
  // a branch leaves the slide and its counters alone.
  Item i;
  i.x = number_or(args, "x", 0);
  i.y = number_or(args, "y", 0);
  i.w = number_or(args, "w", 0);
  i.h = number_or(args, "h", 0);
  std::string base;
  if (name == "AddShape") {
    i.type = kAutoShape;
    // The values given here are defaults for arguments that are absent. The text colour and
    // alignment set below are the item's own; a run with its own colour overrides the former.
    i.preset = str(args, "preset", "rect");
    i.fill = str(args, "fill", "#156082");
    i.line = str(args, "line", "#0B3041");
    i.line_weight = number_or(args, "line_weight", 1);
    i.colour = "#FFFFFF";
    i.align = "center";
    base = i.preset;
    base[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(base[0])));
    if (i.w <= 0 || i.h <= 0) return failed("invalid_args", "give the box x, y, w, h in points");
  } else if (name == "AddTextBox") {
    i.type = kTextBox;
    i.align = str(args, "align", "left");
    base = "TextBox";
    // No height is asked for, because the box is grown to its text further down.
    if (i.w <= 0) return failed("invalid_args", "give x, y and w in points");
  } else if (name == "AddLine") {
    i.type = kLine;
    const auto x1 = number(args, "x1"), y1 = number(args, "y1"), x2 = number(args, "x2"),
               y2 = number(args, "y2");
    if (!x1 || !y1 || !x2 || !y2) return failed("invalid_args", "give x1, y1, x2 and y2 in points");
    i.x1 = *x1;
    i.y1 = *y1;
    i.x2 = *x2;
    i.y2 = *y2;
    // The box is derived from the end points, replacing the x, y, w and h read above. A line from
    // x1 = 300 to x2 = 100 gets x = 100 and w = 200, while x1 and x2 keep its direction.
    i.x = std::min(i.x1, i.x2);
    i.y = std::min(i.y1, i.y2);
    i.w = std::fabs(i.x2 - i.x1);
    i.h = std::fabs(i.y2 - i.y1);
    i.line = str(args, "colour", "#156082");
    i.line_weight = number_or(args, "weight", 1);
    i.arrow = str(args, "arrow", "none");
    base = "Straight Connector";
  } else {  // InsertTable
    i.type = kTable;
    const auto rows = number(args, "rows"), cols = number(args, "cols");
    if (!rows || !cols || *rows < 1 || *cols < 1 || *rows > 75 || *cols > 75)
      return failed("invalid_args", "rows and cols are 1 to 75");
    i.rows = static_cast<int>(*rows);
    i.cols = static_cast<int>(*cols);
    // Columns are 100 points wide as long as the table stays 120 points narrower than the slide.
    // On a slide 960 wide, 5 columns give 500, and 10 columns are held to 840.
    if (i.w <= 0) i.w = std::min(deck_.width - 120, 100.0 * i.cols);
    if (i.h <= 0) i.h = 30.0 * i.rows;
    // Tests whether the argument is there, since x = 0 is a valid place. Centring uses the width
    // and height, so it has to follow the two defaults above.
    if (!at(args, "x")) i.x = (deck_.width - i.w) / 2;
    if (!at(args, "y")) i.y = (deck_.height - i.h) / 2;
    i.cells.assign(static_cast<std::size_t>(i.rows),
                   std::vector<std::string>(static_cast<std::size_t>(i.cols)));
    // Data beyond the table's rows or columns is ignored, and a cell with no text in the data
    // stays empty, so the grid always has the size asked for.
    if (const Value* data = at(args, "data"); data && data->is_array())
      for (std::size_t r = 0; r < data->size() && r < i.cells.size(); ++r)
        if ((*data)[r].is_array())
          for (std::size_t c = 0; c < (*data)[r].size() && c < i.cells[r].size(); ++c)
            if ((*data)[r][c].is_string()) i.cells[r][c] = (*data)[r][c].get<std::string>();
    base = "Table";
  }
  if (i.has_text()) i.runs = runs_of(args, {});
  if (name == "AddTextBox") {
    // PowerPoint grows a text box to its text.
    if (i.h <= 0) i.h = 40;
    // The runs and the width must be set by now, as the text is measured from them. A given height
    // is a minimum: the box grows when the text needs more and does not shrink when it needs less.
    const auto parts = drawn(i);
    for (const auto& p : parts)
      if (p.kind == Kind::Text) i.h = std::max(i.h, measure_text(p).height + 7.2);
  }
  // Ids and stacking places come from the slide's own counters, so a new item gets the highest z
  // handed out so far and lies on top.
  i.id = s.next_shape++;
  i.z = s.next_z++;
  // The number in a default name is one less than the id: a text box with id 5 is called "TextBox
  // 4".
  i.name = str(args, "name", base + " " + std::to_string(i.id - 1));
  deck_.will_change();
  const long long id = i.id;
  // `i` is moved into the slide next, so the answer is written from this copy.
  const Item shown = i;
  s.items.push_back(std::move(i));
  Value out = Value::object();
  out["box"] = box_json(shown.x, shown.y, shown.w, shown.h);
  out["name"] = Value(shown.name);
  out["shape_id"] = whole(id);
  out["slide_id"] = whole(s.id);
  return done(std::move(out));
}

std::string Office::insert_picture(const Value& args) {
  if (auto r = refuse_read_only()) return *r;
  auto t = slide_target(args);
  if (auto* e = std::get_if<std::string>(&t)) return failed("not_found", *e);
  Slide& s = *std::get<Target>(t).slide;
  const std::string path = str(args, "path");
  auto image = read_png(path);
  if (!image)
    return failed("picture",
                  file_name(path) + " is not a PNG picture the simulated PowerPoint reads");
  Item i;
  i.type = kPicture;
  // The item holds the path, not the pixels, together with the size in pixels for inspect_slide.
  i.picture = path;
  i.pixels_w = image->width;
  i.pixels_h = image->height;
  // A picture of 96 pixels to the inch; one side given scales the other.
  const double w0 = image->width * 0.75, h0 = image->height * 0.75;
  const auto w = number(args, "w"), h = number(args, "h");
  // With one side given the other keeps the proportions: for that 300 by 150 picture, w = 150
  // gives h = 150 * 150 / 300 = 75. With both given the picture is stretched to them.
  i.w = w ? *w : h ? *h * w0 / h0 : w0;
  i.h = h ? *h : w ? *w * h0 / w0 : h0;
  i.x = number_or(args, "x", (deck_.width - i.w) / 2);
  i.y = number_or(args, "y", (deck_.height - i.h) / 2);
  i.id = s.next_shape++;
  i.z = s.next_z++;
  i.name = "Picture " + std::to_string(i.id - 1);
  deck_.will_change();
  Value out = Value::object();
  out["box"] = box_json(i.x, i.y, i.w, i.h);
  out["name"] = Value(i.name);
  out["shape_id"] = whole(i.id);
  out["slide_id"] = whole(s.id);
  s.items.push_back(std::move(i));
  return done(std::move(out));
}

std::string Office::shapes_op(const std::string& name, const Value& args) {
  if (auto r = refuse_read_only()) return *r;
  auto t = slide_target(args);
  if (auto* e = std::get_if<std::string>(&t)) return failed("not_found", *e);
  Target target = std::get<Target>(t);
  Slide& s = *target.slide;
  s.number_charts();
  const auto ids = ids_of(args, "shape_ids");
  if (ids.empty()) return failed("invalid_args", "shape_ids lists the shapes (from inspect_slide)");
  // All ids are checked before the first change, so one unknown id refuses the whole call. An id
  // may belong to an item or to a chart, and both lists are searched.
  for (long long id : ids) {
    const bool chart = std::any_of(s.charts.begin(), s.charts.end(),
                                   [&](const DeckChart& c) { return c.shape_id == id; });
    if (!item(s, id) && !chart)
      return failed("not_found",
                    "no shape " + std::to_string(id) + " on slide " + std::to_string(target.index));
    if (chart && name == "DuplicateShapes")
      return failed("invalid_args", "shape " + std::to_string(id) +
                                        " is a Plotvane chart: create_chart makes another chart");
  }
  deck_.will_change();
  Value out = Value::array();
  if (name == "DeleteShapes") {
    // The id is removed from both lists without asking which one holds it. An id given twice finds
    // nothing the second time, and is reported twice.
    for (long long id : ids) {
      s.items.erase(
          std::remove_if(s.items.begin(), s.items.end(), [&](const Item& i) { return i.id == id; }),
          s.items.end());
      s.charts.erase(std::remove_if(s.charts.begin(), s.charts.end(),
                                    [&](const DeckChart& c) { return c.shape_id == id; }),
                     s.charts.end());
      out.push_back(whole(id));
    }
    view_changed = true;
    Value o = Value::object();
    o["deleted"] = std::move(out);
    o["slide_id"] = whole(s.id);
    return done(std::move(o));
  }
  const double dx = number_or(args, "dx", 10), dy = number_or(args, "dy", 10);
  for (long long id : ids) {
    // A full copy is taken because item() points into `s.items`, and push_back may move that list
    // in memory.
    Item copy = *item(s, id);
    copy.id = s.next_shape++;
    copy.z = s.next_z++;
    // The copy gives up its role as a placeholder and becomes a plain text box, so the slide does
    // not end up with two shapes in the same layout slot.
    copy.placeholder.clear();
    if (copy.type == kPlaceholder) copy.type = kTextBox;
    copy.move_by(dx, dy);
    out.push_back(whole(copy.id));
    s.items.push_back(std::move(copy));
  }
  Value o = Value::object();
  o["shape_ids"] = std::move(out);
  o["slide_id"] = whole(s.id);
  return done(std::move(o));
}

std::string Office::set_text(const Value& args) {
  if (auto r = refuse_read_only()) return *r;
  auto t = slide_target(args);
  if (auto* e = std::get_if<std::string>(&t)) return failed("not_found", *e);
  Target target = std::get<Target>(t);
  Slide& s = *target.slide;
  s.number_charts();
  // A missing shape_id reads as 0, which then goes through the same lookup as any other id.
  const long long id = static_cast<long long>(number_or(args, "shape_id", 0));
  // Charts are tested first, so that their ids get an answer naming the right operation and not a
  // plain "no shape".
  if (std::any_of(s.charts.begin(), s.charts.end(),
                  [&](const DeckChart& c) { return c.shape_id == id; }))
    return failed("invalid_args", "shape " + std::to_string(id) +
                                      " is a Plotvane chart: edit_chart changes its texts");
  Item* i = item(s, id);
  if (!i)
    return failed("not_found",
                  "no shape " + std::to_string(id) + " on slide " + std::to_string(target.index));
  if (!i->has_text())
    return failed("invalid_args",
                  "shape " + std::to_string(id) + " holds no text frame" +
                      (i->type == kTable ? "; replace_text reaches a table's cells" : ""));
  deck_.will_change();
  // The old runs are passed in so that plain text can keep the first run's formatting. The new
  // list is complete before it replaces them.
  i->runs = runs_of(args, i->runs);
  Value out = Value::object();
  out["shape_id"] = whole(id);
  out["text"] = Value(i->text());
  return done(std::move(out));
}

std::string Office::replace_text(const Value& args) {
  if (auto r = refuse_read_only()) return *r;
  const std::string find = str(args, "find"), with = str(args, "replace");
  if (find.empty()) return failed("invalid_args", "find is the text to find");
  std::vector<Slide*> slides;
  // A slide_id limits the search to one slide; without it the whole deck is searched. Only items
  // are covered, not charts or notes.
  if (at(args, "slide_id")) {
    auto t = slide_target(args);
    if (auto* e = std::get_if<std::string>(&t)) return failed("not_found", *e);
    slides.push_back(std::get<Target>(t).slide);
  } else {
    for (auto& s : deck_.slides) slides.push_back(&s);
  }
  const bool match_case = flag(args, "match_case").value_or(false);
  const bool whole_words = flag(args, "whole_words").value_or(false);
  // Counted on copies first: one undo step, or none when nothing matches.
  long n = 0;
  // Entry k belongs to `slides[k]`, which is how the finished copies find their way back below.
  // They are moved in, not copied again.
  std::vector<std::vector<Item>> changed;
  for (Slide* s : slides) {
    std::vector<Item> items = s->items;
    for (auto& i : items) n += replace_item(i, find, with, match_case, whole_words);
    changed.push_back(std::move(items));
  }
  if (n > 0) {
    deck_.will_change();
    for (std::size_t k = 0; k < slides.size(); ++k) slides[k]->items = std::move(changed[k]);
  }
  Value out = Value::object();
  out["replaced"] = whole(n);
  return done(std::move(out));
}

std::string Office::presentation_op(const std::string& name, const Value& args) {
  Value out = Value::object();
  if (name == "NewPresentation") {
    Presentation p;
    p.name = new_name();
    p.slides.emplace_back();
    p.slides.back().layout = "Title Slide";
    // The new presentation takes the slide size of the one in the window.
    p.width = deck_.width;
    p.height = deck_.height;
    presentations.push_back(std::move(p));
    activate(presentations.size() - 1);
    // Placeholders are added after activate(), because from then on the live slides are those in
    // `deck_`.
    add_placeholders(deck_.slides.front());
    out["name"] = Value(presentations[active].name);
    return done(std::move(out));
  }
  if (name == "OpenPresentation") {
    const std::string path = str(args, "path");
    // A file that is already open is brought to the window, not loaded twice, and the answer says
    // so. Paths are compared as texts, so two spellings of the same file count as different.
    for (std::size_t i = 0; i < presentations.size(); ++i)
      if (!path.empty() && presentations[i].path == path) {
        activate(i);
        out["already_open"] = Value(true);
        out["name"] = Value(presentations[i].name);
        out["path"] = Value(path);
        return done(std::move(out));
      }
    std::string text;
    if (!slurp(path, text)) return failed("not_found", path + " cannot be read");
    Presentation p;
    if (auto opened = open_text(text, p); !opened.ok())
      return failed("open_failed", file_name(path) + " " + opened.error());
    p.path = path;
    p.name = file_name(path);
    p.read_only = flag(args, "read_only").value_or(false);
    // The next slide id is set above the highest one in the file, so slides added later do not
    // repeat an id: with ids 256 and 260 it is at least 261.
    for (const auto& s : p.slides) p.next_slide = std::max(p.next_slide, s.id + 1);
    presentations.push_back(std::move(p));
    activate(presentations.size() - 1);
    out["name"] = Value(presentations[active].name);
    out["path"] = Value(path);
    out["read_only"] = Value(presentations[active].read_only);
    out["slides"] = whole(static_cast<long long>(deck_.slides.size()));
    return done(std::move(out));
  }
  // Refers into `presentations`, so it is valid only until that list grows or loses an entry.
  Presentation& p = presentations[active];
  // Saves under the given path, or under the presentation's own when none is given. Read-only
  // blocks just the second case: saved under a path, the presentation takes on that path and name
  // and is writable from then on. Its state changes only after the file has been written.
  auto save = [&](const std::string& path) -> std::optional<std::string> {
    const std::string to = path.empty() ? p.path : path;
    if (to.empty()) return failed("invalid_args", p.name + " was never saved; give a path");
    if (path.empty() && p.read_only) return refuse_read_only();
    if (!put(to, saved_text())) return failed("io", to + " cannot be written");
    p.path = to;
    p.name = file_name(to);
    p.read_only = false;
    // Records the revision now on disk, so the presentation counts as saved until the next change.
    p.saved_at = deck_.revision();
    return std::nullopt;
  };
  if (name == "SavePresentation") {
    if (auto refused = save(str(args, "path"))) return *refused;
    out["name"] = Value(p.name);
    out["path"] = Value(p.path);
    out["saved"] = Value(true);
    return done(std::move(out));
  }
  // ClosePresentation
  const bool keep = flag(args, "save").value_or(false),
             drop = flag(args, "discard").value_or(false);
  if (!saved() && !keep && !drop)
    return failed("unsaved_changes",
                  p.name +
                      " has unsaved changes; ask the user, then close it with save: true or "
                      "discard: true");
  // When both save and discard are given, saving wins. A failed save is returned here and the
  // presentation stays open.
  if (!saved() && keep)
    if (auto refused = save({})) return *refused;
  // The name is copied because `p` may dangle once a new presentation joins the list or this one
  // is erased.
  const std::string closed = p.name;
  const std::size_t was = active;
  if (presentations.size() == 1) {
    // PowerPoint keeps its window here: an empty presentation takes it.
    presentation_op("NewPresentation", Value::object());
  } else {
    // Another presentation is made active before the erase, so the window is not left on one that
    // is gone. Its neighbour before it is taken, or the one after it when the first is closed.
    activate(was == 0 ? 1 : was - 1);
  }
  presentations.erase(presentations.begin() + static_cast<long>(was));
  // Positions after the erased one drop by one. Closing the first of three activates 1, which
  // after the erase is at 0.
  if (active > was) --active;
  out["active"] = Value(presentations[active].name);
  out["closed"] = Value(closed);
  return done(std::move(out));
}

std::string Office::export_deck(const Value& args) {
  const std::string format = str(args, "format"), path = str(args, "path");
  if (path.empty()) return failed("invalid_args", "path is required");
  Value out = Value::object();
  out["format"] = Value(format);
  out["path"] = Value(path);
  // Writes the same text as a save, but leaves the presentation's path, name and saved state
  // alone, so unsaved changes stay unsaved.
  if (format == "pptx") {
    if (!put(path, saved_text())) return failed("io", path + " cannot be written");
    return done(std::move(out));
  }
  const double width = std::clamp(number_or(args, "width", 1280), 16.0, 4096.0);
  const double scale = deck_.width > 0 ? width / deck_.width : 1;
  // For png the path is a folder, and the slides are written into it as Slide1.png, Slide2.png and
  // so on. The first that fails ends the export.
  if (format == "png") {
    Value files = Value::array();
    for (std::size_t i = 0; i < deck_.slides.size(); ++i) {
      auto image = render(Deck::shapes_of(deck_.slides[i]), deck_.page(scale));
      const std::string name = "Slide" + std::to_string(i + 1) + ".png";
      if (!image || !write_png(*image, path + "/" + name))
        return failed("render_failed", "slide " + std::to_string(i + 1) + " could not be drawn");
      files.push_back(Value(name));
    }
    out["files"] = std::move(files);
    return done(std::move(out));
  }
  if (format != "pdf") return failed("invalid_args", "format is pdf, pptx or png");
  // One page a slide, each the slide's picture at twice the points.
  cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), deck_.width, deck_.height);
  cairo_t* cr = cairo_create(pdf);
  // A surface that could not be created shows up as an error of the context, so testing it once
  // here is enough to skip the drawing.
  bool good = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  for (std::size_t i = 0; good && i < deck_.slides.size(); ++i) {
    auto image = render(Deck::shapes_of(deck_.slides[i]), deck_.page(2));
    if (!image) {
      good = false;
      break;
    }
    // The surface draws from the image's own pixels without copying them, so `image` has to live
    // until `pic` is destroyed.
    cairo_surface_t* pic = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(image->px.data()), CAIRO_FORMAT_ARGB32, image->width,
        image->height, image->width * 4);
    cairo_save(cr);
    // The picture has two pixels a point and the page is measured in points. Halving the scale
    // fits 1920 pixels onto a page 960 points wide and keeps the finer detail.
    cairo_scale(cr, 0.5, 0.5);
    cairo_set_source_surface(cr, pic, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_show_page(cr);
    cairo_surface_destroy(pic);
  }
  cairo_destroy(cr);
  // Finishing the surface writes out the rest of the file. The status is read afterwards, so a
  // failure of that last write is noticed too.
  cairo_surface_finish(pdf);
  good = good && cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(pdf);
  if (!good) return failed("io", path + " cannot be written");
  out["pages"] = whole(static_cast<long long>(deck_.slides.size()));
  return done(std::move(out));
}

std::string Office::select(const Value& args) {
  auto t = slide_target(args);
  if (auto* e = std::get_if<std::string>(&t)) return failed("not_found", *e);
  Target target = std::get<Target>(t);
  Slide& s = *target.slide;
  s.number_charts();
  std::vector<std::string> charts;
  std::vector<long long> shapes;
  const auto ids = ids_of(args, "shape_ids");
  for (long long id : ids) {
    // Sorts the ids into two selections: charts are remembered by chart id and other shapes by
    // shape id. Nothing is set until all ids are found. An empty list is accepted: it shows the
    // slide and clears the selection.
    auto c = std::find_if(s.charts.begin(), s.charts.end(),
                          [&](const DeckChart& c) { return c.shape_id == id; });
    if (c != s.charts.end())
      charts.push_back(c->id);
    else if (item(s, id))
      shapes.push_back(id);
    else
      return failed("not_found",
                    "no shape " + std::to_string(id) + " on slide " + std::to_string(target.index));
  }
  deck_.current = target.index - 1;
  deck_.selection = charts;
  deck_.selected_shapes = shapes;
  view_changed = true;
  Value out = Value::object();
  Value sel = Value::array();
  for (long long id : ids) sel.push_back(whole(id));
  out["shape_ids"] = std::move(sel);
  out["slide_id"] = whole(s.id);
  return done(std::move(out));
}

std::string Office::place_chart(const Value& args) {
  if (auto r = refuse_read_only()) return *r;
  auto c = chart_target(args);
  if (auto* e = std::get_if<std::string>(&c)) return failed("not_found", *e);
  const ChartAt& at_ = std::get<ChartAt>(c);
  // A slide_id only confirms where the chart is. A different one is refused, as this operation
  // does not move a chart between slides.
  if (auto sid = number(args, "slide_id"); sid && static_cast<long long>(*sid) != at_.slide->id)
    return failed("invalid_args", "pptcom:" + at_.chart->id + " is on slide_id " +
                                      std::to_string(at_.slide->id) + ", not " +
                                      std::to_string(static_cast<long long>(*sid)) +
                                      "; charts stay on their slide");
  // Starts from the chart's present entry and overwrites its place in it. The result is returned
  // under "place_chart" and the deck itself is not changed here.
  Value place = entry(*at_.slide, at_.index, *at_.chart);
  const bool any = at(args, "x") || at(args, "y") || at(args, "w") || at(args, "h");
  if (!any) {
    // The content area under the title, else the slide within its margins.
    const auto box =
        content_box(*at_.slide)
            .value_or(std::array<double, 4>{36, 36, deck_.width - 72, deck_.height - 72});
    // On a slide of 960 by 540 points without a content area this gives 36, 36, 888 and 468, a
    // margin of 36 on every side.
    place["x"] = Value(box[0]);
    place["y"] = Value(box[1]);
    place["w"] = Value(box[2]);
    place["h"] = Value(box[3]);
  } else {
    // A partial box changes just the sides given, and the others keep their values from the entry.
    for (const char* k : {"x", "y", "w", "h"})
      if (auto v = number(args, k)) place[k] = Value(*v);
    const auto x = number(args, "x"), y = number(args, "y"), w = number(args, "w"),
               h = number(args, "h");
    // This test needs the whole box, so it applies when all four values are given.
    if (x && y && w && h && off_slide(*x, *y, *w, *h, deck_.width, deck_.height))
      return failed("invalid_args", off_slide_message(deck_.width, deck_.height));
  }
  Value out = Value::object();
  out["place_chart"] = std::move(place);
  return done(std::move(out));
}

std::string Office::same_scale(const std::string& name, const Value& args) {
  if (auto r = refuse_read_only()) return *r;
  Value out = Value::object();
  if (name == "LinkScaleOnSlide") {
    auto c = chart_target(args);
    if (auto* e = std::get_if<std::string>(&c)) return failed("not_found", *e);
    const ChartAt& at_ = std::get<ChartAt>(c);
    Value refs = Value::array();
    // The chart the call names comes first, followed by the others in the slide's order.
    refs.push_back(Value("pptcom:" + at_.chart->id));
    for (const auto& other : at_.slide->charts)
      if (other.id != at_.chart->id) refs.push_back(Value("pptcom:" + other.id));
    out["presentation"] = Value(presentations[active].name);
    out["same_scale_on_slide"] = std::move(refs);
    out["slide_docs"] = slide_docs(*at_.slide);
    out["slide_id"] = whole(at_.slide->id);
    return done(std::move(out));
  }
  const Value* refs = at(args, "chart_refs");
  const Slide* slide = nullptr;
  std::string first;
  Value kept = Value::array();
  if (refs && refs->is_array())
    for (const auto& ref : *refs) {
      Value one = Value::object();
      one["chart_ref"] = ref;
      auto c = chart_target(one);
      if (auto* e = std::get_if<std::string>(&c)) return failed("not_found", *e);
      const ChartAt& at_ = std::get<ChartAt>(c);
      // Slides are compared by their address, which holds because the deck's slides are not
      // changed during the loop. `first` is kept so that the refusal can name both charts.
      if (slide && slide != at_.slide)
        return failed("not_linkable",
                      first + " and pptcom:" + at_.chart->id +
                          " are on different slides; charts share a scale on one slide");
      if (!slide) first = "pptcom:" + at_.chart->id;
      slide = at_.slide;
      kept.push_back(Value("pptcom:" + at_.chart->id));
    }
  // `slide` is still unset when the list is missing or empty.
  if (!slide) return failed("invalid_args", "chart_refs lists two or more charts");
  Value link = Value::object();
  link["chart_refs"] = std::move(kept);
  link["presentation"] = Value(presentations[active].name);
  link["slide_docs"] = slide_docs(*slide);
  link["slide_id"] = whole(slide->id);
  out["same_scale"] = std::move(link);
  return done(std::move(out));
}

}  // namespace plvmac_sim
