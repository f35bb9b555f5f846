// The streamed row callback: row properties, cell values, formulas and styles straight into
// the sheet being built.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <string>
#include <unordered_map>

#include "../package/parallel.h"
#include "cellwright_core/cell_ref.h"
#include "cellwright_core/date.h"
#include "cellwright_formula/adjust.h"
#include "cellwright_formula/parser.h"
#include "cellwright_formula/shared_tree.h"
#include "cellwright_xlsx/fmla.h"
#include "cellwright_xlsx/sheet_read.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::sheet_read {

using cellwright_core::value::CellError;
using cellwright_core::value::Value;
using cellwright_formula::ast::Expr;
using cellwright_model::cell::Cell;
using cellwright_model::cell::FileForm;
using cellwright_model::cell::Formula;
using cellwright_model::cell::FormulaRef;

namespace {

constexpr std::string_view kWarnNumbers = "some numeric cells could not be read";
constexpr std::string_view kWarnDates = "some date cells could not be read";
constexpr std::string_view kWarnShared = "some cells refer to missing shared strings";
constexpr std::string_view kWarnPictureFormula =
    "formula-generated cell pictures were imported as static pictures; their formulas were not "
    "retained";
constexpr std::string_view kWarnMetadata =
    "some cells have unsupported or missing value metadata; kept their scalar fallback (cell "
    "pictures may be missing)";
constexpr std::string_view kWarnExternal =
    "formulas that refer to other workbooks were replaced by their saved values";
constexpr std::string_view kWarnDataTable =
    "what-if data tables are not supported; kept their values";
constexpr std::string_view kWarnMaster =
    "a shared formula refers to a missing master cell; kept the cached value";

// Texts longer than this are seldom repeated: they are not looked up.
constexpr std::size_t kMaxInternedLength = 64;
static_assert(kMaxInternedLength <= 0xFF, "a slot keeps a text's length in a byte");

std::uint64_t count_nodes(const Expr& e) {
  std::uint64_t n = 0;
  e.walk([&n](const Expr&) { ++n; });
  return n;
}

// The text without surrounding white space. Texts of positions and numbers seldom have any:
// one that begins and ends with a printable ASCII character is its own trimmed text, without
// decoding its ends.
std::string_view trimmed(std::string_view text) {
  const auto bare = [](char c) { return c > ' ' && c < 0x7F; };
  if (!text.empty() && bare(text.front()) && bare(text.back())) return text;
  return plv_base::utf8::trim_white_space(text);
}

// A cell's type of one letter as that letter, none as 'n' (a number's), any other as '\0'. Every
// cell's type is asked after, where comparing it with each name made a library call or more.
char type_letter(const CellView& c) {
  if (!c.t) return 'n';
  const std::string_view t = *c.t;
  return t.size() == 1 ? t[0] : '\0';
}

// A number cell's text: empty, not a number, or the number (a negative zero as 0).
CellView::Number read_number(std::string_view raw, double& out) {
  std::string_view t = trimmed(raw);
  if (t.empty()) return CellView::Number::Empty;
  auto v = xml::parse_f64(t);
  if (!v) return CellView::Number::Bad;
  out = *v == 0 ? 0.0 : *v;
  return CellView::Number::Read;
}

Value number_value(read::Ctx& ctx, CellView::Number kind, double number) {
  if (kind == CellView::Number::Bad) ctx.report.warn(kWarnNumbers);
  return kind == CellView::Number::Read ? Value::number(number) : Value();
}

// The cell an `r` attribute names: the whole trimmed text an A1 reference.
bool read_position(std::string_view text, std::uint32_t& row, std::uint32_t& col) {
  // Writers spell every position as capitals and digits alone, which read here in one pass;
  // any other spelling, or a position off the grid, is the general reader's.
  std::size_t i = 0;
  std::uint32_t letters = 0, digits = 0;
  for (; i < text.size() && i < 3 && text[i] >= 'A' && text[i] <= 'Z'; ++i)
    letters = letters * 26 + static_cast<std::uint32_t>(text[i] - 'A' + 1);
  const std::size_t split = i;
  for (; i < text.size() && i - split < 7 && text[i] >= '0' && text[i] <= '9'; ++i)
    digits = digits * 10 + static_cast<std::uint32_t>(text[i] - '0');
  if (split > 0 && i > split && i == text.size() && letters <= cellwright_core::addr::kColCount &&
      digits >= 1 && digits <= cellwright_core::addr::kRowCount) {
    row = digits - 1, col = letters - 1;
    return true;
  }
  auto ref = cellwright_core::addr::parse_a1_prefix(trimmed(text));
  if (!ref || !ref->rest.empty()) return false;
  row = ref->row, col = ref->col;
  return true;
}

bool name_char(char c) {
  return plv_base::ascii::is_alnum(c) || c == '_' || c == '.' || c == '\\' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Whether a formula as the file writes it names another workbook: "[1]Sheet1!A1",
// "'[2]My sheet'!A1" or "[1]!Name", the book given by its index in the external links. Text
// literals and the brackets of structured references are skipped.
bool names_external_book(std::string_view f) {
  const auto book_index = [&](std::size_t i) {
    std::size_t j = i + 1;
    while (j < f.size() && plv_base::ascii::is_digit(f[j])) ++j;
    return j > i + 1 && j < f.size() && f[j] == ']';
  };
  for (std::size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    if (c == '"') {
      for (++i; i < f.size(); ++i) {
        if (f[i] != '"') continue;
        if (i + 1 < f.size() && f[i + 1] == '"') {
          ++i;
          continue;
        }
        break;
      }
    } else if (c == '\'') {
      if (i + 1 < f.size() && f[i + 1] == '[' && book_index(i + 1)) return true;
      for (++i; i < f.size(); ++i) {
        if (f[i] != '\'') continue;
        if (i + 1 < f.size() && f[i + 1] == '\'') {
          ++i;
          continue;
        }
        break;
      }
    } else if (c == '[') {
      if ((i == 0 || !name_char(f[i - 1])) && book_index(i)) return true;
      // A structured reference: skip to its closing bracket.
      int depth = 0;
      for (; i < f.size(); ++i) {
        if (f[i] == '\'' && i + 1 < f.size()) {
          ++i;  // an escaped bracket or quote inside a column name
        } else if (f[i] == '[') {
          ++depth;
        } else if (f[i] == ']' && --depth == 0) {
          break;
        }
      }
    }
  }
  return false;
}

// What a formula counts against the read's budget: the nodes of its tree, its own or the
// shared one (whose text is not printed for it), else an eighth of its text.
std::uint64_t budget_nodes(const Formula& f) {
  if (const auto& e = f.cached_expr()) return count_nodes(*e);
  if (const auto& e = f.shared_expr()) return count_nodes(*e);
  return 1 + f.text().size() / 8;
}

// A formula made while reading; its tree counts against the read's budget. Every formula of
// a file keeps the form it was stored in (see FileForm).
Result<FormulaRef> make_formula(read::Ctx& ctx, Formula f, FileForm form) {
  f = std::move(f).with_file_form(form);
  if (Status s = ctx.budget.add_formula_nodes(budget_nodes(f)); !s) return s.error();
  return FormulaRef::make(std::move(f));
}

// The spans of the tree's relative row and column parts.
void relative_spans(const Expr& tree, RelativeSpan& rows, RelativeSpan& cols) {
  const auto note = [](RelativeSpan& span, bool absolute, std::uint32_t at) {
    if (absolute) return;
    if (!span.any) {
      span = RelativeSpan{true, at, at};
      return;
    }
    span.low = std::min<std::int64_t>(span.low, at);
    span.high = std::max<std::int64_t>(span.high, at);
  };
  tree.walk([&](const Expr& node) {
    if (node.kind != cellwright_formula::ast::Kind::Ref || !node.ref) return;
    const cellwright_formula::ast::RefArea& a = node.ref->area;
    using AreaKind = cellwright_formula::ast::RefArea::Kind;
    switch (a.kind) {
      case AreaKind::Area:
        note(rows, a.b.row_abs, a.b.row);
        note(cols, a.b.col_abs, a.b.col);
        [[fallthrough]];
      case AreaKind::Cell:
        note(rows, a.a.row_abs, a.a.row);
        note(cols, a.a.col_abs, a.a.col);
        break;
      case AreaKind::Rows:
        note(rows, a.first_abs, a.first);
        note(rows, a.last_abs, a.last);
        break;
      case AreaKind::Cols:
        note(cols, a.first_abs, a.first);
        note(cols, a.last_abs, a.last);
        break;
    }
  });
}

// Whether a follower at (row, col) takes its master's shared tree at a moved origin: the
// master keeps one, and no relative reference moved there leaves the grid (one that would
// becomes #REF! in the shifted copy instead).
bool moves_whole(const SharedMaster& m, std::uint32_t row, std::uint32_t col) {
  if (!m.expr || !m.formula || !m.formula->shared_expr()) return false;
  return m.rows.fits(std::int64_t{row} - m.row, cellwright_core::addr::kRowCount) &&
         m.cols.fits(std::int64_t{col} - m.col, cellwright_core::addr::kColCount);
}

// Formulas parsed per thread at least, so that a small sheet starts no threads; and the most
// kept waiting, which bounds the texts held and lets a damaged file keep the rows before it.
constexpr std::size_t kMinPerThread = 2048;
constexpr std::size_t kMaxPending = 1 << 15;

bool iequal_at(std::string_view s, std::size_t i, std::string_view word) {
  return s.size() - i >= word.size() && plv_base::ascii::iequal(s.substr(i, word.size()), word);
}

// A formula text that does not parse (one that names another workbook), moved as a shared
// formula's follower by (dr, dc): each relative row and column of its A1 references moves;
// texts, quoted names, sheet and book names and bracketed parts stay. None when a reference
// would leave the grid.
std::optional<std::string> shift_text_refs(std::string_view f, std::int64_t dr, std::int64_t dc) {
  const auto word = [](char c) {
    return plv_base::ascii::is_alnum(c) || c == '_' || c == '.' || c == '$' || c == '\\';
  };
  std::string out;
  out.reserve(f.size());
  std::size_t i = 0;
  while (i < f.size()) {
    const char c = f[i];
    if (c == '"' || c == '\'') {
      // A text or a quoted name, its doubled quotes included.
      std::size_t j = i + 1;
      while (j < f.size()) {
        if (f[j] == c && j + 1 < f.size() && f[j + 1] == c) {
          j += 2;
        } else if (f[j] == c) {
          ++j;
          break;
        } else {
          ++j;
        }
      }
      out.append(f.substr(i, j - i));
      i = j;
      continue;
    }
    if (c == '[') {
      std::size_t j = i, depth = 0;
      while (j < f.size()) {
        if (f[j] == '[') ++depth;
        if (f[j] == ']' && --depth == 0) {
          ++j;
          break;
        }
        ++j;
      }
      out.append(f.substr(i, j - i));
      i = j;
      continue;
    }
    if (!word(c) || (i > 0 && word(f[i - 1]))) {
      out += c;
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < f.size() && word(f[j])) ++j;
    const std::string_view token = f.substr(i, j - i);
    const char next = j < f.size() ? f[j] : '\0';
    auto a1 = cellwright_core::addr::parse_a1_prefix(token);
    if (next == '!' || next == '(' || !a1 || !a1->rest.empty()) {
      out.append(token);
    } else {
      const std::int64_t row = a1->row + (a1->row_absolute ? 0 : dr);
      const std::int64_t col = a1->col + (a1->col_absolute ? 0 : dc);
      if (row < 0 || col < 0 || row > cellwright_core::addr::kMaxRow ||
          col > cellwright_core::addr::kMaxCol)
        return std::nullopt;
      out += a1->col_absolute ? "$" : "";
      out += cellwright_core::addr::col_to_letters(static_cast<std::uint32_t>(col));
      out += a1->row_absolute ? "$" : "";
      out += std::to_string(row + 1);
    }
    i = j;
  }
  return out;
}

// A formula of the kind that is parsed with others, neither an array, a shared nor a data
// table formula.
bool plain_kind(const CellView& c) {
  return !c.f_t || (*c.f_t != "array" && *c.f_t != "shared" && *c.f_t != "dataTable");
}

// A pending formula's text is non-empty once the file's "=" is taken off.
bool has_body(std::string_view text) { return !text.empty() && text != "="; }

FormulaBatch parse_batch(std::vector<PendingFormula> cells, std::size_t threads) {
  FormulaBatch b;
  b.cells = std::move(cells);
  const std::size_t n = b.cells.size();
  b.parsed.resize(n);
  const std::size_t parts =
      std::max<std::size_t>(1, std::min<std::size_t>(threads, n / kMinPerThread));
  // A part that fails (a failed allocation) comes back to the reader instead of ending the
  // process from a helper thread.
  package::run_on_threads(parts, static_cast<unsigned>(parts),
                          [&b, n, parts](std::size_t part, std::size_t) {
                            FormulaParser parser;
                            for (std::size_t i = n * part / parts; i < n * (part + 1) / parts; ++i)
                              b.parsed[i] = parser.parse(b.cells[i].col, b.cells[i].text);
                          });
  return b;
}

Status store_batch(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet, FormulaBatch& b) {
  for (std::size_t i = 0; i < b.cells.size(); ++i) {
    if (Status s = ctx.budget.add_formula_nodes(b.parsed[i].nodes); !s) return s;
    PendingFormula& p = b.cells[i];
    sheet.cells.set(p.row, p.col,
                    Cell(std::move(p.value), std::move(b.parsed[i].formula), p.style));
  }
  return ok_status();
}

Status store_parsing(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet, RowState& st) {
  if (!st.parsing.valid()) return ok_status();
  FormulaBatch b = st.parsing.get();
  return store_batch(ctx, sheet, b);
}

}  // namespace

// A plain formula as the file writes it, parsed: the file's spelling parses directly unless a
// name carries the parameter prefix (or a second "=" leads), which the file's own conversion
// mends first. The result is Formula::create's; a formula keeping a shared tree counts that
// tree's nodes against the budget, once per formula, without its text being printed.
ParsedFormula FormulaParser::parse(std::uint32_t col, std::string_view text) {
  Column& c = columns_[col];
  std::string_view body = text;
  if (!body.empty() && body.front() == '=') body.remove_prefix(1);
  bool convert = !body.empty() && body.front() == '=';
  for (std::size_t i = body.find('.'); !convert && i != std::string_view::npos;
       i = body.find('.', i + 1))
    convert = i >= 5 && iequal_at(body, i - 5, "_xlpm.");
  ParsedFormula p;
  if (!convert) {
    if (auto shared = c.pattern.parse(body)) {
      if (c.counted != shared->tree.get()) {
        c.counted = shared->tree.get();
        c.nodes = count_nodes(*shared->tree);
      }
      p.nodes = c.nodes;
      p.formula = FormulaRef::make(
          Formula::from_shared({std::move(shared->tree), shared->origin.row, shared->origin.col})
              .with_file_form(FileForm::Plain));
      return p;
    }
  }
  Formula f = convert ? Formula::create(fmla::from_file(text)) : Formula::create(body);
  p.nodes = budget_nodes(f);
  p.formula = FormulaRef::make(std::move(f).with_file_form(FileForm::Plain));
  return p;
}

void read_ahead(std::span<RowView> rows, FormulaParser* formulas) {
  for (RowView& row : rows) {
    for (CellView& c : row.cells) {
      c.ahead = true;
      c.placed = !c.r || read_position(*c.r, c.row, c.col);
      if (c.s) c.style_index = xml::parse_u32(*c.s);
      if (c.v && type_letter(c) == 'n') c.number_kind = read_number(*c.v, c.number);
      if (formulas && c.has_f && plain_kind(c) && !c.vm) {
        const std::string_view text = plv_base::utf8::trim_white_space(c.f);
        if (has_body(text)) {
          row.formulas.push_back(formulas->parse(c.col, text));
          c.formula = static_cast<std::uint32_t>(row.formulas.size());
        }
      }
    }
  }
}

Status settle_formulas(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet, RowState& st) {
  if (Status s = store_parsing(ctx, sheet, st); !s) return s;
  if (st.pending.empty()) return ok_status();
  FormulaBatch b = parse_batch(std::move(st.pending), ctx.threads);
  st.pending.clear();
  return store_batch(ctx, sheet, b);
}

Status hand_off_formulas(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet, RowState& st) {
  if (ctx.threads <= 1) return settle_formulas(ctx, sheet, st);
  if (Status s = store_parsing(ctx, sheet, st); !s) return s;
  // The reading thread is one of the read's threads; the parsers take the others.
  st.parsing = std::async(std::launch::async,
                          [cells = std::move(st.pending), threads = ctx.threads - 1]() mutable {
                            return parse_batch(std::move(cells), threads);
                          });
  st.pending.clear();
  return ok_status();
}

std::optional<double> parse_iso_datetime(std::string_view text, bool date1904) {
  std::string_view s = text;
  while (!s.empty() && s.back() == 'Z') s.remove_suffix(1);
  if (s.empty()) return 0.0;
  std::string_view date, time;
  bool has_date = false, has_time = false;
  if (std::size_t t = s.find('T'); t != std::string_view::npos) {
    date = s.substr(0, t), time = s.substr(t + 1);
    has_date = !date.empty(), has_time = !time.empty();
  } else if (s.find(':') != std::string_view::npos) {
    time = s, has_time = true;
  } else {
    date = s, has_date = true;
  }
  double serial = 0;
  if (has_date) {
    std::int64_t ymd[3];
    std::size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
      if (pos > date.size()) return std::nullopt;
      std::size_t dash = date.find('-', pos);
      std::string_view piece =
          date.substr(pos, dash == std::string_view::npos ? std::string_view::npos : dash - pos);
      // Only digits with an optional "+": parse_i64 would also take a sign and white space.
      std::string_view digits = piece;
      if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
      if (digits.empty()) return std::nullopt;
      for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
      auto v = xml::parse_i64(piece);
      if (!v) return std::nullopt;
      ymd[k] = *v;
      if (dash == std::string_view::npos) {
        if (k < 2) return std::nullopt;
        pos = date.size() + 1;
      } else {
        pos = dash + 1;
      }
    }
    if (ymd[1] < 1 || ymd[1] > 12 || ymd[2] < 1 || ymd[2] > 31) return std::nullopt;
    auto sys = date1904 ? cellwright_core::date::DateSystem::D1904
                        : cellwright_core::date::DateSystem::D1900;
    // A file's date is the calendar year it names: DATE's reading of a year below 1900 as that
    // many years after 1900 is not for it. 1899-12-30, the day Excel's pivot caches put a bare
    // time of day on, and 1899-12-31 are the 1900 system's day 0 (openpyxl's reading of
    // both); an earlier day is no date of the workbook rather than a day of the 38th century.
    std::optional<double> v;
    if (ymd[0] >= 1900)
      v = cellwright_core::date::serial_from_ymd(sys, ymd[0], ymd[1], ymd[2]);
    else if (!date1904 && ymd[0] == 1899 && ymd[1] == 12 && ymd[2] >= 30)
      v = cellwright_core::date::serial_from_ymd(sys, 1900, 1, 0);
    if (!v) return std::nullopt;
    serial = *v;
  }
  if (has_time) {
    std::string_view t = time.substr(0, time.find('+'));
    double part[3] = {0, 0, 0};
    std::size_t pos = 0;
    for (int k = 0; k < 3 && pos <= t.size(); ++k) {
      std::size_t colon = t.find(':', pos);
      std::string_view piece =
          t.substr(pos, colon == std::string_view::npos ? std::string_view::npos : colon - pos);
      auto v = xml::parse_f64(piece);
      if (!v) return std::nullopt;
      part[k] = *v;
      pos = colon == std::string_view::npos ? t.size() + 1 : colon + 1;
    }
    if (!(part[0] >= 0 && part[0] < 24) || !(part[1] >= 0 && part[1] < 60) ||
        !(part[2] >= 0 && part[2] < 61))
      return std::nullopt;
    serial += (part[0] * 3600 + part[1] * 60 + part[2]) / 86400;
  }
  return serial;
}

Interner::Slot& Interner::slot_of(std::string_view s, std::size_t hash) {
  const std::size_t mask = slots_.size() - 1;
  const auto tag = static_cast<std::uint32_t>(hash);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (!slot.text) return slot;
    if (slot.hash != tag || slot.size != s.size()) continue;
    if (s.size() <= kHead ? std::memcmp(slot.head, s.data(), s.size()) == 0 : *slot.text == s)
      return slot;
  }
}

void Interner::grow() {
  std::vector<Slot> old =
      std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(64, 2 * slots_.size())));
  // A slot's kept hash is the low half of its text's, which places it as the whole hash
  // would while the table has at most 2^32 slots; its texts are distinct, so it goes to the
  // first free slot from there, without hashing or comparing its text again.
  const std::size_t mask = slots_.size() - 1;
  const bool kept_hash_places = mask <= 0xFFFFFFFFu;
  for (Slot& slot : old) {
    if (!slot.text) continue;
    std::size_t i =
        (kept_hash_places ? slot.hash : std::hash<std::string_view>{}(*slot.text)) & mask;
    while (slots_[i].text) i = (i + 1) & mask;
    slots_[i] = std::move(slot);
  }
}

template <class Text>
Value Interner::intern(std::string_view key, Text&& s) {
  if (key.size() > kMaxInternedLength) return Value::text(std::forward<Text>(s));
  if (slots_.empty()) grow();
  const std::size_t hash = std::hash<std::string_view>{}(key);
  Slot& slot = slot_of(key, hash);
  if (slot.text) return Value::text(slot.text);
  auto p = std::make_shared<const std::string>(std::forward<Text>(s));
  if (used_ < max_entries_) {
    slot.hash = static_cast<std::uint32_t>(hash);
    slot.size = static_cast<std::uint8_t>(p->size());
    std::memcpy(slot.head, p->data(), std::min(p->size(), kHead));
    slot.text = p;
    if (++used_ * 2 > slots_.size()) grow();
  }
  return Value::text(std::move(p));
}

Value Interner::text(std::string_view s) { return intern(s, s); }

Value Interner::text(std::string&& s) { return intern(s, std::move(s)); }

Status read_row(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet, RowState& st,
                const xml::El& row_el) {
  RowView view;
  std::vector<std::string> texts;
  view_row(row_el, view, texts);
  // Only rows of such texts come this way: the row scanner hands over any inline text that is
  // more than plain pieces.
  for (const xml::El& c : row_el.children)
    if (const xml::El* is = c.name == "c" ? c.child("is") : nullptr) {
      if (std::any_of(is->children.begin(), is->children.end(),
                      [](const xml::El& r) { return r.name == "r" && r.child("rPr"); }))
        ++st.rich_inline;
      if (is->child("rPh")) ++st.phonetic_inline;
    }
  return read_row(ctx, sheet, st, view);
}

namespace {

// A text cell's value (an inline string, or a formula's text result), none without a text.
std::optional<Value> text_value(const CellView& c, Interner& texts) {
  if (*c.t == "inlineStr" && c.is) return texts.text(*c.is);
  if (c.v) return texts.text(xml::decode_xstring(*c.v));
  return std::nullopt;
}

// A date cell's value, none when its text is not a date (which the reader warns of).
std::optional<Value> date_value(const read::Ctx& ctx, std::string_view raw) {
  const std::string_view d = plv_base::utf8::trim_white_space(raw);
  const std::optional<double> serial = parse_iso_datetime(d, ctx.date1904);
  if (!serial) {
    if (d.empty()) return Value();
    return std::nullopt;
  }
  if (!std::isfinite(*serial)) return Value::error(CellError::Num);
  return Value::number(*serial == 0 ? 0.0 : *serial);
}

// A row element's row with its line properties stored, or none when the row is dropped.
// `row_style` is the row's style when it has one.
std::optional<std::uint32_t> read_row_line(
    read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet, RowState& st, const RowView& row_el,
    std::optional<cellwright_model::style::StyleId>& row_style) {
  const auto as_f64 = [](const std::optional<std::string_view>& a) {
    return a ? xml::parse_f64(*a) : std::nullopt;
  };
  const auto as_u32 = [](const std::optional<std::string_view>& a) {
    return a ? xml::parse_u32(*a) : std::nullopt;
  };
  const auto is_true = [](const std::optional<std::string_view>& a) {
    return a && xml::parse_bool(*a) == true;
  };
  using cellwright_core::addr::kRowCount;
  st.rows_seen += 1;
  std::uint32_t row;
  if (row_el.r) {
    auto v = xml::parse_u32(*row_el.r);
    if (v && *v == 0) {
      st.dropped += 1;
      return std::nullopt;
    }
    row = v ? *v - 1 : st.next_row;
  } else {
    row = st.next_row;
  }
  if (row >= kRowCount) {
    st.dropped += 1;
    return std::nullopt;
  }
  st.next_row = row + 1;

  // Row properties.
  cellwright_model::features::LineInfo line;
  bool store_line = false;
  if (row_el.ht) {
    auto ht = as_f64(row_el.ht);
    bool valid = ht && *ht > 0;
    float px = valid ? static_cast<float>(std::min(*ht, 409.5) * 4.0 / 3.0) : 0.0f;
    if (is_true(row_el.custom_height)) {
      line.size = px;
      line.custom = true;
      store_line = true;
    } else if (std::fabs(px - sheet.default_row_height) > 0.5) {
      line.size = px;
      store_line = true;
    }
  }
  line.hidden = is_true(row_el.hidden);
  line.collapsed = is_true(row_el.collapsed);
  line.outline = static_cast<std::uint8_t>(
      std::min<std::uint32_t>(as_u32(row_el.outline_level).value_or(0), 7));
  if (is_true(row_el.custom_format)) {
    if (auto s = as_u32(row_el.s)) {
      line.style = *s < ctx.style_ids.size() ? ctx.style_ids[*s] : 0;
      row_style = line.style;
      store_line = true;
    }
  }
  if (line.hidden || line.collapsed || line.outline > 0) store_line = true;
  if (store_line) sheet.rows[row] = line;
  return row;
}

// The cells of a row element read one by one into the sheet.
Status read_cells(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet, RowState& st,
                  const RowView& row_el, std::uint32_t row,
                  std::optional<cellwright_model::style::StyleId> row_style) {
  const auto as_u32 = [](const std::optional<std::string_view>& a) {
    return a ? xml::parse_u32(*a) : std::nullopt;
  };
  using cellwright_core::addr::kColCount;
  using cellwright_core::addr::kRowCount;
  std::uint32_t next_col = 0;
  for (const CellView& c : row_el.cells) {
    // Position.
    std::uint32_t r = row, col = next_col;
    const std::optional<std::string_view>& rattr = c.r;
    const std::optional<std::string_view>& sattr = c.s;
    const std::optional<std::string_view>& tattr = c.t;
    const std::optional<std::string_view>& vmattr = c.vm;
    const bool has_cm = c.cm;
    if (c.ahead && rattr) {
      if (!c.placed) {
        st.dropped += 1;
        continue;
      }
      r = c.row, col = c.col;
    } else if (rattr && !read_position(*rattr, r, col)) {
      st.dropped += 1;
      continue;
    }
    if (r >= kRowCount || col >= kColCount) {
      st.dropped += 1;
      continue;
    }
    if ((!st.pending.empty() || st.parsing.valid()) && st.wrote &&
        (r < st.last_row || (r == st.last_row && col <= st.last_col)))
      if (Status s = settle_formulas(ctx, sheet, st); !s) return s;
    st.wrote = true, st.last_row = r, st.last_col = col;
    cellwright_model::style::StyleId style = 0;
    if (sattr)
      if (auto s = c.ahead ? c.style_index : xml::parse_u32(*sattr); s && *s < ctx.style_ids.size())
        style = ctx.style_ids[*s];

    const std::optional<std::string_view>& v_text = c.v;
    bool has_f = c.has_f;

    // Value.
    Value value;
    std::string_view t = tattr ? std::string_view(*tattr) : std::string_view("n");
    if (t == "s") {
      if (v_text) {
        auto idx = xml::parse_u64(*v_text);
        if (idx) {
          if (*idx < ctx.shared_strings.size())
            value = Value::text(ctx.shared_strings[*idx]);
          else
            ctx.report.warn(kWarnShared);
        }
      }
    } else if (t == "inlineStr" || t == "str") {
      if (std::optional<Value> text = text_value(c, st.interned)) value = std::move(*text);
    } else if (t == "b") {
      if (v_text) {
        std::string_view b = plv_base::utf8::trim_white_space(*v_text);
        value = Value::boolean(b == "true" || b == "TRUE" || b == "1");
      }
    } else if (t == "e") {
      if (v_text) {
        auto e = CellError::parse(plv_base::utf8::trim_white_space(*v_text));
        value = Value::error(e ? *e : CellError::Value);
      }
    } else if (t == "d") {
      if (v_text) {
        if (std::optional<Value> date = date_value(ctx, *v_text))
          value = std::move(*date);
        else
          ctx.report.warn(kWarnDates);
      }
    } else if (v_text) {
      double number = c.number;
      CellView::Number kind = c.number_kind;
      if (kind == CellView::Number::NotRead) kind = read_number(*v_text, number);
      value = number_value(ctx, kind, number);
    }

    // Value metadata: a picture in the cell.
    if (vmattr && *vmattr != "0") {
      auto n = xml::parse_u64(*vmattr);
      if (!n || *n == 0 || *n - 1 >= ctx.cell_pictures.size() || !ctx.cell_pictures[*n - 1]) {
        ctx.report.warn(kWarnMetadata);
        ctx.dropped.cell_pictures += 1;
      } else {
        if (has_f) ctx.report.warn(kWarnPictureFormula);
        if (Status s = ctx.budget.add_cell(); !s) return s;
        sheet.set_picture(r, col, ctx.cell_pictures[*n - 1]);
        sheet.set_style(r, col, style);
        next_col = col + 1;
        continue;
      }
    }

    // Formula. One that names another workbook cannot compute without the link this version
    // does not keep: the cell keeps its saved value, so no save turns it into #NAME? or #REF!.
    if (has_f && ctx.external_books) {
      const auto si = as_u32(c.f_si);
      const bool shared = c.f_t && *c.f_t == "shared" && si;
      bool external = names_external_book(c.f);
      if (shared && external) st.external_masters.insert(*si);
      if (shared && !external && plv_base::utf8::trim_white_space(c.f).empty())
        external = st.external_masters.count(*si) > 0;
      if (external) {
        ctx.report.warn(kWarnExternal);
        has_f = false;
      }
    }
    FormulaRef formula;
    // A plain formula is parsed later with others (settle_formulas), and its cell stored then.
    bool pending = false;
    if (has_f) {
      std::string_view kind = c.f_t ? *c.f_t : std::string_view("normal");
      std::string_view raw = plv_base::utf8::trim_white_space(c.f);
      const bool plain = plain_kind(c);
      std::string text;
      if (plain) {
        pending = has_body(raw);
      } else if (kind != "dataTable") {
        text = fmla::from_file(raw);
      }
      if (plain) {
        // Parsed in settle_formulas.
      } else if (kind == "array") {
        if (!text.empty()) {
          Formula f = Formula::create(text);
          cellwright_core::addr::RangeRef range = cellwright_core::addr::RangeRef::single({r, col});
          if (c.f_ref)
            if (auto rr = cellwright_core::addr::RangeRef::parse(*c.f_ref)) range = *rr;
          // One that cannot compute (it names another workbook) keeps the values its block
          // was saved with: the other cells keep theirs as read, and the formula its block,
          // which a save writes back with them in the form the file gave.
          const bool computes = f.cached_expr() || f.shared_expr();
          if (range.start != range.end && computes) {
            if (ctx.keep_block_values) ctx.block_values.blocks.push_back(range);
            if (Status s =
                    st.arrays.add(range.start.row, range.start.col, range.end.row, range.end.col);
                !s)
              return s;
          }
          if (!has_cm || !computes) f = f.with_array(range);
          // Dynamic-array metadata marks a dynamic array; without it the block is legacy.
          auto made =
              make_formula(ctx, std::move(f), has_cm ? FileForm::DynamicArray : FileForm::None);
          if (!made) return made.error();
          formula = std::move(*made);
        }
      } else if (kind == "shared") {
        if (auto si = as_u32(c.f_si)) {
          if (!text.empty()) {
            SharedMaster m;
            auto parsed = cellwright_formula::parser::parse_syntax(text, false);
            if (auto* e = std::get_if<Expr>(&parsed)) {
              m.nodes = count_nodes(*e);
              relative_spans(*e, m.rows, m.cols);
              m.expr = std::make_shared<const Expr>(std::move(*e));
            }
            m.text = text;
            m.row = r, m.col = col;
            auto made = make_formula(ctx, Formula::create(text), FileForm::Plain);
            if (!made) return made.error();
            formula = std::move(*made);
            m.formula = formula;
            st.masters[*si] = std::move(m);
          } else if (auto it = st.masters.find(*si); it == st.masters.end()) {
            ctx.report.warn(kWarnMaster);
          } else if (!it->second.expr) {
            const SharedMaster& m = it->second;
            // A follower of a formula naming another workbook is that formula moved to its
            // own cell; one moved off the grid keeps its saved value.
            std::optional<std::string> own = m.text;
            if (names_external_book(m.text))
              own = shift_text_refs(m.text, std::int64_t{r} - m.row, std::int64_t{col} - m.col);
            if (own) {
              auto made = make_formula(ctx, Formula::create(*own), FileForm::Plain);
              if (!made) return made.error();
              formula = std::move(*made);
            } else {
              ctx.report.warn(kWarnExternal);
            }
          } else if (const SharedMaster& m = it->second; moves_whole(m, r, col)) {
            if (Status s = ctx.budget.add_formula_nodes(m.nodes); !s) return s;
            const Formula& mf = *m.formula;
            const std::int64_t dr = std::int64_t{r} - m.row, dc = std::int64_t{col} - m.col;
            // An origin counts from the first relative part; a tree without relative rows (or
            // columns) keeps 0 there, as sharing the shifted tree would give.
            const auto origin_row =
                static_cast<std::uint32_t>(m.rows.any ? mf.origin_row() + dr : 0);
            const auto origin_col =
                static_cast<std::uint32_t>(m.cols.any ? mf.origin_col() + dc : 0);
            formula =
                FormulaRef::make(Formula::from_shared({mf.shared_expr(), origin_row, origin_col})
                                     .with_file_form(FileForm::Plain));
          } else {
            if (Status s = ctx.budget.add_formula_nodes(m.nodes); !s) return s;
            Expr shifted = cellwright_formula::adjust::shift_relative(
                *m.expr, static_cast<std::int64_t>(r) - m.row,
                static_cast<std::int64_t>(col) - m.col);
            formula = FormulaRef::make(
                Formula::from_expr(std::make_shared<const Expr>(std::move(shifted)))
                    .with_file_form(FileForm::Plain));
          }
        }
      } else {
        ctx.report.warn(kWarnDataTable);
      }
    }

    // A formula the scanning thread parsed ahead, or any on one thread, is stored at once.
    const ParsedFormula* ahead = row_el.formula_of(c);
    if (pending && (ahead || ctx.threads <= 1)) {
      pending = false;
      ParsedFormula parsed =
          ahead ? *ahead : st.formulas.parse(col, plv_base::utf8::trim_white_space(c.f));
      if (Status s = ctx.budget.add_formula_nodes(parsed.nodes); !s) return s;
      formula = std::move(parsed.formula);
    }
    if (pending) {
      if (Status s = ctx.budget.add_cell(); !s) return s;
      st.pending.push_back(
          {r, col, std::string(plv_base::utf8::trim_white_space(c.f)), std::move(value), style});
      next_col = col + 1;
      if (st.pending.size() >= kMaxPending)
        if (Status s = hand_off_formulas(ctx, sheet, st); !s) return s;
      continue;
    }
    if (!formula && !st.arrays.empty() && st.arrays.covers(r, col)) {
      if (ctx.keep_block_values)
        ctx.block_values.values.emplace_back(cellwright_core::addr::CellRef(r, col), value);
      value = Value();
    }
    // An empty cell that only repeats its row's style looks the same unstored (a cell's style
    // falls back to its row's first), so a row written as a run of such cells costs its line
    // alone instead of a cell each.
    if (value.is_empty() && !formula && row_style && *row_style == style) {
      if (sheet.cells.get(r, col) != nullptr) (void)sheet.remove_cell(r, col);
      next_col = col + 1;
      continue;
    }
    if (Status s = ctx.budget.add_cell(); !s) return s;
    sheet.cells.set(r, col, Cell(std::move(value), std::move(formula), style));
    next_col = col + 1;
  }
  return ok_status();
}

// The value read_row gives a cell of a built row, or none when the cell is not built ahead:
// a number or date that does not read, a missing shared string (whose warnings the reading
// thread gives in file order) or a type it does not know.
std::optional<Value> built_value(const read::Ctx& ctx, const CellView& c, Interner& texts) {
  const char letter = type_letter(c);
  if (letter == 'n') {
    if (!c.v) return Value();
    switch (c.number_kind) {
      case CellView::Number::Read:
        return Value::number(c.number);
      case CellView::Number::Empty:
        return Value();
      case CellView::Number::Bad:
      case CellView::Number::NotRead:
        return std::nullopt;
    }
    return std::nullopt;
  }
  const std::string_view t = *c.t;
  if (!letter && (t == "inlineStr" || t == "str")) return text_value(c, texts).value_or(Value());
  if (!c.v) {
    if (letter == 's' || letter == 'b' || letter == 'e' || letter == 'd') return Value();
    return std::nullopt;
  }
  if (letter == 'd') return date_value(ctx, *c.v);
  if (letter == 's') {
    auto idx = xml::parse_u64(*c.v);
    if (!idx) return Value();
    if (*idx >= ctx.shared_strings.size()) return std::nullopt;
    return Value::text(ctx.shared_strings[*idx]);
  }
  if (letter == 'b') {
    std::string_view b = plv_base::utf8::trim_white_space(*c.v);
    return Value::boolean(b == "true" || b == "TRUE" || b == "1");
  }
  if (letter == 'e') {
    auto e = CellError::parse(plv_base::utf8::trim_white_space(*c.v));
    return Value::error(e ? *e : CellError::Value);
  }
  return std::nullopt;
}

// Builds one row; false when it does not qualify.
bool build_row(const read::Ctx& ctx, const RowView& view, Interner& texts, BuiltRow& out) {
  using cellwright_core::addr::kColCount;
  using cellwright_core::addr::kRowCount;
  if (!view.r) return false;
  const auto r = xml::parse_u32(*view.r);
  if (!r || *r == 0 || *r > kRowCount) return false;
  // A row style makes empty cells of that style go unstored, which the reading thread decides.
  if (view.custom_format && xml::parse_bool(*view.custom_format) == true) return false;
  out.row = *r - 1;
  out.elements = 0;
  out.formulas.clear();
  out.cells = cellwright_model::store::Row(out.row);
  out.formula_cells = 0;
  std::uint32_t next_col = 0;
  for (std::size_t i = 0; i < view.cells.size(); ++i) {
    const CellView& c = view.cells[i];
    std::uint32_t col = next_col;
    if (c.r) {
      if (!c.ahead || !c.placed || c.row != out.row) return false;
      col = c.col;
    }
    if (col >= kColCount || (out.elements > 0 && col <= out.last_col)) return false;
    if (c.vm && *c.vm != "0") return false;
    FormulaRef formula;
    if (c.has_f) {
      // Shared, array and data-table formulas depend on the cells read before them; a
      // formula naming another workbook warns.
      if (!plain_kind(c) || (ctx.external_books && names_external_book(c.f))) return false;
      if (const ParsedFormula* ahead = view.formula_of(c)) {
        formula = ahead->formula;
        out.formulas.emplace_back(out.elements, ahead->nodes);
      } else if (has_body(plv_base::utf8::trim_white_space(c.f))) {
        return false;  // not parsed ahead
      }
    }
    std::optional<Value> value = built_value(ctx, c, texts);
    if (!value) return false;
    cellwright_model::style::StyleId style = 0;
    if (c.s && c.style_index && *c.style_index < ctx.style_ids.size())
      style = ctx.style_ids[*c.style_index];
    Cell cell(std::move(*value), std::move(formula), style);
    if (!cell.is_empty()) {
      // Room for the rest of the row at its first stored cell: a row of empty cells, which
      // stores nothing, allocates nothing.
      if (out.cells.capacity() == 0)
        out.cells.reserve(
            static_cast<std::uint32_t>(std::min<std::size_t>(view.cells.size() - i, kColCount)));
      out.formula_cells += cell.formula ? 1 : 0;
      out.cells.push_back(col, std::move(cell));
    }
    out.last_col = col;
    ++out.elements;
    next_col = col + 1;
  }
  return true;
}

}  // namespace

void build_ahead(const read::Ctx& ctx, std::span<const RowView> rows, Interner& texts,
                 std::vector<BuiltRow>& out) {
  out.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out[i].built = build_row(ctx, rows[i], texts, out[i]);
    if (!out[i].built) out[i].cells = cellwright_model::store::Row(0);
  }
}

Status read_row(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet, RowState& st,
                const RowView& row_el) {
  std::optional<cellwright_model::style::StyleId> row_style;
  const std::optional<std::uint32_t> row = read_row_line(ctx, sheet, st, row_el, row_style);
  if (!row) return ok_status();
  return read_cells(ctx, sheet, st, row_el, *row, row_style);
}

Status read_row(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet, RowState& st,
                const RowView& row_el, BuiltRow& built) {
  std::optional<cellwright_model::style::StyleId> row_style;
  const std::optional<std::uint32_t> row = read_row_line(ctx, sheet, st, row_el, row_style);
  if (!row) return ok_status();
  // Cells written at or after this row's (pending formulas among them), or an array range
  // that may cover some of its cells, leave it to the cell-by-cell reading.
  const bool past = !st.wrote || *row > st.last_row;
  if (!built.built || built.row != *row || row_style || !past || !st.arrays.empty())
    return read_cells(ctx, sheet, st, row_el, *row, row_style);
  // The budget counts as reading cell by cell would: a formula's nodes, then its cell.
  auto formula = built.formulas.begin();
  for (std::uint32_t i = 0; i < built.elements; ++i) {
    if (formula != built.formulas.end() && formula->first == i) {
      if (Status s = ctx.budget.add_formula_nodes(formula->second); !s) return s;
      ++formula;
    }
    if (Status s = ctx.budget.add_cell(); !s) return s;
  }
  if (built.elements > 0) st.wrote = true, st.last_row = *row, st.last_col = built.last_col;
  if (!sheet.cells.append_row(built.cells, built.formula_cells)) {
    // Not past the store's last row after all: stored cell by cell, as set() would.
    for (std::uint32_t i = 0; i < built.cells.size(); ++i)
      sheet.cells.set(*row, built.cells.col_at(i), std::move(built.cells.cell_at(i)));
  }
  return ok_status();
}

}  // namespace cellwright_xlsx::sheet_read
