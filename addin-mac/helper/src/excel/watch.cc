// The background watch of a linked chart, its marker pill, the preview of Excel's
// selection and where a chart's workbook file is.
#include <cstdio>

#include "args.h"
#include "excel_state.h"
#include "plv_base/hash.h"
#include "plv_json/json.h"
#include "plv_pptx_excel_link/mapping.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/chart_text.h"
#include "plv_pptx_mac_helper/coretext.h"
#include "plv_pptx_mac_helper/excel.h"
#include "plv_pptx_mac_helper/overlay/lines.h"
#include "plv_pptx_ui/paint.h"

namespace plv_pptx_mac_helper::excel {

namespace {

namespace lk = plv_pptx_excel_link::link;
namespace mp = plv_pptx_excel_link::mapping;
namespace rs = plv_pptx_excel_link::resolve;
namespace wt = plv_pptx_excel_link::watch;
namespace xl = plv_pptx_excel_link::xlsx;
using plv_json::Value;
using plv_pptx_excel_link::range::XValue;
using Found = std::pair<plv_pptx_excel_link::a1::Area, plv_pptx_excel_link::range::RangeData>;

// Books keep their order, and link_ids holds at most the id of this one link: the resolver learns
// whether a book carries the link in question, not which others it carries.
std::vector<rs::OpenBook> open_books(const std::vector<Book>& books, const lk::Link& link) {
  std::vector<rs::OpenBook> open;
  for (const Book& b : books) {
    rs::OpenBook ob{b.path, {}, b.workbook_id};
    if (b.holds_link) ob.link_ids.push_back(link.link_id);
    open.push_back(std::move(ob));
  }
  return open;
}

// Shared by mark_answer and marker_answer, so the "warn" field and the red pill agree on the same
// two kinds.
bool warns(const wt::Mark& m) {
  return m.kind == wt::Mark::Kind::Missing || m.kind == wt::Mark::Kind::Broken;
}

// Reports the stored mark without checking anything again. A chart without a mark gets "mark":
// null, and "warn", "click" and "path" are then left out.
Value mark_answer(const std::string& chart_id) {
  Value out = Value::object();
  out["ok"] = true;
  const auto& marks = excel_state().marks;
  auto it = marks.find(chart_id);
  if (it == marks.end()) {
    out["mark"] = nullptr;
    return out;
  }
  const wt::Mark& m = it->second;
  out["mark"] = m.text();
  out["warn"] = warns(m);
  out["click"] = m.kind == wt::Mark::Kind::Update     ? "update"
                 : m.kind == wt::Mark::Kind::OpenCopy ? "copy"
                                                      : "relink";
  // Only an OpenCopy payload is handed out as a path; the other kinds answer null.
  out["path"] =
      m.kind == wt::Mark::Kind::OpenCopy ? Value(chart::clean_utf8(m.payload)) : Value(nullptr);
  return out;
}

// Only what the chart would show counts: values with their kinds and the orientation,
// not number formats or fills (a format-only change in Excel leaves the mark alone).
std::uint64_t values_hash(const Found& found, lk::Orientation orientation) {
  using plv_base::hash::fnv1a64;
  // The orientation seeds the hash, so the same cells read by rows and by columns give different
  // results.
  std::uint64_t h = fnv1a64(orientation == lk::Orientation::Rows ? "r" : "c");
  char buf[64];
  for (const auto& row : found.second.values) {
    h = fnv1a64("\n", h);
    for (const XValue& v : row) {
      const char kind = static_cast<char>('0' + static_cast<int>(v.kind));
      // The kind goes in ahead of the value, so the number 1 and the text "1" hash differently,
      // and a kind without a payload still leaves its trace.
      h = fnv1a64(std::string_view(&kind, 1), h);
      switch (v.kind) {
        case XValue::Kind::Number: {
          // Seventeen significant digits tell any two different finite doubles apart, where a
          // shorter form could hide a small change.
          const int n = std::snprintf(buf, sizeof buf, "%.17g", v.number);
          h = fnv1a64(std::string_view(buf, static_cast<std::size_t>(n)), h);
          break;
        }
        case XValue::Kind::Text:
          // The length prefix keeps cell borders clear: "ab" is hashed as "2:ab", so a tab or line
          // break inside a text can't pass for the separators between cells and rows.
          h = fnv1a64(std::to_string(v.text.size()) + ":", h);
          h = fnv1a64(v.text, h);
          break;
        case XValue::Kind::Bool:
          h = fnv1a64(v.flag ? "1" : "0", h);
          break;
        default:
          break;
      }
      h = fnv1a64("\t", h);
    }
  }
  return h;
}

}  // namespace

void remove_mark(const std::string& chart_id) { excel_state().marks.erase(chart_id); }

// Returns a copy, so the caller's mark stays valid when the map changes afterwards.
std::optional<wt::Mark> mark_of(const std::string& chart_id) {
  const auto& marks = excel_state().marks;
  auto it = marks.find(chart_id);
  if (it == marks.end()) return std::nullopt;
  return it->second;
}

// Works out the chart's mark again from the workbooks listed in "excel" and the files on disk,
// then answers with what is stored. The decision is made in wt::mark, which gets the current
// fingerprint of a source through the read callback. A chart without a link loses its mark; a book
// list that can't be parsed leaves the old mark standing.
Value watch(const chart::Chart& chart, const Value& args) {
  ExcelState& s = excel_state();
  const auto link = lk::Link::of(chart.document);
  if (!link) {
    remove_mark(chart.id);
    return mark_answer(chart.id);
  }
  auto parsed = parse(text_arg(args, "excel"));
  if (!parsed.ok()) return mark_answer(chart.id);
  const std::vector<Book>& books = parsed.value();
  const std::vector<rs::OpenBook> open = open_books(books, *link);
  const bool values_only = text_arg(args, "command") == "watch_values";
  const auto folder = deck_folder(args);
  // Set inside read and looked at after wt::mark returns, because the callback itself has no
  // result that could ask for a full request.
  bool want_full = false;

  // Three outcomes: a fingerprint, an empty optional when there is nothing to compare, or a
  // ReadError that says why the source can't be read.
  const auto read =
      [&](const wt::Source& source) -> std::variant<std::optional<std::string>, xl::ReadError> {
    if (source.kind == wt::SourceKind::OpenWorkbook) {
      const Book* book = nullptr;
      // If two books share a path, the first one listed is used.
      for (const Book& b : books)
        if (!book && b.path == source.path) book = &b;
      if (!book || !book->area) return std::optional<std::string>();
      // A string in place of the area is Excel's error text, which counts here as a deleted range.
      if (std::holds_alternative<std::string>(*book->area))
        return xl::ReadError{xl::ReadError::Kind::RangeDeleted, {}};
      const Found& found = std::get<Found>(*book->area);
      const lk::Orientation orientation = book->orientation.value_or(link->orientation);
      const std::uint64_t hash = values_hash(found, orientation);
      // Unchanged values reuse the fingerprint stored for this link, so a "watch_values" request
      // can be answered in full as long as the hash matches.
      if (auto it = s.open.find(link->link_id); it != s.open.end() && it->second.first == hash)
        return std::optional<std::string>(it->second.second);
      // A values-only request whose values aren't in the cache stops here without storing
      // anything; the answer then carries "full": true instead of a mark.
      if (values_only) {
        want_full = true;
        return std::optional<std::string>();
      }
      std::string fp = mp::fingerprint_of(chart.document, found.second, orientation);
      // Bounding is needed only for a new key, since overwriting an entry doesn't make the map
      // grow.
      if (!s.open.count(link->link_id)) bound_cache(s.open);
      s.open[link->link_id] = {hash, fp};
      return std::optional<std::string>(std::move(fp));
    }
    auto stamped = staged_or_disk(source.path, false);
    if (!stamped) return xl::ReadError{xl::ReadError::Kind::NotFound, {}};
    // The link id is part of the key because two links may read different ranges of the same file.
    const auto key = std::pair{source.path, link->link_id};
    if (auto it = s.files.find(key); it != s.files.end() && it->second.first == stamped->stamp)
      return std::optional<std::string>(it->second.second);
    auto opened = open_file(source.path);
    if (!opened.ok()) return opened.error();
    const lk::Orientation orientation =
        opened->orientation(link->link_id).value_or(link->orientation);
    auto data = opened->read_link(link->link_id);
    if (!data.ok()) return data.error();
    std::string fp = mp::fingerprint_of(chart.document, data->second, orientation);
    if (!s.files.count(key)) bound_cache(s.files);
    // The stamp was taken before the file was opened. If the file is saved in between, the next
    // stamp differs from the stored one and the file is read again.
    s.files[key] = {stamped->stamp, fp};
    return std::optional<std::string>(std::move(fp));
  };
  Staging files;
  const auto declined = [&s](const std::string& path) { return s.declined.count(path) > 0; };
  const wt::Check check = wt::mark(*link, folder, open, files, declined, read);
  // Returned before the marks are touched, so the stored mark survives until a full request
  // settles it.
  if (want_full) {
    Value out = Value::object();
    out["ok"] = true;
    out["full"] = true;
    return out;
  }
  // A new mark replaces the old one and Current clears it; any other result of the check leaves
  // the stored mark as it was.
  if (const auto* m = std::get_if<wt::Mark>(&check))
    s.marks[chart.id] = *m;
  else if (std::holds_alternative<wt::Current>(check))
    remove_mark(chart.id);
  return mark_answer(chart.id);
}

// Remembers the refusal for later checks, which ask through the declined callback in watch, and at
// once removes the OpenCopy marks for this path from all charts.
void decline(const std::string& path) {
  ExcelState& s = excel_state();
  s.declined.insert(path);
  for (auto it = s.marks.begin(); it != s.marks.end();) {
    if (it->second.kind == wt::Mark::Kind::OpenCopy && it->second.payload == path)
      it = s.marks.erase(it);
    else
      ++it;
  }
}

// Appends either "N" alone or the pill's drawing line followed by a "T" line with its click area
// as left, top, right and bottom. The frame is in chart units and is brought into the overlay by
// origin and scale.
void marker_answer(const std::string& chart_id, const Frame& frame, double origin_x,
                   double origin_y, double scale, double ui_scale, double overlay_height,
                   std::string& out) {
  const auto mark = mark_of(chart_id);
  // Written as a negation so that a NaN scale is refused along with zero and negative ones.
  if (!mark || !(scale > 0)) {
    out += "N\n";
    return;
  }
  const double u = ui_scale;
  const std::string text = mark->text();
  const double w = coretext::ui_text_width(text, 600, 11 * u);
  const double h = 20.85 * u;
  const double x = std::max(origin_x + scale * frame.left, 0.0);
  double y = origin_y + scale * (frame.top + frame.height) + 6 * u;
  // A chart near the window's bottom gets its pill above it.
  if (y + h > overlay_height) y = std::max(origin_y + scale * frame.top - 6 * u - h, 0.0);
  const auto colour = warns(*mark)
                          ? plv_pptx_ui::paint::Rgba{198 / 255.f, 40 / 255.f, 40 / 255.f, 1}
                          : plv_pptx_ui::paint::Rgba{0, 99 / 255.f, 1, 1};
  overlay::op_line(out, plv_pptx_ui::paint::Pill{static_cast<float>(x), static_cast<float>(y),
                                                 colour, static_cast<float>(u), text});
  char line[160];
  std::snprintf(line, sizeof line, "T\tmarker\t%.1f\t%.1f\t%.1f\t%.1f\n", x, y, x + 14 * u + w,
                y + h);
  out += line;
}

// Looks at the first book only and builds the preview for both orientations, so the caller can
// switch between them without asking again.
plv_base::Result<Value, std::string> preview(const Value& args) {
  PLV_TRY(books, parse(text_arg(args, "excel")));
  if (books.empty() || !books.front().area) return std::string("Excel gave no selection");
  const Book& b = books.front();
  if (const auto* e = std::get_if<std::string>(&*b.area)) return *e;
  const Found& found = std::get<Found>(*b.area);
  // The shape is checked before either preview is built; a refused shape ends the call with its
  // error.
  PLV_TRY(mp::check_shape(found.second.values));
  Value out = Value::object();
  out["ok"] = true;
  out["rows"] = mp::preview(found.second, lk::Orientation::Rows);
  out["columns"] = mp::preview(found.second, lk::Orientation::Columns);
  return out;
}

plv_base::Result<Value, std::string> resolve_file(const Value& args) {
  const std::string doc_text = text_arg(args, "doc");
  const Value doc = plv_json::parse_or(doc_text, Value());
  const auto link = lk::Link::of(doc);
  if (!link) return std::string("This chart is not linked to Excel.");
  Staging files;
  // The list of open books is empty, so the link is resolved without them, and any result other
  // than a file ends in the error text below.
  const rs::Resolution r = rs::resolve(*link, deck_folder(args), {}, files);
  if (const auto* f = std::get_if<rs::found::File>(&r)) {
    Value out = Value::object();
    out["ok"] = true;
    out["path"] = chart::clean_utf8(f->path);
    return out;
  }
  return "Plotvane can't find " + link->describe() + ".";
}

}  // namespace plv_pptx_mac_helper::excel
