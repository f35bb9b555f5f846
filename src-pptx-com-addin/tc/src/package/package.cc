/*
 * Reads the parts of a presentation package and follows the relationships between them. Requests
 * for XML go through bytes to the zip and then to the parser, and each step up adds the part name
 * to its error text where it has one. Relationships are parsed once per part, cached, and used to
 * get from the presentation to its slides, from a slide to its charts, embedded objects and tags,
 * and through layout and master to the theme. Part names are full paths inside the zip with no
 * leading slash.
 */
#include "plv_pptx_tc/package.h"

#include "plv_base/ascii.h"

namespace plv_pptx_tc::package {

// Resolves a target against the folder of the base part: "ppt/slides/slide1.xml" with
// "../media/a.png" gives "ppt/media/a.png". A target with a leading slash counts from the package
// root and is returned without it, otherwise unchanged. Surplus ".." segments stop at the root.
std::string resolve(std::string_view base, std::string_view target) {
  if (!target.empty() && target[0] == '/') return std::string(target.substr(1));
  std::vector<std::string_view> parts;
  auto split = [](std::string_view s, auto&& each) {
    std::size_t start = 0;
    while (true) {
      const std::size_t slash = s.find('/', start);
      each(s.substr(start,
                    slash == std::string_view::npos ? std::string_view::npos : slash - start));
      if (slash == std::string_view::npos) return;
      start = slash + 1;
    }
  };
  split(base, [&](std::string_view seg) { parts.push_back(seg); });
  // Drops the file name of the base. split yields at least one segment even for an empty string,
  // so there is always something to pop.
  parts.pop_back();
  split(target, [&](std::string_view seg) {
    if (seg.empty() || seg == ".") return;
    if (seg == "..") {
      if (!parts.empty()) parts.pop_back();
      return;
    }
    parts.push_back(seg);
  });
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out.append(parts[i]);
  }
  return out;
}

plv_base::Result<std::string, std::string> Package::bytes(std::string_view part) const {
  PLV_TRY(found, zip_.read(part));
  if (!found) return plv_base::fail("the deck has no " + std::string(part));
  return std::move(*found);
}

plv_base::Result<xml::Element, std::string> Package::xml(std::string_view part) const {
  PLV_TRY(data, bytes(part));
  auto parsed = xml::parse(data);
  if (!parsed.ok()) return plv_base::fail(std::string(part) + ": " + parsed.error());
  return std::move(parsed.value());
}

// The relationships of "ppt/slides/slide1.xml" are in "ppt/slides/_rels/slide1.xml.rels". If that
// part is absent or does not parse, an empty list is cached, so callers cannot tell this from a
// part without relationships.
const std::vector<Rel>& Package::rels(std::string_view part) const {
  if (auto it = rels_.find(part); it != rels_.end()) return it->second;
  std::vector<Rel> out;
  const std::size_t slash = part.rfind('/');
  const std::string rels_part = slash == std::string_view::npos
                                    ? "_rels/" + std::string(part) + ".rels"
                                    : std::string(part.substr(0, slash)) + "/_rels/" +
                                          std::string(part.substr(slash + 1)) + ".rels";
  auto root = xml(rels_part);
  if (root.ok()) {
    for (const xml::Element* r : root->children_named("Relationship")) {
      Rel rel;
      rel.id = std::string(r->attr("Id").value_or(""));
      const std::string_view type = r->attr("Type").value_or("");
      const std::size_t last = type.rfind('/');
      // Type is a long URI and only its last segment is kept, which is what rel_of_kind compares
      // with, as in "slideLayout".
      rel.kind = std::string(last == std::string_view::npos ? type : type.substr(last + 1));
      const std::string_view target = r->attr("Target").value_or("");
      // External targets lie outside the package, so they are kept as written; resolving them
      // against the part's folder would mangle them.
      rel.target = r->attr("TargetMode") == std::optional<std::string_view>("External")
                       ? std::string(target)
                       : resolve(part, target);
      out.push_back(std::move(rel));
    }
  }
  return rels_.emplace(std::string(part), std::move(out)).first->second;
}

std::optional<std::string> Package::rel_target(std::string_view part, std::string_view id) const {
  for (const Rel& r : rels(part))
    if (r.id == id) return r.target;
  return std::nullopt;
}

std::optional<std::string> Package::rel_of_kind(std::string_view part,
                                                std::string_view kind) const {
  for (const Rel& r : rels(part))
    if (r.kind == kind) return r.target;
  return std::nullopt;
}

// The order is that of the slide list, which is the running order and may differ from the numbers
// in the file names. Entries whose relationship cannot be found are left out, while a presentation
// with no list at all is an error.
plv_base::Result<std::vector<std::string>, std::string> Package::slides() const {
  constexpr std::string_view kPresentation = "ppt/presentation.xml";
  PLV_TRY(root, xml(kPresentation));
  const xml::Element* list = root.child("p:sldIdLst");
  if (list == nullptr) return plv_base::fail(std::string("the presentation lists no slides"));
  std::vector<std::string> out;
  for (const xml::Element* s : list->children_named("p:sldId")) {
    const auto id = s->attr("r:id");
    if (!id) continue;
    if (auto target = rel_target(kPresentation, *id)) out.push_back(std::move(*target));
  }
  return out;
}

namespace {

// Returns 0 for an id that is missing, malformed or too large for 32 bits. The limit of ten
// characters keeps v below 10^10, so the loop cannot overflow; "4294967295" is kept and
// "4294967296" becomes 0.
std::uint32_t shape_id(std::optional<std::string_view> text) {
  if (!text || text->empty() || text->size() > 10) return 0;
  std::uint64_t v = 0;
  for (char c : *text) {
    if (!plv_base::ascii::is_digit(c)) return 0;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v > 0xFFFFFFFFull ? 0 : static_cast<std::uint32_t>(v);
}

std::string paragraph_text(const xml::Element& p) {
  std::string out;
  xml::preorder(p, [&](const xml::Element& e) {
    if (e.name == "a:t") out += e.text;
    return true;
  });
  return out;
}

}  // namespace

void Package::collect(std::string_view slide, const xml::Element& tree,
                      std::vector<SlideShape>& out) const {
  // Groups nest as deep as the file says: walked with a stack of positions,
  // document order kept.
  struct At {
    const xml::Element* parent;
    std::size_t next;
  };
  std::vector<At> stack{{&tree, 0}};
  while (!stack.empty()) {
    At& top = stack.back();
    if (top.next >= top.parent->children.size()) {
      stack.pop_back();
      continue;
    }
    // next is advanced before anything is pushed, because push_back may move the stack's storage
    // and leave top dangling. c refers to the XML tree, not the stack, so it stays valid.
    const xml::Element& c = top.parent->children[top.next++];
    if (c.name == "p:grpSp") {
      stack.push_back({&c, 0});
      continue;
    }
    if (c.name == "mc:AlternateContent") {
      // Only the first Choice is entered. The Fallback describes the same content again, and
      // walking it too would list shapes twice.
      if (const xml::Element* choice = c.child("mc:Choice")) stack.push_back({choice, 0});
      continue;
    }
    const xml::Element* nv = nullptr;
    for (const auto& k : c.children) {
      if (k.name.rfind("p:nv", 0) == 0) {
        nv = &k;
        break;
      }
    }
    const xml::Element* props = nv != nullptr ? nv->child("p:cNvPr") : nullptr;
    // Also passes over the tree's own property elements, which sit beside the shapes but have no
    // p:cNvPr where it is looked for.
    if (props == nullptr) continue;
    SlideShape s;
    s.id = shape_id(props->attr("id"));
    s.name = std::string(props->attr("name").value_or(""));
    // The tag takes two hops: the shape names a relationship of the slide, and that leads to a
    // separate part holding the tags. If any hop fails, the shape is still listed, just without
    // its tag.
    if (const xml::Element* cust = nv->find("p:custDataLst")) {
      const xml::Element* tags = cust->child("p:tags");
      const auto rid = tags != nullptr ? tags->attr("r:id") : std::nullopt;
      const auto part = rid ? rel_target(slide, *rid) : std::nullopt;
      if (part) {
        if (auto root = xml(*part); root.ok()) {
          for (const xml::Element* t : root->children_named("p:tag")) {
            if (t->attr("name") != std::optional<std::string_view>(kShapeTag)) continue;
            if (auto v = t->attr("val")) s.tag = std::string(*v);
            break;
          }
        }
      }
    }
    if (const xml::Element* body = c.child("p:txBody")) {
      std::string text;
      // A flag rather than a test for empty text, so a blank first paragraph keeps its line break:
      // "" and "b" give "\nb".
      bool first = true;
      for (const xml::Element* p : body->children_named("a:p")) {
        if (!first) text += '\n';
        first = false;
        text += paragraph_text(*p);
      }
      s.text = std::move(text);
    }
    if (c.name == "p:graphicFrame") {
      if (const xml::Element* chart = c.find("c:chart")) {
        if (auto rid = chart->attr("r:id")) s.chart = rel_target(slide, *rid);
      }
      if (const xml::Element* ole = c.find("p:oleObj")) {
        if (auto rid = ole->attr("r:id")) {
          if (auto part = rel_target(slide, *rid))
            s.ole.emplace(std::string(ole->attr("progId").value_or("")), std::move(*part));
        }
      }
    }
    out.push_back(std::move(s));
  }
}

plv_base::Result<std::vector<SlideShape>, std::string> Package::shapes(
    std::string_view slide) const {
  PLV_TRY(root, xml(slide));
  const xml::Element* csld = root.child("p:cSld");
  const xml::Element* tree = csld != nullptr ? csld->child("p:spTree") : nullptr;
  if (tree == nullptr) return plv_base::fail(std::string(slide) + " has no shape tree");
  std::vector<SlideShape> out;
  collect(slide, *tree, out);
  return out;
}

// Goes from slide to layout to master to theme. master is written as soon as the master is known,
// even if the theme is then missing, and is left alone if an earlier step fails.
std::optional<std::string> Package::theme_of(std::string_view slide, std::string* master) const {
  auto layout = rel_of_kind(slide, "slideLayout");
  if (!layout) return std::nullopt;
  auto m = rel_of_kind(*layout, "slideMaster");
  if (!m) return std::nullopt;
  if (master != nullptr) *master = *m;
  return rel_of_kind(*m, "theme");
}

std::map<std::string, std::string> Package::theme_colours(std::string_view slide) const {
  std::map<std::string, std::string> out;
  std::string master;
  const auto theme_part = theme_of(slide, &master);
  if (!theme_part) return out;
  auto theme = xml(*theme_part);
  if (!theme.ok()) return out;
  const xml::Element* scheme = theme->find("a:clrScheme");
  if (scheme == nullptr) return out;
  for (const auto& e : scheme->children) {
    std::optional<std::string_view> value;
    if (const xml::Element* rgb = e.find("a:srgbClr")) value = rgb->attr("val");
    if (!value) {
      // System colours have no fixed value, so the one last recorded in the file is used.
      if (const xml::Element* sys = e.find("a:sysClr")) value = sys->attr("lastClr");
    }
    if (!value) continue;
    const std::size_t colon = e.name.rfind(':');
    const std::string key = colon == std::string::npos ? e.name : e.name.substr(colon + 1);
    // Keys lose their namespace prefix: a:accent1 with "4472c4" becomes "accent1" and "#4472C4".
    out[key] = "#" + plv_base::ascii::upper(*value);
  }
  std::vector<std::pair<std::string, std::string>> aliases;
  auto master_xml = xml(master);
  const xml::Element* map = master_xml.ok() ? master_xml->child("p:clrMap") : nullptr;
  if (map != nullptr) {
    for (const auto& [k, v] : map->attrs) aliases.emplace_back(k, v);
  } else {
    // Used when the master cannot be read or has no colour map. Aliases are added after the scheme
    // colours because they are looked up among them; one that names a missing colour is dropped.
    aliases = {{"bg1", "lt1"}, {"tx1", "dk1"}, {"bg2", "lt2"}, {"tx2", "dk2"}};
  }
  for (const auto& [alias, name] : aliases) {
    auto it = out.find(name);
    if (it != out.end()) {
      std::string colour = it->second;
      out[alias] = std::move(colour);
    }
  }
  return out;
}

std::optional<std::string> Package::minor_font(std::string_view slide) const {
  const auto theme_part = theme_of(slide, nullptr);
  if (!theme_part) return std::nullopt;
  auto theme = xml(*theme_part);
  if (!theme.ok()) return std::nullopt;
  const xml::Element* minor = theme->find("a:minorFont");
  const xml::Element* latin = minor != nullptr ? minor->child("a:latin") : nullptr;
  if (latin == nullptr) return std::nullopt;
  if (auto face = latin->attr("typeface")) return std::string(*face);
  return std::nullopt;
}

}  // namespace plv_pptx_tc::package
