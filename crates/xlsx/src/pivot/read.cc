// Reading PivotTable definitions and their caches into the model's pivot records. Whatever a
// definition holds that the record cannot is dropped with a warning; a table that cannot be
// read at all leaves only the cells it showed, which the sheet reader has already read.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>

#include "cellwright_core/number_text.h"
#include "cellwright_formula/printer.h"
#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/pivot.h"
#include "cellwright_xlsx/sheet_read.h"
#include "cellwright_xlsx/tables.h"
#include "common.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::pivot {

namespace features = cellwright_model::features;
using cellwright_core::addr::RangeRef;
using detail::kDecl;
using detail::trim;

namespace {

using detail::kCacheOptions;
using detail::kFieldOptions;
using detail::kViewOptions;
using detail::kX14Options;
using detail::kX16Options;
using detail::Option;
using detail::OptionForm;

std::string without_dollars(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '$') out.push_back(c);
  return out;
}

const std::string& attr_or_empty(const xml::El& el, std::string_view name) {
  static const std::string kEmpty;
  const std::string* v = el.attr(name);
  return v ? *v : kEmpty;
}

ItemRank rank_of(const xml::El& el, bool date1904) {
  const std::string& v = attr_or_empty(el, "v");
  if (el.name == "n") {
    if (auto x = xml::parse_f64(trim(v)); x && std::isfinite(*x)) return {0, *x};
  } else if (el.name == "d") {
    if (auto serial = sheet_read::parse_iso_datetime(v, date1904)) return {0, *serial};
  } else if (el.name == "b") {
    std::string_view t = trim(v);
    return {2, t == "true" || t == "1" ? 1.0 : 0.0};
  } else if (el.name == "e") {
    return {3, 0};
  } else if (el.name == "m") {
    return {4, 0};
  }
  return {1, 0};
}

std::vector<ItemRank> ranks_of(const xml::El* parent, bool date1904) {
  std::vector<ItemRank> out;
  if (!parent) return out;
  out.reserve(parent->children.size());
  for (const xml::El& c : parent->children) out.push_back(rank_of(c, date1904));
  return out;
}

// The order an item list without a sort type asks for, as the record can hold it. Such a list
// shows its items in the order it gives them. The record holds only an ascending, a descending
// or the first-seen order: a list that runs ascending (as the lists LibreOffice and Excel make
// for a new table do) or descending is that sort, so its items keep their places through a
// refresh and a save; any other list, and a grouped field, keeps the first-seen order.
features::PivotSort listed_order(const FieldIn& field, const std::vector<std::uint32_t>& xs) {
  if (field.group || xs.size() < 2 || field.ranks.size() != field.labels.size())
    return features::PivotSort::None;
  const auto cmp = [&](std::uint32_t a, std::uint32_t b) {
    const ItemRank &ra = field.ranks[a], &rb = field.ranks[b];
    if (ra.cls != rb.cls) return ra.cls < rb.cls ? -1 : 1;
    if (ra.number != rb.number) return ra.number < rb.number ? -1 : 1;
    const int c = lower(field.labels[a]).compare(lower(field.labels[b]));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  };
  bool up = true, down = true;
  for (std::size_t i = 1; i < xs.size(); ++i) {
    const int c = cmp(xs[i - 1], xs[i]);
    up = up && c < 0;
    down = down && c > 0;
  }
  return up     ? features::PivotSort::Asc
         : down ? features::PivotSort::Desc
                : features::PivotSort::None;
}

std::vector<std::string> labels_of(const xml::El* parent, bool date1904) {
  std::vector<std::string> out;
  if (!parent) return out;
  out.reserve(parent->children.size());
  for (const xml::El& c : parent->children) out.push_back(item_label_el(c, date1904));
  return out;
}

// A source in another workbook names that workbook as a reference does ('[Book.xlsx]Sheet'),
// so that nothing resolves it to a sheet of this workbook and a refresh can say where it is.
std::string other_book(const std::vector<package::Rel>& rels, const std::string& id) {
  for (const package::Rel& r : rels) {
    if (r.id != id) continue;
    std::string_view t = r.target;
    if (auto slash = t.find_last_of("/\\"); slash != std::string_view::npos)
      t.remove_prefix(slash + 1);
    if (!t.empty()) return std::string(t);
  }
  return id.empty() ? std::string("1") : id;
}

// Refuses, while a cache or a table definition part is read, a list of items longer than a field
// can hold: a cache field's shared or group items, or a table field's items and the table's rows
// and columns of items. It refuses by the count the list declares, as soon as the list's start
// tag is read, and by the items themselves when the count is missing or wrong. A list is found
// by its depth: its items are the elements one level below it, up to the next element at its
// own level or above.
class ItemBound {
 public:
  enum class Part { Cache, Table };
  explicit ItemBound(Part part) : part_(part) {}

  Result<xml::RawStep> operator()(const xml::RawOffer& offer) {
    const xml::RawStep declined{};
    if (offer.at == last_at_) return declined;  // offered again after the parse paused
    const std::size_t depth = xml::kMaxDepth - offer.depth_room;
    const std::string_view from = offer.from;
    std::size_t end = 1;
    while (end < from.size() && !is_space(from[end]) && from[end] != '/' && from[end] != '>') ++end;
    std::string_view name = from.substr(1, end - 1);
    if (auto colon = name.rfind(':'); colon != std::string_view::npos)
      name.remove_prefix(colon + 1);
    std::optional<std::uint64_t> declared;
    const bool list = part_ == Part::Cache
                          ? name == "sharedItems" || name == "groupItems"
                          : name == "items" || name == "rowItems" || name == "colItems";
    if (list) {
      auto count = count_attr(from.substr(end));
      if (!count) {
        if (!offer.final) return xml::RawStep{xml::RawStep::Kind::More, 0};
      } else {
        declared = *count;
      }
    }
    last_at_ = offer.at;
    if (part_ == Part::Table) track(name, depth);
    if (list_depth_ != 0 && depth <= list_depth_) list_depth_ = 0;
    if (list_depth_ != 0 && depth == list_depth_ + 1 && ++items_ > kMaxItems) return refuse();
    if (list) {
      if (declared && *declared > kMaxItems) return refuse();
      list_depth_ = depth;
      items_ = 0;
    }
    return declined;
  }
  bool refused() const { return refused_; }
  // In a table definition: the position among the table's fields of the field whose data item
  // the last start tag began, when it began one (an item of the first "items" of a pivotField
  // of the root's first "pivotFields", as the reading takes them).
  std::optional<std::size_t> item_field() const { return item_field_; }

 private:
  void track(std::string_view name, std::size_t depth) {
    item_field_.reset();
    if (fields_depth_ == 0) {
      // The root is not offered; its children stand at depth 1.
      if (!fields_done_ && name == "pivotFields" && depth == 1) {
        fields_depth_ = depth;
        fields_seen_ = 0;
        in_field_ = in_items_ = false;
      }
      return;
    }
    if (depth <= fields_depth_) {
      fields_depth_ = 0;
      fields_done_ = true;
    } else if (depth == fields_depth_ + 1) {
      in_field_ = name == "pivotField";
      if (in_field_) ++fields_seen_;
      in_items_ = items_seen_ = false;
    } else if (depth == fields_depth_ + 2) {
      in_items_ = in_field_ && !items_seen_ && name == "items";
      items_seen_ = items_seen_ || (in_field_ && name == "items");
    } else if (depth == fields_depth_ + 3 && in_items_ && name == "item") {
      item_field_ = fields_seen_ - 1;
    }
  }

  static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  // The count attribute's number (none when absent or unreadable) once the start tag is whole;
  // nothing while it is cut off.
  static std::optional<std::optional<std::uint64_t>> count_attr(std::string_view rest) {
    std::optional<std::uint64_t> found;
    std::size_t i = 0;
    while (true) {
      while (i < rest.size() && is_space(rest[i])) ++i;
      if (i >= rest.size()) return std::nullopt;
      if (rest[i] == '>' || rest[i] == '/') return found;
      const std::size_t name_at = i;
      while (i < rest.size() && rest[i] != '=' && !is_space(rest[i]) && rest[i] != '>') ++i;
      std::string_view attr = rest.substr(name_at, i - name_at);
      while (i < rest.size() && (is_space(rest[i]) || rest[i] == '=')) ++i;
      if (i >= rest.size()) return std::nullopt;
      const char quote = rest[i];
      if (quote != '"' && quote != '\'') return found;  // not well formed: the parser says so
      const std::size_t close = rest.find(quote, i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      if (attr == "count") found = xml::parse_u64(detail::trim(rest.substr(i + 1, close - i - 1)));
      i = close + 1;
    }
  }
  Result<xml::RawStep> refuse() {
    refused_ = true;
    return IoError::too_large("a pivot cache field holds more than " + std::to_string(kMaxItems) +
                              " items");
  }
  Part part_;
  std::size_t fields_depth_ = 0;  // of the table's pivotFields while inside it, else 0
  bool fields_done_ = false;
  std::size_t fields_seen_ = 0;
  bool in_field_ = false, in_items_ = false, items_seen_ = false;
  std::optional<std::size_t> item_field_;
  std::size_t list_depth_ = 0;  // 0 outside a list
  std::uint64_t items_ = 0;
  std::size_t last_at_ = SIZE_MAX;
  bool refused_ = false;
};

// A cache or table definition's tree, parsed as the part inflates under an item bound so that a
// part of millions of items is refused at its count without being held; otherwise as the
// optional-part reading gives it. `text` gets the part's text as read when it is UTF-8 and no
// longer than a kept part may be, and is left empty otherwise.
Result<std::optional<xml::El>> read_bounded_xml(
    read::Ctx& ctx, const std::string& part, ItemBound& bound, std::string& text,
    const std::vector<std::string_view>& stream = {},
    const xml::Callback& on_element = [](xml::El&) { return ok_status(); }) {
  text.clear();
  auto opened = ctx.package.open_limited(part, package::kMaxPartBytes);
  if (!opened) {
    if (opened.error().is_too_large()) return opened.error();
    ctx.report.warn("skipped " + part + ": " + opened.error().display());
    return std::optional<xml::El>();
  }
  if (!opened->has_value()) {
    ctx.report.warn("missing part " + part);
    return std::optional<xml::El>();
  }
  package::PartReader& reader = **opened;
  std::optional<IoError> inflate_error;
  bool keep_text = true;
  auto tree = xml::parse_streaming_from(
      [&](std::span<std::uint8_t> out) -> Result<std::size_t> {
        auto got = reader.read(out);
        if (!got) {
          inflate_error = got.error();
        } else if (keep_text) {
          if (text.size() + *got > detail::kMaxKeptPartBytes) {
            keep_text = false;
            std::string().swap(text);
          } else {
            text.append(reinterpret_cast<const char*>(out.data()), *got);
          }
        }
        return got;
      },
      stream, on_element, std::ref(bound));
  const auto utf16 = [](std::string_view t) {
    return t.size() >= 2 &&
           ((t[0] == '\xFF' && t[1] == '\xFE') || (t[0] == '\xFE' && t[1] == '\xFF'));
  };
  if (!tree || inflate_error || utf16(text)) std::string().swap(text);
  if (inflate_error) {
    if (inflate_error->is_too_large()) return *inflate_error;
    ctx.report.warn("skipped " + part + ": " + inflate_error->display());
    return std::optional<xml::El>();
  }
  if (!tree) {
    if (tree.error().is_too_large()) return tree.error();
    ctx.report.warn("skipped " + part + ": " + tree.error().display());
    return std::optional<xml::El>();
  }
  return std::optional<xml::El>(std::move(*tree));
}

constexpr std::string_view kTooManyItems = "a PivotTable's cache has a field of more than ";

// The ids of the styles part a kept text names, with the formats and styles they stand for.
features::PivotKeptStyles kept_styles(const read::Ctx& ctx, std::string_view text) {
  features::PivotKeptStyles out;
  detail::each_attr(text, [&](const detail::AttrAt& a) {
    const std::string_view name = detail::local_name(a.name);
    const bool fmt = name == "numFmtId";
    if (!fmt && name != "dxfId") return;
    auto id = xml::parse_u32(trim(text.substr(a.from, a.to - a.from)));
    if (!id) return;
    if (fmt) {
      if (tables::builtin_code(*id)) return;
      auto it = ctx.num_fmts.find(*id);
      if (it == ctx.num_fmts.end()) return;
      if (std::none_of(out.num_fmts.begin(), out.num_fmts.end(),
                       [&](const auto& e) { return e.first == *id; }))
        out.num_fmts.emplace_back(*id, it->second);
    } else if (*id < ctx.dxf_styles.size()) {
      if (std::none_of(out.dxfs.begin(), out.dxfs.end(),
                       [&](const auto& e) { return e.first == *id; }))
        out.dxfs.emplace_back(*id, ctx.dxf_styles[*id]);
    }
  });
  return out;
}

// Whether a records part reads as records: a save that kept a damaged one would hand the
// next reader a file it must repair. Each record is dropped as soon as it is read.
bool records_read(const package::Bytes& bytes) {
  static const xml::Callback kDrop = [](xml::El& el) {
    el = xml::El();
    return ok_status();
  };
  auto root = xml::parse_streaming(bytes, {"r"}, kDrop);
  return root && root->name == "pivotCacheRecords";
}

// The cache's parts to keep: its definition and the records part it reaches, when it reaches
// nothing else, each is within the bound of a kept part and the records read. Without them the
// table is written from its record, with records made from its source cells.
std::shared_ptr<const features::PivotKeptCache> keep_cache(read::Ctx& ctx, const std::string& part,
                                                           std::string text) {
  if (text.empty()) return nullptr;
  auto rels = ctx.package.rels(part);
  if (!rels) return nullptr;
  auto kept = std::make_shared<features::PivotKeptCache>();
  for (const package::Rel& r : *rels) {
    if (r.external || r.type != "pivotCacheRecords" || kept->records) return nullptr;
    auto bytes = ctx.package.read_limited(r.target, detail::kMaxKeptPartBytes);
    if (!bytes || !bytes->has_value()) return nullptr;
    if (!records_read(**bytes)) {
      ctx.report.warn(r.target +
                      " does not read as PivotTable records; a save makes them again from the "
                      "source cells");
      return nullptr;
    }
    kept->records.emplace(reinterpret_cast<const char*>((*bytes)->data()), (*bytes)->size());
    kept->records_rel_id = r.id;
  }
  kept->part = part;
  kept->styles = kept_styles(ctx, text);
  kept->definition = std::move(text);
  return kept;
}

template <std::size_t N>
std::vector<std::pair<std::string, std::string>> options_of(const xml::El& el,
                                                            const Option (&list)[N]) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [name, form] : list) {
    const std::string* v = el.attr(name);
    if (!v) continue;
    if (form == OptionForm::Flag) {
      if (auto b = xml::parse_bool(*v)) out.emplace_back(name, *b ? "1" : "0");
    } else if (form == OptionForm::Count) {
      if (auto n = xml::parse_u32(*v)) out.emplace_back(name, std::to_string(*n));
    } else {
      out.emplace_back(name, *v);
    }
  }
  return out;
}

std::optional<CacheIn> parse_cache(read::Ctx& ctx, const std::string& part,
                                   std::string_view sheet_name) {
  ItemBound bound(ItemBound::Part::Cache);
  std::string text;
  auto tree = read_bounded_xml(ctx, part, bound, text);
  if (!tree) {
    // Too large: dropped, and said when it was a field's items, which a reader of the file can
    // do something about.
    if (bound.refused())
      ctx.report.warn(std::string(kTooManyItems) + std::to_string(kMaxItems) +
                      " items; kept as plain cells");
    return std::nullopt;
  }
  if (!tree->has_value()) return std::nullopt;
  const xml::El& root = **tree;
  if (root.name != "pivotCacheDefinition") {
    ctx.report.warn(part +
                    " is not a pivot cache definition; its PivotTable was kept as plain cells");
    return std::nullopt;
  }
  constexpr std::string_view kNoSource =
      "a PivotTable's cache has no worksheet source; kept as plain cells";
  const xml::El* source = root.child("cacheSource");
  if (!source) {
    ctx.report.warn(kNoSource);
    return std::nullopt;
  }
  if (const std::string* type = source->attr("type"); type && *type != "worksheet") {
    ctx.report.warn("PivotTables with a " + *type +
                    " data source are not supported; kept as plain cells");
    return std::nullopt;
  }
  const xml::El* ws = source->child("worksheetSource");
  if (!ws) {
    ctx.report.warn(kNoSource);
    return std::nullopt;
  }
  CacheIn cache;
  cache.options = options_of(root, kCacheOptions);
  if (const std::string* name = ws->attr("name"); name && !trim(*name).empty()) {
    cache.source = std::string(trim(*name));
  } else {
    const std::string* book = ws->attr("id");
    if (book)
      ctx.report.warn(
          "a PivotTable's source is in another workbook; its source reference may not resolve");
    const std::string* ref = ws->attr("ref");
    std::optional<RangeRef> range;
    if (ref) range = RangeRef::parse(without_dollars(*ref));
    if (!range) {
      ctx.report.warn("a PivotTable's source reference is missing or invalid; kept as plain cells");
      return std::nullopt;
    }
    std::string sheet = std::string(attr_or_empty(*ws, "sheet"));
    if (sheet.empty()) sheet = std::string(sheet_name);
    if (book) {
      std::vector<package::Rel> rels;
      if (auto r = ctx.package.rels(part)) rels = std::move(*r);
      sheet = "[" + other_book(rels, *book) + "]" + sheet;
    }
    cache.source = cellwright_formula::printer::quote_sheet(sheet) + "!" + write::abs_range(*range);
  }
  if (const xml::El* fields = root.child("cacheFields")) {
    for (const xml::El& f : fields->children) {
      if (f.name != "cacheField") continue;
      if (cache.fields.size() == kMaxCacheFields) break;
      FieldIn in;
      in.name = attr_or_empty(f, "name");
      in.labels = labels_of(f.child("sharedItems"), ctx.date1904);
      in.ranks = ranks_of(f.child("sharedItems"), ctx.date1904);
      // A field that only names the group made of it (a fieldGroup of a "par" alone) is not
      // grouped itself.
      const xml::El* g = f.child("fieldGroup");
      if (g && !g->attr("base") && !g->child("rangePr") && !g->child("discretePr") &&
          !g->child("groupItems"))
        g = nullptr;
      if (g) {
        GroupIn group;
        group.base = g->attr_u32("base");
        if (const xml::El* range = g->child("rangePr")) {
          const std::string& by = attr_or_empty(*range, "groupBy");
          // Days taken several at a time (weeks) are no grouping the record holds.
          const bool single_days = range->attr_f64("groupInterval").value_or(1) == 1;
          group.kind = by == "years"                 ? 1
                       : by == "quarters"            ? 2
                       : by == "months"              ? 3
                       : by == "days" && single_days ? 4
                                                     : 5;
          const bool fixed_start = !range->attr_bool("autoStart").value_or(true);
          const bool fixed_end = !range->attr_bool("autoEnd").value_or(true);
          auto date = [&](std::string_view attr) {
            return sheet_read::parse_iso_datetime(attr_or_empty(*range, attr), ctx.date1904);
          };
          if (fixed_start) group.start = date("startDate");
          if (fixed_end) group.end = date("endDate");
          group.unread_bounds = (fixed_start && !group.start) || (fixed_end && !group.end);
        }
        group.items = labels_of(g->child("groupItems"), ctx.date1904);
        in.group = std::move(group);
      }
      if (const std::string* formula = f.attr("formula")) in.formula = *formula;
      in.database = f.attr_bool("databaseField").value_or(true);
      cache.fields.push_back(std::move(in));
    }
  }
  if (cache.fields.empty()) {
    ctx.report.warn("a PivotTable's cache has no fields; kept as plain cells");
    return std::nullopt;
  }
  cache.kept = keep_cache(ctx, part, std::move(text));
  return cache;
}

const CacheIn* get_cache(read::Ctx& ctx, CachesIn& caches, const std::string& part,
                         std::string_view sheet_name) {
  auto it = caches.parsed.find(part);
  if (it == caches.parsed.end())
    it = caches.parsed.emplace(part, parse_cache(ctx, part, sheet_name)).first;
  return it->second ? &*it->second : nullptr;
}

struct Ref {
  std::string name;
  features::PivotDateGroup group = features::PivotDateGroup::None;
  std::optional<double> start, end;  // the fixed ends of a date group
};

// One data item of a table field, as the reading uses it: a field of a million items then costs
// their few bytes each rather than a tree of a million elements.
struct FieldItem {
  std::optional<std::uint32_t> x;
  bool hidden = false;     // h
  bool collapsed = false;  // sd false
  bool renamed = false;    // n: a caption of its own in the report
};
// The data items of each pivotField of a table, by the field's position.
using FieldItems = std::vector<std::vector<FieldItem>>;

// What of the table the record cannot hold, named for the save that writes it from the record.
using Lacks = std::vector<std::string>;
void lacks_add(Lacks& lacks, std::string what) {
  if (std::find(lacks.begin(), lacks.end(), what) == lacks.end()) lacks.push_back(std::move(what));
}

std::optional<Ref> field_ref(read::Ctx& ctx, const CacheIn& cache, std::int64_t index,
                             Lacks& lacks) {
  if (index < 0 || static_cast<std::uint64_t>(index) >= cache.fields.size()) return std::nullopt;
  const FieldIn& f = cache.fields[static_cast<std::size_t>(index)];
  if (f.formula) {
    ctx.report.warn("calculated PivotTable fields are not supported");
    lacks_add(lacks, "the calculated field \"" + f.name + "\" on an axis");
    return std::nullopt;
  }
  if (!f.group) {
    if (f.database) return Ref{f.name, features::PivotDateGroup::None, std::nullopt, std::nullopt};
    ctx.report.warn("PivotTable field \"" + f.name + "\" (grouped items) is not supported");
    lacks_add(lacks, "the grouped field \"" + f.name + "\"");
    return std::nullopt;
  }
  Ref ref;
  switch (f.group->kind) {
    case 1:
      ref.group = features::PivotDateGroup::Years;
      break;
    case 2:
      ref.group = features::PivotDateGroup::Quarters;
      break;
    case 3:
      ref.group = features::PivotDateGroup::Months;
      break;
    case 4:
      ref.group = features::PivotDateGroup::Days;
      break;
    default:
      ctx.report.warn("PivotTable grouping of \"" + f.name +
                      "\" is not supported; the field is ungrouped");
      lacks_add(lacks, "the grouped field \"" + f.name + "\"");
  }
  // Values before a fixed start and after a fixed end fall into the "<" and ">" items of the
  // file's groups, as they do in the record's; fixed ends that do not read as dates leave the
  // record's groups running from the source's own first to its last date.
  if (ref.group != features::PivotDateGroup::None) {
    ref.start = f.group->start;
    ref.end = f.group->end;
  }
  if (ref.group != features::PivotDateGroup::None && f.group->unread_bounds) {
    ctx.report.warn("PivotTable grouping of \"" + f.name +
                    "\" between fixed start and end dates is not supported; it is grouped from "
                    "the source's first to its last date");
    lacks_add(lacks, "the fixed start and end dates of the grouping of \"" + f.name + "\"");
  }
  if (f.database) {
    ref.name = f.name;
  } else if (f.group->base && *f.group->base < cache.fields.size()) {
    ref.name = cache.fields[*f.group->base].name;
  } else {
    return std::nullopt;
  }
  return ref;
}

// The data items of a pivotField (its items that are not subtotals or other special rows), as
// the reading uses them.
const std::vector<FieldItem>& items_of(const FieldItems& items, std::size_t field) {
  static const std::vector<FieldItem> kNone;
  return field < items.size() ? items[field] : kNone;
}

std::optional<std::string> label_at(const CacheIn& cache, std::size_t field,
                                    std::optional<std::uint32_t> x) {
  const auto& labels = cache.fields[field].item_labels();
  if (!x || *x >= labels.size()) return std::nullopt;
  return labels[*x];
}

std::vector<std::int64_t> indexes(const xml::El& root, std::string_view list) {
  std::vector<std::int64_t> out;
  if (const xml::El* l = root.child(list))
    for (const xml::El& c : l->children)
      if (auto x = c.attr_i64("x")) out.push_back(*x);
  return out;
}

// The fields filtered by their hidden items, each with every item its cache holds.
using Known = std::vector<features::PivotKnownItems>;
void known_add(Known& known, const CacheIn& cache, std::size_t field,
               const features::PivotFilter& filter) {
  known.push_back({filter.source_col, cache.fields[field].item_labels(),
                   filter.selected.value_or(std::vector<std::string>{})});
}

struct Axis {
  std::vector<features::PivotField> fields;
  std::optional<std::size_t> values_at;  // fields made before the last -2
};

// Row or column fields, with the filters their hidden items make.
Axis read_table(read::Ctx& ctx, const CacheIn& cache, const std::vector<const xml::El*>& pfields,
                const FieldItems& items, const std::vector<std::int64_t>& xs,
                std::vector<features::PivotFilter>& filters, Known& known, Lacks& lacks) {
  Axis axis;
  for (std::int64_t x : xs) {
    if (x == -2) {
      axis.values_at = axis.fields.size();
      continue;
    }
    if (x < 0) continue;
    auto ref = field_ref(ctx, cache, x, lacks);
    if (!ref) continue;
    features::PivotField field;
    field.source_col = ref->name;
    field.date_group = ref->group;
    field.group_start = ref->start;
    field.group_end = ref->end;
    field.sort = features::PivotSort::None;
    const auto index = static_cast<std::size_t>(x);
    if (index < pfields.size()) {
      const xml::El& pf = *pfields[index];
      const std::string& sort = attr_or_empty(pf, "sortType");
      bool any_hidden = false;
      std::vector<std::string> visible;
      std::vector<std::uint32_t> listed;
      for (const FieldItem& item : items_of(items, index)) {
        auto label = label_at(cache, index, item.x);
        if (label) listed.push_back(*item.x);
        const bool hidden = item.hidden;
        any_hidden = any_hidden || hidden;
        if (!label) continue;
        if (item.collapsed) field.collapsed_items.push_back(*label);
        if (!hidden) visible.push_back(*label);
      }
      if (any_hidden && std::none_of(filters.begin(), filters.end(), [&](const auto& f) {
            return same(f.source_col, field.source_col);
          })) {
        filters.push_back({field.source_col, std::move(visible)});
        known_add(known, cache, index, filters.back());
      }
      field.sort = sort == "descending"  ? features::PivotSort::Desc
                   : sort == "ascending" ? features::PivotSort::Asc
                                         : listed_order(cache.fields[index], listed);
      // A sort by the values of a data field, and subtotals of chosen functions, have no place
      // in the record: the field sorts by its items, with its automatic subtotal or none.
      if (pf.child("autoSortScope") && field.sort != features::PivotSort::None) {
        ctx.report.warn("PivotTable field \"" + field.source_col +
                        "\" sorted by its values is sorted by its items");
        lacks_add(lacks, "the sort of \"" + field.source_col + "\" by its values");
      }
      // Items given captions of their own in the report show their labels in the record.
      if (std::any_of(items_of(items, index).begin(), items_of(items, index).end(),
                      [](const FieldItem& i) { return i.renamed; })) {
        ctx.report.warn("PivotTable field \"" + field.source_col +
                        "\": item captions are not supported; the items show their labels");
        lacks_add(lacks, "the item captions of \"" + field.source_col + "\"");
      }
      static constexpr std::string_view kSubtotals[] = {
          "sumSubtotal",     "countASubtotal",  "avgSubtotal",   "maxSubtotal",
          "minSubtotal",     "productSubtotal", "countSubtotal", "stdDevSubtotal",
          "stdDevPSubtotal", "varSubtotal",     "varPSubtotal"};
      if (std::any_of(std::begin(kSubtotals), std::end(kSubtotals),
                      [&](std::string_view a) { return pf.attr_bool(a).value_or(false); })) {
        ctx.report.warn("PivotTable field \"" + field.source_col +
                        "\": subtotals of chosen functions are not supported");
        lacks_add(lacks, "the subtotals of chosen functions of \"" + field.source_col + "\"");
      }
    }
    axis.fields.push_back(std::move(field));
  }
  return axis;
}

features::PivotFunc func_of(read::Ctx& ctx, const std::string* text) {
  using F = features::PivotFunc;
  if (!text || *text == "sum") return F::Sum;
  static constexpr std::pair<std::string_view, F> kFuncs[] = {
      {"count", F::Count},   {"average", F::Average}, {"max", F::Max},
      {"min", F::Min},       {"product", F::Product}, {"countNums", F::CountNumbers},
      {"stdDev", F::StdDev}, {"stdDevp", F::StdDevP}, {"var", F::Var},
      {"varp", F::VarP}};
  for (const auto& [name, f] : kFuncs)
    if (*text == name) return f;
  ctx.report.warn("PivotTable function " + *text + " is not supported; using Sum");
  return F::Sum;
}

// How a data field shows its values. One the record cannot hold is shown as the values
// themselves, which a save that writes the table from its record then names.
features::PivotShowAs show_as_of(read::Ctx& ctx, const xml::El& df, const std::string& label,
                                 Lacks& lacks) {
  using S = features::PivotShowAs;
  const auto unsupported = [&](const std::string& as) {
    ctx.report.warn("PivotTable show-values-as " + as + " is not supported");
    lacks_add(lacks, "the show-values-as " + as + " of \"" + label + "\"");
    return S::Normal;
  };
  if (const xml::El* ext = df.child("extLst")) {
    for (const xml::El& e : ext->children) {
      if (e.name != "ext") continue;
      const xml::El* inner = e.child("dataField");
      const std::string* as = inner ? inner->attr("pivotShowAs") : nullptr;
      if (!as) continue;
      if (*as == "rankDescending") return S::Rank;
      return unsupported(*as);
    }
  }
  const std::string* as = df.attr("showDataAs");
  if (!as || *as == "normal") return S::Normal;
  if (*as == "percentOfTotal") return S::PercentOfGrandTotal;
  if (*as == "percentOfCol") return S::PercentOfColumnTotal;
  if (*as == "percentOfRow") return S::PercentOfRowTotal;
  if (*as == "runTotal") return S::RunningTotal;
  return unsupported(*as);
}

// The table's form flags, captions and data position, and each field's, as the file gives them.
features::PivotForm read_form(const xml::El& root, const CacheIn& cache,
                              const std::vector<const xml::El*>& pfields,
                              const features::PivotTable& t) {
  features::PivotForm form;
  form.layout = t.layout;
  form.subtotals = t.subtotals;
  form.subtotals_top = t.subtotals_top;
  form.compact = root.attr_bool("compact").value_or(true);
  form.compact_data = root.attr_bool("compactData").value_or(true);
  form.outline = root.attr_bool("outline").value_or(false);
  form.outline_data = root.attr_bool("outlineData").value_or(false);
  auto text = [&](std::string_view name) -> std::optional<std::string> {
    if (const std::string* v = root.attr(name)) return *v;
    return std::nullopt;
  };
  form.data_caption = text("dataCaption");
  form.grand_total_caption = text("grandTotalCaption");
  form.row_header_caption = text("rowHeaderCaption");
  form.col_header_caption = text("colHeaderCaption");
  form.error_caption = text("errorCaption");
  form.show_error = root.attr_bool("showError").value_or(false);
  form.missing_caption = text("missingCaption");
  form.show_missing = root.attr_bool("showMissing").value_or(true);
  form.merge_labels = root.attr_bool("mergeItem").value_or(false);
  form.show_drill = root.attr_bool("showDrill").value_or(true);
  form.enable_drill = root.attr_bool("enableDrill").value_or(true);
  if (const xml::El* si = root.child("pivotTableStyleInfo")) {
    form.style_row_headers = si->attr_bool("showRowHeaders").value_or(form.style_row_headers);
    form.style_col_headers = si->attr_bool("showColHeaders").value_or(form.style_col_headers);
    form.style_row_stripes = si->attr_bool("showRowStripes").value_or(form.style_row_stripes);
    form.style_col_stripes = si->attr_bool("showColStripes").value_or(form.style_col_stripes);
    form.style_last_column = si->attr_bool("showLastColumn").value_or(form.style_last_column);
  }
  for (std::size_t i = 0; i < pfields.size() && i < cache.fields.size(); ++i) {
    const xml::El& pf = *pfields[i];
    features::PivotFieldForm f;
    f.source_col = cache.fields[i].name;
    f.compact = pf.attr_bool("compact").value_or(true);
    f.outline = pf.attr_bool("outline").value_or(true);
    f.subtotals = pf.attr_bool("defaultSubtotal").value_or(true);
    f.subtotals_top = pf.attr_bool("subtotalTop").value_or(true);
    f.blank_row = pf.attr_bool("insertBlankRow").value_or(false);
    f.show_all = pf.attr_bool("showAll").value_or(true);
    if (const std::string* caption = pf.attr("name")) f.caption = *caption;
    if (const xml::El* ext = pf.child("extLst"))
      for (const xml::El& e : ext->children)
        if (const xml::El* x14 = e.name == "ext" ? e.child("pivotField") : nullptr)
          f.repeat_labels = x14->attr_bool("fillDownLabels").value_or(f.repeat_labels);
    form.fields.push_back(std::move(f));
  }
  return form;
}

// What a row or column field index shows in the record, as `field_ref` gives it but without
// its warnings: the name and the date group (ranges and hand-made groups show as the plain
// field), and whether it is the plain field itself rather than a group made of it.
struct Shown {
  std::string name;
  int kind = 0;  // 1 to 4 the date groups, 0 none
  bool plain = false;
};
std::optional<Shown> shown_as(const CacheIn& cache, std::int64_t x) {
  if (x < 0 || static_cast<std::uint64_t>(x) >= cache.fields.size()) return std::nullopt;
  const FieldIn& f = cache.fields[static_cast<std::size_t>(x)];
  if (f.formula) return std::nullopt;
  if (!f.group) {
    if (!f.database) return std::nullopt;
    return Shown{f.name, 0, true};
  }
  const int kind = f.group->kind <= 4 ? f.group->kind : 0;
  if (f.database) return Shown{f.name, kind, false};
  if (f.group->base && *f.group->base < cache.fields.size())
    return Shown{cache.fields[*f.group->base].name, kind, false};
  return std::nullopt;
}

// A field stands once on a table's axes, and the record names a group made of a field by the
// field's own name: a field grouped by hand shown over its base would stand there twice. Of the
// entries that would show the same, the plain field is kept (else the first), the others are
// left out of the lists, a group among them named as lost.
void once_on_axes(read::Ctx& ctx, const CacheIn& cache, std::vector<std::int64_t>& rows,
                  std::vector<std::int64_t>& cols, Lacks& lacks) {
  constexpr std::int64_t kLeftOut = -3;  // ignored as indexes below -2 are
  std::vector<std::pair<std::int64_t*, Shown>> shown;
  for (auto* list : {&rows, &cols})
    for (std::int64_t& x : *list)
      if (auto s = shown_as(cache, x)) shown.emplace_back(&x, std::move(*s));
  const auto alike = [&](std::size_t i, std::size_t j) {
    return shown[i].second.kind == shown[j].second.kind &&
           same(shown[i].second.name, shown[j].second.name);
  };
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (*shown[i].first == kLeftOut) continue;
    std::size_t keep = i;
    for (std::size_t j = i; j < shown.size(); ++j)
      if (alike(i, j) && shown[j].second.plain && !shown[keep].second.plain) keep = j;
    for (std::size_t j = i; j < shown.size(); ++j) {
      if (j == keep || !alike(i, j)) continue;
      const FieldIn& f = cache.fields[static_cast<std::size_t>(*shown[j].first)];
      if (f.group) {
        ctx.report.warn("PivotTable grouping of \"" + f.name +
                        "\" is not supported; the field is ungrouped");
        lacks_add(lacks, "the grouped field \"" + f.name + "\"");
      }
      *shown[j].first = kLeftOut;
    }
  }
}

std::optional<features::PivotTable> build(read::Ctx& ctx, const CacheIn& cache, const xml::El& root,
                                          const FieldItems& items, std::uint32_t next_id,
                                          Known& known, Lacks& lacks) {
  features::PivotTable t;
  const std::string& name = attr_or_empty(root, "name");
  t.name = trim(name).empty() ? "PivotTable" + std::to_string(next_id) : name;
  t.source = cache.source;
  std::optional<RangeRef> location;
  if (const xml::El* loc = root.child("location"))
    if (const std::string* ref = loc->attr("ref"))
      location = RangeRef::parse(without_dollars(*ref));
  if (!location) {
    ctx.report.warn("PivotTable \"" + t.name + "\" has no valid location; kept as plain cells");
    return std::nullopt;
  }
  t.anchor = location->start;

  std::vector<const xml::El*> pfields;
  if (const xml::El* pf = root.child("pivotFields"))
    pf->each("pivotField", [&](const xml::El& e) { pfields.push_back(&e); });
  auto rows_x = indexes(root, "rowFields");
  auto cols_x = indexes(root, "colFields");
  once_on_axes(ctx, cache, rows_x, cols_x, lacks);

  std::optional<std::int64_t> first;
  for (const auto* list : {&rows_x, &cols_x}) {
    for (std::int64_t x : *list)
      if (x >= 0 && !first) first = x;
  }
  if (first && static_cast<std::uint64_t>(*first) < pfields.size()) {
    const xml::El& f = *pfields[static_cast<std::size_t>(*first)];
    t.layout = f.attr_bool("compact").value_or(true)   ? features::PivotLayout::Compact
               : f.attr_bool("outline").value_or(true) ? features::PivotLayout::Outline
                                                       : features::PivotLayout::Tabular;
    t.subtotals = f.attr_bool("defaultSubtotal").value_or(true);
    t.subtotals_top = f.attr_bool("subtotalTop").value_or(true);
  } else {
    t.layout = root.attr_bool("compact").value_or(true)    ? features::PivotLayout::Compact
               : root.attr_bool("outline").value_or(false) ? features::PivotLayout::Outline
                                                           : features::PivotLayout::Tabular;
  }
  t.form = read_form(root, cache, pfields, t);
  t.grand_totals_rows = root.attr_bool("colGrandTotals").value_or(true);
  t.grand_totals_cols = root.attr_bool("rowGrandTotals").value_or(true);
  t.show_headers = root.attr_bool("showHeaders").value_or(true);
  t.style.clear();
  if (const xml::El* si = root.child("pivotTableStyleInfo"))
    if (const std::string* s = si->attr("name")) t.style = *s;
  const xml::El* label_filters = root.child("filters");
  if (root.child("calculatedItems") || (label_filters && label_filters->child("filter"))) {
    ctx.report.warn("PivotTable \"" + t.name +
                    "\": calculated items and label/value filters are not supported");
    lacks_add(lacks, "its calculated items and label or value filters");
  }

  // A field showing only its top or bottom items by a value: the report here shows them all,
  // and a save keeps the filter for Excel to apply.
  for (std::size_t i = 0; i < pfields.size() && i < cache.fields.size(); ++i)
    if (pfields[i]->attr_bool("autoShow") == true)
      ctx.report.warn("PivotTable field \"" + cache.fields[i].name +
                      "\": its top or bottom items filter is not applied here; all items are "
                      "shown");

  // Report filters the file lays out in several columns, or across before down, are laid out
  // here one under another.
  const xml::El* pages = root.child("pageFields");
  if (pages && pages->child("pageField") &&
      (root.attr_u32("pageWrap").value_or(0) > 0 || root.attr_bool("pageOverThenDown") == true)) {
    ctx.report.warn("PivotTable \"" + t.name +
                    "\": report filters laid out across columns are shown one under another");
    lacks_add(lacks, "the layout of its report filters across columns");
  }

  // Formats set on parts of the report name them by field and item positions of this
  // definition, which a table written anew from its record does not keep: they are named.
  const auto listed = [&](std::string_view list, std::string_view item) {
    const xml::El* el = root.child(list);
    return el && el->child(item);
  };
  if (listed("formats", "format")) lacks_add(lacks, "the formats set on its cells");
  if (listed("chartFormats", "chartFormat"))
    lacks_add(lacks, "the formats of its PivotChart's series");
  if (listed("conditionalFormats", "conditionalFormat"))
    lacks_add(lacks, "its conditional formats");

  std::vector<features::PivotFilter> axis_filters;
  Axis rows = read_table(ctx, cache, pfields, items, rows_x, axis_filters, known, lacks);
  Axis cols = read_table(ctx, cache, pfields, items, cols_x, axis_filters, known, lacks);
  t.rows = std::move(rows.fields);
  t.columns = std::move(cols.fields);
  if (std::find(rows_x.begin(), rows_x.end(), -2) != rows_x.end()) {
    t.values_on_rows = true;
    if (rows.values_at && *rows.values_at < t.rows.size()) t.values_position = *rows.values_at;
  } else if (std::find(cols_x.begin(), cols_x.end(), -2) != cols_x.end()) {
    t.values_on_rows = false;
    if (cols.values_at && *cols.values_at < t.columns.size())
      t.form->data_position = *cols.values_at;
  } else {
    t.values_on_rows = root.attr_bool("dataOnRows").value_or(false);
    if (t.values_on_rows)
      if (auto p = root.attr_u32("dataPosition"); p && *p < t.rows.size()) t.values_position = *p;
  }

  std::size_t page_count = 0;
  if (const xml::El* pages = root.child("pageFields")) {
    for (const xml::El& pf : pages->children) {
      if (pf.name != "pageField") continue;
      ++page_count;
      auto fld = pf.attr_i64("fld");
      if (!fld || *fld < 0) continue;
      auto ref = field_ref(ctx, cache, *fld, lacks);
      if (!ref) continue;
      const auto index = static_cast<std::size_t>(*fld);
      features::PivotFilter filter{ref->name, std::nullopt};
      if (auto item = pf.attr_u32("item")) {
        // The item is a position in the field's item list, which Excel keeps in the order it
        // shows them; each names its cache item. A field without a list names the cache's.
        const auto& listed = items_of(items, index);
        const std::optional<std::uint32_t> x = listed.empty() ? std::optional<std::uint32_t>(*item)
                                               : *item < listed.size() ? listed[*item].x
                                                                       : std::nullopt;
        if (auto label = label_at(cache, index, x)) filter.selected = std::vector{*label};
      } else if (index < pfields.size()) {
        const auto& listed = items_of(items, index);
        if (std::any_of(listed.begin(), listed.end(),
                        [](const FieldItem& i) { return i.hidden; })) {
          std::vector<std::string> visible;
          for (const FieldItem& i : listed)
            if (!i.hidden)
              if (auto label = label_at(cache, index, i.x)) visible.push_back(*label);
          filter.selected = std::move(visible);
          known_add(known, cache, index, filter);
        }
      }
      t.filters.push_back(std::move(filter));
    }
  }
  for (auto& f : axis_filters) t.filters.push_back(std::move(f));

  if (const xml::El* data = root.child("dataFields")) {
    for (const xml::El& df : data->children) {
      if (df.name != "dataField") continue;
      auto fld = df.attr_u32("fld");
      if (!fld || *fld >= cache.fields.size()) continue;
      features::PivotValue v;
      // A value of a group made of a field is a value of that field: the group gathers the
      // field's items, not its rows.
      const FieldIn& cf = cache.fields[*fld];
      v.source_col = cf.name;
      if (cf.group && !cf.database && !cf.formula && cf.group->base &&
          *cf.group->base < cache.fields.size())
        v.source_col = cache.fields[*cf.group->base].name;
      v.func = func_of(ctx, df.attr("subtotal"));
      if (auto id = df.attr_u32("numFmtId"); id && *id != 0) {
        if (auto code = tables::builtin_code(*id)) {
          v.number_format = std::string(*code);
        } else if (auto it = ctx.num_fmts.find(*id); it != ctx.num_fmts.end()) {
          v.number_format = it->second;
        }
      }
      if (const std::string* n = df.attr("name")) {
        v.name = *n;
      } else {
        v.name = std::string(func_label(v.func)) + " of " + cf.name;
      }
      v.show_as = show_as_of(ctx, df, v.name, lacks);
      t.values.push_back(std::move(v));
    }
  }

  for (const FieldIn& f : cache.fields) {
    if (!f.formula || trim(f.name).empty()) continue;
    if (std::any_of(t.calculated_fields.begin(), t.calculated_fields.end(),
                    [&](const auto& c) { return same(c.name, f.name); }))
      continue;
    std::string formula(trim(*f.formula));
    if (formula.empty() || formula.front() != '=') formula.insert(formula.begin(), '=');
    t.calculated_fields.push_back({f.name, std::move(formula)});
  }

  // The extent covers the page filters above the table: one row each and one empty row.
  const std::int64_t r0 = location->start.row, r1 = location->end.row;
  std::int64_t top = page_count == 0 ? r0 : r0 - static_cast<std::int64_t>(page_count) - 1;
  top = std::max<std::int64_t>(top, 0);
  RangeRef last;
  last.start.row = static_cast<std::uint32_t>(std::min(top, r1));
  last.end.row = static_cast<std::uint32_t>(std::max(top, r1));
  last.start.col = std::min(location->start.col, location->end.col);
  last.end.col = std::max(location->start.col, location->end.col);
  t.last_range = last;
  return t;
}

}  // namespace

const std::vector<std::string>& FieldIn::item_labels() const {
  if (group && !group->items.empty()) return group->items;
  return labels;
}

std::string item_label_el(const xml::El& el, bool date1904) {
  const std::string& v = attr_or_empty(el, "v");
  if (el.name == "b") {
    std::string_view t = trim(v);
    return t == "true" || t == "1" ? "TRUE" : "FALSE";
  }
  if (el.name == "d") {
    if (auto serial = sheet_read::parse_iso_datetime(v, date1904))
      return cellwright_core::value::number_to_text(*serial);
    return v;
  }
  if (el.name == "m") return "(blank)";
  if (el.name == "n") {
    if (auto x = xml::parse_f64(trim(v)); x && std::isfinite(*x))
      return cellwright_core::value::number_to_text(*x);
    return v;
  }
  return v;
}

CachesIn CachesIn::create(const xml::El& root, const std::vector<package::Rel>& rels) {
  CachesIn caches;
  const xml::El* list = root.child("pivotCaches");
  if (!list) return caches;
  for (const xml::El& c : list->children) {
    if (c.name != "pivotCache") continue;
    auto id = c.attr_u32("cacheId");
    const std::string* rid = c.attr("id");
    if (!id || !rid) continue;
    for (const package::Rel& r : rels) {
      if (r.id != *rid) continue;
      caches.by_id[*id] = r.target;
      break;
    }
  }
  return caches;
}

Result<std::vector<features::PivotTable>> read_pivots(read::Ctx& ctx, CachesIn& caches,
                                                      std::string_view part,
                                                      std::string_view sheet_name) {
  auto rels = ctx.package.rels(part);
  if (!rels) return rels.error();
  std::vector<features::PivotTable> out;
  for (const package::Rel& r : *rels) {
    if (r.external) continue;
    // A slicer or timeline part holds the sheet's slicers or its PivotTables' timelines,
    // which are not read: count them for the save.
    if (r.type == "slicer" || r.type == "timeline") {
      auto tree = ctx.package.read_xml(r.target);
      if (!tree) {
        if (tree.error().is_too_large()) return tree.error();
        continue;
      }
      std::uint64_t& count = r.type == "slicer" ? ctx.dropped.slicers : ctx.dropped.timelines;
      std::uint64_t here = 0;
      if (tree->has_value()) (*tree)->each(r.type, [&](const xml::El&) { here += 1; });
      count += here;
      // Said at the open too: the sheet shows without them from the start.
      if (here > 0)
        ctx.report.warn("sheet \"" + std::string(sheet_name) + "\": " + std::to_string(here) + " " +
                        (r.type == "slicer" ? (here == 1 ? "slicer" : "slicers")
                                            : (here == 1 ? "timeline" : "timelines")) +
                        " " + (here == 1 ? "was" : "were") + " left out");
      continue;
    }
    if (r.type != "pivotTable") continue;
    // A table that does not become a record is counted, so that the open can say it was lost.
    ctx.dropped.pivot_tables += 1;
    ItemBound bound(ItemBound::Part::Table);
    std::string text;
    // The fields' items are taken out of the tree as they are read.
    FieldItems items;
    auto tree = read_bounded_xml(ctx, r.target, bound, text, {"item"}, [&](xml::El& el) {
      const auto field = bound.item_field();
      if (!field) return ok_status();
      const std::string* t = el.attr("t");
      if (t && *t != "data") return ok_status();
      if (items.size() <= *field) items.resize(*field + 1);
      items[*field].push_back({el.attr_u32("x"), el.attr_bool("h").value_or(false),
                               el.attr_bool("sd") == std::optional<bool>(false),
                               el.attr("n") != nullptr});
      return ok_status();
    });
    if (!tree) {
      // A field of more items than any cache can give it: refused as a cache of them is.
      if (!bound.refused()) return tree.error();
      ctx.report.warn(std::string(kTooManyItems) + std::to_string(kMaxItems) +
                      " items; kept as plain cells");
      continue;
    }
    if (!tree->has_value()) continue;
    const xml::El& root = **tree;
    if (root.name != "pivotTableDefinition") {
      ctx.report.warn(r.target + " is not a PivotTable definition; skipped");
      continue;
    }
    auto own = ctx.package.rels(r.target);
    if (!own) return own.error();
    std::optional<std::string> cache_part;
    // A definition is kept when it reaches nothing but its cache.
    bool keepable = !text.empty();
    for (const package::Rel& c : *own) {
      if (c.external || c.type != "pivotCacheDefinition") {
        keepable = false;
        continue;
      }
      if (cache_part) {
        keepable = false;
        continue;
      }
      cache_part = c.target;
    }
    if (!cache_part)
      if (auto id = root.attr_u32("cacheId"))
        if (auto it = caches.by_id.find(*id); it != caches.by_id.end()) cache_part = it->second;
    if (!cache_part) {
      ctx.report.warn("PivotTable in " + r.target + " has no cache; kept as plain cells");
      continue;
    }
    const CacheIn* cache = get_cache(ctx, caches, *cache_part, sheet_name);
    if (!cache) continue;
    Lacks lacks;
    Known known;
    auto table = build(ctx, *cache, root, items, caches.next_id, known, lacks);
    if (!table) continue;
    table->id = caches.next_id;
    if (caches.next_id != UINT32_MAX) ++caches.next_id;
    // The options the file set go with the table's form, so that a workbook of Cellwright's
    // own format keeps them too.
    if (!table->form) table->form.emplace();
    features::PivotForm& form = *table->form;
    form.options = options_of(root, kViewOptions);
    form.cache_options = cache->options;
    // The extensions of later versions: their options are kept; what they list beyond them
    // names fields and items by their places in this definition, which a table written anew
    // from its record does not keep, so it is named.
    if (const xml::El* ext_list = root.child("extLst"))
      for (const xml::El& e : ext_list->children) {
        if (e.name != "ext") continue;
        if (const xml::El* x14 = e.child("pivotTableDefinition")) {
          form.x14_options = options_of(*x14, kX14Options);
          const auto holds = [&](std::string_view list, std::string_view item) {
            const xml::El* el = x14->child(list);
            return el && el->child(item);
          };
          if (holds("conditionalFormats", "conditionalFormat"))
            lacks_add(lacks, "its conditional formats");
          if (holds("pivotEdits", "pivotEdit") || holds("pivotChanges", "pivotChange"))
            lacks_add(lacks, "its what-if edits of values");
        } else if (const xml::El* x16 = e.child("pivotTableDefinition16")) {
          form.x16_options = options_of(*x16, kX16Options);
        } else if (!e.children.empty()) {
          lacks_add(lacks, "its Excel extension " + attr_or_empty(e, "uri"));
        }
      }
    if (const xml::El* members = root.child("calculatedMembers");
        members && members->child("calculatedMember"))
      lacks_add(lacks, "its calculated members");
    if (const xml::El* list = root.child("pivotFields")) {
      std::size_t i = 0;
      for (const xml::El& pf : list->children) {
        if (pf.name != "pivotField") continue;
        if (i >= cache->fields.size()) break;
        const FieldIn& cf = cache->fields[i];
        auto options = options_of(pf, kFieldOptions);
        // The number format of its item labels: a built-in one keeps its id in every package,
        // one of the file's own is kept by its code for the save to give it an id.
        if (auto id = pf.attr_u32("numFmtId"); id && *id != 0) {
          if (auto code = ctx.num_fmts.find(*id); code != ctx.num_fmts.end())
            form.field_formats.emplace_back(cf.name, code->second);
          else if (*id < 164)
            options.emplace_back("numFmtId", std::to_string(*id));
        }
        if (!options.empty()) form.field_options.emplace_back(cf.name, std::move(options));
        ++i;
      }
    }
    auto kept = std::make_shared<features::PivotKept>();
    kept->as_read = *table;
    kept->known_items = std::move(known);
    kept->lacks = std::move(lacks);
    if (keepable && cache->kept) {
      kept->styles = kept_styles(ctx, text);
      kept->definition = std::move(text);
      kept->cache = cache->kept;
    }
    table->kept = features::PivotKeptRef(std::move(kept));
    out.push_back(std::move(*table));
    ctx.dropped.pivot_tables -= 1;
  }
  return out;
}

}  // namespace cellwright_xlsx::pivot
