/*
 * Finds out which cell formats show a checkbox. checkbox_complements follows the links between
 * property bags and makes one flag for each mapped complement; xf_is_checkbox then looks up a
 * format's index in those flags, so the flags must be built first. Bags refer to each other by
 * number, counted from 0 over the root's "bag" children.
 */
#include "cellwright_xlsx/feature_bags.h"
#include "plv_base/ascii.h"

namespace cellwright_xlsx::feature_bags {
namespace {

constexpr std::string_view kComplementExt = "{C7286773-470A-42A8-94C5-96B5CB345126}";

bool attr_is(const xml::El& e, std::string_view name, std::string_view value) {
  const std::string* a = e.attr(name);
  return a && *a == value;
}

// The number in the first "bagId" child whose "k" is `key`.
std::optional<std::uint32_t> bag_ref(const xml::El& bag, std::string_view key) {
  for (const xml::El& c : bag.children)
    if (c.name == "bagId" && attr_is(c, "k", key)) return xml::parse_u32(c.text);
  return std::nullopt;
}

}  // namespace

std::vector<bool> checkbox_complements(const xml::El& root) {
  std::vector<const xml::El*> bags;
  for (const xml::El& c : root.children)
    if (c.name == "bag") bags.push_back(&c);
  const xml::El* top = nullptr;
  for (const xml::El* b : bags)
    if (attr_is(*b, "type", "XFComplements")) {
      top = b;
      break;
    }
  if (!top) return {};
  const xml::El* map = nullptr;
  for (const xml::El& c : top->children)
    if (c.name == "a" && attr_is(c, "k", "MappedFeaturePropertyBags")) {
      map = &c;
      break;
    }
  if (!map) return {};
  // A missing number, one past the end and a bag of the wrong type all give null, so a broken link
  // anywhere in the chain just leaves the flag false.
  auto typed = [&](std::optional<std::uint32_t> i, std::string_view type) -> const xml::El* {
    if (!i || *i >= bags.size() || !attr_is(*bags[*i], "type", type)) return nullptr;
    return bags[*i];
  };
  std::vector<bool> flags;
  for (const xml::El& id : map->children) {
    if (id.name != "bagId") continue;
    if (flags.size() >= kMaxComplements) break;
    bool flag = false;
    if (const xml::El* comp = typed(xml::parse_u32(id.text), "XFComplement"))
      if (const xml::El* ctl = typed(bag_ref(*comp, "XFControls"), "XFControls"))
        flag = typed(bag_ref(*ctl, "CellControl"), "Checkbox") != nullptr;
    // False flags are stored as well, because a format refers to its complement by position.
    flags.push_back(flag);
  }
  return flags;
}

bool xf_is_checkbox(const xml::El& xf, const std::vector<bool>& flags) {
  if (flags.empty()) return false;
  const xml::El* ext_lst = xf.child("extLst");
  if (!ext_lst) return false;
  for (const xml::El& ext : ext_lst->children) {
    if (ext.name != "ext") continue;
    const std::string* uri = ext.attr("uri");
    if (!uri || !plv_base::ascii::iequal(*uri, kComplementExt)) continue;
    const xml::El* comp = ext.child("xfComplement");
    if (!comp) continue;
    auto i = comp->attr_u32("i");
    // An index past the end, as after the cap on complements, counts as no checkbox.
    if (i && *i < flags.size() && flags[*i]) return true;
  }
  return false;
}

}  // namespace cellwright_xlsx::feature_bags
