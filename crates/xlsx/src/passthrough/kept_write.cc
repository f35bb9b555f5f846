// Writing kept content back: each kept part under a name that cannot clash with the writer's
// own parts, each kept relationship with a new id, and the kept elements with their ids
// rewritten to match.

#include <algorithm>
#include <deque>

#include "cellwright_xlsx/passthrough/kept.h"
#include "cellwright_xlsx/xml.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx {

namespace {

using cellwright_model::preserved::Preserved;
using cellwright_model::preserved::PreservedPart;
using cellwright_model::preserved::PreservedRel;
using cellwright_model::preserved::PreservedSheet;

// Names a kept part may keep: nothing the writer produces lives under them.
constexpr std::string_view kKeptPrefixes[] = {
    "customxml/",         "docprops/custom.xml", "customui/",         "xl/externallinks/",
    "xl/connections.xml", "xl/xmlmaps.xml",      "xl/querytables/",   "xl/ctrlprops/",
    "xl/embeddings/",     "xl/activex/",         "xl/webextensions/", "xl/printersettings/",
    "xl/vbaproject"};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = plv_base::ascii::lower(c);
  return out;
}

// The first `n` characters.
std::string cut31(std::string_view s) {
  // decode moves pos past one whole character at a time, so the cut lands between characters and
  // not inside a multi-byte sequence. Text of 31 characters or fewer comes back whole.
  std::size_t pos = 0, n = 0;
  while (pos < s.size() && n < 31) {
    plv_base::utf8::decode(s, pos);
    ++n;
  }
  return std::string(s.substr(0, pos));
}

}  // namespace

// Reserves a part name and returns it with its case kept, while used holds lower-case forms so
// that names differing only in ASCII case count as the same. A free name under a kept prefix is
// returned as it is. Others are numbered within their own folder: a second "xl/embeddings/ole.bin"
// becomes "xl/embeddings/ole_1.bin" when the counter goes to 1, and "xl/drawings/a.vml" would
// become "xl/drawings/kept1.vml".
std::string write::KeptOut::claim(std::string_view name) {
  const std::string low = lower(name);
  const bool prefixed = std::any_of(std::begin(kKeptPrefixes), std::end(kKeptPrefixes),
                                    [&](std::string_view p) { return low.starts_with(p); });
  if (prefixed && !used.count(low)) {
    used.insert(low);
    return std::string(name);
  }
  auto [folder, file] = package::split_dir(name);
  // Only the last dot splits the name, so "a.tar.gz" gives the stem "a.tar" and the extension
  // "gz". The extension is carried over to the numbered name, and a name without a dot gets none.
  const auto dot = file.rfind('.');
  const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot + 1);
  const std::string base = prefixed ? stem + "_" : std::string("kept");
  while (true) {
    // The counter is shared by all claims and is not reset between them. It stops at its ceiling
    // instead of wrapping round, and the test below ends the loop there.
    if (counter < UINT32_MAX) ++counter;
    std::string c = base + std::to_string(counter);
    if (dot != std::string::npos) c += "." + ext;
    if (!folder.empty()) c = folder + "/" + c;
    const std::string lc = lower(c);
    if (!used.count(lc) || counter == UINT32_MAX) {
      used.insert(lc);
      return c;
    }
  }
}

namespace passthrough {

// Works in two passes: every part gets its new name before any part is written, because a part's
// relationships may point to parts later in the list or back to itself. The returned map goes from
// normalized old name to new name and is what attach and rel_target need.
NameMap write_parts(write::Out& out, const std::vector<PreservedPart>& parts) {
  NameMap names;
  for (const PreservedPart& p : parts) {
    std::string key = package::normalize(p.name);
    // The lookup comes before claim because claim uses up a name each time it is called. Parts
    // whose names normalize alike share one entry.
    if (!names.count(key)) names.emplace(std::move(key), out.kept.claim(p.name));
  }
  std::unordered_set<std::string> written;
  for (const PreservedPart& p : parts) {
    const std::string& to = names.at(package::normalize(p.name));
    // For parts that share a name the first in the list is written and the later ones are passed
    // over, so the package does not get two entries under one name.
    if (!written.insert(to).second) continue;
    std::string bytes;
    // A part without data is still written, with empty content, so relationships that lead to it
    // keep a target.
    if (p.data) bytes.assign(p.data->begin(), p.data->end());
    out.part(to, p.content_type, std::move(bytes));
    if (!p.rels.empty()) out.part(rels_part_name(to), std::nullopt, part_rels_xml(p.rels, names));
  }
  return names;
}

// External targets pass through untouched. Internal ones are looked up by normalized name and come
// back as a path from the package root, which holds whatever folder the source part is in. No
// result means the target was not written, and the callers here then leave the relationship out.
std::optional<std::string> rel_target(const PreservedRel& rel, const NameMap& names) {
  if (rel.external) return rel.target;
  auto it = names.find(package::normalize(rel.target));
  if (it == names.end()) return std::nullopt;
  return "/" + it->second;
}

// Ids stay as they were read, unlike in attach, because the bytes of the part that owns these
// relationships are written unchanged and still use the old ids.
std::string part_rels_xml(const std::vector<PreservedRel>& rels, const NameMap& names) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const PreservedRel& r : rels) {
    auto t = rel_target(r, names);
    if (!t) continue;
    s += "<Relationship Id=\"" + xml::esc_attr(r.id) + "\" Type=\"" + xml::esc_attr(r.rel_type) +
         "\" Target=\"" + xml::esc_attr(*t) + "\"";
    if (r.external) s += " TargetMode=\"External\"";
    s += "/>";
  }
  return s + "</Relationships>";
}

// Adds the kept relationships to a list that the writer also fills, so each takes the id that
// add_raw hands out. The returned map goes from old id to new id; a relationship whose target was
// not written has no entry, which is how later steps know to drop what refers to it.
IdMap attach(write::Rels& rels, const std::vector<PreservedRel>& kept, const NameMap& names) {
  IdMap ids;
  for (const PreservedRel& r : kept) {
    auto t = rel_target(r, names);
    if (!t) continue;
    ids[r.id] = rels.add_raw(xml::esc_attr(r.rel_type), *t, r.external);
  }
  return ids;
}

// Walks breadth first from the target of rel through the internal relationships of the kept parts.
// The result holds normalized names, including the starting one, so callers must normalize a
// part's name before looking it up.
std::unordered_set<std::string> reachable(const Preserved& kept, const PreservedRel& rel) {
  std::unordered_set<std::string> out;
  std::unordered_map<std::string, const PreservedPart*> by_name;
  for (const PreservedPart& p : kept.parts) by_name.emplace(package::normalize(p.name), &p);
  std::deque<std::string> queue{package::normalize(rel.target)};
  while (!queue.empty()) {
    std::string n = std::move(queue.front());
    queue.pop_front();
    // The result doubles as the visited set, which ends the walk when parts refer to each other in
    // a circle. A name is recorded before its part is looked up, so a target with no kept part is
    // in the result too.
    if (!out.insert(n).second) continue;
    auto it = by_name.find(n);
    if (it == by_name.end()) continue;
    for (const PreservedRel& r : it->second->rels)
      if (!r.external) queue.push_back(package::normalize(r.target));
  }
  return out;
}

// Gathers the trimmed text of each "f" element, depth first in document order. Elements that are
// blank after trimming add nothing.
void chart_formulas(const xml::El& el, std::vector<std::string>& list) {
  if (el.name == "f") {
    std::string_view t = el.text;
    while (!t.empty() &&
           (t.front() == ' ' || t.front() == '\t' || t.front() == '\r' || t.front() == '\n'))
      t.remove_prefix(1);
    while (!t.empty() &&
           (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
      t.remove_suffix(1);
    if (!t.empty()) list.emplace_back(t);
  }
  for (const xml::El& c : el.children) chart_formulas(c, list);
}

// Picks out each token directly followed by "!". In "(Sheet1!$A$1,'It''s'!$B$2)" that gives
// "Sheet1" and "It's", while "$A$1" and "$B$2" are read as tokens and discarded. A sheet used
// twice is listed twice.
std::vector<std::string> sheet_names_in(std::string_view f) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < f.size()) {
    std::string token;
    const bool quoted = f[i] == '\'';
    if (quoted) {
      ++i;
      while (i < f.size()) {
        if (f[i] == '\'') {
          // Inside quotes a doubled apostrophe stands for one and does not end the name.
          if (i + 1 < f.size() && f[i + 1] == '\'') {
            token += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        token += f[i++];
      }
    } else {
      const std::size_t s = i;
      while (i < f.size() && std::string_view(" !'(),").find(f[i]) == std::string_view::npos) ++i;
      token.assign(f.substr(s, i - s));
      if (token.empty()) {
        // The character that ended an empty token is passed over; a "!" after nothing names
        // no sheet.
        ++i;
        continue;
      }
    }
    // A token starting with "[" points into another workbook, quoted or not, so it is not reported
    // as a sheet of this one.
    if (i < f.size() && f[i] == '!') {
      // An unquoted "#" starts an error value, such as the #REF! a series reads once all its
      // cells are deleted; a sheet name that begins with one is written quoted.
      if (!token.empty() && token.front() != '[' && (quoted || token.front() != '#'))
        out.push_back(std::move(token));
      ++i;
    }
  }
  return out;
}

// Decides whether a kept chart sheet can go back into the workbook as it now stands. It is refused
// when its name is taken, when its relationship is gone, or when a chart formula names a sheet
// that the workbook no longer has, as after a rename or deletion.
bool chart_sheet_usable(const cellwright_model::workbook::Workbook& wb, const Preserved& kept,
                        const PreservedSheet& cs) {
  // Names are compared after cutting to 31 characters and folding ASCII case, so "Data" and "DATA"
  // count as the same sheet.
  auto same_as_sheet = [&](std::string_view name) {
    const std::string n = lower(cut31(name));
    return std::any_of(wb.sheets.begin(), wb.sheets.end(),
                       [&](const auto& sh) { return lower(cut31(sh->name)) == n; });
  };
  if (same_as_sheet(cs.name)) return false;
  auto rel = std::find_if(kept.rels.begin(), kept.rels.end(),
                          [&](const PreservedRel& r) { return r.id == cs.rel_id; });
  if (rel == kept.rels.end()) return false;
  const auto names = reachable(kept, *rel);
  std::vector<std::string> formulas;
  for (const PreservedPart& p : kept.parts) {
    if (!names.count(package::normalize(p.name))) continue;
    // Parts that are not charts, have no data or do not parse contribute no formulas; they do not
    // rule the sheet out by themselves.
    if (p.content_type.find("chart") == std::string::npos || !p.data) continue;
    auto tree = xml::parse(std::span<const std::uint8_t>(*p.data));
    if (!tree) continue;
    chart_formulas(*tree, formulas);
  }
  for (const std::string& f : formulas)
    for (const std::string& n : sheet_names_in(f))
      if (!same_as_sheet(n)) return false;
  return true;
}

// Writes the parts and relationships kept for one worksheet and remembers the new names and ids.
// The other methods read those, so this has to run first. Without kept content it returns an empty
// object, not null, whose methods then yield nothing or hand back their input.
std::unique_ptr<SheetKeptOut> SheetKeptOut::write(std::shared_ptr<const Preserved> kept,
                                                  write::Rels& rels, write::Out& out) {
  auto k = std::make_unique<SheetKeptOut>();
  if (!kept) return k;
  k->anchored_ = !kept->anchors_moved;
  if (kept->anchors_moved) {
    // Embedded documents and form controls whose cells moved are left out with the parts only
    // they reach; the save says so (write::left_out).
    std::vector<PreservedRel> anchored;
    for (const auto& x : kept->xml) {
      if (x.name != "oleObjects" && x.name != "controls") continue;
      // map_rel_ids serves here only to visit the ids inside the element. The callback returns
      // each id unchanged and the rewritten text is discarded.
      map_rel_ids(x.xml, [&](std::string_view id) -> std::optional<std::string> {
        for (const PreservedRel& r : kept->rels)
          if (r.id == id) anchored.push_back(r);
        return std::string(id);
      });
    }
    if (kept->vml)
      for (const PreservedRel& r : kept->vml->rels)
        if (!r.external) anchored.push_back(r);
    // Starts with all that the left-out relationships reach; the loop over the remaining ones then
    // takes back what they reach as well. An image used by both an embedded object and a kept
    // picture is therefore still written.
    std::unordered_set<std::string> excluded;
    for (const PreservedRel& r : anchored)
      for (auto& n : reachable(*kept, r)) excluded.insert(n);
    const auto is_anchored = [&](const PreservedRel& r) {
      return std::any_of(anchored.begin(), anchored.end(),
                         [&](const PreservedRel& a) { return a.id == r.id; });
    };
    std::vector<PreservedRel> keep_rels;
    for (const PreservedRel& r : kept->rels) {
      if (is_anchored(r)) continue;
      keep_rels.push_back(r);
      for (const auto& n : reachable(*kept, r)) excluded.erase(n);
    }
    std::vector<PreservedPart> parts;
    for (const PreservedPart& p : kept->parts)
      if (!excluded.count(package::normalize(p.name))) parts.push_back(p);
    k->names_ = write_parts(out, parts);
    k->ids_ = attach(rels, keep_rels, k->names_);
  } else {
    k->names_ = write_parts(out, kept->parts);
    k->ids_ = attach(rels, kept->rels, k->names_);
  }
  // The pointer is moved last because everything above still reads through it.
  k->kept_ = std::move(kept);
  return k;
}

// Returns the kept elements with their old relationship ids replaced by those that attach gave
// out.
std::string SheetKeptOut::elements() const {
  std::string s;
  if (!kept_) return s;
  // In the order the worksheet's schema gives them.
  for (std::string_view name : {"legacyDrawingHF", "picture", "oleObjects", "controls"}) {
    // Embedded objects and controls are tied to cells and are dropped once those have moved. The
    // background picture and the header and footer drawing are not, so they stay.
    if (name != "picture" && name != "legacyDrawingHF" && !anchored_) continue;
    for (const auto& x : kept_->xml) {
      if (x.name != name) continue;
      auto m = map_rel_ids(x.xml, [&](std::string_view id) -> std::optional<std::string> {
        auto it = ids_.find(std::string(id));
        // An id without a new counterpart belongs to a relationship that was not written. The
        // element is added only if map_rel_ids returns a result.
        if (it == ids_.end()) return std::nullopt;
        return it->second;
      });
      if (m) s += *m;
    }
  }
  return s;
}

// Writes the kept VML shapes as a drawing part of their own and returns the id of its new
// relationship. notes_vml is the counterpart that merges them into a drawing already generated.
std::optional<std::string> SheetKeptOut::lone_vml(write::Rels& rels, write::Out& out) {
  if (!kept_ || !anchored_ || !kept_->vml) return std::nullopt;
  // "xl/drawings/" is not among the kept prefixes, so the part ends up as "kept" plus a number
  // with the extension "vml".
  const std::string name = out.kept.claim("xl/drawings/vmlDrawing.vml");
  out.default_type("vml", "application/vnd.openxmlformats-officedocument.vmlDrawing");
  out.part(name, std::nullopt, vml_drawing(*kept_->vml));
  if (!kept_->vml->rels.empty())
    out.part(rels_part_name(name), std::nullopt, part_rels_xml(kept_->vml->rels, names_));
  return rels.add("vmlDrawing", "/" + name);
}

// Returns the merged drawing for the caller to write under part; only the relationships part is
// written here. With no kept shapes, or with moved cells, the generated text comes back unchanged.
std::string SheetKeptOut::notes_vml(std::string generated, std::string_view part, write::Out& out) {
  if (!kept_ || !anchored_ || !kept_->vml) return generated;
  if (!kept_->vml->rels.empty())
    out.part(rels_part_name(part), std::nullopt, part_rels_xml(kept_->vml->rels, names_));
  return merge_vml(std::move(generated), *kept_->vml);
}

std::optional<std::string> SheetKeptOut::page_setup_id() const {
  if (!kept_ || ids_.empty()) return std::nullopt;
  for (const auto& x : kept_->xml) {
    if (x.name != "pageSetup") continue;
    // For a "pageSetup" entry the xml field holds the bare old relationship id and not markup, so
    // it is looked up directly.
    auto it = ids_.find(x.xml);
    if (it == ids_.end()) return std::nullopt;
    return it->second;
  }
  return std::nullopt;
}

// Writes the workbook-level kept content and returns the elements and sheet entries for the caller
// to place. Chart sheets are sorted out first, then parts are written, then relationships
// attached, since each step needs the result of the one before.
write::KeptWorkbook write_workbook(const cellwright_model::workbook::Workbook& wb,
                                   write::Rels& rels, write::Out& out) {
  write::KeptWorkbook result;
  if (!wb.kept) return result;
  const Preserved& kept = *wb.kept;
  std::vector<const PreservedSheet*> usable;
  std::unordered_set<std::string> dropped;
  for (const PreservedSheet& cs : kept.sheets) {
    if (chart_sheet_usable(wb, kept, cs))
      usable.push_back(&cs);
    else
      dropped.insert(cs.rel_id);
  }
  std::unordered_set<std::string> excluded;
  for (const PreservedRel& r : kept.rels)
    if (dropped.count(r.id))
      for (auto& n : reachable(kept, r)) excluded.insert(n);
  // Parts shared with a relationship that stays are taken back out of the excluded set, so
  // dropping one chart sheet does not remove what another still uses.
  if (!excluded.empty())
    for (const PreservedRel& r : kept.rels)
      if (!dropped.count(r.id))
        for (const auto& n : reachable(kept, r)) excluded.erase(n);
  std::vector<PreservedPart> parts;
  for (const PreservedPart& p : kept.parts)
    if (!excluded.count(package::normalize(p.name))) parts.push_back(p);
  std::vector<PreservedRel> keep_rels;
  for (const PreservedRel& r : kept.rels)
    if (!dropped.count(r.id)) keep_rels.push_back(r);
  const NameMap names = write_parts(out, parts);
  const IdMap ids = attach(rels, keep_rels, names);
  // The links to other workbooks, placed after the sheets; the formulas that name them by
  // their place in this list stay right, since the list keeps its order.
  for (const auto& x : kept.xml) {
    if (x.name != "externalReferences") continue;
    auto m = map_rel_ids(x.xml, [&](std::string_view id) -> std::optional<std::string> {
      auto it = ids.find(std::string(id));
      if (it == ids.end()) return std::nullopt;
      return it->second;
    });
    if (m) result.elements += *m;
  }
  // These belong to the package and not to the workbook part, so they are collected in out and not
  // added to rels. Their targets resolve through names, which is filled only once the parts are
  // written.
  for (const PreservedRel& r : kept.package_rels)
    if (auto t = rel_target(r, names))
      out.kept_package_rels.push_back({r.rel_type, *t, r.external});
  using cellwright_model::sheet::Visibility;
  for (const PreservedSheet* cs : usable) {
    auto it = ids.find(cs->rel_id);
    // A sheet whose relationship got no new id would have nothing to point to, so it gets no
    // entry.
    if (it == ids.end()) continue;
    write::KeptSheetEntry e;
    e.name = cs->name;
    e.rel_id = it->second;
    e.position = cs->position;
    // State 2 is very hidden and 1 is hidden; any other value makes the sheet visible.
    e.state = cs->state == 2   ? Visibility::VeryHidden
              : cs->state == 1 ? Visibility::Hidden
                               : Visibility::Visible;
    result.entries.push_back(std::move(e));
  }
  return result;
}

// Writes the macro project, if there is one with content.
void write_macros(const cellwright_model::workbook::Workbook& wb, write::Rels& rels,
                  write::Out& out) {
  if (!wb.vba_project || wb.vba_project->empty()) return;
  const Preserved* kept = wb.kept.get();
  // The kept macro parts and their relationships go back only while the first of them holds the
  // same bytes as the workbook's current project. If the project was replaced, only the new one is
  // written, because the parts kept beside the old one belong to that.
  if (kept && !kept->macro_rels.empty() && !kept->macro_parts.empty() &&
      kept->macro_parts.front().data && *kept->macro_parts.front().data == *wb.vba_project) {
    attach(rels, kept->macro_rels, write_parts(out, kept->macro_parts));
    return;
  }
  // This name falls under a kept prefix, so it stays as it is unless already claimed.
  const std::string name = out.kept.claim("xl/vbaProject.bin");
  out.part(name, "application/vnd.ms-office.vbaProject",
           std::string(wb.vba_project->begin(), wb.vba_project->end()));
  rels.add_uri("http://schemas.microsoft.com/office/2006/relationships/vbaProject", "/" + name);
}

// Joins the kept elements of one name as they were read. Relationship ids inside them are not
// rewritten, so elements that carry ids need the mapping done in write_workbook.
std::string workbook_elements(const cellwright_model::workbook::Workbook& wb,
                              std::string_view name) {
  std::string s;
  if (!wb.kept) return s;
  for (const auto& x : wb.kept->xml)
    if (x.name == name) s += x.xml;
  return s;
}

}  // namespace passthrough

}  // namespace cellwright_xlsx
