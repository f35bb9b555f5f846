// Keeping, while a package is read, what the model does not hold: custom properties, custom
// XML, chart sheets, a sheet's printer settings and background picture, and two workbook
// elements. A part is kept only with every part it reaches, and never when it reaches content
// the model writes itself, a file outside the package or code.

#include <algorithm>
#include <deque>

#include "cellwright_xlsx/objects.h"
#include "cellwright_xlsx/passthrough/kept.h"
#include "cellwright_xlsx/xml.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::passthrough {

namespace {

using cellwright_model::preserved::Preserved;
using cellwright_model::preserved::PreservedPart;
using cellwright_model::preserved::PreservedRel;
using cellwright_model::preserved::PreservedSheet;
using cellwright_model::preserved::PreservedVml;
using cellwright_model::preserved::PreservedXml;

// Byte caps passed to read_limited: 16 MiB for a relationships part and for the content types, 64
// MiB for a part that is kept or a VML drawing, and 512 MiB for a sheet's own XML.
constexpr std::uint64_t kRelsLimit = 16777216;
constexpr std::uint64_t kContentTypesLimit = 16777216;
constexpr std::uint64_t kPartLimit = 67108864;
constexpr std::uint64_t kSheetLimit = 536870912;
// A relationships part with more than this is refused whole rather than cut short, since a list
// with entries missing would leave ids in the kept XML that lead nowhere.
constexpr std::size_t kMaxRels = 10000;
// The root of a walk has depth 0, so a chain may go 16 relationships below it; a part first
// reached at depth 17 refuses the whole walk.
constexpr std::size_t kMaxWalkDepth = 16;
constexpr std::string_view kStrictScheme = "http://purl.oclc.org/";
// Matched without regard to case, and written back in this spelling whatever the file used.
constexpr std::string_view kCalcFeaturesUri = "{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}";
// Stands alone as a warning when keeping is disabled, and is followed by a colon and the reason
// when the walk of the project fails.
constexpr std::string_view kMacrosDropped = "macros (VBA project) were removed";

// The kinds whose targets the model reads and writes itself.
constexpr std::string_view kModelled[] = {"officedocument",
                                          "core-properties",
                                          "extended-properties",
                                          "worksheet",
                                          "chartsheet",
                                          "dialogsheet",
                                          "xlmacrosheet",
                                          "drawing",
                                          "chart",
                                          "chartex",
                                          "chartstyle",
                                          "chartcolorstyle",
                                          "chartusershapes",
                                          "table",
                                          "pivottable",
                                          "pivotcachedefinition",
                                          "pivotcacherecords",
                                          "comments",
                                          "vmldrawing",
                                          "threadedcomment",
                                          "person",
                                          "sharedstrings",
                                          "styles",
                                          "theme",
                                          "sheetmetadata",
                                          "calcchain",
                                          "vbaproject",
                                          "rdrichvalue",
                                          "rdrichvaluestructure",
                                          "rdrichvaluetypes",
                                          "rdrichvaluewebimage",
                                          "rdarray",
                                          "rdsupportingpropertybag",
                                          "rdsupportingpropertybagstructure",
                                          "richvaluerel",
                                          "slicer",
                                          "slicercache",
                                          "timeline",
                                          "timelinecache",
                                          "powerpivotdata"};

// Content types of parts that can hold code.
constexpr std::string_view kCodeMarkers[] = {
    "macroenabled",   "vbaproject",        "oleobject",           "activex",
    "binaryparttype", "vnd.ms-office.vba", "ms-excel.macrosheet", "ms-excel.intlmacrosheet"};

// What a chart sheet's parts may lead to.
constexpr std::string_view kChartSheetKinds[] = {"chartsheet",     "drawing",    "chart",
                                                 "chartex",        "chartstyle", "chartcolorstyle",
                                                 "chartusershapes"};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = plv_base::ascii::lower(c);
  return out;
}

// Tells whether following a relationship would lead into content the model writes itself, which
// would then be saved twice. The kind is lowered first because kModelled is in lower case: a type
// ending in "/vmlDrawing" becomes "vmldrawing", which is listed and so refused unless `allowed`
// names it. A kind that is not listed passes. External relationships pass too, because their
// targets are not walked; callers judge them separately.
bool refused(const PreservedRel& r, const std::vector<std::string_view>& allowed) {
  if (r.external) return false;
  const std::string k = lower(kind(r.rel_type));
  if (std::find(std::begin(kModelled), std::end(kModelled), k) == std::end(kModelled)) return false;
  for (std::string_view a : allowed)
    if (plv_base::ascii::iequal(a, k)) return false;
  return true;
}

// The text after the last "." of the name's file segment.
std::optional<std::string> extension_of(std::string_view key) {
  const std::string file = package::split_dir(key).second;
  const auto dot = file.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  return file.substr(dot + 1);
}

// Stops at the largest value instead of wrapping, so that an overflowing total still compares as
// over the budget.
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// The "sheet" entries of the workbook part that are chart sheets, with their positions.
std::vector<std::pair<std::size_t, const xml::El*>> chart_sheet_entries(
    const xml::El& root, const std::vector<PreservedRel>& rels,
    const std::vector<std::optional<std::size_t>>& loaded) {
  // `loaded` runs parallel to the "sheet" elements, and the position recorded is the number of
  // loaded sheets that come before the chart sheet. With entries A (loaded), C (chart sheet), B
  // (loaded), C is given position 1. An entry that is neither loaded nor a chart sheet does not
  // move the position. The pointers lead into `root`, which must outlive the result.
  std::vector<std::pair<std::size_t, const xml::El*>> out;
  const xml::El* sheets = root.child("sheets");
  if (!sheets) return out;
  std::size_t index = 0, position = 0;
  for (const xml::El& s : sheets->children) {
    if (s.name != "sheet") continue;
    const bool was_loaded = index < loaded.size() && loaded[index].has_value();
    // Advances for each "sheet" element, loaded or not, or the later entries would be looked up in
    // the wrong slot of `loaded`.
    ++index;
    if (was_loaded) {
      ++position;
      continue;
    }
    const std::string* id = s.attr("id");
    if (!id || rels.empty()) continue;
    for (const PreservedRel& r : rels) {
      if (r.id != *id) continue;
      if (is_kind(r.rel_type, "chartsheet")) out.emplace_back(position, &s);
      break;
    }
  }
  return out;
}

// Counts the embedded documents and form controls of a kept element (their fallbacks repeat
// them) and the last row and column their anchors reach; an object without an anchor of its
// own counts as reaching the end of the grid.
void count_anchored(const xml::El& el, std::uint32_t& objects, std::uint32_t& controls,
                    std::uint32_t& anchors, std::uint32_t& last_row, std::uint32_t& last_col) {
  if (el.name == "Fallback") return;
  if (el.name == "oleObject") ++objects;
  if (el.name == "control") ++controls;
  if (el.name == "anchor")
    if (const xml::El* to = el.child("to")) {
      ++anchors;
      const xml::El* c = to->child("col");
      const xml::El* r = to->child("row");
      // Whatever cannot be read as a plain number counts as the far edge of the grid, so that the
      // extent is never understated: a missing element, empty text, a sign or other character, or
      // more than nine characters give `max`. Nine digits cannot overflow `v`. "12" gives 12, "-1"
      // gives `max`, and a number above `max` is cut down to it.
      const auto number = [](const xml::El* e, std::uint32_t max) {
        if (!e) return max;
        std::string_view t = plv_base::utf8::trim_white_space(e->text);
        std::uint64_t v = 0;
        if (t.empty() || t.size() > 9) return max;
        for (char ch : t) {
          if (ch < '0' || ch > '9') return max;
          v = v * 10 + static_cast<std::uint64_t>(ch - '0');
        }
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, max));
      };
      last_row = std::max(last_row, number(r, cellwright_core::addr::kMaxRow));
      last_col = std::max(last_col, number(c, cellwright_core::addr::kMaxCol));
    }
  for (const xml::El& c : el.children)
    count_anchored(c, objects, controls, anchors, last_row, last_col);
}

}  // namespace

// Adds one fragment's figures to the running count. The anchors are compared with the objects and
// controls of this tree alone, so spare anchors in one fragment cannot make up for missing ones in
// another. Two objects with one anchor give 1 < 2, and the extent becomes the whole grid. The
// extent only grows from call to call, since the helper takes the maximum with what `count`
// already holds.
void KeptReader::count_anchored(const xml::El& tree, AnchoredCount& count) {
  std::uint32_t objects = 0, controls = 0, anchors = 0;
  passthrough::count_anchored(tree, objects, controls, anchors, count.last_row, count.last_col);
  count.objects += objects;
  count.controls += controls;
  if (anchors < objects + controls) {
    count.last_row = cellwright_core::addr::kMaxRow;
    count.last_col = cellwright_core::addr::kMaxCol;
  }
}

// The last path segment of a relationship type, or the whole text when it has no slash: a type
// ending in "/relationships/image" gives "image". The result is a view into `type` and must not
// outlive it.
std::string_view kind(std::string_view type) {
  const auto slash = type.rfind('/');
  return slash == std::string_view::npos ? type : type.substr(slash + 1);
}

// The kept elements that stand on their own, without drawing shapes to show them: the sheet's
// background picture and the drawing that holds its header and footer pictures.
bool stands_alone(std::string_view element) {
  return element == "picture" || element == "legacyDrawingHF";
}

// Compares the last segment alone, ignoring case, so the same kind is recognised under whichever
// namespace the type is written.
bool is_kind(std::string_view type, std::string_view k) {
  return plv_base::ascii::iequal(kind(type), k);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the empty name gives "_rels/.rels",
// the package's own relationships. That is why callers pass "" to raw_rels for the package.
std::string rels_part_name(std::string_view part) {
  auto [folder, file] = package::split_dir(part);
  if (folder.empty()) return "_rels/" + file + ".rels";
  return folder + "/_rels/" + file + ".rels";
}

// Reads a part's relationships in file order. A part without a relationships part has none, which
// is an empty list and no error; an error means that the relationships part could not be read or
// parsed, or has too many entries.
plv_base::Result<std::vector<PreservedRel>, std::string> raw_rels(read::Ctx& ctx,
                                                                  std::string_view part) {
  const std::string name = rels_part_name(part);
  auto bytes = ctx.package.read_limited(name, kRelsLimit);
  if (!bytes) return plv_base::fail(bytes.error().display());
  std::vector<PreservedRel> out;
  if (!bytes->has_value()) return out;
  auto tree = xml::parse(std::span<const std::uint8_t>(**bytes));
  if (!tree) return plv_base::fail(name + ": " + tree.error().display());
  const std::string folder = package::split_dir(part).first;
  for (const xml::El& r : tree->children) {
    if (r.name != "Relationship") continue;
    if (out.size() >= kMaxRels) return plv_base::fail(name + ": too many relationships");
    const std::string* id = r.attr("Id");
    const std::string* target = r.attr("Target");
    // An entry without an id or a target cannot be referred to or followed, so it is passed over.
    // A missing type is let through as empty text, which matches none of the kinds asked for here.
    if (!id || !target) continue;
    const std::string* type = r.attr("Type");
    const std::string* mode = r.attr("TargetMode");
    PreservedRel rel;
    rel.id = *id;
    rel.rel_type = type ? *type : std::string();
    rel.external = mode && plv_base::ascii::iequal(*mode, "External");
    // An external target is kept exactly as written, since it is no name in the package. An
    // internal one is resolved against the folder of the part that owns it, so keep_through can
    // use it directly as a part name.
    rel.target = rel.external ? *target : package::resolve(folder, *target);
    out.push_back(std::move(rel));
  }
  return out;
}

// Gathers what later walks need to know about the package: whether keeping is possible at all, and
// the content type of each part. Without readable content types nothing can be kept, because
// keep_through could not tell code from data, so the reader is returned disabled instead of
// failing the whole read.
KeptReader KeptReader::create(read::Ctx& ctx) {
  KeptReader k;
  if (auto pkg = raw_rels(ctx, "")) {
    for (const PreservedRel& r : *pkg)
      if (r.rel_type.size() >= kStrictScheme.size() && r.rel_type.starts_with(kStrictScheme)) {
        // `strict_` is held apart from `enabled_` so that links and workbook can name this reason
        // in their warnings; a reader disabled for its content types gets a different text.
        k.strict_ = true;
        k.enabled_ = false;
      }
  }
  auto ct = ctx.package.read_limited("[Content_Types].xml", kContentTypesLimit);
  if (!ct || !ct->has_value()) {
    k.enabled_ = false;
    return k;
  }
  auto tree = xml::parse(std::span<const std::uint8_t>(**ct));
  if (!tree) {
    k.enabled_ = false;
    return k;
  }
  // Default types are found by extension, under a lowered key, and serve for parts that have no
  // Override of their own.
  for (const xml::El& d : tree->children) {
    if (d.name != "Default") continue;
    const std::string* ext = d.attr("Extension");
    const std::string* type = d.attr("ContentType");
    if (ext && type) k.defaults_[lower(*ext)] = *type;
  }
  for (const xml::El& o : tree->children) {
    if (o.name != "Override") continue;
    const std::string* name = o.attr("PartName");
    const std::string* type = o.attr("ContentType");
    // Stored under the normalized name, the same form keep_through looks up, so that differences
    // of spelling which normalize removes do not hide a type.
    if (name && type) k.overrides_[package::normalize(*name)] = *type;
  }
  return k;
}

// Walks breadth first from each root and collects the parts it reaches, all or nothing: `holder`
// and `seen` change only after the last root has succeeded. A failure returns a phrase that
// callers put after a colon in their warnings. `allowed` lifts the refusal for the modelled kinds
// it names, `code` lifts the content-type check, and `outside` lets the parts reached have
// external relationships; a root must be internal in any case.
plv_base::Status KeptReader::keep_through(read::Ctx& ctx, Preserved& holder,
                                          const std::vector<PreservedRel>& roots,
                                          std::unordered_set<std::string>& seen,
                                          const std::vector<std::string_view>& allowed, bool code,
                                          bool outside) {
  // The walk adds to this copy, so a failed call leaves the caller's set as it was, and a part
  // does not count as kept when it was thrown away.
  std::unordered_set<std::string> seen_copy = seen;
  std::vector<PreservedPart> collected;
  for (const PreservedRel& root : roots) {
    if (root.external) return "it points outside the file";
    if (refused(root, allowed)) return "it refers to " + std::string(kind(root.rel_type));
    std::deque<std::pair<std::string, std::size_t>> queue;
    queue.emplace_back(root.target, 0);
    std::unordered_set<std::string> visited;
    std::vector<PreservedPart> parts;
    std::uint64_t total = 0;
    while (!queue.empty()) {
      auto [name, depth] = std::move(queue.front());
      queue.pop_front();
      std::string key = package::normalize(name);
      // Parts kept by earlier calls or roots are not collected twice, and parts already visited in
      // this walk end cycles. With A pointing to B and B back to A, the second A is dropped here.
      // The check comes before the depth check, so a cycle is not mistaken for deep nesting.
      if (seen_copy.count(key) || visited.count(key)) continue;
      if (depth > kMaxWalkDepth) return "its relationships are nested too deeply";
      if (parts.size() >= parts_left_) return "it has too many parts";
      std::string type;
      // An Override for the exact part goes before the Default for its extension. A part with
      // neither is refused, since it could not be checked for code or be declared again when
      // written.
      if (auto o = overrides_.find(key); o != overrides_.end()) {
        type = o->second;
      } else if (auto ext = extension_of(key)) {
        if (auto d = defaults_.find(*ext); d != defaults_.end()) type = d->second;
      }
      if (type.empty()) return name + " has no content type";
      const std::string ltype = lower(type);
      // Markers are searched for anywhere in the lowered type, because they appear inside longer
      // type names.
      for (std::string_view m : kCodeMarkers)
        if (!code && ltype.find(m) != std::string::npos) return name + " can hold code";
      auto bytes = ctx.package.read_limited(name, kPartLimit);
      if (!bytes) return bytes.error().display();
      if (!bytes->has_value()) return name + " is missing";
      total = sat_add(total, (*bytes)->size());
      // `total` covers this root alone, as `bytes_left_` has already been lowered for the roots
      // before it. A part that brings the total exactly to the budget still fits.
      if (total > bytes_left_) return std::string("it is too large");
      auto rels = raw_rels(ctx, name);
      if (!rels) return rels.error();
      for (const PreservedRel& r : *rels)
        if (r.external && !outside) return std::string("it points outside the file");
      // Kinds are checked before a target is queued, so one refused relationship anywhere below a
      // root fails the walk without its target being read.
      for (const PreservedRel& r : *rels) {
        if (r.external) continue;
        if (refused(r, allowed)) return "it refers to " + std::string(kind(r.rel_type));
        queue.emplace_back(r.target, depth + 1);
      }
      visited.insert(key);
      PreservedPart p;
      p.name = name;
      p.content_type = std::move(type);
      // The relationships are moved out only now, after both loops above have read them.
      p.rels = std::move(*rels);
      p.data = std::make_shared<const std::vector<std::uint8_t>>(std::move(**bytes));
      parts.push_back(std::move(p));
    }
    // A walk that succeeded uses up its share even if a later root of this call fails.
    bytes_left_ = total >= bytes_left_ ? 0 : bytes_left_ - total;
    parts_left_ = parts.size() >= parts_left_ ? 0 : parts_left_ - parts.size();
    // Lets the next root of this call skip the parts this one has collected, so that two roots
    // sharing a part keep it once.
    for (const PreservedPart& p : parts) seen_copy.insert(package::normalize(p.name));
    for (PreservedPart& p : parts) collected.push_back(std::move(p));
  }
  seen = std::move(seen_copy);
  for (PreservedPart& p : collected) holder.parts.push_back(std::move(p));
  // A root's relationship is added even when its target was kept earlier and gave no new part,
  // because the kept XML still needs the id. Ids are unique only within one owner, so a holder
  // must not take roots from two different owners: the second "rId1" would be taken for a
  // duplicate and lost.
  for (const PreservedRel& r : roots) {
    const bool dup = std::any_of(holder.rels.begin(), holder.rels.end(),
                                 [&](const PreservedRel& h) { return h.id == r.id; });
    if (!dup) holder.rels.push_back(r);
  }
  return {};
}

// Collects what one sheet keeps; null means that there is nothing to keep. The relationships are
// read first because they are small and settle for most purposes whether the sheet's XML has to be
// read again. Each failure becomes a warning and drops the content concerned, never the sheet.
Kept KeptReader::sheet(read::Ctx& ctx, std::string_view part, std::string_view sheet_name) {
  if (!enabled_) return nullptr;
  const std::string sn(sheet_name);
  auto rels = raw_rels(ctx, part);
  if (!rels) {
    ctx.report.warn("sheet \"" + sn + "\": relationships could not be read (" + rels.error() +
                    "); unmodelled content was dropped");
    return nullptr;
  }
  const bool worth = std::any_of(rels->begin(), rels->end(), [](const PreservedRel& r) {
    return is_kind(r.rel_type, "image") || is_kind(r.rel_type, "printerSettings") ||
           is_kind(r.rel_type, "oleObject") || is_kind(r.rel_type, "package") ||
           is_kind(r.rel_type, "ctrlProp") || is_kind(r.rel_type, "control");
  });
  // A VML drawing is most often the notes' own, which the model holds; only a sheet whose text
  // names a header and footer drawing is scanned for it.
  const bool vml = std::any_of(rels->begin(), rels->end(), [](const PreservedRel& r) {
    return is_kind(r.rel_type, "vmlDrawing");
  });
  if (!worth && !vml) return nullptr;
  const std::string damaged =
      "sheet \"" + sn + "\": controls and embedded objects could not be read and were dropped";
  auto bytes = ctx.package.read_limited(part, kSheetLimit);
  if (!bytes || !bytes->has_value()) {
    ctx.report.warn(damaged);
    return nullptr;
  }
  // The raw bytes are released right after this, so that a large sheet is not held in memory twice
  // during the scan.
  std::string text = xml::to_utf8(**bytes);
  (*bytes)->clear();
  (*bytes)->shrink_to_fit();
  // A plain text search is enough here: a false match merely costs a scan, while a sheet whose VML
  // drawing serves its notes is spared one.
  if (!worth && text.find("legacyDrawingHF") == std::string::npos) return nullptr;
  if (!plv_base::utf8::valid(text)) {
    ctx.report.warn(damaged);
    return nullptr;
  }
  auto scan = scan_sheet(text);
  if (!scan) {
    ctx.report.warn(damaged);
    return nullptr;
  }
  Preserved result;
  std::unordered_set<std::string> seen;
  // For printer settings the kept entry holds the relationship id and not a fragment of XML,
  // unlike the other entries of `xml`. The search ends at the first relationship that matches.
  if (scan->page_setup) {
    for (const PreservedRel& r : *rels) {
      if (r.id != *scan->page_setup || !is_kind(r.rel_type, "printerSettings")) continue;
      if (auto why = keep_through(ctx, result, {r}, seen); !why.ok()) {
        ctx.report.warn("sheet \"" + sn + "\": printer settings were dropped: " + why.error());
      } else {
        result.xml.push_back(PreservedXml{"pageSetup", r.id});
      }
      break;
    }
  }
  // Runs with the same `seen` as the steps around it, so a part shared between printer settings,
  // objects and pictures is kept once for the sheet.
  keep_anchored(ctx, *rels, *scan, result, seen, sn);
  for (const auto& [name, frag] : scan->fragments) {
    if (!stands_alone(name)) continue;
    std::optional<std::string> why;
    std::vector<std::string> ids;
    // map_rel_ids is used here to list the ids: the callback hands each one back unchanged, and
    // the mapped text serves only to show that the fragment could be walked. The fragment is
    // stored as it was scanned.
    auto collected = map_rel_ids(frag, [&](std::string_view id) -> std::optional<std::string> {
      ids.emplace_back(id);
      return std::string(id);
    });
    std::vector<PreservedRel> roots;
    if (!collected) {
      why = "its XML is damaged";
    } else {
      for (const std::string& id : ids) {
        auto it = std::find_if(rels->begin(), rels->end(),
                               [&](const PreservedRel& r) { return r.id == id; });
        if (it == rels->end()) {
          why = "it refers to a missing relationship";
          break;
        }
        roots.push_back(*it);
      }
    }
    // A header's pictures stand in a VML drawing of their own, apart from the notes' one.
    std::vector<std::string_view> allowed;
    if (name == "legacyDrawingHF") allowed.push_back("vmldrawing");
    // Each fragment is walked by itself, so a failing header picture does not take the background
    // picture with it.
    if (!why) why = plv_base::error_of(keep_through(ctx, result, roots, seen, allowed));
    if (why) {
      ctx.report.warn("sheet \"" + sn + "\": " +
                      (name == "picture" ? name : std::string("header and footer pictures")) +
                      " were dropped: " + *why);
    } else {
      result.xml.push_back(PreservedXml{name, frag});
    }
  }
  if (result.rels.empty() && result.parts.empty() && result.xml.empty()) return nullptr;
  return std::make_shared<const Preserved>(std::move(result));
}

// Gives false only when the workbook had links and they were removed; a workbook without any gives
// true. What is kept waits in `links_` and `links_seen_` until workbook() moves it into its
// result, so this has to run before workbook().
bool KeptReader::links(read::Ctx& ctx, const std::vector<PreservedRel>& rels, const xml::El& root) {
  const xml::El* refs = root.child("externalReferences");
  if (!refs) return true;
  std::vector<PreservedRel> roots;
  // The element is written anew with its own declaration of "r", so it does not depend on the
  // prefixes the source file chose.
  std::string element = "<externalReferences xmlns:r=\"" + std::string(kRelsNs) + "\">";
  std::optional<std::string> why;
  std::uint64_t count = 0;
  for (const xml::El& e : refs->children) {
    if (e.name != "externalReference") continue;
    ++count;
    const std::string* id = e.attr("id");
    auto it = id ? std::find_if(rels.begin(), rels.end(),
                                [&](const PreservedRel& r) { return r.id == *id; })
                 : rels.end();
    if (it == rels.end() || it->external || !is_kind(it->rel_type, "externalLink")) {
      why = "it refers to a missing relationship";
      // The loop goes on after a bad reference so that `count` covers them all, as the whole set
      // is dropped together and reported with that number.
      continue;
    }
    roots.push_back(*it);
    element += "<externalReference r:id=\"" + xml::esc_attr(*id) + "\"/>";
  }
  element += "</externalReferences>";
  if (count == 0) return true;
  if (!enabled_)
    why = strict_ ? "links of a Strict Open XML workbook are not kept"
                  : "the package's content types could not be read";
  Preserved held;
  std::unordered_set<std::string> seen;
  // The other workbooks are named, never opened: their paths are kept as text.
  if (!why) why = plv_base::error_of(keep_through(ctx, held, roots, seen, {}, false, true));
  if (why) {
    ctx.report.warn("links to external workbooks were removed: " + *why);
    ctx.dropped.external_links += count;
    return false;
  }
  links_ = std::move(held);
  links_.xml.push_back(PreservedXml{"externalReferences", std::move(element)});
  links_seen_ = std::move(seen);
  return true;
}

void KeptReader::keep_anchored(read::Ctx& ctx, const std::vector<PreservedRel>& rels,
                               const SheetScan& scan, Preserved& result,
                               std::unordered_set<std::string>& seen,
                               const std::string& sheet_name) {
  std::vector<const std::pair<std::string, std::string>*> frags;
  for (const auto& f : scan.fragments)
    if (!stands_alone(f.first)) frags.push_back(&f);
  if (frags.empty()) return;

  // The elements, the parts they reach and the drawing shapes that show them are kept
  // together or not at all: the trial commits only when every step succeeds.
  Preserved trial;
  // Takes the additions of both walks below and replaces `seen` only on success. Otherwise parts
  // dropped with the trial would look kept, and a later fragment that needs them would lose them.
  std::unordered_set<std::string> trial_seen = seen;
  std::optional<std::string> why;
  std::vector<PreservedRel> roots;
  AnchoredCount count;
  for (const auto* f : frags) {
    std::vector<std::string> ids;
    auto collected = map_rel_ids(f->second, [&](std::string_view id) -> std::optional<std::string> {
      ids.emplace_back(id);
      return std::string(id);
    });
    auto tree = xml::parse(std::string_view(f->second));
    if (!collected || !tree) {
      why = "its XML is damaged";
      break;
    }
    count_anchored(*tree, count);
    for (const std::string& id : ids) {
      auto it =
          std::find_if(rels.begin(), rels.end(), [&](const PreservedRel& r) { return r.id == id; });
      if (it == rels.end()) {
        why = "it refers to a missing relationship";
        break;
      }
      // An ActiveX control is a program of its own; only form controls are kept.
      if (is_kind(it->rel_type, "control")) {
        why = "ActiveX controls can hold code";
        break;
      }
      // Several fragments, or several places in one, may name the same relationship; it becomes a
      // root once.
      if (std::none_of(roots.begin(), roots.end(),
                       [&](const PreservedRel& r) { return r.id == it->id; }))
        roots.push_back(*it);
    }
    if (why) break;
  }
  // Embedded documents are kept as bytes: nothing in them is read or run.
  if (!why) why = plv_base::error_of(keep_through(ctx, trial, roots, trial_seen, {}, true));
  PreservedVml vml;
  if (!why) why = keep_drawing(ctx, rels, scan, trial, trial_seen, vml, count);
  if (why) {
    const std::string head = "sheet \"" + sheet_name + "\": ";
    // When nothing was counted, as when the first fragment is damaged, this warning is still
    // given, so the loss is never silent.
    if (count.objects != 0 || count.controls == 0)
      ctx.report.warn(head + "embedded documents were dropped: " + *why);
    if (count.controls != 0) ctx.report.warn(head + "form controls were dropped: " + *why);
    ctx.dropped.embedded_objects += count.objects;
    ctx.dropped.form_controls += count.controls;
    return;
  }
  seen = std::move(trial_seen);
  for (PreservedPart& p : trial.parts) result.parts.push_back(std::move(p));
  for (PreservedRel& r : trial.rels)
    if (std::none_of(result.rels.begin(), result.rels.end(),
                     [&](const PreservedRel& h) { return h.id == r.id; }))
      result.rels.push_back(std::move(r));
  for (const auto* f : frags) result.xml.push_back(PreservedXml{f->first, f->second});
  result.vml = std::move(vml);
  result.embedded_count = count.objects;
  result.control_count = count.controls;
  result.anchor_last_row = count.last_row;
  result.anchor_last_col = count.last_col;
}

// Gives the reason for failing, or none when the drawing was kept or there is none to keep. `vml`,
// `count` and the trial may be partly filled on failure, so the caller must use them only when no
// reason comes back.
std::optional<std::string> KeptReader::keep_drawing(read::Ctx& ctx,
                                                    const std::vector<PreservedRel>& rels,
                                                    const SheetScan& scan, Preserved& trial,
                                                    std::unordered_set<std::string>& trial_seen,
                                                    PreservedVml& vml, AnchoredCount& count) {
  const PreservedRel* drawing = nullptr;
  if (scan.legacy_drawing)
    for (const PreservedRel& r : rels)
      if (r.id == *scan.legacy_drawing && !r.external && is_kind(r.rel_type, "vmlDrawing")) {
        drawing = &r;
        break;
      }
  // Without a legacy drawing the objects keep the anchors of their own elements.
  if (!drawing) return std::nullopt;
  auto bytes = ctx.package.read_limited(drawing->target, kPartLimit);
  if (!bytes) return bytes.error().display();
  if (!bytes->has_value()) return drawing->target + " is missing";
  auto shapes = vml_shapes(xml::to_utf8(**bytes));
  if (!shapes) return "its drawing " + drawing->target + " is damaged";
  vml = std::move(*shapes);
  // The shapes may reach further than the anchors in the sheet's own elements, so the extent is
  // widened to cover both: anchors down to row 10 and shapes down to row 25 give 25.
  const auto [row, col] = vml_extent(vml.shapes);
  count.last_row = std::max(count.last_row, row);
  count.last_col = std::max(count.last_col, col);
  auto drawing_rels = raw_rels(ctx, drawing->target);
  if (!drawing_rels) return drawing_rels.error();
  std::vector<PreservedRel> roots;
  for (const PreservedRel& r : *drawing_rels) {
    if (r.external) return std::string("it points outside the file");
    roots.push_back(r);
  }
  // The drawing's relationships belong to the drawing, not to the sheet.
  Preserved held;
  // The drawing and the sheet may both have an "rId1" for different targets. Going through `held`
  // keeps the drawing's ids out of `trial.rels`: its parts move on to the trial, while its
  // relationships are kept with the VML.
  if (auto st = keep_through(ctx, held, roots, trial_seen, {}, true); !st.ok()) return st.error();
  for (PreservedPart& p : held.parts) trial.parts.push_back(std::move(p));
  vml.rels = std::move(*drawing_rels);
  return std::nullopt;
}

// Puts together what the workbook part and the package itself keep, starting from the links that
// links() left. One `seen` set runs through all the steps, so a part reached from several of them
// is stored once. Null means that nothing was kept.
Kept KeptReader::workbook(read::Ctx& ctx, std::string_view part, const xml::El& root,
                          const std::vector<std::optional<std::size_t>>& loaded) {
  std::vector<PreservedRel> wb_rels;
  if (auto r = raw_rels(ctx, part)) wb_rels = std::move(*r);
  auto chart_sheets = chart_sheet_entries(root, wb_rels, loaded);
  // With keeping disabled nothing is walked, but chart sheets and macros are still counted and
  // reported as dropped.
  if (!enabled_) {
    for (const auto& [pos, el] : chart_sheets) {
      const std::string* n = el->attr("name");
      ctx.report.warn("chart sheet \"" + (n ? *n : std::string()) +
                      "\" was skipped and is not kept on save");
      ctx.dropped.chart_sheets += 1;
    }
    if (std::any_of(wb_rels.begin(), wb_rels.end(), [](const PreservedRel& r) {
          return !r.external && is_kind(r.rel_type, "vbaProject");
        })) {
      ctx.report.warn(kMacrosDropped);
      ctx.dropped.macros += 1;
    }
    if (strict_)
      ctx.report.warn(
          "unmodelled content of a Strict Open XML workbook (custom XML, links, "
          "controls\xE2\x80\xA6) "
          "is not kept on save");
    return nullptr;
  }
  Preserved result = std::move(links_);
  std::unordered_set<std::string> seen = std::move(links_seen_);

  if (auto pkg = raw_rels(ctx, "")) {
    for (const PreservedRel& r : *pkg) {
      if (!is_kind(r.rel_type, "custom-properties")) continue;
      // These relationships belong to the package and not to the workbook part, so they pass
      // through a holder of their own into `package_rels`, where their ids cannot collide with the
      // workbook's.
      Preserved fresh;
      if (auto why = keep_through(ctx, fresh, {r}, seen); !why.ok()) {
        ctx.report.warn(std::string(kind(r.rel_type)) + " was dropped: " + why.error());
        continue;
      }
      for (auto& p : fresh.parts) result.parts.push_back(std::move(p));
      for (auto& pr : fresh.rels) result.package_rels.push_back(std::move(pr));
    }
  }

  for (const PreservedRel& r : wb_rels) {
    if (!is_kind(r.rel_type, "customXml")) continue;
    // One walk for each custom XML part, so a part that fails is dropped alone.
    if (auto why = keep_through(ctx, result, {r}, seen); !why.ok())
      ctx.report.warn(std::string(kind(r.rel_type)) + " part " + r.target +
                      " was dropped: " + why.error());
  }

  const std::vector<std::string_view> chart_kinds(std::begin(kChartSheetKinds),
                                                  std::end(kChartSheetKinds));
  for (const auto& [pos, el] : chart_sheets) {
    const std::string* n = el->attr("name");
    const std::string name = n ? *n : std::string();
    const std::string* id = el->attr("id");
    if (!id) continue;
    auto it = std::find_if(wb_rels.begin(), wb_rels.end(),
                           [&](const PreservedRel& r) { return r.id == *id; });
    if (it == wb_rels.end()) continue;
    // `chart_kinds` lifts the refusal of drawings and charts for this walk only; anything else the
    // model writes, such as a table, still refuses the chart sheet.
    if (auto why = keep_through(ctx, result, {*it}, seen, chart_kinds); !why.ok()) {
      ctx.report.warn("chart sheet \"" + name + "\" was dropped: " + why.error());
      ctx.dropped.chart_sheets += 1;
      continue;
    }
    const std::string* state = el->attr("state");
    PreservedSheet ps;
    ps.name = name;
    ps.rel_id = it->id;
    ps.position = pos;
    // 0 is visible, 1 hidden and 2 very hidden; an absent or unknown state counts as visible.
    ps.state = (state && *state == "veryHidden") ? 2 : (state && *state == "hidden") ? 1 : 0;
    result.sheets.push_back(std::move(ps));
  }

  // The macro project: kept as it came, to be written back only into a macro-enabled
  // package. Its parts are code, so they are kept as bytes and nothing in them is looked at.
  for (const PreservedRel& r : wb_rels) {
    if (r.external || !is_kind(r.rel_type, "vbaProject")) continue;
    // Kept apart from `result` so that the project's parts and relationships land in the macro
    // fields and are not written with the ordinary ones.
    Preserved macro;
    if (auto why = keep_through(ctx, macro, {r}, seen, {"vbaproject"}, true); !why.ok()) {
      ctx.report.warn(std::string(kMacrosDropped) + ": " + why.error());
      ctx.dropped.macros += 1;
    } else {
      result.macro_rels = std::move(macro.rels);
      result.macro_parts = std::move(macro.parts);
    }
    break;
  }

  if (const xml::El* fv = root.child("fileVersion")) {
    // Copies five named attributes, escaped anew, and leaves out any other; one that is absent is
    // skipped.
    std::string s = "<fileVersion";
    for (const char* a : {"appName", "lastEdited", "lowestEdited", "rupBuild", "codeName"})
      if (const std::string* v = fv->attr(a))
        s += std::string(" ") + a + "=\"" + xml::esc_attr(*v) + "\"";
    s += "/>";
    result.xml.push_back(PreservedXml{"fileVersion", std::move(s)});
  }

  if (const xml::El* ext_lst = root.child("extLst")) {
    for (const xml::El& ext : ext_lst->children) {
      if (ext.name != "ext") continue;
      const std::string* uri = ext.attr("uri");
      if (!uri || !plv_base::ascii::iequal(*uri, kCalcFeaturesUri)) continue;
      if (const xml::El* cf = ext.child("calcFeatures")) {
        // Written with a fixed prefix and its own namespace declaration, so the fragment stands by
        // itself wherever it is placed. Of the features, just the names are carried over.
        std::string s = "<ext uri=\"" + std::string(kCalcFeaturesUri) +
                        "\" xmlns:xcalcf=\"http://schemas.microsoft.com/office/spreadsheetml/2018/"
                        "calcfeatures\"><xcalcf:calcFeatures>";
        for (const xml::El& f : cf->children) {
          if (f.name != "feature") continue;
          if (const std::string* nm = f.attr("name"))
            s += "<xcalcf:feature name=\"" + xml::esc_attr(*nm) + "\"/>";
        }
        s += "</xcalcf:calcFeatures></ext>";
        result.xml.push_back(PreservedXml{"ext", std::move(s)});
      }
      // The first extension with this URI settles the matter, even if it holds no calcFeatures
      // element.
      break;
    }
  }

  if (result.package_rels.empty() && result.rels.empty() && result.parts.empty() &&
      result.xml.empty() && result.sheets.empty() && result.macro_parts.empty())
    return nullptr;
  return std::make_shared<const Preserved>(std::move(result));
}

}  // namespace cellwright_xlsx::passthrough
