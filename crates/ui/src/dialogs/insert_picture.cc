// The Insert Picture page: a typed path, or a file from one of the host's pickers carried to
// "insert.picture" as Base64, with its description.

#include <filesystem>

#include "cellwright_engine/io/files.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/theme.h"
#include "dialogs/json_value.h"

namespace cellwright_ui::dialogs {

// Fills the dialog's values with a picture's source and description and leaves acting on ok and
// open to the caller. The source is either a path or Base64 data, and setting one erases the
// other. A deferred picker delivers into a shared slot, which is checked under its lock at the
// start of each frame.
void insert_picture(SheetApp& app, tk::Ui& ui, Dialog& d, bool& ok, bool& open) {
  Json& v = json(d.values);
  if (d.picked_picture) {
    std::optional<std::pair<std::string, std::vector<std::uint8_t>>> taken;
    {
      std::lock_guard lock(d.picked_picture->lock);
      // Takes the newest entry if there are several and moves it out, so the size check and
      // encoding run after the lock is released.
      if (!d.picked_picture->entries.empty()) taken = std::move(d.picked_picture->entries.back());
    }
    if (taken) {
      // Dropped even when the picture turns out too large, so the message is set once and not on
      // each frame.
      d.picked_picture.reset();
      if (taken->second.size() > kMaxPictureBytes) {
        app.message =
            std::make_pair(d.title, std::string("Choose a PNG or JPEG no larger than 16 MB."));
      } else {
        v.erase("path");
        v["alt"] = taken->first;
        v["base64"] = cellwright_engine::io::base64_encode(taken->second);
      }
    }
  }
  const Services& host = app.services;
  if (host.pick_picture_later) {
    ui.label(text_of(v, "alt").value_or("No picture selected"));
  } else {
    ui.label("Picture file path (PNG or JPEG):");
    std::string path = text_of(v, "path").value_or("");
    // The path typed straight after the page comes up lands in its field.
    if (ui.text_edit("path", &path, 320, 1, false, {}, ui.window_appearing()).changed) {
      v.erase("base64");
      v["path"] = path;
    }
  }
  if ((host.pick_picture_later || host.pick_picture_path) && ui.button("Browse…").clicked) {
    if (host.pick_picture_later) {
      // Each Browse gets a new slot, so a late answer to an earlier one lands in a slot this page
      // no longer reads.
      d.picked_picture = std::make_shared<PictureSlot>();
      host.pick_picture_later(d.picked_picture);
    } else if (auto chosen = host.pick_picture_path()) {
      v.erase("base64");
      // The file name becomes the description, so cat.png is offered as a start and can be edited
      // below.
      v["alt"] = std::filesystem::path(*chosen).filename().string();
      v["path"] = *chosen;
    }
  }
  ui.label("Description (optional):");
  std::string alt = text_of(v, "alt").value_or("");
  if (ui.text_edit("alt", &alt, 320, 1, false).changed) v["alt"] = alt;
  if (text_of(v, "placement") == "cell") {
    const theme::Tokens t = theme::Tokens::get(ui.ctx());
    ui.label("Fits inside the selected cell and moves with its content.", t.text_muted,
             tk::Font{"ui", 11});
  }
  ok_cancel(ui, ok, open);
}

}  // namespace cellwright_ui::dialogs
