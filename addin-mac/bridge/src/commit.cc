// State lines of answers and the commit of chart writes to the VBA.
#include <cstdio>

#include "plvmac/bridge.h"
#include "plvmac/overlay.h"
#include "plvmac/platform.h"
#include "plvmac/sheet.h"

namespace plvmac {

State& state() {
  static State s;
  return s;
}

void reload(const std::string& why) {
  state().stale = true;
  log_event("\"ev\":\"reload\",\"why\":\"" + json_safe(why) + "\"");
  platform::queue_main([] { call_vba(2, 0); });
}

bool parse(const std::optional<std::string>& answer) {
  if (!answer || answer->rfind("E\t", 0) == 0) {
    std::string why = "no answer";
    if (answer) {
      auto nl = answer->find('\n');
      why = answer->substr(2, nl == std::string::npos ? std::string::npos : nl - 2);
    }
    reload(why);
    return false;
  }
  State& s = state();
  std::size_t pos = 0;
  const std::string& a = *answer;
  while (pos <= a.size()) {
    auto nl = a.find('\n', pos);
    std::string_view line(a.data() + pos, (nl == std::string::npos ? a.size() : nl) - pos);
    if (line.size() >= 2 && line[1] == '\t') {
      if (line[0] == 'V')
        s.version = std::string(line.substr(2));
      else if (line[0] == 'I')
        s.id = std::string(line.substr(2));
    }
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  read_elements(a);
  return true;
}

namespace {
bool whole_write(const std::string& a) {
  return a.rfind("D\t", 0) == 0 && a.find("\nI\t") != std::string::npos &&
         a.find("\nV\t") != std::string::npos && a.find("\nM\t") != std::string::npos;
}
}  // namespace

void commit(const std::optional<std::string>& answer, const std::string& what, double start_ms) {
  session_before_commit(what);
  std::optional<std::string> state_part = answer;
  if (answer) {
    auto tail = answer->rfind("\n&\n");
    if (tail != std::string::npos) state_part = answer->substr(tail + 3);
  }
  // Whatever the answer, the overlay shows its lines and state again at once:
  // only a whole write waits for the VBA first (the apply step redraws).
  if (!parse(state_part) || answer->rfind("N\n", 0) == 0) {
    redraw();
    return;
  }
  if (!whole_write(*answer)) {
    reload("not a whole write");
    redraw();
    return;
  }
  if (!write_atomic("write.txt", *answer)) {
    reload("write.txt");
    return;
  }
  double helper_ms = state().req_ms;
  if (what == "sheet") session_apply_queued();
  // Two commits can come before the first apply step runs (two quick edits
  // in the data sheet): each step hands PowerPoint its own write, since the
  // second write changes shapes only the first one makes.
  platform::queue_main([what, start_ms, helper_ms, written = *answer] {
    state().sheet_writing = what == "sheet";
    double t1 = platform::now_ms();
    long long r = -1;
    if (read_file("write.txt") == written || write_atomic("write.txt", written))
      r = call_vba(1, 0);
    else
      reload("write.txt");
    double t2 = platform::now_ms();
    state().sheet_writing = false;
    // PowerPoint shows the new shapes now: the overlay follows them, and
    // the drag's preview and readout give way to the chart as written.
    refresh_slide();
    ov_show();
    redraw();
    write_targets();
    if (what == "sheet") session_after_apply();
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "\"ev\":\"commit\",\"what\":\"%s\",\"helper\":%.3f,\"queued\":%.3f,\"vba\":%.3f,"
                  "\"total\":%.3f,"
                  "\"r\":%lld",
                  json_safe(what).c_str(), helper_ms, t1 - start_ms, t2 - t1, t2 - start_ms, r);
    log_event(buf);
  });
}

}  // namespace plvmac
