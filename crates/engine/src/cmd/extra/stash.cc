// Small JSON documents kept in hidden workbook names. The formula is text literals joined by
// "&", each at most 250 characters, the form other spreadsheet programs accept for a name
// (they refuse literals longer than 255); a single literal of any length reads as well.

#include "cmd/extra/extra.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::extra {

namespace {

constexpr std::size_t kLiteralChars = 250;

const cellwright_model::workbook::DefinedName* stash_name(const Workbook& wb,
                                                          std::string_view key) {
  for (const auto& n : wb.names)
    if (n.name == key) return &n;
  return nullptr;
}

// The text of one or more "…" literals joined by "&"; none for any other formula.
std::optional<std::string> literal_text(std::string_view f) {
  std::string out;
  std::size_t i = 0;
  if (f.empty()) return std::nullopt;
  while (true) {
    if (i >= f.size() || f[i] != '"') return std::nullopt;
    ++i;
    while (true) {
      if (i >= f.size()) return std::nullopt;
      if (f[i] == '"') {
        if (i + 1 < f.size() && f[i + 1] == '"') {
          out += '"';
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      out += f[i++];
    }
    if (i == f.size()) return out;
    if (f[i] != '&') return std::nullopt;
    ++i;
  }
}

}  // namespace

std::string stash_formula(const Json& value) {
  const std::string text = dump(value);
  std::string out;
  std::size_t chars = 0;
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 1;
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xF0) {
      n = 4;
    } else if (lead >= 0xE0) {
      n = 3;
    } else if (lead >= 0xC0) {
      n = 2;
    }
    n = std::min(n, text.size() - i);
    // A doubled quote counts as two characters of the literal and never straddles two.
    const std::size_t width = text[i] == '"' ? 2 : 1;
    if (chars + width > kLiteralChars) {
      out += "\"&\"";
      chars = 0;
    }
    if (text[i] == '"') {
      out += "\"\"";
    } else {
      out.append(text, i, n);
    }
    chars += width;
    i += n;
  }
  out += '"';
  return out;
}

Json stash_get(const Workbook& wb, std::string_view key) {
  const auto* name = stash_name(wb, key);
  if (name == nullptr || name->formula.size() > kMaxStashFormula) return Json::object();
  const auto text = literal_text(name->formula);
  if (!text) return Json::object();
  Json value = Json::parse(*text, nullptr, false);
  if (value.is_discarded()) return Json::object();
  return value;
}

Json stash_map(const Workbook& wb, std::string_view key) {
  Json value = stash_get(wb, key);
  return value.is_object() ? value : Json::object();
}

bool stash_fits(const Json& value) { return stash_formula(value).size() <= kMaxStashFormula; }

void stash_set(Workbook& wb, std::string_view key, const Json& value) {
  std::erase_if(wb.names, [&](const auto& n) { return n.name == key; });
  cellwright_model::workbook::DefinedName name;
  name.name = std::string(key);
  name.formula = stash_formula(value);
  name.hidden = true;
  wb.names.push_back(std::move(name));
}

}  // namespace cellwright_engine::cmd::extra
