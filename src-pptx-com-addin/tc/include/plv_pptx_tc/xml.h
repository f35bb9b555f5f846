#pragma once
// The one XML reader of the conversion: package parts, native chart parts and
// the other add-in's data stream. It builds a whole element tree in one pass
// and does not validate: mismatched end tags, stray text, unknown references
// and unfinished comments are read as well as they can be. Only a start tag
// without its ">" and a text without any element are errors. Names keep their
// prefixes ("r:id" and "id" are two attributes) and are compared byte for byte.
//
// Nothing here recurses over the tree: a hostile text may nest elements a
// hundred thousand deep, and parsing, searching and freeing walk it with
// explicit stacks.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_base/result.h"

namespace plv_pptx_tc::xml {

struct Element {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attrs;
  std::vector<Element> children;
  // All character data directly inside the element, in document order, white
  // space kept as it stands.
  std::string text;

  // Move-only: a copy would recurse as deep as the tree. The destructor
  // flattens the subtree first, so freeing never recurses either.
  Element() = default;
  Element(Element&&) noexcept = default;
  Element& operator=(Element&&) noexcept = default;
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;
  ~Element();

  // The value of the first attribute of that name.
  std::optional<std::string_view> attr(std::string_view n) const;
  // The first direct child of that name.
  const Element* child(std::string_view n) const;
  // The direct children of that name, in document order.
  std::vector<const Element*> children_named(std::string_view n) const;
  // Pre-order search of the subtree, the element itself first.
  const Element* find(std::string_view n) const;
  // Every element of the subtree of that name, in pre-order (matches inside
  // matches included).
  void find_all(std::string_view n, std::vector<const Element*>& out) const;
};

plv_base::Result<Element, std::string> parse(std::string_view bytes);

// Resolves the five named references and numeric ones; anything else stays
// as written. The result is not scanned again.
std::string unescape(std::string_view text);

// The element (name and attributes) of the text between "<" and ">".
Element open_tag(std::string_view tag);

// Calls `visit` for every element of the subtree in pre-order; a visit that
// returns false ends the walk.
template <class Visit>
void preorder(const Element& root, Visit&& visit) {
  std::vector<const Element*> stack{&root};
  while (!stack.empty()) {
    const Element* e = stack.back();
    stack.pop_back();
    if (!visit(*e)) return;
    for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) stack.push_back(&*it);
  }
}

}  // namespace plv_pptx_tc::xml
