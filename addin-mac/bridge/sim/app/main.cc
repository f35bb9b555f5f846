// plvmac-sim: a simulated PowerPoint. "render" draws shape lines to PNG;
// "run" loads the bridge library as PowerPoint does, registers the simulated
// VBA and plays a script of user and VBA actions against it.
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plvmac_sim/deck.h"
#include "plvmac_sim/render.h"
#include "plvmac_sim/shape.h"
#include "plvmac_sim/vba.h"

namespace {

constexpr const char* kUsage =
    "usage: plvmac-sim render [--scale S] [--margin M] <shapes.tsv> <out.png> [<shapes.tsv> <out.png>]...\n"
    "       plvmac-sim run [--lib <libplvmac.so>] [--home <folder>] <script>\n";

std::optional<std::string> slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int render_main(const std::vector<std::string>& args) {
  double scale = 2, margin = 8;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--scale" || args[i] == "--margin") && i + 1 < args.size()) {
      char* end = nullptr;
      const double v = std::strtod(args[i + 1].c_str(), &end);
      if (*end || !(v >= 0) || v > 100) {
        std::cerr << args[i] << " needs a number from 0 to 100\n";
        return 2;
      }
      (args[i] == "--scale" ? scale : margin) = v;
      ++i;
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.empty() || files.size() % 2 != 0) {
    std::cerr << kUsage;
    return 2;
  }
  int failures = 0;
  for (std::size_t i = 0; i < files.size(); i += 2) {
    auto text = slurp(files[i]);
    if (!text) {
      std::cerr << files[i] << ": cannot be read\n";
      ++failures;
      continue;
    }
    auto list = plvmac_sim::read_shapes(*text);
    for (const auto& e : list.errors) std::cerr << files[i] << ": " << e << "\n";
    auto image = plvmac_sim::render(list.shapes, plvmac_sim::page_around(list.shapes, margin, scale));
    if (!image || !plvmac_sim::write_png(*image, files[i + 1])) {
      std::cerr << files[i + 1] << ": cannot be drawn or written\n";
      ++failures;
    }
  }
  return failures ? 1 : 0;
}

// The bridge library's exports, found as the VBA finds them.
struct Lib {
  void* handle = nullptr;
  void (*set_cb)(long long (*)(long long, long long)) = nullptr;
  long long (*attach)(double) = nullptr;
  long long (*detach)() = nullptr;
  long long (*selected)(long long) = nullptr;
  long long (*run_queue)() = nullptr;
  plvmac_sim::Exports exports;
};

// An AI client's connection to the helper, as the MCP server makes it: one
// request line, one framed answer. The host's main queue keeps running while
// it waits, since the answer may need the VBA.
class Client {
 public:
  explicit Client(const std::string& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    if (fd_ < 0 || path.size() >= sizeof addr.sun_path) return;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  template <typename Drain>
  std::optional<std::string> ask(const std::string& line, double limit_ms, Drain drain) {
    if (fd_ < 0) return std::nullopt;
    const std::string out = line + "\n";
    if (::send(fd_, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) return std::nullopt;
    std::string buf;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(limit_ms);
    while (std::chrono::steady_clock::now() < until) {
      drain();
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 5) == 1) {
        char chunk[4096];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return std::nullopt;
        buf.append(chunk, static_cast<std::size_t>(n));
      }
      const auto nl = buf.find('\n');
      if (nl == std::string::npos) continue;
      const long len = std::atol(buf.substr(0, nl).c_str());
      if (len < 1 || len > 8 * 1024 * 1024) return std::nullopt;
      if (buf.size() >= nl + 1 + static_cast<std::size_t>(len)) return buf.substr(nl + 1, static_cast<std::size_t>(len));
    }
    return std::nullopt;
  }

 private:
  int fd_ = -1;
};

plvmac_sim::Vba* g_vba = nullptr;
// What the simulated script handlers answer ("script-answer" in a script).
std::string g_script_answer = "0";
long long vba_callback(long long op, long long arg) { return g_vba ? g_vba->call(op, arg) : 0; }

template <typename F>
bool find(void* h, const char* name, F& out) {
  out = reinterpret_cast<F>(::dlsym(h, name));
  return out != nullptr;
}

int run_main(const std::vector<std::string>& args) {
  std::string lib_path = PLVMAC_LIB, home, script;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--lib" && i + 1 < args.size()) {
      lib_path = args[++i];
    } else if (args[i] == "--home" && i + 1 < args.size()) {
      home = args[++i];
    } else {
      script = args[i];
    }
  }
  auto text = slurp(script);
  if (script.empty() || !text) {
    std::cerr << (script.empty() ? kUsage : script + ": cannot be read\n");
    return 2;
  }
  if (!home.empty()) {
    // PowerPoint's sandbox: the home folder is its container's data folder.
    const std::string data = home + "/Library/Containers/com.microsoft.Powerpoint/Data";
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    ::setenv("HOME", data.c_str(), 1);
  }
  const char* h = std::getenv("HOME");
  const std::string folder = std::string(h ? h : "/tmp") + "/Plotvane";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);

  Lib lib;
  lib.handle = ::dlopen(lib_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib.handle || !find(lib.handle, "plvmac_set_cb", lib.set_cb) || !find(lib.handle, "plvmac_attach", lib.attach) ||
      !find(lib.handle, "plvmac_detach", lib.detach) || !find(lib.handle, "plvmac_run_main_queue", lib.run_queue) ||
      !find(lib.handle, "plvmac_wrote", lib.exports.wrote) || !find(lib.handle, "plvmac_op_done", lib.exports.op_done)) {
    std::cerr << lib_path << ": " << (lib.handle ? "exports missing" : ::dlerror()) << "\n";
    return 2;
  }
  find(lib.handle, "plvmac_selected", lib.selected);

  plvmac_sim::Deck deck;
  plvmac_sim::Vba vba(deck, folder, lib.exports);
  g_vba = &vba;
  auto describe = [&] {
    std::ofstream(folder + "/shapes.txt", std::ios::binary | std::ios::trunc) << deck.description();
  };
  auto drain_for = [&](double ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
    do {
      lib.run_queue();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < until);
    lib.run_queue();
  };

  std::istringstream lines(*text);
  std::string line;
  int status = 0;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    if (cmd.empty() || cmd[0] == '#') continue;
    std::string rest;
    std::getline(in >> std::ws, rest);
    if (cmd == "cb") {
      lib.set_cb(rest == "off" ? nullptr : &vba_callback);
    } else if (cmd == "slide-size") {
      std::istringstream(rest) >> deck.width >> deck.height;
    } else if (cmd == "write") {
      auto w = slurp(rest);
      auto why = w ? deck.apply(*w) : std::optional<std::string>(rest + ": cannot be read");
      std::cout << "write " << (why ? "refused: " + *why : "applied") << "\n";
    } else if (cmd == "attach") {
      std::cout << "attach " << lib.attach(std::atof(rest.c_str())) << "\n";
    } else if (cmd == "detach") {
      std::cout << "detach " << lib.detach() << "\n";
    } else if (cmd == "select") {
      // The user selects charts in PowerPoint; the VBA updates the slide
      // description and reports the change.
      deck.selection.clear();
      std::istringstream ids(rest);
      for (std::string id; ids >> id;) deck.selection.push_back(id);
      describe();
      if (lib.selected) std::cout << "selected " << lib.selected(1) << "\n";
    } else if (cmd == "script-answer") {
      g_script_answer.clear();
      for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == 't') {
          g_script_answer += '\t';
          ++i;
        } else {
          g_script_answer += rest[i];
        }
      }
    } else if (cmd == "describe") {
      describe();
    } else if (cmd == "wait") {
      drain_for(std::atof(rest.c_str()));
    } else if (cmd == "wait-log") {
      // Runs the host until the bridge's event log gets the text in a record
      // written from now on (or the time is up): "wait-log <ms> <text>".
      std::istringstream a(rest);
      double ms = 0;
      a >> ms;
      std::string want;
      std::getline(a >> std::ws, want);
      const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
      bool seen = false;
      const std::size_t from = slurp(folder + "/events.jsonl").value_or("").size();
      while (!seen && std::chrono::steady_clock::now() < until) {
        drain_for(5);
        const std::string log = slurp(folder + "/events.jsonl").value_or("");
        seen = log.size() > from && log.find(want, from) != std::string::npos;
      }
      std::cout << "wait-log " << (seen ? "seen" : "missing") << "\n";
      if (!seen) status = 1;
    } else if (cmd == "mcp") {
      // An AI client's request, with TAB written as \t in the script.
      std::string req;
      for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == 't') {
          req += '\t';
          ++i;
        } else {
          req += rest[i];
        }
      }
      Client client(folder + "/helper.sock");
      auto answer = client.ask(req, 5000, [&] { lib.run_queue(); });
      std::string shown = answer.value_or("none");
      while (!shown.empty() && shown.back() == '\n') shown.pop_back();
      std::cout << "mcp " << shown << "\n";
    } else if (cmd == "kill-helper") {
      // The helper the bridge started last, as its log names it, dies.
      const std::string log = slurp(folder + "/events.jsonl").value_or("");
      const std::string key = "\"ev\":\"helper_start\",";
      long pid = 0;
      for (auto at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        auto p = log.find("\"pid\":", at);
        if (p != std::string::npos) pid = std::atol(log.c_str() + p + 6);
      }
      const bool killed = pid > 0 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
      std::cout << "kill-helper " << (killed ? "killed" : "none") << "\n";
    } else if (cmd == "png") {
      auto image = plvmac_sim::render(deck.shapes(), deck.page(1));
      const bool ok = image && plvmac_sim::write_png(*image, rest);
      std::cout << "png " << (ok ? "written" : "failed") << "\n";
      if (!ok) status = 1;
    } else if (cmd == "charts") {
      for (const auto& c : deck.slide().charts) std::cout << "chart " << c.id << " " << c.order.size() << "\n";
    } else if (cmd == "calls") {
      std::cout << "calls";
      for (auto [op, arg] : vba.calls) std::cout << " " << op << ":" << arg;
      std::cout << "\n";
    } else {
      std::cerr << "unknown script command: " << cmd << "\n";
      status = 2;
      break;
    }
    std::cout.flush();
  }
  g_vba = nullptr;
  lib.set_cb(nullptr);
  return status;
}

}  // namespace

// The host's script runner the bridge looks up: the simulated handlers only
// record the call and answer as the script said; nothing is run.
extern "C" int plvmac_host_run_script(const char* path, const char* handler, const char* argument, char* out,
                                      unsigned long cap) {
  std::string arg(argument);
  for (char& c : arg)
    if (c == '\t' || c == '\n') c = ' ';
  std::cout << "script " << std::filesystem::path(path).filename().string() << " " << handler << " " << arg << "\n";
  std::snprintf(out, cap, "%s", g_script_answer.c_str());
  return 0;
}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string mode = args.front();
  args.erase(args.begin());
  if (mode == "render") return render_main(args);
  if (mode == "run") return run_main(args);
  std::cerr << kUsage;
  return 2;
}
