// Cell pictures as rich values. Reading follows the chain metadata -> future metadata ->
// rich value -> relationship record -> image part; any broken link leaves the cell with the
// value stored in the file, so a damaged chain never costs more than its pictures.

#include <map>
#include <string>
#include <utility>

#include "cellwright_xlsx/richdata.h"
#include "cellwright_xlsx/xml.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::richdata {

using cellwright_model::cell::CellPicture;

namespace {

constexpr std::string_view kDecl =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kRichNs =
    "http://schemas.microsoft.com/office/spreadsheetml/2017/richdata";
// Marks the ext element that holds a record's rvb index. write puts it out as it stands, while run
// compares it without regard to case.
constexpr std::string_view kRvbUri = "{3E2802C4-A4D2-4D8B-9148-E3BE6C30E623}";
constexpr std::string_view kUnsupported =
    "some rich values are unsupported or malformed; their scalar fallbacks were retained (cell "
    "pictures may be missing)";

// Four bytes, highest first. Nothing is checked here, so the caller must know that at + 3 lies
// inside b; image_type does through its size test.
std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
         (std::uint32_t(b[at + 2]) << 8) | std::uint32_t(b[at + 3]);
}
std::uint32_t be16(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t(b[at]) << 8) | std::uint32_t(b[at + 1]);
}

// State of one read. total counts the bytes of the pictures loaded so far, and seen lets rich
// values with the same image and alt text share one picture. An error result stops the whole read,
// whereas a warning with an empty or null result costs only pictures.
struct Reader {
  read::Ctx& ctx;
  std::uint64_t total = 0;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<const CellPicture>> seen;

  void warn(std::string text) { ctx.report.warn(std::move(text)); }

  // The target of the one internal relationship of that kind; none (with a warning for an
  // external or conflicting one) otherwise.
  std::optional<std::string> part(const std::vector<package::Rel>& rels, std::string_view kind) {
    const package::Rel* first = nullptr;
    for (const package::Rel& r : rels) {
      if (r.type != kind) continue;
      // An external relationship ends the search even when an internal one was found before it.
      if (r.external) {
        warn("external " + std::string(kind) +
             " relationship is unsupported; cell pictures may be missing");
        return std::nullopt;
      }
      // Relationships whose targets are equal once normalized count as one, so a repeated entry is
      // no conflict.
      if (!first) {
        first = &r;
      } else if (package::normalize(r.target) != package::normalize(first->target)) {
        warn("conflicting " + std::string(kind) + " relationships; cell pictures may be missing");
        return std::nullopt;
      }
    }
    if (!first) return std::nullopt;
    return first->target;
  }

  // Only a too-large error goes up to the caller. A part that is absent, damaged, unparsable or
  // has another root element gives a warning and an empty optional, on which run returns no
  // pictures and the read goes on.
  Result<std::optional<xml::El>> read_xml(const std::string& name, std::string_view root) {
    auto bytes = ctx.package.read_limited(name, kMaxPartBytes);
    if (!bytes) {
      if (bytes.error().is_too_large()) return bytes.error();
      warn("missing or damaged cell-picture part " + name + ": " + bytes.error().display());
      return std::optional<xml::El>();
    }
    if (!bytes->has_value()) {
      warn("missing or damaged cell-picture part " + name + ": ");
      return std::optional<xml::El>();
    }
    auto tree = xml::parse(std::span<const std::uint8_t>(**bytes));
    if (!tree || tree->name != root) {
      warn("invalid cell-picture part " + name);
      return std::optional<xml::El>();
    }
    return std::optional<xml::El>(std::move(*tree));
  }

  // The result points into el's children, so the parsed tree must outlive it and stay unmoved; run
  // holds its trees in locals until it returns. A null el gives an empty list.
  Result<std::vector<const xml::El*>> entries(const xml::El* el, std::string_view child) {
    std::vector<const xml::El*> out;
    if (!el) return out;
    for (const xml::El& c : el->children) {
      if (c.name != child) continue;
      if (out.size() == kMaxRecords)
        return IoError::too_large("too many cell-picture metadata records");
      out.push_back(&c);
    }
    // A stated count that is unreadable or differs from the records found only warns: the records
    // themselves are used.
    if (el->attr("count")) {
      auto n = el->attr_u32("count");
      if (!n || *n != out.size())
        warn("cell-picture " + el->name + " count does not match its records");
    }
    return out;
  }

  // Missing is kept apart from Bad so that value can treat a key as optional. Bad stands for a
  // repeated key, another type, or no v at the key's position.
  enum class Key { Missing, Bad, Found };
  // The value of the key named `n`, which must be unique and of type `t`.
  Key key(const std::vector<const xml::El*>& keys, const xml::El& rv, std::string_view n,
          std::string_view t, std::string& value) {
    std::optional<std::size_t> at;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::string* name = keys[i]->attr("n");
      if (!name || *name != n) continue;
      if (at) return Key::Bad;
      at = i;
    }
    if (!at) return Key::Missing;
    const std::string* type = keys[*at]->attr("t");
    if (!type || *type != t) return Key::Bad;
    // Keys and values pair by position, counting only v children. With the keys
    // _rvRel:LocalImageIdentifier, CalcOrigin and Text and the values 0, 5 and Sky, Text is at
    // position 2 and yields Sky.
    std::size_t seen_v = 0;
    for (const xml::El& v : rv.children) {
      if (v.name != "v") continue;
      if (seen_v++ == *at) {
        value = v.text;
        return Key::Found;
      }
    }
    return Key::Bad;
  }

  // Follows one rich value through its structure, relationship record and image relationship to
  // the image bytes. Every failure gives null, for which run adds the general warning; the
  // warnings given here name the more particular causes.
  std::shared_ptr<const CellPicture> value(const xml::El& rv,
                                           const std::vector<const xml::El*>& structures,
                                           const std::vector<const xml::El*>& records,
                                           const std::vector<package::Rel>& images) {
    auto s = rv.attr_u32("s");
    if (!s || *s >= structures.size()) return nullptr;
    const xml::El& st = *structures[*s];
    const std::string* t = st.attr("t");
    if (!t || *t != "_localImage") return nullptr;
    std::vector<const xml::El*> keys;
    for (const xml::El& k : st.children)
      if (k.name == "k") keys.push_back(&k);
    std::size_t values = 0;
    for (const xml::El& v : rv.children) values += v.name == "v";
    // Since key pairs by position, a differing number of keys and values would leave it open which
    // value belongs to which key.
    if (keys.size() != values) return nullptr;

    std::string id_text;
    if (key(keys, rv, "_rvRel:LocalImageIdentifier", "i", id_text) != Key::Found) return nullptr;
    // The identifier is a zero-based position among the rel records, not a relationship id. The
    // record at that position holds the id that is then looked up among the images.
    auto index = xml::parse_u64(plv_base::utf8::trim_white_space(id_text));
    if (!index || *index >= records.size()) return nullptr;
    const std::string* rid = records[*index]->attr("id");
    if (!rid) return nullptr;
    const package::Rel* image = nullptr;
    bool twice = false;
    for (const package::Rel& r : images) {
      if (r.id != *rid) continue;
      // The search goes on after a match in order to notice an id used twice, which would make the
      // choice of image depend on file order.
      if (image)
        twice = true;
      else
        image = &r;
    }
    if (!image) return nullptr;
    if (twice || image->external || image->type != "image") {
      warn(
          "a cell picture has an external or invalid image relationship; kept its scalar fallback");
      return nullptr;
    }
    std::string alt;
    // Text is optional: when the key is missing, alt stays empty and the picture is still loaded.
    if (key(keys, rv, "Text", "s", alt) == Key::Bad) return nullptr;

    // The alt text belongs to the key because the shared CellPicture carries it. One image used
    // with two alt texts is therefore loaded twice and counts twice towards total.
    auto pair = std::make_pair(package::normalize(image->target), alt);
    if (auto it = seen.find(pair); it != seen.end()) return it->second;
    auto bytes = ctx.package.read_limited(image->target, kMaxPartBytes);
    if (!bytes || !bytes->has_value()) {
      warn("missing, damaged or oversized cell picture " + image->target + ": " +
           (bytes ? std::string() : bytes.error().display()) + "; kept its scalar fallback");
      return nullptr;
    }
    auto type = image_type(**bytes);
    if (!type) {
      warn(
          "a cell picture is not a supported PNG/JPEG or exceeds 8192 pixels per side / 16 million "
          "pixels; kept its scalar fallback");
      return nullptr;
    }
    // total never passes kMaxTotalBytes, because it grows only after this test, so the subtraction
    // cannot wrap around.
    if ((**bytes).size() > kMaxTotalBytes - total) {
      warn(
          "cell pictures exceed the 128 MiB workbook limit; remaining pictures kept their scalar "
          "fallbacks");
      return nullptr;
    }
    total += (**bytes).size();
    auto pic = std::make_shared<CellPicture>();
    pic->data = std::move(**bytes);
    pic->mime = std::string(type->content_type);
    pic->alt = std::move(alt);
    seen.emplace(std::move(pair), pic);
    return pic;
  }

  // Returns one entry for each bk of valueMetadata, in file order, with null where no picture was
  // reached. Where a needed part or relationship is missing it returns an empty list instead, and
  // only errors passed up from the package or the record limit fail the read.
  Result<Pictures> run(const std::vector<package::Rel>& wb_rels) {
    Pictures none;
    auto meta_name = part(wb_rels, "sheetMetadata");
    if (!meta_name) return none;
    auto meta_r = read_xml(*meta_name, "metadata");
    if (!meta_r) return meta_r.error();
    if (!meta_r->has_value()) return none;
    const xml::El& meta = **meta_r;

    auto types = entries(meta.child("metadataTypes"), "metadataType");
    if (!types) return types.error();
    std::optional<std::size_t> rich_type;
    for (std::size_t i = 0; i < types->size(); ++i) {
      const std::string* n = (*types)[i]->attr("name");
      if (!n || *n != "XLRICHVALUE") continue;
      if (rich_type) {
        warn("duplicate XLRICHVALUE metadata types; cell pictures were not loaded");
        return none;
      }
      // An rc element names its type by one-based position, so XLRICHVALUE as the second
      // metadataType is type 2.
      rich_type = i + 1;
    }
    if (!rich_type) return none;

    // The relationships of the workbook, the metadata part and then the data part are gathered in
    // one list, so a later part is found whichever of these refers to it.
    std::vector<package::Rel> rels = wb_rels;
    auto meta_rels = ctx.package.rels(*meta_name);
    if (!meta_rels) return meta_rels.error();
    rels.insert(rels.end(), meta_rels->begin(), meta_rels->end());
    auto data_name = part(rels, "rdRichValue");
    if (!data_name) {
      warn("missing rich-value data relationship; cell pictures were not loaded");
      return none;
    }
    auto data_rels = ctx.package.rels(*data_name);
    if (!data_rels) return data_rels.error();
    rels.insert(rels.end(), data_rels->begin(), data_rels->end());
    auto structure_name = part(rels, "rdRichValueStructure");
    auto rel_name = part(rels, "richValueRel");
    if (!structure_name || !rel_name) {
      warn("missing rich-value structure or image relationships; cell pictures were not loaded");
      return none;
    }
    auto data = read_xml(*data_name, "rvData");
    if (!data) return data.error();
    if (!data->has_value()) return none;
    auto structs = read_xml(*structure_name, "rvStructures");
    if (!structs) return structs.error();
    if (!structs->has_value()) return none;
    auto relrecs = read_xml(*rel_name, "richValueRels");
    if (!relrecs) return relrecs.error();
    if (!relrecs->has_value()) return none;
    auto images = ctx.package.rels(*rel_name);
    if (!images) return images.error();

    auto structures = entries(&**structs, "s");
    if (!structures) return structures.error();
    auto records = entries(&**relrecs, "rel");
    if (!records) return records.error();
    auto values = entries(&**data, "rv");
    if (!values) return values.error();
    Pictures by_value;
    by_value.reserve(values->size());
    for (const xml::El* rv : *values) {
      auto pic = value(*rv, *structures, *records, *images);
      // The report drops a text it already holds, so many unsupported values still show this
      // warning once.
      if (!pic) warn(std::string(kUnsupported));
      // Null entries are kept as well: rvb elements refer to rich values by position, and leaving
      // one out would shift all the later ones.
      by_value.push_back(std::move(pic));
    }

    const xml::El* future = nullptr;
    for (const xml::El& c : meta.children)
      if (c.name == "futureMetadata") {
        const std::string* n = c.attr("name");
        if (n && *n == "XLRICHVALUE") {
          future = &c;
          break;
        }
      }
    if (!future) {
      warn("missing XLRICHVALUE future metadata; cell pictures were not loaded");
      return none;
    }
    auto fbk = entries(future, "bk");
    if (!fbk) return fbk.error();
    std::vector<std::optional<std::uint32_t>> rv_of;
    rv_of.reserve(fbk->size());
    for (const xml::El* bk : *fbk) {
      std::optional<std::uint32_t> i;
      if (const xml::El* lst = bk->child("extLst"))
        for (const xml::El& ext : lst->children) {
          if (ext.name != "ext") continue;
          const std::string* uri = ext.attr("uri");
          if (!uri || !plv_base::ascii::iequal(*uri, kRvbUri)) continue;
          if (const xml::El* rvb = ext.child("rvb")) i = rvb->attr_u32("i");
          // The first ext with this uri settles the record, even if it has no rvb.
          break;
        }
      // A record without a usable index still takes its place, since the v of an rc counts these
      // bk records from zero.
      rv_of.push_back(i);
    }

    Pictures out;
    const xml::El* vm = meta.child("valueMetadata");
    if (!vm) return out;
    auto vbk = entries(vm, "bk");
    if (!vbk) return vbk.error();
    out.reserve(vbk->size());
    for (const xml::El* bk : *vbk) {
      std::shared_ptr<const CellPicture> pic;
      for (const xml::El& rc : bk->children) {
        // rich_type has a value by now, so an rc without a readable t never matches. The first rc
        // of this type decides, and later ones are not looked at.
        if (rc.name != "rc" || rc.attr_u32("t") != rich_type) continue;
        auto v = rc.attr_u32("v");
        // Both steps are range-checked, as the indexes come from the file. For v = 3 with rv_of[3]
        // = 5, the picture is by_value[5], which may itself be null.
        if (v && *v < rv_of.size() && rv_of[*v] && *rv_of[*v] < by_value.size())
          pic = by_value[*rv_of[*v]];
        break;
      }
      out.push_back(std::move(pic));
    }
    return out;
  }
};

}  // namespace

// Takes the type and size from the header bytes alone, without decoding the image. Reading and
// writing both go through it, so they accept the same pictures.
std::optional<ImageType> image_type(std::span<const std::uint8_t> b) {
  ImageType t;
  static constexpr std::uint8_t kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,
                                          0,    0,    0,    0x0D, 'I',  'H',  'D',  'R'};
  bool found = false;
  // 33 bytes are the 8-byte signature and the whole IHDR chunk: 4 of length, 4 of type, 13 of data
  // and 4 of checksum. That also puts the width at 16 and the height at 20 within bounds.
  if (b.size() >= 33 && std::equal(std::begin(kPng), std::end(kPng), b.begin())) {
    t.content_type = "image/png";
    t.ext = "png";
    t.width = be32(b, 16);
    t.height = be32(b, 20);
    found = true;
  } else if (b.size() > 2 && b[0] == 0xFF && b[1] == 0xD8) {
    // Every step moves forward by at least one byte, so a file of looping segments ends at
    // its last byte.
    std::size_t at = 2;
    while (at < b.size() && !found) {
      if (b[at] != 0xFF) return std::nullopt;
      while (at < b.size() && b[at] == 0xFF) ++at;
      if (at >= b.size()) return std::nullopt;
      const std::uint8_t m = b[at++];
      // At the end of the image or the start of its scan data no frame header has been seen, so
      // the size stays unknown.
      if (m == 0xD9 || m == 0xDA) return std::nullopt;
      // These markers stand alone, with no length after them.
      if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;
      if (at + 2 > b.size()) return std::nullopt;
      const std::uint32_t len = be16(b, at);
      // A segment's length counts its own two bytes, so less than 2 is malformed, and the segment
      // must end within the file.
      if (len < 2 || at + len > b.size()) return std::nullopt;
      // The frame headers lie in C0 to CF, but C4, C8 and CC in that range mark other segments.
      const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
      if (sof && len >= 8) {
        // After two bytes of length and one of sample precision come the height and then the
        // width. The test for a length of 8 keeps these reads inside the segment.
        t.height = be16(b, at + 3);
        t.width = be16(b, at + 5);
        t.content_type = "image/jpeg";
        t.ext = "jpeg";
        found = true;
      }
      at += len;
    }
  }
  if (!found) return std::nullopt;
  // The sides are tested before the area: an 8192 by 8192 image passes the first test, but its
  // 67,108,864 pixels fail the second.
  if (t.width < 1 || t.width > kMaxSide || t.height < 1 || t.height > kMaxSide ||
      std::uint64_t(t.width) * t.height > kMaxPixels)
    return std::nullopt;
  return t;
}

Result<Pictures> read(read::Ctx& ctx, const std::vector<package::Rel>& workbook_rels) {
  Reader r{ctx, 0, {}};
  return r.run(workbook_rels);
}

Status write(write::Out& out, write::Rels& wb_rels) {
  // Takes the pictures out of out, leaving it an empty set. list refers into gathered, which must
  // live to the end of the loop below.
  write::PicturesOut gathered = std::exchange(out.pictures, write::PicturesOut());
  const auto& list = gathered.list();
  const std::size_t n = list.size();
  if (n == 0) return ok_status();
  if (n > kMaxRecords) return IoError::too_large("too many cell pictures");
  write::Rels images;
  std::string records, values;
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const CellPicture& p = *list[i];
    total += p.data.size();
    if (p.data.size() > kMaxPartBytes || total > kMaxTotalBytes)
      return IoError::too_large("cell pictures exceed the 16 MiB image or 128 MiB workbook limit");
    auto type = image_type(p.data);
    if (!type)
      return IoError::invalid(
          "cell pictures must be PNG/JPEG with at most 8192 pixels per side and 16 million pixels");
    std::string file = "cellImage" + std::to_string(i + 1) + "." + std::string(type->ext);
    // The media part is added without a type of its own, so its extension's default type is
    // registered first.
    out.default_type(type->ext, type->content_type);
    out.part("xl/media/" + file, std::nullopt, std::string(p.data.begin(), p.data.end()));
    // Picture i gets record i here and rich value i below, and the v of that rich value is i. The
    // metadata loops further down count the same way, so all these lists must keep the order of
    // list.
    records += "<rel r:id=\"" + images.add("image", "../media/" + file) + "\"/>";
    values +=
        "<rv s=\"0\"><v>" + std::to_string(i) + "</v><v>5</v><v>" + xml::esc(p.alt) + "</v></rv>";
  }
  const std::string decl(kDecl), ns(kRichNs);
  std::string data = decl + "<rvData xmlns=\"" + ns + "\" count=\"" + std::to_string(n) + "\">" +
                     values + "</rvData>";
  std::string rels =
      decl +
      "<richValueRels "
      "xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2022/richvaluerel\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
      records + "</richValueRels>";
  // The order of the keys must match the order of the v elements written above: identifier,
  // CalcOrigin, then Text. Every rich value has s="0", this single structure.
  std::string structure =
      decl + "<rvStructures xmlns=\"" + ns +
      "\" count=\"1\"><s t=\"_localImage\"><k n=\"_rvRel:LocalImageIdentifier\" t=\"i\"/>"
      "<k n=\"CalcOrigin\" t=\"i\"/><k n=\"Text\" t=\"s\"/></s></rvStructures>";
  struct Part {
    const char* file;
    const char* type;
    const char* rel;
    std::string* text;
  } parts[] = {
      {"rdrichvalue.xml", "application/vnd.ms-excel.rdRichValue+xml",
       "http://schemas.microsoft.com/office/2017/06/relationships/rdRichValue", &data},
      {"rdrichvaluestructure.xml", "application/vnd.ms-excel.rdRichValueStructure+xml",
       "http://schemas.microsoft.com/office/2017/06/relationships/rdRichValueStructure",
       &structure},
      {"richValueRel.xml", "application/vnd.ms-excel.richvaluerel+xml",
       "http://schemas.microsoft.com/office/2022/10/relationships/richValueRel", &rels},
  };
  for (Part& p : parts) {
    // Moves the text out of data, structure or rels, so none of them can be used after this loop.
    out.part(std::string("xl/richData/") + p.file, p.type, std::move(*p.text));
    wb_rels.add_uri(p.rel, std::string("richData/") + p.file);
  }
  // Holds the ids that the rel records use. Its targets start with ../media/ because they are
  // resolved from xl/richData, where the part that owns them lies.
  out.part("xl/richData/_rels/richValueRel.xml.rels", std::nullopt, images.xml());

  const bool da = out.dynamic_arrays;
  // Serves both as the number of metadata types and as the one-based position of XLRICHVALUE,
  // which is written last: 2 after XLDAPR, else 1.
  const std::string T = da ? "2" : "1";
  std::string m =
      decl +
      "<metadata xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:rv=\"" +
      ns +
      "\" xmlns:xda=\"http://schemas.microsoft.com/office/spreadsheetml/2017/dynamicarray\">"
      "<metadataTypes count=\"" +
      T + "\">";
  if (da)
    m += "<metadataType name=\"XLDAPR\" minSupportedVersion=\"120000\" copy=\"1\" pasteAll=\"1\" "
         "pasteValues=\"1\" "
         "merge=\"1\" splitFirst=\"1\" rowColShift=\"1\" clearFormats=\"1\" clearComments=\"1\" "
         "assign=\"1\" "
         "coerce=\"1\" cellMeta=\"1\"/>";
  m +=
      "<metadataType name=\"XLRICHVALUE\" minSupportedVersion=\"120000\" copy=\"1\" pasteAll=\"1\" "
      "pasteValues=\"1\" merge=\"1\" splitFirst=\"1\" rowColShift=\"1\" clearFormats=\"1\" "
      "clearComments=\"1\" "
      "assign=\"1\" cellMeta=\"0\"/></metadataTypes>";
  if (da)
    m += "<futureMetadata name=\"XLDAPR\" count=\"1\"><bk><extLst><ext "
         "uri=\"{BDBB8CDC-FA1E-496E-A857-3C3F30C029C3}\">"
         "<xda:dynamicArrayProperties fDynamic=\"1\" "
         "fCollapsed=\"0\"/></ext></extLst></bk></futureMetadata>";
  m += "<futureMetadata name=\"XLRICHVALUE\" count=\"" + std::to_string(n) + "\">";
  for (std::size_t i = 0; i < n; ++i)
    m += "<bk><extLst><ext uri=\"" + std::string(kRvbUri) + "\"><rv:rvb i=\"" + std::to_string(i) +
         "\"/></ext></extLst></bk>";
  m += "</futureMetadata>";
  // Type 1 is XLDAPR here, as it is written first whenever da is set, and v="0" is its only future
  // metadata record.
  if (da) m += "<cellMetadata count=\"1\"><bk><rc t=\"1\" v=\"0\"/></bk></cellMetadata>";
  m += "<valueMetadata count=\"" + std::to_string(n) + "\">";
  for (std::size_t i = 0; i < n; ++i)
    m += "<bk><rc t=\"" + T + "\" v=\"" + std::to_string(i) + "\"/></bk>";
  m += "</valueMetadata></metadata>";
  out.part("xl/metadata.xml",
           "application/vnd.openxmlformats-officedocument.spreadsheetml.sheetMetadata+xml",
           std::move(m));
  wb_rels.add("sheetMetadata", "metadata.xml");
  return ok_status();
}

}  // namespace cellwright_xlsx::richdata
