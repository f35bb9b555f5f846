// The state of one save: parts, content types, shared strings, relationships, differential
// styles, cell pictures and persons.

#include <string>

#include "cellwright_xlsx/write.h"
#include "cellwright_xlsx/xml.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx {

// Chooses the workbook kind from the file extension, ignoring ASCII case. The extension is looked
// for after the last slash, so a dot in a folder name does not count: "a.xltm/book" is Xlsx. An
// unknown or absent extension also gives Xlsx.
XlsxKind XlsxKind::from_path(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) return Xlsx;
  std::string_view ext = file.substr(dot + 1);
  if (!plv_base::utf8::valid(ext) || ext.size() != 4) return Xlsx;
  std::string e(ext);
  for (char& c : e)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (e == "xlsm") return Xlsm;
  if (e == "xltx") return Xltx;
  if (e == "xltm") return Xltm;
  return Xlsx;
}

std::string_view XlsxKind::content_type() const {
  switch (v_) {
    case Xlsm: return "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
    case Xltx: return "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";
    case Xltm: return "application/vnd.ms-excel.template.macroEnabled.main+xml";
    case Xlsx: break;
  }
  return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
}

}  // namespace cellwright_xlsx

namespace cellwright_xlsx::write {

namespace {
constexpr std::string_view kRelPrefix =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Core properties belong to the package standard and have an address of their own; other short
// names are appended to the office prefix.
std::string type_uri(std::string_view short_type) {
  if (short_type == "core-properties")
    return "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
  return std::string(kRelPrefix) + std::string(short_type);
}
}  // namespace

// Returns the position of a string in the shared table, adding it when new. count_ goes up on each
// call, repeats included, while strings_ holds distinct texts: a, b, a returns 0, 1, 0 with a
// count of 3. Call it once for each use, or the count will be off.
std::uint32_t Sst::index(std::string_view text) {
  ++count_;
  auto it = index_.find(text);
  if (it != index_.end()) return it->second;
  auto id = static_cast<std::uint32_t>(strings_.size());
  strings_.emplace_back(text);
  index_.emplace(strings_.back(), id);
  return id;
}

// Appends a relationship and returns its id, numbered from rId1 by position, so entries must not
// be removed. The type must arrive already escaped, because xml() writes it as it stands; the
// target is passed plain and escaped there.
std::string Rels::push(std::string type, std::string_view target, bool external) {
  Entry e;
  e.id = "rId" + std::to_string(entries_.size() + 1);
  e.type = std::move(type);
  e.target = std::string(target);
  e.external = external;
  entries_.push_back(std::move(e));
  return entries_.back().id;
}

std::string Rels::add(std::string_view short_type, std::string_view target) {
  return push(xml::esc_attr(type_uri(short_type)), target, false);
}
std::string Rels::add_external(std::string_view short_type, std::string_view target) {
  return push(xml::esc_attr(type_uri(short_type)), target, true);
}
std::string Rels::add_uri(std::string_view uri, std::string_view target) {
  return push(xml::esc_attr(uri), target, false);
}
// For a type that is already escaped, which add_uri would escape a second time, turning &amp; into
// &amp;amp;.
std::string Rels::add_raw(std::string_view escaped_uri, std::string_view target, bool external) {
  return push(std::string(escaped_uri), target, external);
}

std::string Rels::xml() const {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const Entry& e : entries_) {
    s += "<Relationship Id=\"" + e.id + "\" Type=\"" + e.type + "\" Target=\"" +
         xml::esc_attr(e.target) + "\"";
    if (e.external) s += " TargetMode=\"External\"";
    s += "/>";
  }
  return s + "</Relationships>";
}

// The id is the style's position in list_, so the list has to be written in this order for the ids
// to hold. Equal styles share one entry.
std::uint32_t Dxfs::id(const cellwright_model::style::Style& style) {
  auto it = index_.find(style);
  if (it != index_.end()) return it->second;
  auto id = static_cast<std::uint32_t>(list_.size());
  list_.push_back(style);
  index_.emplace(style, id);
  return id;
}

// Numbers pictures from 1, since the size is taken after the append. Pictures are told apart by
// address, so two objects with equal content get two numbers. The shared pointer kept in list_
// holds the object alive, so its address cannot be reused for another picture.
std::uint32_t PicturesOut::index(
    const std::shared_ptr<const cellwright_model::cell::CellPicture>& picture) {
  auto it = index_.find(picture.get());
  if (it != index_.end()) return it->second;
  list_.push_back(picture);
  auto n = static_cast<std::uint32_t>(list_.size());
  index_.emplace(picture.get(), n);
  return n;
}

void Out::part(std::string name, std::optional<std::string_view> content_type, std::string bytes) {
  // Part names are stored without a leading slash, but the content type list needs one. This must
  // run before the name is moved from below. A part without a type of its own relies on the
  // default for its extension.
  if (content_type) overrides.emplace_back("/" + name, std::string(*content_type));
  parts.emplace_back(std::move(name), std::move(bytes));
}

void Out::default_type(std::string_view extension, std::string_view content_type) {
  defaults.emplace(std::string(extension), std::string(content_type));
}

// Gives a person's position in persons, from 0, adding the name on first use. Names are compared
// exactly, so a difference in case makes a second person.
std::uint32_t Out::person(std::string_view name) {
  auto it = person_index_.find(std::string(name));
  if (it != person_index_.end()) return it->second;
  auto id = static_cast<std::uint32_t>(persons.size());
  persons.emplace_back(name);
  person_index_.emplace(persons.back(), id);
  return id;
}

// Call this after the last part and default type have been registered, because it lists what out
// holds at that moment.
std::string content_types_xml(const Out& out) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
  for (const auto& [ext, type] : out.defaults)
    s += "<Default Extension=\"" + xml::esc_attr(ext) + "\" ContentType=\"" + xml::esc_attr(type) + "\"/>";
  for (const auto& [name, type] : out.overrides)
    s += "<Override PartName=\"" + xml::esc_attr(name) + "\" ContentType=\"" + xml::esc_attr(type) + "\"/>";
  return s + "</Types>";
}

}  // namespace cellwright_xlsx::write
