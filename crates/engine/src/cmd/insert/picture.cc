// Inserting pictures over the cells or inside one cell. A file is refused by its size before
// it is read, so a path to a huge file costs a stat, not gigabytes of memory.

#include <algorithm>
#include <cmath>

#include "cellwright_engine/io/files.h"
#include "cmd/frame.h"
#include "cmd/insert/insert.h"
#include "cmd/insert/picture_check.h"

namespace cellwright_engine::cmd::insert {

using cellwright_core::addr::CellRef;

namespace {

// The braces make the shift happen in std::size_t; the result is 67,108,864 bytes.
constexpr std::size_t kMaxFloatingPictureBytes = std::size_t{64} << 20;

// The picture's bytes from "base64", else from "path" read within `cap` bytes (a larger file
// is refused with `too_large`); none when neither is given.
Or<std::optional<io::Bytes>> picture_source(const Json& params, std::size_t cap,
                                            std::string_view too_large) {
  // A null "base64" counts as not given and lets "path" take over, but one of another type that
  // isn't a string is an error and does not fall through. insert_picture applies the same null
  // rule when it looks for a source.
  if (const Json* b = member(params, "base64"); b != nullptr && !b->is_null()) {
    const auto text = str_param(params, "base64");
    if (!text) return bad("insert.picture", std::string_view("invalid base64"));
    auto bytes = io::base64_decode(*text);
    if (!bytes) return bad("insert.picture", std::string_view("invalid base64"));
    // The cap applies to the decoded bytes, not to the longer base64 text.
    if (bytes->size() > cap) return bad("insert.picture", too_large);
    return std::optional<io::Bytes>(std::move(*bytes));
  }
  const auto path = str_param(params, "path");
  if (!path) return std::optional<io::Bytes>();
  const std::string message(too_large);
  auto read = io::read_file_within(std::string(*path), cap, message);
  if (auto* e = error_of(read)) {
    // The reader hands back the caller's own message when the file is over the cap, so matching
    // kind and text tells that case apart. It becomes a parameter error like the base64 one; other
    // read errors pass through unchanged.
    if (e->kind == EngineError::Kind::Failed && e->message == message)
      return bad("insert.picture", message);
    return *e;
  }
  return std::optional<io::Bytes>(std::move(std::get<io::Bytes>(read)));
}

Result picture_in_cell(Session& session, const Json& params) {
  auto src = picture_source(params, kMaxCellPictureBytes, "cell pictures must be at most 16 MiB");
  if (auto* e = error_of(src)) return *e;
  auto bytes = std::get<std::optional<io::Bytes>>(std::move(src));
  if (!bytes) return Json();  // handled by the caller
  // The type comes from the content check, so a "mime" parameter has no effect on a picture placed
  // in a cell.
  auto checked = check_cell_picture(*bytes);
  if (auto* r = std::get_if<PictureRefusal>(&checked)) return bad("insert.picture", r->message);
  const std::string mime = std::get<PictureMime>(checked).mime;

  const DocState* doc = session.active_doc();
  const Workbook& wb = *doc->workbook;
  CellRef at = doc->selection.active;
  if (auto text = str_param(params, "at")) {
    auto parsed = CellRef::parse(*text);
    if (!parsed) return bad("insert.picture", std::string_view("invalid cell address"));
    at = *parsed;
  }
  const std::size_t si = wb.active_sheet;
  const auto* sheet = wb.sheet(si);
  if (sheet == nullptr) return EngineError::no_workbook();
  // Inside a merged area the picture goes to the area's first cell. This must come before the
  // protection test, which has to judge the cell that will really be written.
  if (const auto* merge = sheet->merge_at(at.row, at.col)) at = merge->start;
  // Refusal needs all three: a protected sheet, a locked cell, and no pass from
  // check_cell_editable with the ranges already unlocked.
  if (sheet_protected(*sheet) && wb.styles.get(sheet->style_id(at.row, at.col)).protection.locked &&
      !check_cell_editable(*sheet, at.row, at.col, doc->unlocked_ranges))
    return EngineError::failed("The cell you're trying to change is on a protected sheet.");

  // The bytes are moved into one shared, constant picture, so the transaction passes on a pointer
  // and not another copy of the data. The local buffer must not be used after this.
  auto picture = std::make_shared<const cellwright_model::cell::CellPicture>(
      cellwright_model::cell::CellPicture{std::move(*bytes), mime,
                                          std::string(str_param(params, "alt").value_or(""))});
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    std::get<Sheet*>(sh)->set_picture(at.row, at.col, picture);
    ctx.changed.push_back(Changed{si, at.row, at.col});
    return Json{{"cell", at.a1()}, {"placement", "cell"}};
  });
}

Result picture_over_cells(Session& session, const Json& params) {
  auto src = picture_source(params, kMaxFloatingPictureBytes, "image larger than 64 MB");
  if (auto* e = error_of(src)) return *e;
  auto bytes = std::get<std::optional<io::Bytes>>(std::move(src));
  if (!bytes) return Json();
  std::string mime;
  if (auto m = str_param(params, "mime")) {
    mime = std::string(*m);
  } else {
    const auto& b = *bytes;
    // Only the first four bytes are compared, and anything that does not match is labelled JPEG. A
    // "mime" given by the caller is taken as it stands.
    const bool png = b.size() >= 4 && b[0] == 0x89 && b[1] == 0x50 && b[2] == 0x4E && b[3] == 0x47;
    mime = png ? "image/png" : "image/jpeg";
  }
  // The size has to be read before the bytes are moved into the image below. When it can't be
  // read, 320 by 240 stands in.
  const auto natural = io::image_size(*bytes).value_or(io::ImageSize{320, 240});
  const DocState* doc = session.active_doc();
  const Workbook& wb = *doc->workbook;
  const std::uint32_t id = wb.next_object_id();
  auto at_r = cell_param(session, params, "at");
  if (auto* e = error_of(at_r)) return *e;
  const CellRef at = std::get<std::optional<CellRef>>(at_r).value_or(doc->selection.active);
  // Shrinks wide pictures to 640 and never enlarges: 1280 by 960 gives 0.5 and so 640 by 480,
  // while a width of 200 keeps 1. The inner max avoids dividing by zero.
  const double scale = std::min(640.0 / std::max<double>(natural.width, 1), 1.0);
  // A given size is held to what a drawing can hold; the natural one is within it already.
  const auto side = [](std::optional<double> v, double fallback) {
    // NaN is caught first because clamp would let it through: its comparisons are all false.
    if (!v || std::isnan(*v)) return static_cast<float>(fallback);
    return static_cast<float>(std::clamp(*v, 0.0, kMaxObjectSide));
  };
  cellwright_model::features::Image image;
  image.id = id;
  image.anchor.cell = at;
  // Width and height are settled separately, so giving only a width of 100 for a 1280 by 960
  // picture leaves the height at 480.
  image.anchor.width = side(f64_param(params, "width"), scale * natural.width);
  image.anchor.height = side(f64_param(params, "height"), scale * natural.height);
  image.anchor.mode = anchor_mode_param(params).value_or(AnchorMode::MoveOnly);
  image.data = cellwright_model::features::PictureBytes(std::move(*bytes));
  image.mime = std::move(mime);
  image.alt = std::string(str_param(params, "alt").value_or(""));
  const std::size_t si = wb.active_sheet;
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    std::get<Sheet*>(sh)->images.push_back(image);
    return Json{{"image", id}};
  });
}

}  // namespace

Result insert_picture(Session& session, const Json& params) {
  const std::string placement(str_param(params, "placement").value_or("overCells"));
  if (placement != "cell" && placement != "overCells")
    return bad("insert.picture", std::string_view("placement must be cell or overCells"));
  const bool has_source =
      (member(params, "base64") != nullptr && !member(params, "base64")->is_null()) ||
      str_param(params, "path").has_value();
  if (!has_source) {
    session.ui_requests.push_back(
        UiRequest{UiRequest::Kind::Dialog, "insertPicture", dump(Json{{"placement", placement}})});
    return Json();
  }
  // Both branches below use the active document without testing it, so this check must stay ahead
  // of them. The dialog request above needs no document.
  if (session.active_doc() == nullptr) return EngineError::no_workbook();
  return placement == "cell" ? picture_in_cell(session, params)
                             : picture_over_cells(session, params);
}

}  // namespace cellwright_engine::cmd::insert
