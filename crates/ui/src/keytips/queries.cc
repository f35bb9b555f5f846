// Queries over the key tip table: what a typed sequence reaches, and which badge a control,
// a menu anchor or a menu item shows at the typed prefix. All are exact and case-sensitive.

#include <algorithm>

#include "cellwright_ui/keytips.h"

namespace cellwright_ui::keytips::keytip_table {

namespace {

// Strictly longer: a sequence doesn't extend itself.
bool extends(std::string_view seq, std::string_view prefix) {
  return seq.size() > prefix.size() && seq.starts_with(prefix);
}

// The id's sequences that lie beyond the prefix, in table order.
std::vector<std::string_view> candidates(std::string_view prefix, std::string_view id) {
  // The views point into the table's own text, so no characters are copied.
  std::vector<std::string_view> out;
  for (std::string_view s : sequences_of(id))
    if (extends(s, prefix)) out.push_back(s);
  return out;
}

void add_once(std::vector<std::string>& list, std::string text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(std::move(text));
}

}  // namespace

// Scans in table order and returns the first match, or null if the sequence has no entry.
const Entry* lookup(std::string_view keys) {
  for (const Entry& e : entries())
    if (e.keys == keys) return &e;
  return nullptr;
}

bool has_deeper(std::string_view keys) {
  return std::any_of(entries().begin(), entries().end(),
                     [&](const Entry& e) { return extends(e.keys, keys); });
}

// An entry decides by its kind alone, so a tab with longer sequences below it is not a group.
// Without an entry, a sequence counts as a group when something lies deeper.
bool is_group_level(std::string_view keys) {
  const Entry* e = lookup(keys);
  return e ? e->kind == Kind::Group : has_deeper(keys);
}

std::optional<std::string> tab_sequence(std::string_view name) {
  for (const Entry& e : entries())
    if (e.kind == Kind::Tab && e.payload == name) return std::string(e.keys);
  return std::nullopt;
}

// Dialog entries store a bare name while ids carry a marker: "dialog:sort" matches a dialog entry
// whose payload is "sort". The other kinds compare the whole id.
std::vector<std::string_view> sequences_of(std::string_view id) {
  constexpr std::string_view kDialog = "dialog:";
  const bool dialog = id.starts_with(kDialog);
  std::vector<std::string_view> out;
  for (const Entry& e : entries()) {
    switch (e.kind) {
      case Kind::Command:
      case Kind::IfAvailable:
      case Kind::DropDown:
        if (e.payload == id) out.push_back(e.keys);
        break;
      case Kind::Dialog:
        if (dialog && e.payload == id.substr(kDialog.size())) out.push_back(e.keys);
        break;
      case Kind::Tab:
      case Kind::Group:
        break;
    }
  }
  return out;
}

// With one candidate the badge is its full sequence. With several it is their common start,
// provided that it goes beyond the prefix: at "H", "HFA" and "HFB" give "HF", but "HA" and "HB"
// share only "H" and give none.
std::optional<std::string> control_badge(std::string_view prefix, std::string_view id) {
  if (prefix.empty()) return std::nullopt;
  const auto c = candidates(prefix, id);
  if (c.empty()) return std::nullopt;
  if (c.size() == 1) return std::string(c.front());
  std::size_t common = c.front().size();
  for (std::string_view s : c) {
    std::size_t i = 0;
    while (i < common && i < s.size() && s[i] == c.front()[i]) ++i;
    common = i;
  }
  if (common <= prefix.size()) return std::nullopt;
  return std::string(c.front().substr(0, common));
}

std::vector<std::string> control_badges(std::string_view prefix, std::string_view id) {
  std::vector<std::string> out;
  if (prefix.empty()) return out;
  for (std::string_view s : candidates(prefix, id)) out.emplace_back(s);
  return out;
}

// Prefers sequences exactly one key beyond the prefix. Failing that, it cuts longer ones to that
// length and keeps those that are group levels.
std::optional<std::string> anchor_badge(std::string_view prefix,
                                        const std::vector<std::string_view>& ids) {
  if (prefix.empty()) return std::nullopt;
  std::vector<std::string_view> all;
  for (std::string_view id : ids) {
    const auto c = candidates(prefix, id);
    all.insert(all.end(), c.begin(), c.end());
  }
  if (all.empty()) return std::nullopt;
  const std::size_t next = prefix.size() + 1;
  std::vector<std::string> options;
  for (std::string_view s : all)
    if (s.size() == next) add_once(options, std::string(s));
  if (options.empty()) {
    for (std::string_view s : all) {
      const std::string_view head = s.substr(0, next);
      if (is_group_level(head)) add_once(options, std::string(head));
    }
  }
  if (options.empty()) return std::nullopt;
  const auto starts = [&](const std::string& o) {
    return std::count_if(all.begin(), all.end(),
                         [&](std::string_view s) { return s.starts_with(o); });
  };
  // Picks the option that begins the most sequences. At "H", with "HBA", "HBB" and "HCA" and both
  // heads being groups, "HB" wins by two to one. The strict comparison leaves a tie with the
  // earlier option.
  std::size_t best = 0;
  for (std::size_t i = 1; i < options.size(); ++i)
    if (starts(options[i]) > starts(options[best])) best = i;
  return options[best];
}

// Returns the whole sequence, not just its last key. An empty prefix is accepted here, unlike in
// the badge functions above.
std::optional<std::string> item_letter(std::string_view prefix, std::string_view id) {
  for (std::string_view s : sequences_of(id))
    if (s.size() == prefix.size() + 1 && s.starts_with(prefix)) return std::string(s);
  return std::nullopt;
}

std::vector<std::string> group_extension(std::string_view prefix,
                                         const std::vector<std::string_view>& ids) {
  std::vector<std::string> out;
  for (std::string_view id : ids) {
    for (std::string_view s : sequences_of(id)) {
      // At least two more keys are required, so that the head is a step on the way and not the
      // item itself: at "H", "HBA" can give "HB", while "HB" is skipped.
      if (s.size() < prefix.size() + 2 || !s.starts_with(prefix)) continue;
      const std::string_view head = s.substr(0, prefix.size() + 1);
      if (is_group_level(head)) add_once(out, std::string(head));
    }
  }
  return out;
}

}  // namespace cellwright_ui::keytips::keytip_table
