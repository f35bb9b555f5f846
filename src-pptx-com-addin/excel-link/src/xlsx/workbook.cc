/*
 * Opens a workbook from bytes and reads the ranges that its links point at. open_bytes tells the
 * two file formats apart and fills one Impl from either, so the rest works on the same model and
 * name list. A link id is looked up among the defined names, the formula found there is parsed
 * into an area, and read copies that area's cells into a RangeData. read_link runs these steps in
 * order and stops at the first ReadError.
 */
#include <cinttypes>
#include <cstdio>

#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/sniff.h"
#include "impl.h"
#include "plv_base/ascii.h"

namespace plv_pptx_excel_link::xlsx {

namespace {

// A link is a defined name made of this prefix and the link id; its formula holds the linked
// range.
constexpr std::string_view kLinkPrefix = "_plvLink_";
constexpr std::string_view kOrientPrefix = "_plvOrient_";
// A chart takes at most 200 × 200 cells; a defined name may still cover a whole sheet, so
// the read stops well before the grids it would build outgrow memory.
constexpr std::uint64_t kMaxReadCells = 250000;

using range::RangeData;
using range::XValue;

// A sheet's own names arrive as "Sheet1!name" from some readers: the name is what
// follows the last "!".
std::string_view bare_name(std::string_view name) {
  const auto bang = name.rfind('!');
  return bang == std::string_view::npos ? name : name.substr(bang + 1);
}

// Prefix and id must fill the whole name, so id "ab" doesn't match "_plvLink_abc". The first match
// wins, and the pointer is good only while impl.names is unchanged.
const std::string* formula_of(const XlsxFile::Impl& impl, std::string_view prefix,
                              std::string_view id) {
  for (const auto& [name, formula] : impl.names) {
    const std::string_view bare = bare_name(name);
    if (bare.size() == prefix.size() + id.size() && bare.starts_with(prefix) &&
        bare.substr(prefix.size()) == id)
      return &formula;
  }
  return nullptr;
}

XValue value_of(const cellwright_core::value::Value& in) {
  const auto v = in.scalar();
  if (v.is_number()) return XValue::of_number(v.as_number());
  if (v.is_text()) return XValue::of_text(std::string(v.as_text()));
  if (v.is_bool()) return XValue::of_bool(v.as_bool());
  // Every kind of error cell becomes the same XValue, so which error it was is lost.
  if (v.is_error()) return XValue::error();
  return XValue::empty();
}

std::optional<std::string> fill_colour(const cellwright_model::style::Fill& fill,
                                       const cellwright_model::style::Theme& theme) {
  if (fill.pattern == cellwright_model::style::PatternType::None) return std::nullopt;
  auto rgb = fill.fg.resolve(theme);
  // The foreground is the visible colour of a solid fill; the background serves only when the
  // foreground doesn't resolve.
  if (!rgb) rgb = fill.bg.resolve(theme);
  if (!rgb) return std::nullopt;
  char out[8];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", rgb->r, rgb->g, rgb->b);
  return std::string(out);
}

}  // namespace

// These members are defined here because unique_ptr needs the complete Impl, from impl.h, to
// destroy it. A moved-from XlsxFile has no Impl and must not be queried.
XlsxFile::XlsxFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
XlsxFile::XlsxFile(XlsxFile&&) noexcept = default;
XlsxFile& XlsxFile::operator=(XlsxFile&&) noexcept = default;
XlsxFile::~XlsxFile() = default;

const std::vector<std::pair<std::string, std::string>>& XlsxFile::names() const {
  return impl_->names;
}

std::vector<std::string> XlsxFile::link_ids() const {
  std::vector<std::string> ids;
  for (const auto& entry : impl_->names) {
    const std::string_view bare = bare_name(entry.first);
    // A name that is only the prefix has no id and is skipped; "Sheet1!_plvLink_ab" gives "ab".
    if (bare.size() > kLinkPrefix.size() && bare.starts_with(kLinkPrefix))
      ids.emplace_back(bare.substr(kLinkPrefix.size()));
  }
  return ids;
}

plv_base::Result<a1::Area, ReadError> XlsxFile::link_area(std::string_view id) const {
  const std::string* formula = formula_of(*impl_, kLinkPrefix, id);
  if (!formula) return ReadError{ReadError::Kind::NoLink, {}};
  auto area = a1::parse_ref(*formula);
  if (area.ok()) return std::move(area).value();
  // A deleted reference is kept apart from other formulas that aren't a range, since
  // ReadError::message words the two differently.
  return ReadError{area.error().kind == a1::RefError::Kind::Deleted ? ReadError::Kind::RangeDeleted
                                                                    : ReadError::Kind::NotARange,
                   {}};
}

std::optional<link::Orientation> XlsxFile::orientation(std::string_view id) const {
  const std::string* formula = formula_of(*impl_, kOrientPrefix, id);
  if (!formula) return std::nullopt;
  return link::orientation_of(*formula);
}

plv_base::Result<RangeData, ReadError> XlsxFile::read(const a1::Area& area) const {
  const auto& wb = impl_->workbook;
  const cellwright_model::sheet::Sheet* sheet = nullptr;
  for (const auto& s : wb.sheets) {
    if (s && plv_base::ascii::iequal(s->name, area.sheet)) {
      sheet = s.get();
      break;
    }
  }
  if (!sheet) return ReadError{ReadError::Kind::NotARange, {}};
  const std::uint64_t rows = area.rows();
  const std::uint64_t cols = area.cols();
  // Checked before the grids are allocated: 500 × 500 cells pass, 501 × 500 (250500) don't.
  if (rows * cols > kMaxReadCells) {
    char reason[96];
    std::snprintf(reason, sizeof reason,
                  "the linked range is %" PRIu64 " × %" PRIu64 " cells, too large to read", rows,
                  cols);
    return ReadError{ReadError::Kind::Unreadable, reason};
  }
  RangeData out;
  // All three grids start at full size, so a cell the sheet lacks keeps a default XValue,
  // "General" and no colour.
  out.values.assign(rows, std::vector<XValue>(cols));
  out.formats.assign(rows, std::vector<std::string>(cols, "General"));
  out.colours.assign(rows, std::vector<std::optional<std::string>>(cols));
  for (std::uint64_t r = 0; r < rows; ++r) {
    for (std::uint64_t c = 0; c < cols; ++c) {
      const auto* cell = sheet->cells.get(static_cast<std::uint32_t>(area.first_row + r),
                                          static_cast<std::uint32_t>(area.first_col + c));
      if (!cell) continue;
      out.values[r][c] = value_of(cell->value);
      // Workbooks from open_xls carry no styles here, so their formats stay "General" and their
      // colours unset.
      if (!impl_->styled) continue;
      const auto& style = wb.styles.get(cell->style);
      if (!style.num_fmt.text().empty()) out.formats[r][c] = style.num_fmt.text();
      out.colours[r][c] = fill_colour(style.fill, wb.theme);
    }
  }
  return out;
}

plv_base::Result<std::pair<a1::Area, RangeData>, ReadError> XlsxFile::read_link(
    std::string_view id) const {
  PLV_TRY(area, link_area(id));
  PLV_TRY(data, read(area));
  // area is moved only now, after read has used it.
  return std::pair{std::move(area), std::move(data)};
}

plv_base::Result<XlsxFile, std::string> open_bytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxWorkbookBytes) return std::string("the file is larger than 64 MiB");
  auto impl = std::make_unique<XlsxFile::Impl>();
  const std::uint8_t kind = cellwright_xlsx::sniff(bytes);
  if (kind == cellwright_xlsx::kSniffCompound) {
    PLV_TRY(xls, open_xls(bytes));
    *impl = std::move(xls);
    return XlsxFile(std::move(impl));
  }
  if (kind != cellwright_xlsx::kSniffXlsx) return std::string("this is not an Excel workbook");
  cellwright_xlsx::read::Options options;
  options.threads = 1;
  // The limits on contents are multiples of the input cap, because the parts of an xlsx package
  // are compressed and can unpack to more than the file's size.
  options.package_limits.part_bytes = kMaxWorkbookBytes * 4;
  options.package_limits.package_bytes = kMaxWorkbookBytes * 8;
  auto read = cellwright_xlsx::read::read_xlsx(bytes, options);
  if (!read.ok()) return read.error().message();
  impl->workbook = std::move(read.value().workbook);
  impl->styled = true;
  for (const auto& n : impl->workbook.names) {
    std::string formula = n.formula;
    // Gives xlsx formulas the leading "=" that open_xls already writes, so link_area sees one
    // form: "Sheet1!$A$1" becomes "=Sheet1!$A$1". An empty formula stays empty.
    if (!formula.empty() && formula.front() != '=') formula.insert(formula.begin(), '=');
    impl->names.emplace_back(n.name, std::move(formula));
  }
  return XlsxFile(std::move(impl));
}

}  // namespace plv_pptx_excel_link::xlsx
