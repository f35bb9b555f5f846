/*
 * Carries workbooks between files, bytes and the in-memory model. On opening, the content decides
 * the reader and the file name helps only where the content does not settle it; encrypted packages
 * are decrypted first, and row heights are fitted after a successful read. On saving, a FileKind,
 * usually taken from the path's extension, picks the writer, and write_file replaces the target in
 * one step. Smaller helpers split paths, derive sheet names, convert base64 and read image
 * dimensions.
 */
#include "cellwright_engine/io/files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "cellwright_engine/io/export.h"
#include "cellwright_engine/session.h"
#include "cellwright_model/b64.h"
#include "cellwright_xlsx/crypto.h"
#include "cellwright_xlsx/csv.h"
#include "cellwright_xlsx/ods.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/sniff.h"
#include "cellwright_xlsx/write.h"
#include "cellwright_xlsx/xlsb.h"
#include "cmd/frame.h"
#include "cmd/insert/insert.h"
#include "cmd/sheet/sheet.h"
#include "plv_base/ascii.h"
#include "plv_base/atomic_file.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::io {

namespace {

// The caller passes errno straight after the failed call, before another call can overwrite it.
std::string system_error(std::string_view path, int err) {
  return std::string(path) + ": " + std::strerror(err);
}

// The last component as the platform's paths see it: trailing slashes ignored, "." and ".."
// are not names.
std::optional<std::string_view> last_component(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // Trailing slashes are gone by now, so "a/b/" gives "b", while "/" alone leaves an empty name
  // and so no value.
  const auto slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return std::nullopt;
  return last;
}

// The text after the last dot of the last component; a leading dot starts no extension.
std::optional<std::string_view> extension(std::string_view path) {
  auto last = last_component(path);
  if (!last) return std::nullopt;
  const auto dot = last->rfind('.');
  // "a.tar.gz" gives "gz" and ".profile" gives nothing. A name ending in a dot gives an empty
  // extension, which matches no kind in from_path.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return last->substr(dot + 1);
}

// The span borrows the vector's storage, so the vector must outlive it and keep its size.
std::span<const std::uint8_t> as_bytes(const std::vector<std::uint8_t>& v) { return v; }

// The kind picks the wording; the error's own text is shown for unsupported and damaged files but
// not for a wrong password.
EngineError crypto_message(std::string_view name, const cellwright_xlsx::crypto::CryptoError& e) {
  using K = cellwright_xlsx::crypto::CryptoError::Kind;
  switch (e.kind) {
    case K::WrongPassword:
      return EngineError::failed(
          "The password is incorrect. Check that Caps Lock is off and try again.");
    case K::Unsupported:
      return EngineError::failed("'" + std::string(name) + "' uses " + e.text +
                                 " encryption, which Cellwright can't open yet. Remove the "
                                 "password in Excel and try again.");
    case K::Malformed:
      break;
  }
  return EngineError::failed("We can't open '" + std::string(name) +
                             "': the encrypted file is damaged (" + e.text + ").");
}

// open_plain passes a tab for the tab-separated kinds and 0 for other text. With csv_as_text set,
// conversion of the fields is switched off.
Or<Opened> read_text(std::span<const std::uint8_t> bytes, std::uint8_t delimiter,
                     bool csv_as_text) {
  cellwright_xlsx::csv::CsvOptions options;
  options.date1904 = 0;
  options.convert = csv_as_text ? 0 : 1;
  options.delimiter = delimiter;
  options.quote = 0;
  auto wb = cellwright_xlsx::csv::read_csv(bytes, options);
  if (!wb) return EngineError::failed(wb.error().message());
  return Opened{std::move(wb).value(), {}, {}};
}

Or<Opened> read_package(std::string_view name, std::span<const std::uint8_t> bytes) {
  // The read shares out scanning rows and parsing formulas on threads of its own; the one
  // preference that limits a recalculation's limits them too.
  cellwright_xlsx::read::Options options;
  options.threads = static_cast<unsigned>(read_threads(std::getenv("CELLWRIGHT_THREADS")));
  auto r = cellwright_xlsx::read::read_xlsx(bytes, options);
  if (!r) {
    return EngineError::failed("We can't open '" + std::string(name) + "': " + r.error().display());
  }
  // A formula of the file that names a sheet by a name it could not keep names it as it is
  // called now, as a rename made here would: it reads the cells the file meant.
  for (const auto& [in_file, now] : r->renamed_sheets)
    cmd::sheet::refer_renamed_sheet(r->workbook, in_file, now);
  cmd::sheet::give_read_tables_a_data_row(r->workbook);
  cmd::insert::name_read_tables_as_saved(r->workbook);
  return Opened{std::move(r->workbook), std::move(r->warnings), r->dropped.describe()};
}

// Shared by the XLSB and ODS readers: it gives their errors the same wording and passes on their
// warnings. The third field of Opened stays empty, where read_package fills it with a description
// of what was dropped.
template <class Reader>
Or<Opened> import_data(std::string_view name, std::span<const std::uint8_t> bytes, Reader read) {
  auto r = read(bytes);
  if (!r) {
    return EngineError::failed("We can't import '" + std::string(name) +
                               "': " + r.error().display());
  }
  return Opened{std::move(r->workbook), std::move(r->warnings), {}};
}

Or<Opened> read_xlsb(std::string_view name, std::span<const std::uint8_t> bytes) {
  return import_data(name, bytes, [](auto b) { return cellwright_xlsx::xlsb::read_xlsb(b); });
}

Or<Opened> read_ods(std::string_view name, std::span<const std::uint8_t> bytes) {
  return import_data(name, bytes, [](auto b) { return cellwright_xlsx::ods::read_ods(b); });
}

Or<Opened> read_json(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto r = Workbook::deserialize(text);
  if (auto* e = std::get_if<cellwright_core::json::Error>(&r)) {
    return EngineError::failed("not a Cellwright JSON workbook: " + e->text());
  }
  Workbook wb = std::move(std::get<Workbook>(r));
  // The style index is rebuilt before the workbook leaves this function, so callers get it ready
  // for use.
  wb.styles.rebuild_index();
  // A document with no sheets is replaced by a default workbook.
  if (wb.sheets.empty()) wb = Workbook();
  return Opened{std::move(wb), {}, {}};
}

}  // namespace

// Matches without regard to case, so "Report.XLSX" is Xlsx. A missing, unlisted or non-UTF-8
// extension is Unknown, which save_bytes refuses but open_plain reads as delimited text. Note that
// txt counts as tab-separated.
FileKind FileKind::from_path(std::string_view path) {
  const auto ext = extension(path);
  if (!ext || !plv_base::utf8::valid(*ext)) return FileKind{Unknown};
  static constexpr std::pair<std::string_view, Kind> kTable[] = {
      {"xlsx", Xlsx}, {"xlsm", Xlsx},   {"xltx", Xlsx}, {"xltm", Xlsx}, {"xls", Xls}, {"xlt", Xls},
      {"xlsb", Xlsb}, {"ods", Ods},     {"csv", Csv},   {"tsv", Tsv},   {"tab", Tsv}, {"txt", Tsv},
      {"json", Json}, {"cwjson", Json}, {"htm", Html},  {"html", Html}};
  for (const auto& [e, k] : kTable) {
    if (plv_base::ascii::iequal(*ext, e)) return FileKind{k};
  }
  return FileKind{Unknown};
}

std::optional<std::string> file_name(std::string_view path) {
  auto last = last_component(path);
  if (!last || !plv_base::utf8::valid(*last)) return std::nullopt;
  return std::string(*last);
}

std::optional<std::string> file_stem(std::string_view path) {
  auto last = last_component(path);
  if (!last || !plv_base::utf8::valid(*last)) return std::nullopt;
  const auto dot = last->rfind('.');
  // Only the last extension goes: "book.v2.xlsx" gives "book.v2". A name whose only dot comes
  // first is kept whole.
  if (dot == std::string_view::npos || dot == 0) return std::string(*last);
  return std::string(last->substr(0, dot));
}

Or<Bytes> read_file(const std::string& path) {
  return read_file_within(path, kMaxReadBytes, "files larger than 2 GB aren't supported");
}

Or<Bytes> read_file_within(const std::string& path, std::uint64_t cap,
                           const std::string& too_large_message) {
  // Opened without blocking, so that a FIFO with no writer cannot hold the caller; anything
  // but a regular file is refused before a byte is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return EngineError::failed(system_error(path, errno));
  // Closes the descriptor on every way out, the error returns included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return EngineError::failed(system_error(path, errno));
  if (!S_ISREG(st.st_mode)) {
    return EngineError::failed(
        path + ": " + (S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file"));
  }
  const auto too_large = [&] { return EngineError::failed(too_large_message); };
  // Checked before the buffer is allocated, so a huge file is refused without taking memory for
  // it.
  if (static_cast<std::uint64_t>(st.st_size) > cap) return too_large();
  Bytes out(static_cast<std::size_t>(st.st_size));
  std::size_t have = 0;
  // The file may grow while it is read: past its stated size it is read in small steps, and
  // the cap holds whatever the size said.
  std::uint8_t more[65536];
  while (true) {
    // Reads go straight into the buffer until its stated size is filled, then through the small
    // array. A file stated at 100 bytes that has grown to 150 fills the buffer, adds 50 through
    // the array, and ends at the read that returns 0.
    const bool within = have < out.size();
    const ssize_t n =
        within ? ::read(fd, out.data() + have, out.size() - have) : ::read(fd, more, sizeof more);
    if (n < 0) {
      // A signal that interrupts the read is no failure; the same read is tried again.
      if (errno == EINTR) continue;
      return EngineError::failed(system_error(path, errno));
    }
    if (n == 0) break;
    if (!within) {
      if (have + static_cast<std::size_t>(n) > cap) return too_large();
      out.insert(out.end(), more, more + n);
    }
    have += static_cast<std::size_t>(n);
  }
  // If the file shrank while being read, this cuts off the zeros that were never filled.
  out.resize(have);
  return out;
}

namespace {
// Saving and clean-up share these options, so that the clean-up looks for temporaries under the
// same infix the save gives them.
constexpr plv_base::atomic_file::Options kSaveOptions{.infix = ".cwtmp."};
}  // namespace

Done write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  // Written beside the file (or a link's target) and renamed over it, so a
  // kill at any moment leaves the old workbook or the new one; a save killed
  // earlier left a ".cwtmp." temporary, which this save removes.
  const plv_base::Status written = plv_base::atomic_file::write(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
      kSaveOptions);
  if (!written.ok()) return EngineError::failed(written.error());
  return {};
}

void remove_stale_temporaries(const std::string& path) {
  plv_base::atomic_file::remove_stale_temporaries(path, kSaveOptions);
}

// Content that is not encrypted goes straight to open_plain and a password given for it is
// ignored. Encrypted content is decrypted, checked and then opened the same way. Row fitting is
// done here, not in open_plain, so a direct call to open_plain returns the heights as read.
Or<Opened> open_bytes_with(std::string_view name, std::span<const std::uint8_t> bytes,
                           const std::optional<std::string>& password, bool csv_as_text) {
  namespace crypto = cellwright_xlsx::crypto;
  if (cellwright_xlsx::sniff(bytes) != cellwright_xlsx::kSniffEncrypted) {
    auto r = open_plain(name, bytes, csv_as_text);
    if (auto* o = std::get_if<Opened>(&r)) fit_imported_rows(o->workbook);
    return r;
  }
  if (!password) {
    // Without a password this branch always ends in an error. The check comes first so that an
    // unsupported or damaged file is reported as such, rather than asking for a password that
    // could not help.
    auto check = crypto::check_encryption(bytes);
    if (auto* e = std::get_if<crypto::CryptoError>(&check)) return crypto_message(name, *e);
    return EngineError::failed("'" + std::string(name) +
                               "' is password-protected. Enter its password to open it.");
  }
  auto plain = crypto::decrypt(bytes, *password);
  if (auto* e = std::get_if<crypto::CryptoError>(&plain)) return crypto_message(name, *e);
  auto& decrypted = std::get<crypto::Bytes>(plain);
  // Only one layer of encryption is taken off; a package inside a package is refused here, before
  // open_plain sees it.
  if (cellwright_xlsx::sniff(as_bytes(decrypted)) == cellwright_xlsx::kSniffEncrypted) {
    return EngineError::failed("We can't open '" + std::string(name) +
                               "': the encrypted file is damaged (it holds another encrypted "
                               "file).");
  }
  // The reader works on a span over the decrypted buffer, so the wipe below has to wait until it
  // has returned.
  auto r = open_plain(name, as_bytes(decrypted), csv_as_text);
  // The package bytes are the workbook in the clear: they do not outlive the read.
  std::fill(decrypted.begin(), decrypted.end(), std::uint8_t{0});
  if (auto* o = std::get_if<Opened>(&r)) {
    fit_imported_rows(o->workbook);
    // The password notice goes in front of the warnings the reader produced.
    o->warnings.insert(o->warnings.begin(), std::string(kPasswordNotice));
  }
  return r;
}

// Content outranks the name: an xlsx package called "data.csv" is still read as a package. The
// name is consulted only after the sniffed types above the default have been ruled out.
Or<Opened> open_plain(std::string_view name, std::span<const std::uint8_t> bytes,
                      bool csv_as_text) {
  using namespace cellwright_xlsx;
  const std::uint8_t content = sniff(bytes);
  switch (content) {
    case kSniffXlsx:
      return read_package(name, bytes);
    case kSniffXlsb:
      return read_xlsb(name, bytes);
    case kSniffOds:
      return read_ods(name, bytes);
    case kSniffCompound:
      return EngineError::failed("'" + std::string(name) +
                                 "' is an Excel 97-2003 (.xls) workbook or another legacy binary "
                                 "file. Cellwright doesn't open these yet; save it as .xlsx in "
                                 "Excel and try again.");
    default:
      break;
  }
  const FileKind kind = FileKind::from_path(name);
  switch (kind.kind) {
    case FileKind::Xlsb:
      return read_xlsb(name, bytes);
    case FileKind::Ods:
      return read_ods(name, bytes);
    case FileKind::Json:
      return read_json(bytes);
    case FileKind::Tsv: {
      auto r = read_text(bytes, '\t', csv_as_text);
      if (auto* o = std::get_if<Opened>(&r)) {
        // With csv_delimiter empty, a later save as CSV falls back to a comma in save_bytes_as.
        o->workbook.csv_delimiter.reset();
        rename_first_sheet(o->workbook, name);
      }
      return r;
    }
    case FileKind::Xlsx:
      // Plain text under an xlsx-type name is read as delimited text through the default case,
      // which must stay directly below. Other content goes to the package reader, whose error
      // names the file.
      if (content != kSniffText) return read_package(name, bytes);
      [[fallthrough]];
    // Also takes kinds with no reader of their own, such as an .xls or .html name whose content
    // was not recognised above.
    default: {
      auto r = read_text(bytes, 0, csv_as_text);
      if (auto* o = std::get_if<Opened>(&r)) rename_first_sheet(o->workbook, name);
      return r;
    }
  }
}

namespace {

// A sheet of fewer cells is walked on the calling thread alone.
constexpr std::uint64_t kFitShareCells = 65536;

// The rows of `sheet` that fitting can change: those with a line of their own (whose size it
// may reset) and those with a cell in a large font, wrapped, or holding a line break, in
// ascending order. Whether a style is large or wrapped is worked out once a style, so a sheet
// of a million plain cells costs a walk, not a look-up of each cell's row and style; a large
// sheet's bands are walked on the threads a read takes, each stretch of bands by one thread.
std::vector<std::uint32_t> rows_to_fit(const Workbook& workbook,
                                       const cellwright_model::sheet::Sheet& sheet) {
  // The bands are gathered into a vector so that they can be split among threads by index.
  std::vector<const cellwright_model::store::Band*> bands;
  bands.reserve(sheet.cells.bands().size());
  for (const auto& [key, band] : sheet.cells.bands()) bands.push_back(band.get());
  const auto walk = [&](std::size_t from, std::size_t to, std::vector<std::uint32_t>& rows) {
    std::vector<std::int8_t> tall_style;  // by style id: -1 not yet known, 0 no, 1 yes
    const auto tall = [&](cellwright_model::style::StyleId id) {
      if (id >= tall_style.size()) {
        // Ids from 65536 on are looked up each time instead of being remembered, which keeps the
        // table of each walk to at most 65536 bytes.
        if (id >= (1u << 16)) {
          const auto& st = workbook.styles.get(id);
          return st.font.size > 11.0f || st.align.wrap;
        }
        tall_style.resize(std::size_t{id} + 1, -1);
      }
      if (tall_style[id] < 0) {
        const auto& st = workbook.styles.get(id);
        tall_style[id] = st.font.size > 11.0f || st.align.wrap ? 1 : 0;
      }
      return tall_style[id] == 1;
    };
    // The sheet's own lines are met in step with the rows, both ascending, from the first
    // row of the stretch on.
    auto line = sheet.rows.end();
    bool started = false;
    for (std::size_t b = from; b < to; ++b) {
      for (const auto& r : bands[b]->rows) {
        // Each stretch finds its own starting line by search, as it may begin in the middle of the
        // sheet. After that the line only moves forward, which relies on both sequences being in
        // ascending row order.
        if (!started) line = sheet.rows.lower_bound(r.row());
        started = true;
        while (line != sheet.rows.end() && line->first < r.row()) ++line;
        bool fits = line != sheet.rows.end() && line->first == r.row();
        // The scan stops at the first cell that qualifies, and a row with a line of its own skips
        // it altogether.
        for (std::uint32_t i = 0; i < r.size() && !fits; ++i) {
          const auto& cell = r.cell_at(i);
          fits = tall(cell.style) || (cell.value.is_text() &&
                                      cell.value.as_text().find('\n') != std::string_view::npos);
        }
        if (fits) rows.push_back(r.row());
      }
    }
  };
  // A large sheet gets no more threads than it has bands, so that no thread is started without
  // work.
  const std::size_t threads =
      sheet.cells.len() < kFitShareCells
          ? 1
          : std::min(read_threads(std::getenv("CELLWRIGHT_THREADS")), bands.size());
  // At least one part is kept even if the thread count is 0, because parts[0] is used below and
  // parts.size() is a divisor.
  std::vector<std::vector<std::uint32_t>> parts(std::max<std::size_t>(threads, 1));
  const auto stretch = [&](std::size_t p) {
    // Neighbouring stretches share their boundary, so no band is missed or walked twice: 10 bands
    // in 4 parts split as 0-2, 2-5, 5-7 and 7-10, the end being excluded.
    walk(bands.size() * p / parts.size(), bands.size() * (p + 1) / parts.size(), parts[p]);
  };
  std::vector<std::thread> running;
  // Each thread writes to its own element of parts and only reads the workbook, so no lock is
  // needed. The lambdas hold references to locals, so the threads must be joined before this
  // function returns.
  for (std::size_t p = 1; p < parts.size(); ++p) running.emplace_back(stretch, p);
  stretch(0);
  for (auto& t : running) t.join();
  std::vector<std::uint32_t> rows = std::move(parts[0]);
  // Joining the parts in stretch order keeps the rows ascending without a sort.
  for (std::size_t p = 1; p < parts.size(); ++p)
    rows.insert(rows.end(), parts[p].begin(), parts[p].end());
  return rows;
}

}  // namespace

// Lets rows grow to fit their content without shrinking those whose height came with the file. A
// stored height is noted, the automatic height is worked out, and the stored one is put back if
// the new one is missing or clearly smaller.
void fit_imported_rows(Workbook& workbook) {
  for (std::size_t si = 0; si < workbook.sheets.size(); ++si) {
    // Only rows that auto_row_height changes are passed to it.
    const std::vector<std::uint32_t> rows = rows_to_fit(workbook, *workbook.sheet(si));
    for (const std::uint32_t row : rows) {
      std::optional<float> before;
      {
        const auto& lines = workbook.sheet(si)->rows;
        auto it = lines.find(row);
        if (it != lines.end()) before = it->second.size;
      }
      cmd::auto_row_height(workbook, si, row);
      // With no stored height there is nothing to protect, so the automatic result stands.
      if (!before) continue;
      // The row is looked up afresh, because auto_row_height takes the workbook to change it and
      // the earlier iterator may no longer hold.
      const auto& lines = workbook.sheet(si)->rows;
      auto it = lines.find(row);
      // Half a unit of shrinkage is tolerated: from 30, a new height of 29.7 or 45 stays, while 15
      // is put back to 30.
      if (it != lines.end() && it->second.size && *it->second.size >= *before - 0.5f) continue;
      workbook.sheet_mut(si)->rows[row].size = *before;
    }
  }
}

// Makes a usable sheet name from a file stem, or gives no value if none is left. "Q1: [draft]"
// becomes "Q1 draft".
std::optional<std::string> sheet_name_for_stem(std::string_view stem) {
  std::string kept;
  std::size_t chars = 0;
  // The limit of 31 counts decoded characters, not bytes, and a dropped character does not use it
  // up. Copying whole decoded units means the cut cannot split a character.
  for (std::size_t i = 0; i < stem.size() && chars < 31;) {
    const std::size_t len = plv_base::utf8::decode_at(stem, i).size;
    const std::string_view ch = stem.substr(i, len);
    i += len;
    if (ch.size() == 1 && std::string_view("*/:?[]\\").find(ch[0]) != std::string_view::npos) {
      continue;
    }
    kept += ch;
    ++chars;
  }
  // Apostrophes are trimmed after the cut, so one that the cut left at the end goes too. An empty
  // name, or one of nothing but apostrophes, ends here; past this point find_last_not_of is sure
  // to find something.
  const auto first = kept.find_first_not_of('\'');
  if (first == std::string::npos) return std::nullopt;
  kept = kept.substr(first, kept.find_last_not_of('\'') - first + 1);
  // Refused in any letter case; Excel reserves this sheet name.
  if (plv_base::ascii::iequal(kept, "History")) return std::nullopt;
  return kept;
}

void rename_first_sheet(Workbook& workbook, std::string_view name) {
  if (workbook.sheets.empty()) return;
  const std::string stem = file_stem(name).value_or("Sheet1");
  // If the stem yields no usable name, the sheet keeps the name the reader gave it.
  if (auto n = sheet_name_for_stem(stem)) workbook.sheet_mut(0)->name = std::move(*n);
}

Or<Bytes> save_bytes(const Workbook& workbook, std::string_view path) {
  const FileKind kind = FileKind::from_path(path);
  if (kind == FileKind::Unknown) {
    return EngineError::failed(file_name(path).value_or(std::string(path)) +
                               ": unknown file format. Save as .xlsx, .csv, .tsv, .json or .html.");
  }
  return save_bytes_as(workbook, path, kind);
}

// Xlsx and JSON receive the whole workbook, while CSV, TSV and HTML write the active sheet alone.
// The kind passed in decides, whatever the path's extension says, except that the xlsx case also
// derives its XlsxKind from the path.
Or<Bytes> save_bytes_as(const Workbook& workbook, std::string_view path, FileKind kind) {
  const auto* active = workbook.sheet(workbook.active_sheet);
  const auto text_of = [&](std::uint8_t delimiter) -> Or<Bytes> {
    // With no active sheet the text formats produce empty bytes, as to_html does for HTML.
    if (active == nullptr) return Bytes{};
    auto r = csv(workbook, *active, delimiter);
    if (auto* e = std::get_if<EngineError>(&r)) return *e;
    return std::move(std::get<Bytes>(r));
  };
  switch (kind.kind) {
    case FileKind::Xlsx: {
      // The save shares out its deflating and row writing on the cores; one preference
      // limits it as it limits a recalculation.
      cellwright_xlsx::write::Options options;
      options.threads = static_cast<unsigned>(save_threads(std::getenv("CELLWRIGHT_THREADS")));
      auto r = cellwright_xlsx::write::write_xlsx(
          workbook, cellwright_xlsx::XlsxKind::from_path(path), options);
      if (!r) return EngineError::failed(r.error().message());
      return std::move(r).value();
    }
    case FileKind::Xls:
      return EngineError::failed(
          "Excel 97-2003 (.xls) is supported for import only. Save as .xlsx or another supported "
          "export format.");
    case FileKind::Xlsb:
      return EngineError::failed(
          "XLSB is supported for data import only. Save as .xlsx or another supported export "
          "format.");
    case FileKind::Ods:
      return EngineError::failed(
          "ODS is supported for data import only. Save as .xlsx or another supported export "
          "format.");
    case FileKind::Csv:
      // Uses the delimiter kept in the workbook, if there is one, so a file's own separator can
      // survive a round trip.
      return text_of(static_cast<std::uint8_t>(workbook.csv_delimiter.value_or(',')));
    case FileKind::Tsv:
      return text_of('\t');
    case FileKind::Json: {
      const std::string text = workbook.serialize();
      return Bytes(text.begin(), text.end());
    }
    case FileKind::Html: {
      auto r = to_html(workbook, workbook.active_sheet);
      if (auto* e = std::get_if<EngineError>(&r)) return *e;
      return std::move(std::get<Bytes>(r));
    }
    case FileKind::Unknown:
      break;
  }
  // An Unknown kind falls back to the path's extension. The two functions cannot call each other
  // endlessly, since save_bytes returns an error for Unknown instead of passing it on.
  return save_bytes(workbook, path);
}

// Gives the folder that holds the path: "/data/a.xlsx" gives "/data", "/a.xlsx" gives "/", and "/"
// itself gives no value.
std::optional<std::string> source_dir(std::string_view path) {
  if (path.empty()) return std::nullopt;
  std::error_code ec;
  // A relative path is taken from the current directory. The file need not exist and links are not
  // followed, as absolute only works on the path text.
  std::filesystem::path abs = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) return std::nullopt;
  std::string text = abs.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  if (text == "/") return std::nullopt;
  const auto slash = text.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  return slash == 0 ? std::string("/") : text.substr(0, slash);
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  return cellwright_model::b64::encode(bytes);
}

// Accepts plain base64 or a data URL, of which everything up to the first comma is dropped. A data
// prefix with no comma is handed to the decoder unchanged.
std::optional<Bytes> base64_decode(std::string_view text) {
  if (text.starts_with("data:")) {
    const auto comma = text.find(',');
    if (comma != std::string_view::npos) text.remove_prefix(comma + 1);
  }
  return cellwright_model::b64::decode(text);
}

// Reads the pixel size from a PNG or JPEG header without decoding the image; other formats give no
// value. The two lambdas read big-endian numbers and do no bounds check, so the size tests around
// them have to cover every offset used.
std::optional<ImageSize> image_size(std::span<const std::uint8_t> b) {
  const auto be32 = [&](std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | b[at + 3];
  };
  const auto be16 = [&](std::size_t at) { return std::uint32_t{b[at]} << 8 | b[at + 1]; };
  if (b.size() >= 4 && b[0] == 0x89 && b[1] == 0x50 && b[2] == 0x4E && b[3] == 0x47) {
    // The width is at bytes 16 to 19 and the height at 20 to 23, hence the minimum of 24.
    if (b.size() < 24) return std::nullopt;
    return ImageSize{be32(16), be32(20)};
  }
  if (b.size() < 12 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  std::size_t i = 2;
  // Leaves room for the furthest read below, which is byte i + 8.
  while (i + 9 < b.size()) {
    if (b[i] != 0xFF) {
      ++i;
      continue;
    }
    const std::uint8_t m = b[i + 1];
    // Frame headers, which carry the size, use the markers C0 to CF except C4, C8 and CC, which
    // mean other things. The height is stored before the width, so the offsets are swapped in the
    // result.
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      return ImageSize{be16(i + 7), be16(i + 5)};
    }
    // A segment's length includes its own two bytes but not the marker: a segment at 2 with length
    // 16 puts the next at 20. Even a length of 0 moves i on by 2, so the scan always ends.
    i += 2 + be16(i + 2);
  }
  return std::nullopt;
}

}  // namespace cellwright_engine::io
