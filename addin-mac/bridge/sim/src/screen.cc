#include "plvmac_sim/screen.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "plv_base/processes.h"

namespace plvmac_sim {
namespace {

std::optional<Screen::Box> box_of(const std::string& text) {
  std::istringstream in(text);
  Screen::Box b{};
  if (!(in >> b[0] >> b[1] >> b[2] >> b[3])) return std::nullopt;
  for (double v : b)
    if (!std::isfinite(v)) return std::nullopt;
  return b;
}

}  // namespace

Screen::Screen(std::string path) : path_(std::move(path)) {}

Screen::~Screen() {
  if (excel_ <= 0) return;
  ::kill(excel_, SIGKILL);
  ::waitpid(excel_, nullptr, 0);
}

bool Screen::set_displays(const std::string& list) {
  std::vector<Box> out;
  std::istringstream all(list);
  for (std::string one; std::getline(all, one, ';');) {
    for (char& c : one)
      if (c == ',') c = ' ';
    auto b = box_of(one);
    if (!b || (*b)[2] <= 0 || (*b)[3] <= 0) return false;
    out.push_back(*b);
  }
  displays_ = std::move(out);
  return true;
}

bool Screen::set_deck(const std::string& box) {
  if (box == "off") {
    deck_.reset();
    return true;
  }
  auto b = box_of(box);
  if (b) deck_ = b;
  return b.has_value();
}

bool Screen::set_sheet(const std::string& box) {
  if (box == "off") {
    sheet_.reset();
    return true;
  }
  auto b = box_of(box);
  if (b) sheet_ = b;
  return b.has_value();
}

bool Screen::set_front(const std::string& who) {
  if (who == "excel" && excel_ <= 0) {
    // Excel gets a process of its own, as the front process is a process: one that
    // waits until it is killed, or until we end.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(0);
      for (;;) ::pause();
    }
    excel_ = pid;
  }
  if (who != "ppt" && who != "sheet" && who != "excel" && who != "-" &&
      (who.empty() || who.find_first_not_of("0123456789") != std::string::npos))
    return false;
  front_ = who;
  return true;
}

bool Screen::publish() const {
  std::ostringstream out;
  for (const Box& d : displays_)
    out << "display " << d[0] << " " << d[1] << " " << d[2] << " " << d[3] << "\n";
  const int sheet = newest_sheet();
  // The data sheet's window is a floating one (layer 3), in front of PowerPoint's.
  if (sheet_ && sheet > 0)
    out << "window 2 " << sheet << " 3 1 " << (*sheet_)[0] << " " << (*sheet_)[1] << " "
        << (*sheet_)[2] << " " << (*sheet_)[3] << "\n";
  if (deck_)
    out << "window 1 " << ::getpid() << " 0 1 " << (*deck_)[0] << " " << (*deck_)[1] << " "
        << (*deck_)[2] << " " << (*deck_)[3] << "\n";
  if (front_ == "ppt")
    out << "front " << ::getpid() << "\n";
  else if (front_ == "sheet")
    out << "front " << (sheet > 0 ? std::to_string(sheet) : std::string("-")) << "\n";
  else if (front_ == "excel")
    out << "front " << excel_ << "\n";
  else
    out << "front " << front_ << "\n";
  const std::string tmp = path_ + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << out.str();
    if (!f) return false;
  }
  ::chmod(tmp.c_str(), 0600);
  std::error_code ec;
  std::filesystem::rename(tmp, path_, ec);
  return !ec;
}

int Screen::newest_sheet() {
  // Our helper makes the data sheet's pipes in the temporary folder it shares with us
  // and names them on the sheet's command line; a data sheet of another PowerPoint (a
  // test run beside this one) names pipes elsewhere and is not ours.
  std::error_code ec;
  const std::string ours = (std::filesystem::temp_directory_path(ec) / "plv-datasheet-").string();
  const std::string host_flag("--pptx-host\0", 12);
  return plv_base::processes::newest_own([&](const std::string& pid) {
    const std::string line = plv_base::processes::read_text("/proc/" + pid + "/cmdline");
    const std::size_t flag = line.find(host_flag);
    if (flag == std::string::npos) return false;
    return ec || line.compare(flag + host_flag.size(), ours.size(), ours) == 0;
  });
}

}  // namespace plvmac_sim
