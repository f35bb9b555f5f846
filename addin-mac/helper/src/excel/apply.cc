// ExcelLinkApply: linking a chart to the range Excel reports, updating it from Excel,
// unlinking it and reporting its link.
#include <chrono>
#include <cstdio>
#include <ctime>

#include "args.h"
#include "plv_json/json.h"
#include "plv_pptx_excel_link/mapping.h"
#include "plv_pptx_excel_link/resolve.h"
#include "plv_pptx_excel_link/xlsx.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/excel.h"

namespace plv_pptx_mac_helper::excel {

namespace lk = plv_pptx_excel_link::link;
namespace mp = plv_pptx_excel_link::mapping;
namespace rs = plv_pptx_excel_link::resolve;
using plv_json::Value;

std::string text_arg(const Value& args, std::string_view key) {
  const Value* v = plv_json::find(args, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// posix runs first, so a colon-separated folder such as "Disk:Decks" becomes "/Decks", while a web
// address passes through it unchanged and is then turned away by its "http" start.
std::optional<std::string> deck_folder(const Value& args) {
  std::string d = posix(text_arg(args, "deck_dir"));
  if (d.empty() || d.rfind("http", 0) == 0) return std::nullopt;
  return d;
}

namespace {

using Found = std::pair<plv_pptx_excel_link::a1::Area, plv_pptx_excel_link::range::RangeData>;

// A workbook's area, or the message why it has none.
plv_base::Result<const Found*, std::string> area_of(const Book& b) {
  // The area is unset when the reply named the workbook but sent neither an area nor a gone record
  // for it; a gone record leaves a message instead. The pointer returned on success points into b,
  // so the Book must outlive it.
  if (!b.area) return std::string("The workbook no longer holds this chart's link.");
  if (const auto* e = std::get_if<std::string>(&*b.area)) return *e;
  return &std::get<Found>(*b.area);
}

// Writes the read block with the link moved to where it was found.
plv_base::Result<bool, std::string> update_with(Value& doc, lk::Link link, const lk::Link& before,
                                                const Found& found, const std::string& path) {
  // link came by value, so the new place reaches the document through mp::apply and the caller's
  // link stays as it was.
  link.sheet = found.first.sheet;
  link.a1 = found.first.a1();
  link.path = path;
  PLV_TRY(mp::check_shape(found.second.values));
  const mp::Applied a = mp::apply(doc, found.second, link, now());
  // A moved link has to be stored even when the values are the same: a range found at C2:D9 that
  // was at B2:C9 gives true here, and the caller then writes the document.
  return a.changed || link.path != before.path || link.a1 != before.a1 ||
         link.sheet != before.sheet;
}

}  // namespace

std::string now() {
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::system_clock::now().time_since_epoch());
  // A clock set before 1970 counts as 0 and gives 1970-01-01T00:00:00Z.
  const std::time_t t = secs.count() < 0 ? 0 : static_cast<std::time_t>(secs.count());
  std::tm tm{};
  gmtime_r(&t, &tm);
  // Six ints of at most 11 characters, six separators and the closing NUL come to 73 bytes, so the
  // text can't be cut.
  char out[80];
  std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return out;
}

plv_base::Result<Applied, std::string> apply(chart::Chart& chart, const Value& args,
                                             const chart::Cx& cx) {
  // The reply is parsed before the command is looked at, so an error reported by Excel ends any
  // command, unlink included. A missing "excel" argument reads as "" and gives no workbooks.
  PLV_TRY(books, parse(text_arg(args, "excel")));
  // All changes go to this copy. An early return therefore leaves the chart as it was; only
  // replace_document below puts the copy in place.
  Value doc = chart.document;
  const auto folder = deck_folder(args);
  const Value* command_v = plv_json::find(args, "command");
  const std::string command =
      command_v && command_v->is_string() ? command_v->get<std::string>() : std::string();
  bool write = false;
  // Stays null for link, unlink and open; the update commands set it to true or false, so the
  // answer tells "nothing changed" from "no update was asked for".
  Value updated(nullptr);

  if (command == "link") {
    const std::string orientation = text_arg(args, "orientation");
    if (orientation != "rows" && orientation != "columns")
      return std::string("orientation must be rows or columns");
    // Linking uses the first workbook of the reply only.
    if (books.empty() || !books.front().area) return std::string("Excel gave no selection");
    const Book& b = books.front();
    if (const auto* e = std::get_if<std::string>(&*b.area)) return *e;
    const Found& found = std::get<Found>(*b.area);
    PLV_TRY(mp::check_shape(found.second.values));
    const std::string id = text_arg(args, "link_id");
    if (id.empty()) return std::string("link_id is required");
    lk::Link l =
        lk::Link::make(id, b.workbook_id.value_or(""), b.path, found.first.sheet, found.first.a1(),
                       orientation == "rows" ? lk::Orientation::Rows : lk::Orientation::Columns);
    if (folder) l.relative_path = lk::relative_path(*folder, b.path);
    (void)mp::apply(doc, found.second, l, now());
    // A new link is written whatever mp::apply reports, since the link itself is new even if the
    // values match.
    write = true;
  } else if (command == "update" || command == "update_from") {
    auto link = lk::Link::of(doc);
    if (!link) return std::string("This chart is not linked to Excel.");
    // Kept from before the search, because update_with compares path, sheet and address with it to
    // see whether the link moved.
    const lk::Link before = *link;
    const Book* source = nullptr;
    // The range read from a workbook file, when that is where the source is.
    std::optional<Found> from_file;
    if (command == "update") {
      std::vector<rs::OpenBook> open;
      for (const Book& b : books) {
        rs::OpenBook ob{b.path, {}, b.workbook_id};
        // Only workbooks that Excel reported as holding the link offer its id to the resolver.
        if (b.holds_link) ob.link_ids.push_back(link->link_id);
        open.push_back(std::move(ob));
      }
      Staging files;
      const rs::Resolution r = rs::resolve(*link, folder, open, files);
      if (const auto* amb = std::get_if<rs::found::Ambiguous>(&r)) {
        std::string paths;
        for (const auto& p : amb->paths) paths += (paths.empty() ? "" : "\n") + p;
        return std::to_string(amb->paths.size()) + " open workbooks hold this chart's range:\n\n" +
               paths + "\n\nClose all but one, then update again.";
      }
      // The cells of an open workbook already came with the reply, so this branch only picks the
      // source and the shared block below does the update.
      if (const auto* o = std::get_if<rs::found::Open>(&r)) {
        for (const Book& b : books)
          if (b.path == o->path) source = &b;
        if (!source) return std::string("The workbook closed while reading it.");
      } else if (const auto* f = std::get_if<rs::found::File>(&r)) {
        // source stays null on this path, so the whole update is done here and the shared block is
        // skipped. open_file prefers a copy staged for this request over the disk, and puts a file
        // it may not read on the need list.
        auto opened = open_file(f->path);
        if (!opened.ok()) return opened.error().message(lk::file_name(f->path));
        if (auto o = opened->orientation(link->link_id)) link->orientation = *o;
        auto read = opened->read_link(link->link_id);
        if (!read.ok()) return read.error().message(lk::file_name(f->path));
        from_file = std::move(read).value();
        if (folder) {
          // When no relative path can be formed, the one stored earlier is kept.
          if (auto rel = lk::relative_path(*folder, f->path)) link->relative_path = rel;
        }
        PLV_TRY(changed, update_with(doc, *link, before, *from_file, f->path));
        write = changed;
        updated = changed;
      } else {
        return "Plotvane can't find " + link->describe() +
               ". The chart keeps its last data. Open the workbook in Excel, select the range and "
               "link again.";
      }
    } else {
      // parse has already put the workbook paths through posix, so the wanted path needs the same
      // form or the comparison would miss.
      const std::string wanted = posix(text_arg(args, "path"));
      for (const Book& b : books)
        if (!source && b.path == wanted) source = &b;
      if (!source) return lk::file_name(text_arg(args, "path")) + " is no longer open.";
    }
    if (source) {
      if (source->orientation) link->orientation = *source->orientation;
      PLV_TRY(found, area_of(*source));
      if (command == "update_from") {
        // The user chose another workbook here, so the old relative path must not survive: it is
        // cleared when no new one can be formed. A plain update keeps it.
        link->relative_path = folder ? lk::relative_path(*folder, source->path) : std::nullopt;
      } else if (folder) {
        if (auto rel = lk::relative_path(*folder, source->path)) link->relative_path = rel;
      }
      PLV_TRY(changed, update_with(doc, *link, before, *found, source->path));
      write = changed;
      updated = changed;
    }
  } else if (command == "unlink") {
    // Read before lk::unlink changes the document; unlinking a chart without a link writes
    // nothing.
    write = lk::is_linked(doc);
    lk::unlink(doc);
  } else if (command != "open") {
    return "unknown command " + excel::quoted(command);
  }

  // Reached only when the command succeeded, and done even if nothing is written, as with an
  // update that found the same values.
  if (command != "open") remove_mark(chart.id);
  if (write) {
    doc["id"] = chart.id;
    if (auto s = chart.replace_document(doc, cx); !s.ok()) return s.error();
  }
  // Bound after the replacement, so the answer describes the document the chart now holds. Members
  // it lacks are reported as null.
  const Value& now_doc = chart.document;
  const auto member = [&now_doc](std::string_view k) {
    const Value* v = plv_json::find(now_doc, k);
    return v ? *v : Value(nullptr);
  };
  Value answer = Value::object();
  answer["ok"] = true;
  answer["chart_ref"] = "pptcom:" + chart.id;
  answer["linked"] = lk::is_linked(now_doc);
  answer["origin"] = member("origin");
  answer["updated"] = updated;
  answer["seriesData"] = member("seriesData");
  answer["legend"] = member("legend");
  return Applied{write, std::move(answer)};
}

}  // namespace plv_pptx_mac_helper::excel
