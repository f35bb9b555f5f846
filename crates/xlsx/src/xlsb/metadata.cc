/*
 * Turns the XML metadata of an XLSB package into flat lists and decides from them whether some
 * bytes are an XLSB workbook. Expat callbacks fill a shared reader state while one parse call
 * runs, and that state yields the direct children of the expected root. The content type and
 * relationship readers fetch their part from the package and pass it through that parse. The final
 * check needs both: it finds the single main document relationship, then looks up its target's
 * content type.
 */
#include <expat.h>

#include <algorithm>
#include <optional>
#include <string>

#include "cellwright_xlsx/xlsb.h"
#include "plv_base/ascii.h"

namespace cellwright_xlsx::xlsb {
namespace {

// Expat puts this character between namespace URI and local name. XML 1.0 forbids it in documents,
// so the first one found is the boundary.
constexpr char kSep = '\x01';
constexpr std::uint64_t kMetadataLimit = 1048576;
constexpr int kMaxDepth = 256;

IoError xlsb_invalid(std::string m) { return IoError::invalid("XLSB: " + std::move(m)); }

// State shared by the Expat callbacks through the user data pointer. `depth` counts the open
// elements, so a handler that sees 0 is at the root and one that sees 1 is at a direct child of
// it.
struct Reader {
  XML_Parser parser = nullptr;
  std::string ns;
  std::string root;
  int depth = 0;
  bool root_seen = false;
  std::vector<Entry> entries;
  std::optional<IoError> error;

  void fail(IoError e) {
    // The first error wins. Expat may still deliver some callbacks after a stop, such as the end
    // of an empty element, which is why the element handlers return early once `error` is set.
    if (!error) error = std::move(e);
    XML_StopParser(parser, XML_FALSE);
  }
};

void on_start(void* data, const XML_Char* name, const XML_Char** attrs) {
  auto& r = *static_cast<Reader*>(data);
  if (r.error) return;
  const std::string_view full(name);
  const auto sep = full.find(kSep);
  const std::string_view uri = sep == std::string_view::npos ? std::string_view() : full.substr(0, sep);
  const std::string_view local = sep == std::string_view::npos ? full : full.substr(sep + 1);
  const bool ours = sep != std::string_view::npos && uri == r.ns;
  // With a limit of 256, the 256th open element passes (255 + 1) and the 257th fails.
  if (r.depth + 1 > kMaxDepth) return r.fail(xlsb_invalid("package metadata is nested too deeply"));
  if (r.depth == 0) {
    if (!ours || local != r.root || r.root_seen)
      return r.fail(xlsb_invalid("invalid package metadata root"));
    // Deeper elements and children from other namespaces reach neither branch: they are counted in
    // `depth` but leave no entry.
    r.root_seen = true;
  } else if (r.depth == 1 && ours) {
    Entry e;
    e.name = std::string(local);
    for (const XML_Char** a = attrs; a[0] != nullptr; a += 2) {
      // A separator in the name means the attribute was prefixed. Unprefixed attributes belong to
      // no namespace and arrive bare, so lookups by plain key see only those.
      if (std::string_view(a[0]).find(kSep) != std::string_view::npos) continue;
      e.attrs.emplace_back(a[0], a[1]);
    }
    r.entries.push_back(std::move(e));
  }
  ++r.depth;
}

void on_end(void* data, const XML_Char*) {
  auto& r = *static_cast<Reader*>(data);
  if (r.error) return;
  if (r.depth == 0) return r.fail(xlsb_invalid("unexpected metadata end"));
  --r.depth;
}

void on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  static_cast<Reader*>(data)->fail(xlsb_invalid("DOCTYPE in package metadata is unsupported"));
}

// Entities are never expanded: a document type is refused when it starts, and any entity
// declaration that reaches the parser anyway ends the read.
void on_entity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
               const XML_Char*, const XML_Char*, const XML_Char*) {
  static_cast<Reader*>(data)->fail(xlsb_invalid("DOCTYPE in package metadata is unsupported"));
}

}  // namespace

// The view points into this entry's own strings, so the entry must outlive it. A missing attribute
// gives nullopt, which differs from one present with an empty value.
std::optional<std::string_view> Entry::attr(std::string_view key) const {
  for (const auto& [k, v] : attrs)
    if (k == key) return std::string_view(v);
  return std::nullopt;
}

Result<std::vector<Entry>> metadata(std::span<const std::uint8_t> bytes, std::string_view ns,
                                    std::string_view root) {
  Reader r;
  r.ns = std::string(ns);
  r.root = std::string(root);
  r.parser = XML_ParserCreateNS("UTF-8", kSep);
  if (r.parser == nullptr) return IoError::xml("out of memory");
  XML_SetUserData(r.parser, &r);
  XML_SetElementHandler(r.parser, on_start, on_end);
  XML_SetStartDoctypeDeclHandler(r.parser, on_doctype);
  XML_SetEntityDeclHandler(r.parser, on_entity);
  XML_SetParamEntityParsing(r.parser, XML_PARAM_ENTITY_PARSING_NEVER);
  // Parts are read whole under a 1 MiB limit, so one call fits in an int.
  const auto len = static_cast<int>(std::min<std::size_t>(bytes.size(), 1u << 30));
  const XML_Status st =
      XML_Parse(r.parser, reinterpret_cast<const char*>(bytes.data()), len, XML_TRUE);
  std::optional<IoError> xml_error;
  // A stop requested by a handler also makes the parse return an error status, so Expat's message
  // is taken only when no handler recorded its own. It must be read before the parser is freed.
  if (st == XML_STATUS_ERROR && !r.error)
    xml_error = IoError::xml(XML_ErrorString(XML_GetErrorCode(r.parser)));
  XML_ParserFree(r.parser);
  if (r.error) return *r.error;
  if (xml_error) return *xml_error;
  if (r.depth != 0 || !r.root_seen) return xlsb_invalid("incomplete package metadata");
  return std::move(r.entries);
}

Result<std::vector<Entry>> content_types(package::Package& pkg) {
  auto bytes = pkg.read_limited("[Content_Types].xml", kMetadataLimit);
  if (!bytes) return bytes.error();
  // Two layers: the outer result carries a read error, the inner one is empty when the part does
  // not exist.
  if (!*bytes) return xlsb_invalid("missing content types");
  return metadata(**bytes, kContentTypesNs, "Types");
}

Result<std::vector<package::Rel>> relationships(package::Package& pkg, std::string_view source) {
  const auto [dir, file] = package::split_dir(source);
  // Directory "xl" and file "workbook.bin" give "xl/_rels/workbook.bin.rels". With both empty the
  // name is "_rels/.rels", the relationships of the package itself.
  const std::string name = dir.empty() ? "_rels/" + file + ".rels" : dir + "/_rels/" + file + ".rels";
  auto bytes = pkg.read_limited(name, kMetadataLimit);
  if (!bytes) return bytes.error();
  if (!*bytes) return xlsb_invalid("missing relationships for " + std::string(source));
  auto entries = metadata(**bytes, kRelationshipsNs, "Relationships");
  if (!entries) return entries.error();
  static constexpr std::string_view kPrefixes[] = {
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/",
      "http://purl.oclc.org/ooxml/officeDocument/relationships/",
      "http://schemas.microsoft.com/office/2006/relationships/"};
  std::vector<package::Rel> out;
  for (const auto& e : *entries) {
    if (e.name != "Relationship") continue;
    package::Rel rel;
    auto id = e.attr("Id");
    if (!id || id->empty()) return xlsb_invalid("relationship has no ID");
    if (std::any_of(out.begin(), out.end(), [&](const auto& o) { return o.id == *id; }))
      return xlsb_invalid("duplicate relationship ID");
    rel.id = std::string(*id);
    auto type = e.attr("Type");
    if (!type) return xlsb_invalid("relationship has no type");
    // The marker stays when no prefix matches, so an unknown type cannot equal a short name like
    // "officeDocument". A known prefix followed by "worksheet" leaves just "worksheet".
    rel.type = "unsupported:" + std::string(*type);
    for (auto p : kPrefixes) {
      if (type->starts_with(p)) {
        rel.type = std::string(type->substr(p.size()));
        break;
      }
    }
    auto target = e.attr("Target");
    if (!target) return xlsb_invalid("relationship has no target");
    auto mode = e.attr("TargetMode");
    // An absent TargetMode, or any value other than exactly "External", counts as internal, and
    // the target is then resolved against the source's directory.
    rel.external = mode && *mode == "External";
    rel.target = rel.external ? std::string(*target) : package::resolve(dir, *target);
    out.push_back(std::move(rel));
  }
  return out;
}

// An Override naming the part takes precedence, and a Default for its extension is tried only when
// there is none. An Override with the wrong type therefore fails even if a Default would match.
Status check_type(const std::vector<Entry>& types, std::string_view part,
                  std::string_view expected) {
  const std::string want = package::normalize(part);
  const Entry* found = nullptr;
  for (const auto& e : types) {
    if (e.name != "Override") continue;
    auto name = e.attr("PartName");
    if (name && package::normalize(*name) == want) {
      found = &e;
      break;
    }
  }
  if (found == nullptr) {
    const auto dot = part.rfind('.');
    const std::string_view ext = dot == std::string_view::npos ? part : part.substr(dot + 1);
    for (const auto& e : types) {
      if (e.name != "Default") continue;
      auto x = e.attr("Extension");
      if (x && plv_base::ascii::iequal(*x, ext)) {
        found = &e;
        break;
      }
    }
  }
  if (found != nullptr) {
    auto ct = found->attr("ContentType");
    // The macro-enabled main type is accepted only where the plain main type is expected; other
    // comparisons are exact.
    if (ct && (*ct == expected ||
               (expected == "application/vnd.ms-excel.main" &&
                *ct == "application/vnd.ms-excel.sheet.binary.macroEnabled.main")))
      return ok_status();
  }
  return xlsb_invalid("wrong or missing content type for " + std::string(part));
}

// Every failure on the way, from opening the package to the type check, becomes a plain false and
// its error is dropped.
bool is_xlsb(std::span<const std::uint8_t> bytes) {
  auto pkg = package::Package::open(bytes);
  if (!pkg) return false;
  auto types = content_types(*pkg);
  if (!types) return false;
  auto rels = relationships(*pkg, "");
  if (!rels) return false;
  const package::Rel* doc = nullptr;
  for (const auto& r : *rels) {
    if (r.type != "officeDocument") continue;
    // A second main document relationship makes the choice ambiguous, so the answer is no.
    if (doc != nullptr) return false;
    doc = &r;
  }
  if (doc == nullptr || doc->external) return false;
  return check_type(*types, doc->target, "application/vnd.ms-excel.main").ok();
}

}  // namespace cellwright_xlsx::xlsb
