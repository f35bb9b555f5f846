/*
 * Converts between a chart document's "origin" and a Link value, and handles the texts around a
 * link: the orientation and id formulas stored in the workbook, and the paths to it. Link::of
 * reads what Link::origin writes, so the member names in the two must stay in step. The path
 * functions are a pair as well: relative_path makes the backslash text and join_relative walks it
 * from a folder again. They work on path text and never ask the disk.
 */
#include "plv_pptx_excel_link/link.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <vector>

#include "plv_base/utf8.h"
#include "plv_json/json.h"

namespace plv_pptx_excel_link::link {

namespace {

using plv_json::Value;

std::string string_or(const Value* v, std::string fallback) {
  return v && v->is_string() ? v->get<std::string>() : std::move(fallback);
}

// Empty and "." parts are dropped so that "/a/b/" and "/a/./b" give the same pieces as "/a/b". The
// root stays as a piece of its own, which relative_path compares first.
std::vector<std::string> components(const std::filesystem::path& p) {
  std::vector<std::string> out;
  for (const auto& part : p) {
    const std::string s = part.string();
    if (s.empty() || s == ".") continue;
    out.push_back(s);
  }
  return out;
}

}  // namespace

std::string_view orientation_text(Orientation o) {
  return o == Orientation::Columns ? "columns" : "rows";
}

bool is_linked(const Value& document) {
  const Value* origin = plv_json::find(document, "origin");
  const Value* type = origin ? plv_json::find(*origin, "type") : nullptr;
  return type && type->is_string() && type->get_ref<const std::string&>() == "excel";
}

std::optional<Link> Link::of(const Value& document) {
  if (!is_linked(document)) return std::nullopt;
  // The dereference relies on is_linked having just found "origin".
  const Value& origin = *plv_json::find(document, "origin");
  const Value* conn = plv_json::find(origin, "connection");
  if (!conn || !conn->is_object()) return std::nullopt;
  const Value* id = plv_json::find(*conn, "linkId");
  if (!id || !id->is_string()) return std::nullopt;
  Link l;
  l.link_id = id->get<std::string>();
  // The fallback name is built from link_id, which therefore has to be set first.
  l.defined_name =
      string_or(plv_json::find(*conn, "definedName"), std::string(kLinkNamePrefix) + l.link_id);
  l.workbook_id = string_or(plv_json::find(*conn, "workbookId"), "");
  l.path = string_or(plv_json::find(*conn, "path"), "");
  l.sheet = string_or(plv_json::find(*conn, "sheet"), "");
  l.a1 = string_or(plv_json::find(*conn, "a1"), "");
  l.fingerprint = string_or(plv_json::find(*conn, "fingerprint"), "");
  // A null or a value that is not text leaves this unset, which keeps "no relative path" apart
  // from an empty one.
  if (const Value* r = plv_json::find(*conn, "relativePath"); r && r->is_string())
    l.relative_path = r->get<std::string>();
  const Value* o = plv_json::find(*conn, "orientation");
  // Any value other than the exact text "columns", a missing one included, reads as rows.
  l.orientation = o && o->is_string() && o->get_ref<const std::string&>() == "columns"
                      ? Orientation::Columns
                      : Orientation::Rows;
  const Value* au = plv_json::find(*conn, "autoUpdate");
  l.auto_update = au && au->is_boolean() && au->get<bool>();
  if (const Value* lu = plv_json::find(origin, "lastUpdated"); lu && lu->is_string())
    l.last_updated = lu->get<std::string>();
  return l;
}

Link Link::make(std::string link_id, std::string workbook_id, std::string path, std::string sheet,
                std::string a1, Orientation orientation) {
  Link l;
  // Built before link_id is moved from in the next statement; swapped, the name would lose its id.
  l.defined_name = std::string(kLinkNamePrefix) + link_id;
  l.link_id = std::move(link_id);
  l.workbook_id = std::move(workbook_id);
  l.path = std::move(path);
  l.sheet = std::move(sheet);
  l.a1 = std::move(a1);
  l.orientation = orientation;
  return l;
}

Value Link::origin() const {
  Value conn = Value::object();
  conn["version"] = 1;
  conn["linkId"] = link_id;
  conn["workbookId"] = workbook_id;
  conn["path"] = path;
  // Written as null when absent, and Link::of reads null back as absent, so the round trip keeps
  // the difference.
  conn["relativePath"] = relative_path ? Value(*relative_path) : Value(nullptr);
  conn["definedName"] = defined_name;
  conn["sheet"] = sheet;
  conn["a1"] = a1;
  conn["orientation"] = std::string(orientation_text(orientation));
  conn["fingerprint"] = fingerprint;
  conn["autoUpdate"] = auto_update;
  Value o = Value::object();
  o["type"] = "excel";
  o["name"] = file_name(path);
  o["connection"] = std::move(conn);
  o["lastUpdated"] = last_updated ? Value(*last_updated) : Value(nullptr);
  // This outer flag is constant. The link's own setting is the one inside "connection", which is
  // where Link::of looks.
  o["autoUpdate"] = false;
  return o;
}

std::string Link::describe() const {
  std::string range;
  for (char c : a1)
    if (c != '$') range += c;
  return file_name(path) + ", " + sheet + "!" + range;
}

// The whole "origin" is replaced, so the link id, paths and fingerprint go with it and is_linked
// turns false. "seriesData" is not touched, and a document that is not an object is left as it is.
void unlink(Value& document) {
  if (!document.is_object()) return;
  Value o = Value::object();
  o["type"] = "local-spreadsheet";
  o["name"] = "";
  o["connection"] = Value::object();
  o["lastUpdated"] = nullptr;
  o["lastChecked"] = nullptr;
  o["autoUpdate"] = false;
  document["origin"] = std::move(o);
  document.erase("seriesDataColors");
}

std::string file_name(std::string_view path) {
  const std::size_t at = path.find_last_of("/\\");
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::optional<Orientation> orientation_of(std::string_view formula) {
  while (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
  while (!formula.empty() && formula.front() == '"') formula.remove_prefix(1);
  while (!formula.empty() && formula.back() == '"') formula.remove_suffix(1);
  if (formula == "rows") return Orientation::Rows;
  if (formula == "columns") return Orientation::Columns;
  return std::nullopt;
}

// Unlike orientation_of, this removes just one quote from each end, and quotes inside the id stay
// as they are.
std::optional<std::string> workbook_id_of(std::string_view formula) {
  std::string_view t = plv_base::utf8::trim_white_space(formula);
  while (!t.empty() && t.front() == '=') t.remove_prefix(1);
  t = plv_base::utf8::trim_white_space(t);
  // Three characters is the shortest quoted id. The length test also turns away a lone quote,
  // which would otherwise match as both front and back.
  if (t.size() < 3 || t.front() != '"' || t.back() != '"') return std::nullopt;
  return std::string(t.substr(1, t.size() - 2));
}

// The root locale makes the result independent of the user's language settings; under Turkish
// rules, for one, "I" would lower to a different letter.
std::string fold_case(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::string out;
  u.toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

// The shared leading pieces are skipped, each folder piece left over becomes "..", and the file's
// remaining pieces follow. From /Users/x/Decks to /Users/x/Data/Q3.xlsx three pieces match (the
// root, Users and x), which gives "..\Data\Q3.xlsx". Case is ignored when matching, but the pieces
// written keep the file's own spelling.
std::optional<std::string> relative_path(const std::filesystem::path& folder,
                                         const std::filesystem::path& file) {
  const auto from = components(folder);
  const auto to = components(file);
  if (from.empty() || to.empty()) return std::nullopt;
  if (fold_case(from[0]) != fold_case(to[0]) || !folder.has_root_directory()) return std::nullopt;
  std::size_t n = 0;
  while (n < from.size() && n < to.size() && fold_case(from[n]) == fold_case(to[n])) ++n;
  std::string out;
  const auto add = [&out](std::string_view piece) {
    if (!out.empty()) out += '\\';
    out += piece;
  };
  for (std::size_t i = n; i < from.size(); ++i) add("..");
  for (std::size_t i = n; i < to.size(); ++i) add(to[i]);
  return out;
}

std::filesystem::path join_relative(const std::filesystem::path& folder,
                                    std::string_view relative) {
  std::filesystem::path out = folder;
  // With a trailing slash, parent_path would only take off the slash, so the first ".." would fail
  // to leave the folder. Removing it here makes "/a/b/" behave like "/a/b".
  if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();  // "/a/b/"
  std::size_t start = 0;
  // The last piece sets end to the text's size and start one past it, which ends the loop. An
  // empty text makes one pass with an empty piece and returns the folder.
  while (start <= relative.size()) {
    std::size_t end = relative.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view piece = relative.substr(start, end - start);
    if (piece == "..") {
      // At the root there is no relative part left, so further ".." pieces do nothing.
      if (out.has_relative_path()) out = out.parent_path();
    } else if (!piece.empty() && piece != ".") {
      out /= std::string(piece);  // holds no separator, so never replaces the path
    }
    start = end + 1;
  }
  return out;
}

}  // namespace plv_pptx_excel_link::link
