/*
 * Turns slide data in XML into a Doc and answers questions about the objects in it. Doc::parse
 * comes first and keeps the tree, its version number and an index from id to object. Lookups then
 * go through field, which chooses among repeated elements by version, and object, which follows an
 * id through the index. The list of top-level items is built on first use, and the shape and
 * legend queries work from it. Element pointers handed out point into the Doc's own tree, so they
 * must not outlive it.
 */
#include "plv_pptx_tc/model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace plv_pptx_tc::model {

// Takes one optional plus and then digits only, so "+", "-0" and " 7" all give nullopt.
std::optional<std::uint64_t> parse_uint(std::string_view t) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : t) {
    if (!plv_base::ascii::is_digit(c)) return std::nullopt;
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication so that v cannot wrap. With v at 1844674407370955161, a
    // next digit of 5 passes and lands exactly on UINT64_MAX, while a 6 lowers the bound by one
    // and is refused.
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

// The form is checked by hand because strtod alone would also take hex or stop quietly at trailing
// junk. "5.", ".5" and "-1e3" pass; ".", "1e" and "0x10" do not. The result can be NaN or
// infinite, so callers must test for that before converting it to an integer.
std::optional<double> parse_number(std::string_view text) {
  std::string_view t = plv_base::utf8::trim_white_space(text);
  if (t.empty()) return std::nullopt;
  std::string_view body = t;
  bool negative = false;
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  const std::string lowered = plv_base::ascii::lower(body);
  if (lowered == "inf" || lowered == "infinity") return negative ? -INFINITY : INFINITY;
  if (lowered == "nan") return std::nan("");
  // Digits with an optional fraction and exponent, nothing else.
  std::size_t i = 0, digits = 0;
  while (i < body.size() && plv_base::ascii::is_digit(body[i])) ++i, ++digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && plv_base::ascii::is_digit(body[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < body.size() && (body[j] == '+' || body[j] == '-')) ++j;
    std::size_t exp_digits = 0;
    while (j < body.size() && plv_base::ascii::is_digit(body[j])) ++j, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
    i = j;
  }
  if (i != body.size()) return std::nullopt;
  // strtod needs a terminating null, which a string_view does not promise. The copy is made from t
  // rather than body, so the sign is still in it.
  const std::string copy(t);
  return std::strtod(copy.c_str(), nullptr);
}

namespace {

std::optional<std::uint64_t> uint_attr(const xml::Element& e, std::string_view name) {
  const auto v = e.attr(name);
  return v ? parse_uint(*v) : std::nullopt;
}

}  // namespace

plv_base::Result<Doc, std::string> Doc::parse(std::string_view bytes) {
  PLV_TRY(root, xml::parse(bytes));
  if (root.name != "root")
    return plv_base::fail("the slide data starts with <" + root.name + ">, not <root>");
  Doc d;
  d.root_ = std::move(root);
  if (const xml::Element* v = d.root_.child("version"))
    d.version_ = uint_attr(*v, "val").value_or(0);
  for (std::size_t i = 0; i < d.root_.children.size(); ++i) {
    // The index holds positions in root_.children. When two children share an id, the later one
    // wins.
    if (auto id = uint_attr(d.root_.children[i], "id")) d.index_[*id] = i;
  }
  return d;
}

// The range is half open: at version 10 an element with reqver 10 applies and one with endver 10
// does not. A bound that is absent or unreadable does not restrict anything.
bool Doc::applies(const xml::Element& e) const {
  const auto req = uint_attr(e, "reqver");
  const auto end = uint_attr(e, "endver");
  return (!req || version_ >= *req) && (!end || version_ < *end);
}

// A field may occur several times for different versions. The last one that applies wins; if none
// applies, the last one of that name is used, so null means the name does not occur at all.
const xml::Element* Doc::field(const xml::Element& e, std::string_view name) const {
  const xml::Element* last = nullptr;
  const xml::Element* last_applying = nullptr;
  for (const auto& c : e.children) {
    if (c.name != name) continue;
    last = &c;
    if (applies(c)) last_applying = &c;
  }
  return last_applying != nullptr ? last_applying : last;
}

std::optional<double> Doc::val(const xml::Element& e, std::string_view name) const {
  const xml::Element* f = field(e, name);
  const auto v = f != nullptr ? f->attr("val") : std::nullopt;
  return v ? parse_number(*v) : std::nullopt;
}

const xml::Element* Doc::deref(const xml::Element& e, std::string_view name) const {
  const xml::Element* f = field(e, name);
  const auto id = f != nullptr ? uint_attr(*f, "idref") : std::nullopt;
  return id ? object(*id) : nullptr;
}

// Id 0 means "no reference" and gives null even if some child carries that id.
const xml::Element* Doc::object(std::uint64_t id) const {
  if (id == 0) return nullptr;
  const auto it = index_.find(id);
  return it == index_.end() ? nullptr : &root_.children[it->second];
}

const std::vector<Item>& Doc::items() const {
  if (items_) return *items_;
  // Emplaced before the container is looked up, so a document without one caches an empty list and
  // is not searched again.
  std::vector<Item>& out = items_.emplace();
  const xml::Element* container = root_.child("CContainerSE");
  const xml::Element* cse = container != nullptr ? field(*container, "m_cse") : nullptr;
  if (cse == nullptr) return out;
  std::vector<const xml::Element*> tops;
  for (const xml::Element* elem : cse->children_named("elem")) {
    const auto id = uint_attr(*elem, "idref");
    if (const xml::Element* o = id ? object(*id) : nullptr) tops.push_back(o);
  }
  // All top-level ids are gathered before any walk starts, because an item may refer to one that
  // comes later in the list, and that one's shapes must not be credited to both.
  std::unordered_set<std::uint64_t> top_ids;
  for (const xml::Element* o : tops)
    if (auto id = uint_attr(*o, "id")) top_ids.insert(*id);
  for (const xml::Element* o : tops) {
    const auto id = uint_attr(*o, "id");
    if (!id) continue;
    Item item{o->name, {}, *id};
    // Everything the item reaches through references, but never another
    // top-level item, a grid or a container.
    std::vector<std::uint64_t> stack{*id};
    // Ids are marked when pushed, so reference cycles end and an object reached by two routes is
    // walked once.
    std::unordered_set<std::uint64_t> seen{*id};
    std::unordered_set<std::string> names;
    while (!stack.empty()) {
      const std::uint64_t at = stack.back();
      stack.pop_back();
      const xml::Element* obj = object(at);
      if (obj == nullptr || obj->name == "CSmartGrid" || obj->name == "CContainerSE") continue;
      xml::preorder(*obj, [&](const xml::Element& e) {
        if (e.name == "m_bstrShapeName" && !e.text.empty() && names.insert(e.text).second)
          item.shapes.push_back(e.text);
        if (const auto ref = uint_attr(e, "idref");
            ref && *ref != 0 && !top_ids.count(*ref) && seen.insert(*ref).second)
          stack.push_back(*ref);
        return true;
      });
    }
    out.push_back(std::move(item));
  }
  return out;
}

// An item that refers to itself or to an id with no object counts as unattached. The id returned
// need not be that of a top-level item.
std::optional<std::uint64_t> Doc::attached_to(const Item& item) const {
  const xml::Element* obj = object(item.id);
  const xml::Element* cse = obj != nullptr ? field(*obj, "m_cse") : nullptr;
  const auto ref = cse != nullptr ? uint_attr(*cse, "idref") : std::nullopt;
  if (!ref || *ref == item.id || object(*ref) == nullptr) return std::nullopt;
  return ref;
}

// Finds the item that owns the shape, moves one step up to the item it is attached to if that is
// in the list, then merges in the shapes of everything attached there. If item 9 is attached to
// item 5, asking for a shape of 9 returns item 5, with the class name of 9 among the attached.
std::optional<std::pair<Item, std::vector<std::string>>> Doc::element_of_shape(
    std::string_view shape) const {
  const std::vector<Item>& all = items();
  const Item* owner = nullptr;
  for (const Item& it : all) {
    for (const auto& s : it.shapes) {
      if (s == shape) {
        owner = &it;
        break;
      }
    }
    if (owner != nullptr) break;
  }
  if (owner == nullptr) return std::nullopt;
  std::uint64_t target = owner->id;
  if (const auto to = attached_to(*owner)) {
    for (const Item& it : all) {
      if (it.id == *to) {
        target = *to;
        break;
      }
    }
  }
  Item result;
  for (const Item& it : all) {
    if (it.id == target) {
      // Copied, because the merge below adds shapes and must leave the cached list unchanged.
      result = it;
      break;
    }
  }
  std::vector<std::string> attached;
  for (const Item& it : all) {
    if (it.id == target || it.id == 0 || attached_to(it) != target) continue;
    attached.push_back(it.class_name);
    for (const auto& s : it.shapes) {
      if (std::find(result.shapes.begin(), result.shapes.end(), s) == result.shapes.end())
        result.shapes.push_back(s);
    }
  }
  return std::make_pair(std::move(result), std::move(attached));
}

std::vector<const xml::Element*> Doc::legend_labels(std::uint64_t chart_id) const {
  std::vector<const xml::Element*> out;
  const std::vector<Item>& all = items();
  if (index_.empty()) return out;
  for (const Item& it : all) {
    if (attached_to(it) != chart_id) continue;
    const xml::Element* obj = object(it.id);
    // obj is not null here: attached_to gave a value for this item, which it does only when the
    // item's id resolves.
    xml::preorder(*obj, [&](const xml::Element& e) {
      const auto ref = uint_attr(e, "idref");
      const xml::Element* entry = ref ? object(*ref) : nullptr;
      if (entry != nullptr && entry->name == "CSequenceChartLegendEntry") {
        if (const xml::Element* label = deref(*entry, "m_legendlabel")) out.push_back(label);
      }
      return true;
    });
  }
  return out;
}

}  // namespace plv_pptx_tc::model
