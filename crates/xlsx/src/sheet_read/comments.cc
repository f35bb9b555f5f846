// Classic comments, threaded comments with their replies, and which notes are shown.

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "cellwright_xlsx/sheet_read.h"
#include "plv_base/ascii.h"

namespace cellwright_xlsx::sheet_read {

using cellwright_core::addr::CellRef;
using cellwright_model::features::Comment;

namespace {

// Whether a note's runs carry character formats the note's plain text loses: bold, italic,
// underline, strike-through, raised or lowered text, or a colour other than the system's note
// text colour. Excel writes the author's name as a bold run of its own, which the note's
// author holds, and gives every run the note's font and size, which are drawn alike anyway.
bool formatted_runs(const xml::El& text, const std::string& author) {
  for (const xml::El& r : text.children) {
    const xml::El* pr = r.name == "r" ? r.child("rPr") : nullptr;
    if (!pr) continue;
    // Only a run that is exactly the author's name and a colon is passed over, so a bold "Ann:"
    // does not count in a note by Ann. With no author known, no run is passed over this way.
    if (const xml::El* t = r.child("t"); t && !author.empty() && t->text == author + ":") continue;
    for (const xml::El& f : pr->children) {
      // The element alone switches the format on, so a missing or unreadable value counts as true
      // and only an explicit false leaves the run plain.
      if (f.name == "b" || f.name == "i" || f.name == "strike")
        if (f.attr_bool("val").value_or(true)) return true;
      if (f.name == "u")
        if (const std::string* v = f.attr("val"); !v || *v != "none") return true;
      if (f.name == "vertAlign")
        if (const std::string* v = f.attr("val"); v && *v != "baseline") return true;
      if (f.name == "color") {
        const std::string* indexed = f.attr("indexed");
        const std::string* rgb = f.attr("rgb");
        const std::string* theme = f.attr("theme");
        // One matching form is enough to make the colour plain, and so is a colour element that
        // names none of the three forms.
        const bool plain = (indexed && (*indexed == "81" || *indexed == "64")) ||
                           (rgb && (*rgb == "FF000000" || *rgb == "000000")) ||
                           (theme && *theme == "1") || (!indexed && !rgb && !theme);
        if (!plain) return true;
      }
    }
  }
  return false;
}

// Reads one classic comments part into sheet.comments, keyed by cell, so a second note for the
// same cell replaces the first. Entries without a usable reference are passed over, while a part
// that fails to read or an exhausted budget ends the reading with that error.
Status classic(read::Ctx& ctx, const package::Rel& rel, cellwright_model::sheet::Sheet& sheet) {
  auto tree = ctx.optional_xml(rel.target);
  if (!tree) return tree.error();
  if (!tree->has_value()) return ok_status();
  const xml::El& root = **tree;
  std::vector<std::string> authors;
  // A comment names its author by position in this list, so blank authors are pushed too and keep
  // the later positions right.
  if (const xml::El* a = root.child("authors"))
    a->each("author", [&](const xml::El& e) { authors.push_back(e.text); });
  const xml::El* list = root.child("commentList");
  if (!list) return ok_status();
  std::uint64_t formatted = 0;
  for (const xml::El& c : list->children) {
    if (c.name != "comment") continue;
    const std::string* ref = c.attr("ref");
    if (!ref) continue;
    auto cell = CellRef::parse(*ref);
    if (!cell) continue;
    Comment cm;
    // An index past the list leaves the author empty, and then no name prefix is looked for in the
    // text below.
    if (auto id = c.attr_u32("authorId"); id && *id < authors.size()) cm.author = authors[*id];
    if (const xml::El* t = c.child("text")) {
      cm.text = xml::rich_text(*t);
      if (formatted_runs(*t, cm.author)) ++formatted;
    }
    if (!cm.author.empty()) {
      std::string prefix = cm.author + ":";
      // With the author "Ann", the text "Ann:\nCheck" becomes "Check": the name and colon go, then
      // at most one line feed.
      if (cm.text.compare(0, prefix.size(), prefix) == 0) {
        cm.text.erase(0, prefix.size());
        if (!cm.text.empty() && cm.text[0] == '\n') cm.text.erase(0, 1);
      }
    }
    // Charged after the prefix is gone and before the note is stored, so a note the budget refuses
    // does not reach the sheet.
    if (Status s = ctx.budget.add_feature_bytes(cm.text.size() + cm.author.size()); !s) return s;
    sheet.comments[*cell] = std::move(cm);
  }
  if (formatted != 0) {
    ctx.dropped.note_formats += formatted;
    ctx.report.warn("sheet \"" + sheet.name + "\": " + std::to_string(formatted) +
                    (formatted == 1 ? " note is" : " notes are") +
                    " read as plain text: the formats of " + (formatted == 1 ? "its" : "their") +
                    " characters are not kept");
  }
  return ok_status();
}

// Works in two passes: comments that start a thread go straight into the sheet, while replies wait
// in a list, since a reply may stand before its parent. A starter replaces the classic note its
// cell already had.
Status threaded(read::Ctx& ctx, const package::Rel& rel, cellwright_model::sheet::Sheet& sheet) {
  auto tree = ctx.optional_xml(rel.target);
  if (!tree) return tree.error();
  if (!tree->has_value()) return ok_status();
  std::map<std::string, CellRef> ids;
  struct Reply {
    std::string parent, author, text, date;
  };
  std::vector<Reply> replies;
  for (const xml::El& tc : (*tree)->children) {
    if (tc.name != "threadedComment") continue;
    const std::string* ref = tc.attr("ref");
    if (!ref) continue;
    auto cell = CellRef::parse(*ref);
    if (!cell) continue;
    std::string author;
    if (const std::string* pid = tc.attr("personId"))
      if (auto it = ctx.persons.find(*pid); it != ctx.persons.end()) author = it->second;
    const xml::El* t = tc.child("text");
    std::string text = t ? t->text : std::string();
    const std::string* dt = tc.attr("dT");
    std::string date = dt ? *dt : std::string();
    if (Status s = ctx.budget.add_feature_bytes(text.size() + author.size() + date.size()); !s)
      return s;
    if (const std::string* parent = tc.attr("parentId")) {
      replies.push_back(Reply{*parent, std::move(author), std::move(text), std::move(date)});
      continue;
    }
    // Only starters are entered here, so the second pass drops a reply whose parent is not one of
    // them.
    if (const std::string* id = tc.attr("id")) ids[*id] = *cell;
    Comment cm;
    cm.author = std::move(author);
    cm.text = std::move(text);
    cm.threaded = true;
    cm.resolved = tc.attr_bool("done") == true;
    if (!date.empty()) cm.dates.push_back(date);
    sheet.comments[*cell] = std::move(cm);
  }
  for (Reply& r : replies) {
    auto id = ids.find(r.parent);
    if (id == ids.end()) continue;
    auto it = sheet.comments.find(id->second);
    if (it == sheet.comments.end()) continue;
    Comment& cm = it->second;
    if (!r.date.empty()) {
      // The first date belongs to the starter and date n + 1 to reply n, counted from 0. Missing
      // dates are filled with empty strings to keep that pairing: with one date and two replies so
      // far, the list grows to three entries and the new date lands at index 3, for reply 2.
      if (cm.dates.size() <= cm.replies.size()) cm.dates.resize(cm.replies.size() + 1);
      cm.dates.push_back(std::move(r.date));
    }
    cm.replies.emplace_back(std::move(r.author), std::move(r.text));
  }
  return ok_status();
}

// A length of a VML style in points: "108pt", "144px", "1.5in", "3.8cm", "38mm"; a bare number
// is in pixels, as VML reads it.
std::optional<double> vml_points(std::string_view text) {
  static constexpr std::pair<std::string_view, double> kUnits[] = {
      {"pt", 1.0}, {"px", 0.75}, {"in", 72.0}, {"cm", 72.0 / 2.54}, {"mm", 72.0 / 25.4}};
  // No unit ends in another, so the order of the table does not matter. 144px gives 144 * 0.75 =
  // 108 points and 3.8cm about 107.7.
  for (const auto& [unit, scale] : kUnits)
    if (text.ends_with(unit)) {
      const auto v = xml::parse_f64(text.substr(0, text.size() - unit.size()));
      if (v) return *v * scale;
      return std::nullopt;
    }
  const auto v = xml::parse_f64(text);
  if (v) return *v * 0.75;
  return std::nullopt;
}

// Whether a note's box has a size or fill colour of its own: the save draws every note in the
// usual box (108 by 59.25 points, light yellow), so such a box comes back otherwise. Other
// programs write the usual size in other units, and round it, which is still the usual box.
bool own_box(const xml::El& shape) {
  if (const std::string* style = shape.attr("style")) {
    std::string_view rest = *style;
    while (!rest.empty()) {
      const auto end = rest.find(';');
      std::string_view item = plv_base::ascii::trim_xml_space(rest.substr(0, end));
      rest = end == rest.npos ? std::string_view() : rest.substr(end + 1);
      const auto colon = item.find(':');
      if (colon == item.npos) continue;
      const std::string key =
          plv_base::ascii::lower(plv_base::ascii::trim_xml_space(item.substr(0, colon)));
      // The negative value marks a property that is neither width nor height and is skipped.
      const double usual = key == "width" ? 108.0 : key == "height" ? 59.25 : -1.0;
      if (usual < 0) continue;
      const auto points = vml_points(plv_base::ascii::trim_xml_space(item.substr(colon + 1)));
      // One point of slack takes up rounding: 38mm is about 107.7 points and still usual, 146px is
      // 109.5 and is not. A length that cannot be read does not count as the note's own.
      if (points && std::abs(*points - usual) > 1.0) return true;
    }
  }
  if (const std::string* fill = shape.attr("fillcolor")) {
    const std::string f = plv_base::ascii::lower(plv_base::ascii::trim_xml_space(*fill));
    // Only the start is compared, because a VML colour may be followed by more text, as in
    // "infoBackground [80]".
    if (!f.starts_with("#ffffe1") && !f.starts_with("infobackground")) return true;
  }
  return false;
}

}  // namespace

// Walks down to the shapes at any nesting up to the depth limit, marks the shown notes as visible
// and returns how many have a box of their own. It looks notes up in sheet.comments, so the
// comments must have been read before.
std::uint64_t read_note_visibility(const xml::El& el, cellwright_model::sheet::Sheet& sheet,
                                   int depth) {
  if (depth > 256) return 0;
  std::uint64_t own_boxes = 0;
  for (const xml::El& c : el.children) {
    if (c.name != "shape") {
      own_boxes += read_note_visibility(c, sheet, depth + 1);
      continue;
    }
    const xml::El* cd = c.child("ClientData");
    if (!cd) continue;
    const std::string* type = cd->attr("ObjectType");
    if (!type || *type != "Note") continue;
    const xml::El* row = cd->child("Row");
    const xml::El* col = cd->child("Column");
    if (!row || !col) continue;
    auto r = xml::parse_u32(row->text), k = xml::parse_u32(col->text);
    if (!r || !k) continue;
    auto it = sheet.comments.find(CellRef(*r, *k));
    // A threaded comment has replaced the note this shape was drawn for, so the shape's settings
    // are not applied to it.
    if (it == sheet.comments.end() || it->second.threaded) continue;
    if (cd->child("Visible")) it->second.visible = true;
    if (own_box(c)) ++own_boxes;
  }
  return own_boxes;
}

// The order of the three loops matters: threaded comments must come after the classic notes they
// replace, and the drawings last, because they only adjust comments already stored.
Status read_comments(read::Ctx& ctx, const std::vector<package::Rel>& rels,
                     cellwright_model::sheet::Sheet& sheet) {
  for (const package::Rel& r : rels)
    if (r.type == "comments")
      if (Status s = classic(ctx, r, sheet); !s) return s;
  for (const package::Rel& r : rels)
    if (r.type == "threadedComment")
      if (Status s = threaded(ctx, r, sheet); !s) return s;
  if (sheet.comments.empty()) return ok_status();
  std::uint64_t own_boxes = 0;
  for (const package::Rel& r : rels) {
    if (r.type != "vmlDrawing") continue;
    auto tree = ctx.package.read_xml(r.target);
    // A drawing that cannot be read costs only visibility and box details, so it is passed over
    // and the comments stay, unlike a failure in the comment parts themselves.
    if (!tree || !tree->has_value()) continue;
    own_boxes += read_note_visibility(**tree, sheet, 0);
  }
  if (own_boxes != 0) {
    ctx.dropped.note_boxes += own_boxes;
    ctx.report.warn("sheet \"" + sheet.name + "\": " + std::to_string(own_boxes) +
                    (own_boxes == 1 ? " note is" : " notes are") +
                    " shown in a box of the usual size and colour: " +
                    (own_boxes == 1 ? "its own is" : "their own are") + " not kept");
  }
  return ok_status();
}

}  // namespace cellwright_xlsx::sheet_read
