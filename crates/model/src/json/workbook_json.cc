#include <algorithm>

#include "cellwright_core/json/forms.h"
#include "cellwright_model/b64.h"
#include "cellwright_model/features_json.h"
#include "cellwright_model/sheet_json.h"
#include "cellwright_model/style_json.h"
#include "cellwright_model/workbook.h"
#include "common.h"

namespace cellwright_model::workbook {

using namespace json_common;
namespace cj = cellwright_core::json;

namespace {

// The largest workbook text read; beyond it the file is refused before parsing.
constexpr std::size_t kMaxText = std::size_t{1} << 31;

constexpr std::array<std::string_view, 3> kCalcModes = {"Automatic", "AutomaticExceptTables",
                                                        "Manual"};

void write_name(Writer& w, const DefinedName& n) {
  w.begin_object();
  key_string(w, "name", n.name);
  w.key("scope");
  if (n.scope) {
    w.uint(*n.scope);
  } else {
    w.null();
  }
  key_string(w, "formula", n.formula);
  key_string(w, "comment", n.comment);
  key_bool(w, "hidden", n.hidden);
  w.end_object();
}

bool read_name(Reader& r, DefinedName& out) {
  static constexpr FieldSpec kFields[] = {
      {"name"}, {"scope", Need::Nullable}, {"formula"}, {"comment"}, {"hidden"}};
  DefinedName n;
  if (!cj::read_struct(r, "DefinedName", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return r.read_string(n.name);
          case 1:
            return read_opt(r, n.scope,
                            [](Reader& rr, std::size_t& s) { return rr.read_u(s, "u64"); });
          case 2:
            return r.read_string(n.formula);
          case 3:
            return r.read_string(n.comment);
          default:
            return r.read_bool(n.hidden);
        }
      })) {
    return false;
  }
  out = std::move(n);
  return true;
}

void write_calc(Writer& w, const CalcSettings& c) {
  w.begin_object();
  w.key("mode");
  write_enum(w, c.mode, kCalcModes);
  key_bool(w, "iterative", c.iterative);
  key_uint(w, "max_iterations", c.max_iterations);
  key_f64(w, "max_change", c.max_change);
  key_bool(w, "precision_as_displayed", c.precision_as_displayed);
  w.end_object();
}

bool read_calc(Reader& r, CalcSettings& out) {
  static constexpr FieldSpec kFields[] = {
      {"mode"}, {"iterative"}, {"max_iterations"}, {"max_change"}, {"precision_as_displayed"}};
  CalcSettings c;
  if (!cj::read_struct(r, "CalcSettings", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return read_enum(r, c.mode, kCalcModes);
          case 1:
            return r.read_bool(c.iterative);
          case 2:
            return r.read_u(c.max_iterations, "u32");
          case 3:
            return r.read_f64(c.max_change);
          default:
            return r.read_bool(c.precision_as_displayed);
        }
      })) {
    return false;
  }
  out = c;
  return true;
}

void write_props(Writer& w, const DocProps& p) {
  w.begin_object();
  key_string(w, "title", p.title);
  key_string(w, "subject", p.subject);
  key_string(w, "author", p.author);
  key_string(w, "company", p.company);
  key_string(w, "keywords", p.keywords);
  key_string(w, "description", p.description);
  w.end_object();
}

bool read_props(Reader& r, DocProps& out) {
  static constexpr FieldSpec kFields[] = {{"title"},   {"subject"},  {"author"},
                                          {"company"}, {"keywords"}, {"description"}};
  DocProps p;
  std::string* f[] = {&p.title, &p.subject, &p.author, &p.company, &p.keywords, &p.description};
  if (!cj::read_struct(r, "DocProps", kFields, [&](std::size_t i) { return r.read_string(*f[i]); }))
    return false;
  out = std::move(p);
  return true;
}

}  // namespace

std::string Workbook::serialize() const {
  std::string out;
  // A pretty-printed cell takes about 120 bytes; growing the text by doubling would copy it
  // over and over.
  std::uint64_t cells = 0;
  for (const auto& s : sheets) cells += s ? s->cells.len() : 0;
  out.reserve(static_cast<std::size_t>(
      std::min<std::uint64_t>(cells * 128 + 65536, std::uint64_t{1} << 32)));
  Writer w(out);
  w.begin_object();
  w.key("sheets");
  w.begin_array();
  for (const auto& s : sheets) {
    if (s) sheet::write(w, *s);
  }
  w.end_array();
  w.key("names");
  w.begin_array();
  for (const DefinedName& n : names) write_name(w, n);
  w.end_array();
  w.key("styles");
  style::write(w, styles);
  w.key("theme");
  style::write(w, theme);
  w.key("date_system");
  cj::write(w, date_system);
  w.key("calc");
  write_calc(w, calc);
  key_uint(w, "active_sheet", active_sheet);
  w.key("props");
  write_props(w, props);
  key_bool(w, "protected_structure", protected_structure);
  if (structure_password) {
    w.key("structure_password");
    password::write(w, *structure_password);
  }
  w.key("custom_lists");
  w.begin_array();
  for (const auto& list : custom_lists) string_list(w, list);
  w.end_array();
  w.key("cell_styles");
  w.begin_array();
  for (const auto& [name, st] : cell_styles) {
    w.begin_array();
    w.string(name);
    style::write(w, st);
    w.end_array();
  }
  w.end_array();
  w.key("vba_project");
  if (vba_project) {
    w.string(b64::encode(*vba_project));
  } else {
    w.null();
  }
  if (csv_delimiter) key_uint(w, "csv_delimiter", static_cast<unsigned char>(*csv_delimiter));
  w.end_object();
  out.push_back('\n');
  return out;
}

std::variant<Workbook, cellwright_core::json::Error> Workbook::deserialize(std::string_view text) {
  if (text.size() > kMaxText) {
    cellwright_core::json::Error e;
    e.message = "the workbook text is larger than 2 GiB";
    e.has_position = false;
    return e;
  }
  static constexpr FieldSpec kFields[] = {{"sheets"},
                                          {"names"},
                                          {"styles"},
                                          {"theme"},
                                          {"date_system"},
                                          {"calc"},
                                          {"active_sheet"},
                                          {"props"},
                                          {"protected_structure"},
                                          {"structure_password", Need::Default},
                                          {"custom_lists"},
                                          {"cell_styles"},
                                          {"vba_project", Need::Default},
                                          {"csv_delimiter", Need::Default}};
  Reader r(text);
  Workbook wb;
  wb.sheets.clear();
  const bool ok = cj::read_struct(r, "Workbook", kFields, [&](std::size_t i) -> bool {
    switch (i) {
      case 0:
        return cj::read_list(r, wb.sheets, [](Reader& rr, std::shared_ptr<sheet::Sheet>& s) {
          auto sh = std::make_shared<sheet::Sheet>("");
          if (!sheet::read(rr, *sh)) return false;
          s = std::move(sh);
          return true;
        });
      case 1:
        return cj::read_list(r, wb.names, read_name);
      case 2:
        return style::read(r, wb.styles);
      case 3:
        return style::read(r, wb.theme);
      case 4:
        return cj::read(r, wb.date_system);
      case 5:
        return read_calc(r, wb.calc);
      case 6:
        return r.read_u(wb.active_sheet, "u64");
      case 7:
        return read_props(r, wb.props);
      case 8:
        return r.read_bool(wb.protected_structure);
      case 9:
        return read_opt(r, wb.structure_password, [](Reader& rr, password::PasswordHash& h) {
          return password::read(rr, h);
        });
      case 10:
        return cj::read_list(r, wb.custom_lists, cj::read_string_list);
      case 11:
        return cj::read_list(r, wb.cell_styles,
                             [](Reader& rr, std::pair<std::string, style::Style>& p) {
                               return cj::read_pair(
                                   rr, [&](Reader& x) { return x.read_string(p.first); },
                                   [&](Reader& x) { return style::read(x, p.second); });
                             });
      case 12:
        return read_opt(r, wb.vba_project, [](Reader& rr, std::vector<std::uint8_t>& bytes) {
          std::string_view t;
          if (!rr.read_string_view(t)) return false;
          auto decoded = b64::decode(t);
          if (!decoded) return rr.fail("invalid base64");
          bytes = std::move(*decoded);
          return true;
        });
      default:
        return read_opt(r, wb.csv_delimiter, [](Reader& rr, char& c) {
          std::uint8_t b = 0;
          if (!rr.read_u(b, "u8")) return false;
          c = static_cast<char>(b);
          return true;
        });
    }
  });
  if (!ok || !r.finish()) return r.error();
  wb.styles.rebuild_index();
  if (wb.active_sheet >= wb.sheets.size())
    wb.active_sheet = wb.sheets.empty() ? 0 : wb.sheets.size() - 1;
  return wb;
}

}  // namespace cellwright_model::workbook
