#pragma once
// One worksheet part into one model sheet: the streamed cell data, the sheet's layout, view,
// merges, hyperlinks and printing, its conditional formats, tables, filters, validations,
// protection and comments.

#include <array>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "cellwright_formula/shared_tree.h"
#include "cellwright_model/features.h"
#include "cellwright_model/password.h"
#include "cellwright_model/sheet.h"
#include "cellwright_xlsx/error.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/xml.h"

namespace cellwright_xlsx::sheet_read {

// The cells of all multi-cell array ranges seen so far, minus each range's top-left cell,
// answered in constant time: coarse blocks wholly covered are flags, partly covered ones are
// bitmaps of 64 x 64 cells.
class ArrayCover {
 public:
  static constexpr std::size_t kMaxBitmaps = 262144;
  // Fails with TooLarge once the ranges need more than kMaxBitmaps bitmaps.
  Status add(std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2);
  bool covers(std::uint32_t row, std::uint32_t col) const;
  bool empty() const { return empty_; }

 private:
  Status fill(std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2);
  bool empty_ = true;
  std::uint32_t min_row_ = 0xFFFFFFFF, max_row_ = 0, min_col_ = 0xFFFFFFFF, max_col_ = 0;
  std::vector<bool> coarse_full_;  // 64 x 64 blocks of 16384 rows x 256 columns
  std::unordered_map<std::uint64_t, std::array<std::uint64_t, 64>> fine_;
};

// The span of a tree's relative row or column parts, as positions at its master's cell.
struct RelativeSpan {
  bool any = false;
  std::int64_t low = 0;
  std::int64_t high = 0;
  // Whether every part moved by `by` stays inside the grid's `count` lines.
  bool fits(std::int64_t by, std::int64_t count) const {
    return !any || (low + by >= 0 && high + by < count);
  }
};

struct SharedMaster {
  std::string text;
  std::shared_ptr<const cellwright_formula::ast::Expr> expr;  // null when the text did not parse
  std::uint64_t nodes = 0;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  // The master's own formula; when it keeps a shared tree, a follower whose moved references
  // all stay in the grid takes that tree at a moved origin instead of a shifted copy.
  cellwright_model::cell::FormulaRef formula;
  RelativeSpan rows, cols;
};

// A cell with a plain formula whose text waits to be parsed with others of its sheet on
// several threads; the cell is stored once it is.
struct PendingFormula {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::string text;  // as the file writes it, trimmed
  cellwright_core::value::Value value;
  cellwright_model::style::StyleId style = 0;
};

struct ParsedFormula {
  cellwright_model::cell::FormulaRef formula;
  std::uint64_t nodes = 0;  // what it counts against the read's budget
  // The same formula object, counted alike.
  bool operator==(const ParsedFormula& o) const {
    return formula.same(o.formula) && nodes == o.nodes;
  }
};

// Parses the plain formulas of a sheet as the file writes them, on one thread at a time. It
// keeps each column's last formula, so that the next one, filled down from it, takes its tree
// without being lexed; the result is the same as parsing each text on its own.
class FormulaParser {
 public:
  ParsedFormula parse(std::uint32_t col, std::string_view text);

 private:
  struct Column {
    cellwright_formula::shared_tree::Pattern pattern;
    const cellwright_formula::ast::Expr* counted = nullptr;
    std::uint64_t nodes = 0;
  };
  std::unordered_map<std::uint32_t, Column> columns_;
};

// Pending formulas with their parsed forms, in file order.
struct FormulaBatch {
  std::vector<PendingFormula> cells;
  std::vector<ParsedFormula> parsed;
};

// Equal short texts of a sheet's cells share one string, so that a column repeating a few
// labels holds each label once. Each thread that builds cells keeps its own: sharing between
// them would cost more than the strings it saves. At most `max_entries` texts are kept.
class Interner {
 public:
  explicit Interner(std::size_t max_entries) : max_entries_(max_entries) {}
  cellwright_core::value::Value text(std::string_view s);
  cellwright_core::value::Value text(std::string&& s);

 private:
  // Open addressing keeps a text's hash, length and head in its slot: a lookup between the
  // other work of a row (which has pushed the table out of the cache) costs the slot alone
  // for a text that fits the head, where a node-based map chases a bucket, its nodes and then
  // the string.
  static constexpr std::size_t kHead = 11;
  struct Slot {
    std::uint32_t hash = 0;
    std::uint8_t size = 0;
    char head[kHead] = {};
    std::shared_ptr<const std::string> text;  // null: free
  };
  // The slot holding `s`, or the free one where it would go.
  Slot& slot_of(std::string_view s, std::size_t hash);
  template <class Text>
  cellwright_core::value::Value intern(std::string_view key, Text&& s);
  void grow();
  std::size_t max_entries_;
  std::size_t used_ = 0;
  std::vector<Slot> slots_;  // a power of two of them, at most half used
};

struct RowState {
  ArrayCover arrays;
  // On one thread a plain formula is parsed as its cell is read; a scanning thread may have
  // parsed it ahead; otherwise it waits in `pending`.
  FormulaParser formulas;
  std::vector<PendingFormula> pending;
  // The batch before `pending`, parsed on other threads while the rows after it are read.
  std::future<FormulaBatch> parsing;
  // The last cell position written. Pending formulas stay valid while positions only grow:
  // a cell written at or before this one could replace a pending cell, so the pending
  // formulas are settled first.
  bool wrote = false;
  std::uint32_t last_row = 0;
  std::uint32_t last_col = 0;
  std::unordered_map<std::uint32_t, SharedMaster> masters;
  // Shared formulas whose master names another workbook: the whole group keeps its values.
  std::unordered_set<std::uint32_t> external_masters;
  std::uint64_t dropped = 0;
  std::uint64_t rows_seen = 0;
  // Inline texts whose characters carry formats of their own, or a phonetic guide, which the
  // cell's plain text loses.
  std::uint64_t rich_inline = 0;
  std::uint64_t phonetic_inline = 0;
  std::uint32_t next_row = 0;
  Interner interned{std::size_t{1} << 20};
};

// A text a cell element may lack, as std::optional<std::string_view> holds one but in two
// words instead of three: none is a null data pointer, and a present empty text points at a
// byte of its own. A scanner writes one for each of a few fields of every cell of a sheet.
class MaybeText {
 public:
  MaybeText() = default;
  MaybeText(std::nullopt_t) {}
  MaybeText(std::string_view text)
      : data_(text.data() ? text.data() : &kEmpty), size_(text.size()) {}
  MaybeText(const std::string& text) : MaybeText(std::string_view(text)) {}
  MaybeText(const char* text) : MaybeText(std::string_view(text)) {}
  MaybeText(const std::optional<std::string_view>& text) {
    if (text) *this = MaybeText(*text);
  }
  explicit operator bool() const { return data_ != nullptr; }
  bool has_value() const { return data_ != nullptr; }
  std::string_view operator*() const { return std::string_view(data_, size_); }
  operator std::optional<std::string_view>() const {
    if (!data_) return std::nullopt;
    return **this;
  }
  friend bool operator==(const MaybeText& a, const MaybeText& b) {
    return a.has_value() == b.has_value() && *a == *b;
  }

 private:
  static constexpr char kEmpty = '\0';
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

// One cell element as the row reader reads it: the first of each attribute it looks at and
// the texts of the first `v`, `f` and `is` children (an `is` as its plain text). Views point
// into the document or into the scanner's own buffers.
struct CellView {
  MaybeText r, s, t, vm;
  MaybeText v;
  std::string_view f;
  MaybeText f_t, f_ref, f_si;
  MaybeText is;
  // Read ahead, on the scanning thread, by read_ahead; read_row takes these instead of reading
  // the texts again.
  enum class Number : std::uint8_t { NotRead, Empty, Bad, Read };
  std::uint32_t row = 0, col = 0;
  std::optional<std::uint32_t> style_index;
  double number = 0;
  // A plain formula's parse, when read ahead with a FormulaParser: its place in its row's
  // `formulas`, from 1, or 0. The parse is kept in the row, so that a cell holds nothing to
  // destroy: a scanner lets go of its rows' cells at once instead of visiting each again.
  std::uint32_t formula = 0;
  Number number_kind = Number::NotRead;  // a number cell's `v`
  bool cm = false;
  bool has_f = false;
  bool ahead = false;
  bool placed = false;  // `r` names a cell (or is absent)
  bool operator==(const CellView&) const = default;
};

// One row element as the row reader reads it.
struct RowView {
  std::optional<std::string_view> r, ht, custom_height, hidden, collapsed, outline_level,
      custom_format, s;
  std::vector<CellView> cells;
  std::vector<ParsedFormula> formulas;  // the cells' formulas parsed ahead
  // A cell's formula parsed ahead, or null.
  const ParsedFormula* formula_of(const CellView& c) const {
    return c.formula ? &formulas[c.formula - 1] : nullptr;
  }
  bool operator==(const RowView&) const = default;
};

// Reads ahead, for each cell of the rows, what read_row reads alone from its texts: its
// position, style index and a number cell's number, and, given a parser, a plain formula's
// parse.
void read_ahead(std::span<RowView> rows, FormulaParser* formulas = nullptr);

// A row element's cells built for the store ahead of reading, on a scanning thread: only a
// row whose every cell read_row would store as it stands (a value of a number, shared string,
// text, date, boolean or error, a plain formula parsed ahead, its style; no other formula, no
// picture, no warning; each in the row's own row with columns ascending) is built, since
// nothing of such a row depends on the rows before it beyond where the store ends.
struct BuiltRow {
  bool built = false;
  std::uint32_t row = 0;       // the row element's row
  std::uint32_t last_col = 0;  // its last cell element's column
  std::uint32_t elements = 0;  // its cell elements, each of which counts against the budget
  // The elements holding a formula, ascending, with the nodes each counts against the budget
  // before its cell does.
  std::vector<std::pair<std::uint32_t, std::uint64_t>> formulas;
  cellwright_model::store::Row cells{0};  // the cells that are not empty
  std::uint32_t formula_cells = 0;        // those of them holding a formula
};

// Builds each row of `rows` that qualifies into `out` (one entry a row, `built` false for the
// others). Reads only what the read fixed before its sheets: shared strings, style ids, the
// date system and whether the workbook links others. The rows must have been read ahead, their
// formulas with a parser. Texts share strings through `texts`.
void build_ahead(const read::Ctx& ctx, std::span<const RowView> rows, Interner& texts,
                 std::vector<BuiltRow>& out);

// The view of a row element of the tree; `texts` holds the plain texts of its `is` children.
void view_row(const xml::El& row, RowView& out, std::vector<std::string>& texts);

// Reads row elements straight from the sheet's text, without building their trees: a row in
// the spelling writers use (rows of cells with `v`, `f` and `is` children, entities in texts)
// is taken; one holding anything else (comments, CDATA, other children, odd attributes or
// tags, bytes that are not UTF-8) is declined and read by the element parser, so the two
// read every row alike. Its view stays valid until the next scan.
class RowScanner {
 public:
  // `offer.from` begins with a start tag. Taken: row() is the row and step.used its length.
  xml::RawStep scan(const xml::RawOffer& offer);
  const RowView& row() const { return rows_.front(); }
  // The elements and attributes of the row taken, as the element parser counts them.
  std::size_t nodes() const { return nodes_; }

  // Rows one after another from the start of `offer.from`, with only white space between
  // them, while they start before `stop`: gives the bytes up to the end of the last row taken
  // (0 for none), the rows in rows(); `reached` says whether the white space after the last
  // one ends at `stop`. A row it does not take, or one cut off, ends the run.
  std::size_t scan_run(const xml::RawOffer& offer, std::size_t stop, bool& reached);
  std::span<const RowView> rows() const { return {rows_.data(), rows_used_}; }
  std::span<RowView> rows() { return {rows_.data(), rows_used_}; }
  // Whether the text begins with a row's start tag.
  static bool starts_row(std::string_view text);

 private:
  RowView& next_row();
  std::string& text_slot();
  std::vector<RowView> rows_;
  std::size_t rows_used_ = 0;
  std::size_t nodes_ = 0;
  std::deque<std::string> texts_;  // decoded texts; a deque keeps their places
  std::size_t texts_used_ = 0;
  friend struct RowScan;
};

// The row reader of the worksheet parse; only a budget overrun fails it.
Status read_row(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet, RowState& state,
                const RowView& row);
Status read_row(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet, RowState& state,
                const xml::El& row);
// The same for a row built ahead, appended to the store whole when the read's state allows it
// (no array range read yet, the row past every cell written); else read cell by cell.
Status read_row(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet, RowState& state,
                const RowView& row, BuiltRow& built);
// Parses the pending formulas and stores their cells (the batch still parsing first), in file
// order for the budget; only a budget overrun fails it.
Status settle_formulas(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet, RowState& state);
// Stores the batch still parsing and, on several threads, hands the pending formulas to the
// parsers while reading goes on; on one thread settles them.
Status hand_off_formulas(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet, RowState& state);
std::optional<double> parse_iso_datetime(std::string_view text, bool date1904);

Result<cellwright_model::sheet::Sheet> read_sheet(read::Ctx& ctx, std::string_view part,
                                                  std::string_view name);

// Conditional formats.
void read_conditional_formatting(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet,
                                 const xml::El& el);
Status read_cf_extensions(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet, const xml::El& el);
cellwright_model::features::CfValueKind cfvo(const xml::El& el);
cellwright_model::features::CfOperator cf_op(const std::string* text);

// Tables, filters, validations and protection.
std::optional<cellwright_model::features::Table> read_table(read::Ctx& ctx, const xml::El& root);
std::optional<cellwright_model::features::AutoFilter> read_autofilter(read::Ctx& ctx,
                                                                      const xml::El& el);
std::optional<cellwright_model::features::Validation> read_validation(const xml::El& el);
std::optional<cellwright_model::password::PasswordHash> read_password(const xml::El& el,
                                                                      std::string_view prefix);
std::string password_attr(std::string_view prefix, std::string_view name);

// The longest code name kept from a file; Excel's own are at most 31 characters.
inline constexpr std::size_t kMaxCodeName = 255;

// Comments.
Status read_comments(read::Ctx& ctx, const std::vector<package::Rel>& rels,
                     cellwright_model::sheet::Sheet& sheet);
// Marks the notes the drawing shows at all times; gives how many notes it draws in a box of
// their own size or colour.
std::uint64_t read_note_visibility(const xml::El& el, cellwright_model::sheet::Sheet& sheet,
                                   int depth);

}  // namespace cellwright_xlsx::sheet_read
