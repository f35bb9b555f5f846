// The file commands: new, open, save, encode, export and close documents, the document
// properties, the calculation options view and the switch between documents. Choices the
// user must make are left as dialog requests; the file layer reads, encodes and writes.
#include "cmd/file/file.h"

#include <cmath>
#include <utility>

#include "cellwright_engine/io/files.h"
#include "cellwright_engine/sample.h"
#include "cellwright_xlsx/chart.h"
#include "cellwright_xlsx/passthrough/links.h"
#include "cellwright_xlsx/pivot.h"
#include "cellwright_xlsx/sniff.h"
#include "cellwright_xlsx/write.h"
#include "cmd/frame.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::file {

namespace {

using io::FileKind;

// Moves documents between bytes and the session, and tracks whether a file on disk still matches
// the document. Opening sniffs the content, decodes it, replaces an unused start document and
// decides whether the new one may keep its path. Saving encodes a snapshot, writes it, and then
// compares what the format could hold with what the document has, which settles both the warnings
// and the saved state. Dialogs and alerts are queued in ui_requests, so no command waits for the
// user. Encoding comes before any write, so a document that cannot be encoded leaves the target
// untouched.
void dialog(Session& s, std::string id, const Json& values) {
  s.ui_requests.push_back({UiRequest::Kind::Dialog, std::move(id), dump(values)});
}

// Overwrites a secret's bytes in a way the compiler keeps.
void wipe(std::string& secret) {
  volatile char* p = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) p[i] = 0;
  // The size bounds the loop above, so the string may be cleared only after its bytes are
  // overwritten.
  secret.clear();
}

// What a saved file of this kind lacks of the document: the objects its read did not keep
// (for the workbook formats, which would otherwise hold them) and, for xlsx, the objects this
// version cannot write there. A save that loses something says so instead of reporting a
// clean save.
std::vector<std::string> save_warnings(const DocState& doc, const Workbook& encoded, FileKind kind,
                                       std::string_view target) {
  std::vector<std::string> out;
  // These objects were lost at opening, so the encoder cannot know of them. Other formats, such as
  // CSV, get no such warning.
  if ((kind == FileKind::Xlsx || kind == FileKind::Json) && !doc.lost_on_read.empty()) {
    out.push_back("The saved file lacks " + doc.lost_on_read +
                  " of the file that was opened: they were removed when it was read.");
  }
  if (kind == FileKind::Json) {
    if (const auto kept = cellwright_xlsx::write::kept_objects(encoded); kept.any())
      out.push_back("The saved file lacks " + kept.describe() +
                    ": a JSON workbook cannot hold them; save it as .xlsx to keep them.");
    for (auto& loss : cellwright_xlsx::pivot::json_losses(encoded)) out.push_back(std::move(loss));
  }
  if (kind == FileKind::Xlsx) {
    // The counts depend on the target's extension as well as on the workbook. Each block below
    // reports one kind of loss with its own reason and sets its count to zero, so that the general
    // sentence at the end covers just the rest. A new count with its own message must be zeroed
    // the same way, or it is reported twice.
    auto left =
        cellwright_xlsx::write::left_out(encoded, cellwright_xlsx::XlsxKind::from_path(target));
    if (left.macros != 0) {
      out.push_back(
          "The saved file lacks the macros (VBA project): only .xlsm and .xltm files can hold "
          "them.");
      left.macros = 0;
    }
    if (left.embedded_objects != 0 || left.form_controls != 0) {
      // An otherwise empty count object lets describe word these two kinds alone, while exchange
      // takes them out of the remaining total.
      cellwright_xlsx::DroppedObjects moved;
      moved.embedded_objects = std::exchange(left.embedded_objects, 0);
      moved.form_controls = std::exchange(left.form_controls, 0);
      out.push_back("The saved file lacks " + moved.describe() +
                    ": rows or columns under them were inserted or deleted, and they cannot "
                    "move with their cells.");
    }
    if (left.chart_sheets != 0) {
      cellwright_xlsx::DroppedObjects sheets;
      sheets.chart_sheets = std::exchange(left.chart_sheets, 0);
      out.push_back("The saved file lacks " + sheets.describe() +
                    ": their charts refer to sheets that are gone, or a worksheet took their "
                    "name.");
    }
    if (left.chart_series != 0) {
      cellwright_xlsx::DroppedObjects past;
      past.chart_series = std::exchange(left.chart_series, 0);
      out.push_back("The saved file lacks " + past.describe() + ": a chart holds " +
                    std::to_string(cellwright_xlsx::chart::kMaxChartSeries) +
                    " series, and draws no more.");
    }
    if (left.chart_lost_ranges != 0) {
      cellwright_xlsx::DroppedObjects lost;
      lost.chart_lost_ranges = std::exchange(left.chart_lost_ranges, 0);
      out.push_back("The saved file lacks the cells of " + lost.describe() +
                    ": those sheets are gone, and the file gives the ranges as #REF!.");
    }
    if (left.stock_charts_as_lines != 0) {
      // These charts are written, but in another form, so the message says how they are drawn
      // instead of calling them missing.
      const std::uint64_t n = std::exchange(left.stock_charts_as_lines, 0);
      out.push_back("In the saved file, " + std::to_string(n) +
                    (n == 1 ? " stock chart is" : " stock charts are") +
                    " drawn as lines: only three or four series (high, low and close, or open, "
                    "high, low and close) make a stock chart that other programs draw.");
    }
    if (left.combined_series != 0) {
      const std::uint64_t n = std::exchange(left.combined_series, 0);
      out.push_back(
          "In the saved file, " + std::to_string(n) +
          (n == 1 ? " series of a combination chart is" : " series of combination charts are") +
          " drawn as columns: a chart of several kinds cannot hold pie, doughnut, bubble, "
          "the newer chart kinds or stock series other than three or four of an axis "
          "beside the others.");
    }
    // The PivotTables left out are named one by one with their reason below.
    left.pivot_tables = 0;
    // Runs last, when the kinds with a message of their own have been zeroed, so what is left has
    // no more specific reason to give.
    if (left.any()) {
      out.push_back("The saved file lacks " + left.describe() +
                    ": this version cannot write them to xlsx.");
    }
    // PivotTables written from their records rather than as they were read, each by name with
    // what it loses.
    for (auto& loss : cellwright_xlsx::pivot::save_losses(encoded)) out.push_back(std::move(loss));
  }
  return out;
}

// The save's answer with its warnings, which are also shown as an alert.
Json answer_with(Session& s, Json answer, std::vector<std::string> warnings) {
  // Without warnings the answer has no `warnings` key at all and no alert is queued.
  if (warnings.empty()) return answer;
  std::string text;
  for (const auto& w : warnings) text += (text.empty() ? "" : "\n\n") + w;
  s.ui_requests.push_back({UiRequest::Kind::Alert, std::move(text), std::nullopt});
  answer["warnings"] = std::move(warnings);
  return answer;
}

// Only the text is folded to lower case, so the tail must be given in lower case. "REPORT.PDF"
// matches ".pdf", since adding 32 turns 'P' (80) into 'p' (112). Non-ASCII bytes are compared as
// they are.
bool ends_with_ci(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = text[text.size() - tail.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != tail[i]) return false;
  }
  return true;
}

// A start document nobody has used yet gives way to the first file opened.
bool untouched_start(const Session& s) {
  // Requires the sole document to be active, without a path, changes or undo steps, and with no
  // cells on any sheet. The undo test also catches work that was undone by hand only in part, or
  // edits that left the cells empty.
  if (s.documents.size() != 1 || s.active != 0) return false;
  const DocState& d = s.documents[0];
  if (d.path || d.modified() || !d.undo.empty()) return false;
  for (const auto& sheet : d.workbook->sheets) {
    if (!sheet->cells.empty()) return false;
  }
  return true;
}

Json sheet_names(const Workbook& wb) {
  Json names = Json::array();
  for (const auto& s : wb.sheets) names.push_back(s->name);
  return names;
}

// Manual leaves the switch and shares the final return, which also gives a value outside the
// enumeration a name.
std::string_view mode_name(cellwright_model::workbook::CalcMode mode) {
  using cellwright_model::workbook::CalcMode;
  switch (mode) {
    case CalcMode::Automatic:
      return "automatic";
    case CalcMode::AutomaticExceptTables:
      return "automaticExceptTables";
    case CalcMode::Manual:
      break;
  }
  return "manual";
}

Result write_bytes(const std::string& target, const io::Bytes& bytes) {
  // A refused parameter (see params.h) writes no file.
  if (param_fault()) return EngineError::failed("not written");
  PLV_TRY(io::write_file(target, bytes));
  return Json{{"path", target}, {"bytes", bytes.size()}};
}

}  // namespace

Result new_workbook(Session& s, const Json& params) {
  // A sample starts without a path, so the first save has to ask for a target. The builder answers
  // with either a workbook or a failure text, where an empty text means that no sample has that
  // name.
  if (auto name = str_param(params, "sample")) {
    auto built = sample::build_or_failure(*name);
    if (auto* why = std::get_if<std::string>(&built)) {
      if (why->empty()) return bad("file.new", "unknown sample `" + std::string(*name) + "`");
      // A known sample whose script failed says which step, not that the name is unknown.
      return EngineError::failed("the sample `" + std::string(*name) +
                                 "` could not be built: " + *why);
    }
    s.add_document(
        DocState(std::move(std::get<Workbook>(built)), std::nullopt, sample::title(*name)));
  } else {
    s.new_workbook();
  }
  // Relies on the new document having become the active one, in both branches.
  return Json{{"index", s.active}, {"title", s.active_doc()->display_title()}};
}

Result activate(Session& s, const Json& params) {
  auto index = index_param(params, "index");
  if (!index) return bad("window.activate", std::string_view("missing `index`"));
  // The bound is checked before the index is narrowed and stored, because the other commands use
  // the active position to find their document.
  if (*index >= s.documents.size())
    return bad("window.activate", std::string_view("no such window"));
  s.active = static_cast<std::size_t>(*index);
  return Json();
}

// Content given as base64 takes precedence over a path, and with neither the call queues the open
// dialog and returns null. The session's document list is not changed until decoding has
// succeeded, so a failed open leaves the start document in place.
Result open(Session& s, const Json& params) {
  std::string name;
  io::Bytes bytes;
  const auto path = str_param(params, "path");
  if (auto b64 = str_param(params, "base64")) {
    name = std::string(str_param(params, "name").value_or("Book.xlsx"));
    auto decoded = io::base64_decode(*b64);
    if (!decoded) return bad("file.open", std::string_view("invalid base64"));
    bytes = std::move(*decoded);
  } else if (path) {
    // A file that is already open is brought to the front instead of being read again, which would
    // give two documents saving to one path and leave unsaved changes in only one of them.
    for (std::size_t i = 0; i < s.documents.size(); ++i) {
      if (s.documents[i].path && s.documents[i].path->string() == *path) {
        s.active = i;
        return Json{{"index", i}, {"alreadyOpen", true}};
      }
    }
    auto read = io::read_file(std::string(*path));
    if (auto* e = std::get_if<EngineError>(&read)) return *e;
    io::remove_stale_temporaries(std::string(*path));
    bytes = std::move(std::get<io::Bytes>(read));
    name = std::string(*path);
  } else {
    dialog(s, "open", Json::object());
    return Json();
  }

  // The leading question of what the bytes are is answered apart from the name, since a file can
  // carry the wrong extension.
  const std::uint8_t content = cellwright_xlsx::sniff(bytes);
  const bool encrypted = content == cellwright_xlsx::kSniffEncrypted;
  std::optional<std::string> password;
  if (auto p = str_param(params, "password")) password = std::string(*p);
  const bool as_text = bool_param(params, "csvAsText").value_or(false);
  auto opened = io::open_bytes_with(name, bytes, password, as_text);
  // The local copy is wiped before the result is examined, so the error return below cannot skip
  // it.
  if (password) wipe(*password);
  if (auto* e = std::get_if<EngineError>(&opened)) return *e;
  auto& [workbook, warnings, lost_objects] = std::get<io::Opened>(opened);
  // Remembers the folder that relative links start from. Content without a path has no such
  // folder.
  workbook.source_dir = path ? io::source_dir(*path) : std::nullopt;

  const FileKind kind = FileKind::from_path(name);
  // Either the name or the content can mark an import. These formats are opened as a new .xlsx
  // workbook: "Sales.xls" gets the title "Sales (imported).xlsx" and no path, so saving asks for a
  // target and does not overwrite the source.
  const bool imported = kind == FileKind::Xls || kind == FileKind::Xlsb || kind == FileKind::Ods ||
                        content == cellwright_xlsx::kSniffXlsb ||
                        content == cellwright_xlsx::kSniffOds;
  std::string title;
  std::optional<std::filesystem::path> doc_path;
  if (imported) {
    title = io::file_stem(name).value_or("Book") + " (imported).xlsx";
  } else {
    title = io::file_name(name).value_or("Book");
    // An encrypted file also opens without a path, so a plain save asks where to write instead of
    // replacing the protected original.
    if (path && !encrypted) doc_path = std::filesystem::path(std::string(*path));
  }

  // Done after decoding succeeded and before the new document is added, so that the index returned
  // below already accounts for the removal.
  if (untouched_start(s)) s.close_document(0);
  DocState doc(std::move(workbook), std::move(doc_path), std::move(title));
  doc.lost_on_read = std::move(lost_objects);
  // The name says nothing about the format here, so the sniffed kind is kept with the document.
  // save uses it when writing back to the same path.
  if (kind == FileKind::Unknown && content == cellwright_xlsx::kSniffXlsx) {
    doc.file_kind = FileKind{FileKind::Xlsx};
  }
  const std::size_t index = s.add_document(std::move(doc));

  std::vector<std::string> shown;
  for (const auto& w : warnings) {
    // The password notice stays out of the alert but remains in the answer, which carries the full
    // list.
    if (w != io::kPasswordNotice) shown.push_back(w);
  }
  if (!shown.empty()) {
    std::string text;
    // The alert shows at most five warnings in full. With seven, the text ends in "2 additional
    // import warnings."
    for (std::size_t i = 0; i < shown.size() && i < 5; ++i) {
      if (i > 0) text += "\n\n";
      text += shown[i];
    }
    if (shown.size() > 5) {
      text += "\n\n" + std::to_string(shown.size() - 5) + " additional import warnings.";
    }
    s.ui_requests.push_back({UiRequest::Kind::Alert, std::move(text), std::nullopt});
  }
  const DocState& added = *s.active_doc();
  return Json{{"index", index},
              {"title", added.display_title()},
              {"sheets", sheet_names(*added.workbook)},
              {"warnings", warnings}};
}

// An explicit path wins over the document's own, and with neither the save dialog is queued and
// nothing is written.
Result save(Session& s, const Json& params) {
  DocState* doc = s.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  std::string target;
  if (auto p = str_param(params, "path")) {
    target = std::string(*p);
  } else if (doc->path) {
    target = doc->path->string();
  } else {
    dialog(s, "saveAs", Json::object());
    return Json();
  }
  // No file kind covers PDF, so such a target goes to the export command, which leaves the path
  // and saved state to that command. A file named just ".pdf" has no stem and is not sent there.
  if (ends_with_ci(target, ".pdf") && io::FileKind::from_path(target) == FileKind::Unknown &&
      io::file_name(target).value_or("") != ".pdf") {
    return execute(s, "file.exportPdf", Json{{"path", target}});
  }
  FileKind kind = FileKind::from_path(target);
  // The remembered kind applies only when writing back to the document's own path. Another target
  // with an unknown extension goes to the encoder by name.
  if (kind == FileKind::Unknown && doc->path && doc->path->string() == target && doc->file_kind) {
    kind = *doc->file_kind;
  }
  // Holding the snapshot keeps this exact state alive until the end, where it is recorded as the
  // saved one.
  const Snapshot snapshot = doc->workbook;
  // Kept links relative to the folder the workbook came from are re-expressed for the target's
  // folder in a copy that is encoded instead; the document keeps its own snapshot.
  std::optional<Workbook> rebased;
  if (auto folder = io::source_dir(target)) {
    rebased = cellwright_xlsx::passthrough::rebase_links(*snapshot, *folder);
  }
  const Workbook& to_encode = rebased ? *rebased : *snapshot;
  auto encoded = kind == FileKind::Unknown ? io::save_bytes(to_encode, target)
                                           : io::save_bytes_as(to_encode, target, kind);
  if (auto* e = std::get_if<EngineError>(&encoded)) return *e;
  const auto& bytes = std::get<io::Bytes>(encoded);
  // Checked after encoding and just before writing, so a call with a refused parameter creates or
  // replaces no file.
  if (param_fault()) return EngineError::failed("not written");
  PLV_TRY(io::write_file(target, bytes));
  // The active document may not have moved, but look it up again rather than trust a pointer.
  doc = s.active_doc();
  std::vector<std::string> warnings;
  if (doc != nullptr) warnings = save_warnings(*doc, to_encode, kind, target);
  // Only the workbook formats adopt the target. Saving as CSV writes the file but leaves the
  // document's path and its unsaved changes as they were.
  if (doc != nullptr && (kind == FileKind::Xlsx || kind == FileKind::Json)) {
    // A file that lacks some of what the document holds has not saved it: the document stays
    // changed, so that closing it asks first.
    const bool whole = kind == FileKind::Json
                           ? !cellwright_xlsx::write::kept_objects(to_encode).any() &&
                                 cellwright_xlsx::pivot::json_losses(to_encode).empty()
                           : !cellwright_xlsx::write::left_out(
                                  to_encode, cellwright_xlsx::XlsxKind::from_path(target))
                                  .any();
    if (whole) {
      // Records the document's own snapshot, not the copy with rewritten links, since the document
      // still holds the former.
      doc->saved = snapshot;
    } else {
      doc->saved.reset();
    }
    // The path is adopted even after a lossy save, so the next plain save goes to the same file
    // while closing still asks first.
    doc->path = std::filesystem::path(target);
  }
  return answer_with(s, Json{{"path", target}, {"bytes", bytes.size()}}, std::move(warnings));
}

// Unlike save, it never falls back to the document's current path.
Result save_as(Session& s, const Json& params) {
  if (str_param(params, "path")) return save(s, params);
  dialog(s, "saveAs", Json::object());
  return Json();
}

Result save_bytes(Session& s, const Json& params) {
  const DocState* doc = s.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const std::string format(str_param(params, "format").value_or("xlsx"));
  // The encoder picks the format from the extension, so a placeholder stem is enough. The name for
  // the caller is built separately: the title "Budget.xlsx" with the format "csv" gives
  // "Budget.csv".
  auto encoded = io::save_bytes(*doc->workbook, "x." + format);
  if (auto* e = std::get_if<EngineError>(&encoded)) return *e;
  const auto& bytes = std::get<io::Bytes>(encoded);
  const std::string name = io::file_stem(doc->display_title()).value_or("Book") + "." + format;
  // The path and saved state stay untouched, since the bytes go to the caller and nothing here
  // knows whether they are kept.
  std::vector<std::string> warnings =
      save_warnings(*doc, *doc->workbook, FileKind::from_path(name), name);
  return answer_with(
      s, Json{{"name", name}, {"base64", io::base64_encode(bytes)}, {"bytes", bytes.size()}},
      std::move(warnings));
}

Result close(Session& s, const Json& params) {
  const DocState* doc = s.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  // With unsaved changes and no `force`, the document stays open and the dialog is queued. Closing
  // it regardless takes a second call with `force` set.
  if (bool_param(params, "force").value_or(false) || !doc->modified()) {
    s.close_document(s.active);
    return Json{{"closed", true}};
  }
  dialog(s, "saveChanges", Json{{"title", doc->display_title()}});
  return Json{{"closed", false}, {"dirty", true}};
}

namespace {

Result export_as(Session& s, const Json& params, std::string_view ext) {
  const auto path = str_param(params, "path");
  if (!path) return bad("file.export", std::string_view("missing `path`"));
  const DocState* doc = s.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  // The encoder is given a private copy, so choosing another sheet for the export does not switch
  // the sheet the user is looking at.
  Workbook copy = *doc->workbook;
  // Without `sheet` the active sheet stays selected. An invalid one ends the export before
  // anything is encoded or written.
  if (params.is_object() && params.contains("sheet")) {
    auto si = target_sheet(s, params);
    if (auto* e = std::get_if<EngineError>(&si)) return *e;
    copy.active_sheet = std::get<std::size_t>(si);
  }
  std::string target(*path);
  const std::string dotted = "." + std::string(ext);
  // The extension is added when absent, because it also selects the encoder: "report" becomes
  // "report.csv".
  if (!target.ends_with(dotted)) target += dotted;
  auto encoded = io::save_bytes(copy, target);
  if (auto* e = std::get_if<EngineError>(&encoded)) return *e;
  return write_bytes(target, std::get<io::Bytes>(encoded));
}

}  // namespace

// Both exports leave the document's path and saved state alone, so an exported document with
// changes still asks before closing.
Result export_csv(Session& s, const Json& params) { return export_as(s, params, "csv"); }
Result export_html(Session& s, const Json& params) { return export_as(s, params, "html"); }

Result properties(Session& s, const Json& params) {
  return transact(s, [&](Ctx& ctx) -> Result {
    auto& p = ctx.workbook.props;
    // The pointers lead into the transaction's workbook, so assigning through them edits it
    // directly. They are valid only inside this callback.
    const std::pair<const char*, std::string*> fields[] = {
        {"title", &p.title},     {"subject", &p.subject},   {"author", &p.author},
        {"company", &p.company}, {"keywords", &p.keywords}, {"description", &p.description}};
    Json out = Json::object();
    for (const auto& [key, field] : fields) {
      // A key that is absent keeps its present value, and the answer lists each field either way,
      // so a call without any keys reads the properties.
      if (auto v = str_param(params, key)) *field = std::string(*v);
      out[key] = *field;
    }
    return out;
  });
}

Result options(Session& s, const Json&) {
  // The dialog is queued before the document check, so the options can be opened without a
  // workbook. The calculation part is then null.
  dialog(s, "options", Json::object());
  const DocState* doc = s.active_doc();
  if (doc == nullptr) return Json{{"calculation", nullptr}};
  const auto& calc = doc->workbook->calc;
  // JSON has no notation for infinity or NaN, so such a limit is given as null.
  Json max_change = std::isfinite(calc.max_change) ? Json(calc.max_change) : Json();
  return Json{{"calculation",
               {{"mode", mode_name(calc.mode)},
                {"iterative", calc.iterative},
                {"maxIterations", calc.max_iterations},
                {"maxChange", max_change}}}};
}

}  // namespace cellwright_engine::cmd::file
