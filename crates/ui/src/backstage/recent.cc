// The recent-files list of Home and Open, and the worker that reads each listed file's
// modification time off the user-interface thread, so a slow or missing disk never stalls the
// window.

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "cellwright_ui/app.h"
#include "cellwright_ui/backstage.h"
#include "cellwright_ui/icons.h"
#include "cellwright_ui/theme.h"
#include "plv_base/utf8.h"

namespace cellwright_ui::backstage {

// Lists recent workbooks with the time since each was modified, without touching the disk on the
// drawing thread. When the list differs from the one last asked about, recent_list() hands a copy
// to ask(), whose detached worker fills a shared, locked table and requests a repaint after each
// file. Rows read a snapshot of that table and leave the age blank until an answer is there. This
// flag admits one worker at a time: recent_list() must win it before calling ask(), and ask()
// gives it back on every path.
std::atomic<bool> ASKING{false};

namespace {

std::string with_n(std::string_view templ, long long n) {
  std::string s(templ);
  const auto at = s.find("{n}");
  if (at != std::string::npos) s.replace(at, 3, std::to_string(n));
  return s;
}

}  // namespace

// Both times are in seconds. The steps count elapsed time, not calendar days: 100000 seconds is
// "Yesterday", 864000 is 10 days. The limits for days, weeks, months and years sit at or just
// above two units (5270400 / 2630016 is about 2.004), so those texts never show a 1.
std::string age_text(double now, double seconds, i18n::Language lang) {
  const double diff = now - seconds;
  // Infinity or NaN must be caught before the cast to long long below, which is undefined for
  // them.
  if (!std::isfinite(diff)) return std::string(lang.tr("Just now"));
  // A file stamped in the future, perhaps by a clock that runs ahead, counts as zero seconds old.
  const double d = std::max(diff, 0.0);
  const auto n = [&](double unit) { return static_cast<long long>(std::floor(d / unit)); };
  if (d < 60) return std::string(lang.tr("Just now"));
  if (d < 3600) return with_n(lang.tr("{n} min ago"), n(60));
  if (d < 86400) return with_n(lang.tr("{n} h ago"), n(3600));
  if (d < 172800) return std::string(lang.tr("Yesterday"));
  if (d < 1209600) return with_n(lang.tr("{n} days ago"), n(86400));
  if (d < 5270400) return with_n(lang.tr("{n} weeks ago"), n(604800));
  if (d < 63158400) return with_n(lang.tr("{n} months ago"), n(2630016));
  return with_n(lang.tr("{n} years ago"), n(31557600));
}

// A path without a last component, or with one that is not valid UTF-8, is shown whole as the
// name; an invalid folder is left blank.
std::pair<std::string, std::string> name_and_folder(const std::string& path) {
  const std::filesystem::path p(path);
  std::string name = p.filename().string();
  std::string folder = p.parent_path().string();
  if (name.empty() || !plv_base::utf8::valid(name)) name = path;
  if (!plv_base::utf8::valid(folder)) folder.clear();
  return {std::move(name), std::move(folder)};
}

// A failed stat and a time before 1970 both count as unavailable, and the zero beside that flag is
// not a date.
Modified read_modified(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || st.st_mtim.tv_sec < 0) return {true, 0};
  return {false,
          static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9};
}

// Loaded anew for each path, so the reader can be exchanged while a worker runs.
std::atomic<Modified (*)(const std::string&)> READ_MODIFIED{&read_modified};

void ask(std::vector<std::string> paths, std::shared_ptr<Times> times, tk::Repainter repaint) {
  // The worker owns its copies; the table is shared, so a File view closed meanwhile only
  // leaves it a table that nobody reads any more.
  auto work = [paths = std::move(paths), times = std::move(times), repaint]() noexcept {
    try {
#if defined(__linux__)
      pthread_setname_np(pthread_self(), "cellwright-rece");
#endif
      for (const auto& path : paths) {
        const Modified m = READ_MODIFIED.load()(path);
        {
          // Held for the store alone, after the slow read, so the drawing thread never waits here
          // for a disk.
          std::lock_guard lock(times->lock);
          times->by_path[path] = m;
        }
        repaint.request();
      }
    } catch (...) {
      // A failed read leaves the rest unread; the list shows what arrived.
    }
    // Placed after the catch so that it runs after an exception as well; a flag left set would
    // block every later request.
    ASKING.store(false);
  };
  try {
    std::thread(std::move(work)).detach();
  } catch (...) {
    // If the thread cannot be started, no worker will clear the flag, so it is cleared here.
    ASKING.store(false);
  }
}

void recent_list(SheetApp& app, tk::Ui& ui, Backstage& b, Requests& req, std::size_t limit) {
  tk::Context& ctx = ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  const i18n::Language lang = app.ui_state.language;
  const auto& list = app.ui_state.recent;
  if (list.empty()) {
    dim(ui, lang.tr("No recent workbooks yet."));
    return;
  }
  // The comparison includes order, so a file moving to the top also has the times read again. The
  // list is marked as asked only once the flag is won; marking it earlier would lose the request
  // while another worker is busy.
  if (list != b.recent.asked) {
    bool idle = false;
    if (ASKING.compare_exchange_strong(idle, true)) {
      b.recent.asked = list;
      ask(list, b.recent.times, ctx.repainter());
    } else {
      // The running worker ends soon; look again then.
      ctx.request_repaint_after(50);
    }
  }
  // Copied under the lock so that drawing the rows does not hold up the worker.
  std::unordered_map<std::string, Modified> snap;
  {
    std::lock_guard lock(b.recent.times->lock);
    snap = b.recent.times->by_path;
  }
  const float row_w = std::min(ui.available_width(), 760.f);
  const float age_w = row_w >= 420 ? 150.f : 0.f;
  if (age_w > 0) {
    tk::Response h = ui.allocate({row_w, 20}, tk::Sense::Hover, "recent#header");
    ui.painter().text({h.rect.right - age_w, h.rect.center().y}, tk::Align::LeftCenter,
                      lang.tr("Modified"), tk::Font{"ui", 11.5f}, t.text_muted);
  }
  const double now = app.now() / 1000;
  for (std::size_t i = 0; i < list.size() && i < limit; ++i) {
    // A copy, since list refers to live application state and the path is still needed after
    // open_path() below.
    const std::string path = list[i];
    const auto [name, folder] = name_and_folder(path);
    tk::Response r = ui.allocate({row_w, 44}, tk::Sense::Click, "recent#" + path);
    ui.describe(r, tk::AccessNode::Role::Button, name);
    tk::Painter p = ui.painter();
    if (r.hovered) p.fill_rect(r.rect, 4, t.hover);
    const float cy = r.rect.center().y;
    icons::paint(p, {r.rect.left + 10, cy - 10, r.rect.left + 30, cy + 10}, icon::kBook, t.text);
    const float text_right = age_w > 0 ? r.rect.right - age_w - 14 : r.rect.right;
    tk::Painter clipped = p.with_clip({r.rect.left, r.rect.top, text_right, r.rect.bottom});
    clipped.text({r.rect.left + 42, cy - 8}, tk::Align::LeftCenter, name, tk::Font{"ui", 13.5f},
                 t.text);
    clipped.text({r.rect.left + 42, cy + 9}, tk::Align::LeftCenter, folder, tk::Font{"ui", 11.5f},
                 t.text_muted);
    if (age_w > 0) {
      std::string age;
      tk::Color colour = t.text_muted;
      if (auto it = snap.find(path); it != snap.end()) {
        if (it->second.unavailable) {
          age = lang.tr("Not available");
          colour = t.text_faint;
        } else {
          age = age_text(now, it->second.seconds, lang);
        }
      }
      if (!age.empty())
        p.text({r.rect.right - age_w, cy}, tk::Align::LeftCenter, age, tk::Font{"ui", 12}, colour);
    }
    ui.tooltip(r, path);
    if (r.clicked) {
      app.open_path(path);
      const auto* doc = app.active_doc();
      // Only an active document with this very path closes the File view, so a failed open leaves
      // the list up.
      if (doc && doc->path && doc->path->string() == path) req.close = true;
    }
  }
}

}  // namespace cellwright_ui::backstage
