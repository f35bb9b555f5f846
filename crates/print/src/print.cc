/*
 * Lists printers and submits documents by running lpstat and lp as child processes. spawn() starts
 * a child with pipes, drain() reads its two outputs to their end, and wait_child() then collects
 * its status; both run() and submit() keep that order, since a child blocked on a full pipe would
 * not exit. submit() also feeds the document from a second thread while the outputs are being
 * read. The parsing functions work on text alone, apart from any process.
 */
#include "cellwright_print/print.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

extern char** environ;

namespace cellwright_print {
namespace {

// These are the wordings of the C locale, which lpstat_with() sets for the child; translated
// output would match none of them.
constexpr std::string_view kDefaultLine = "system default destination:";
constexpr std::string_view kPrinterPrefix = "printer ";
constexpr std::string_view kNoFiles = "(0 file(s))";

// Lines split at line feeds, one carriage return before each dropped.
template <class F>
void for_each_line(std::string_view text, F&& f) {
  // A last line without a line feed is still passed on, and a final line feed adds no empty line:
  // "a\n" gives just "a".
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

std::string os_error(int err) { return std::strerror(err); }

// The environment of the application with some variables replaced.
std::vector<std::string> environment_with(
    const std::vector<std::pair<std::string, std::string>>& set) {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    // An entry without an equals sign counts as a name in full, since substr() then takes
    // everything.
    const auto eq = entry.find('=');
    const std::string_view name = entry.substr(0, eq);
    bool replaced = false;
    for (const auto& [k, v] : set) replaced = replaced || k == name;
    // The old value is left out, not followed by the new one, because a program that finds a name
    // twice may use the first.
    if (!replaced) out.emplace_back(entry);
  }
  for (const auto& [k, v] : set) out.push_back(k + "=" + v);
  return out;
}

// The pointers borrow the strings' own storage, so the vector passed in must outlive the result
// and stay unchanged. The closing null is what ends argv and envp.
std::vector<char*> c_strings(std::vector<std::string>& v) {
  std::vector<char*> out;
  out.reserve(v.size() + 1);
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

struct Child {
  // A value of -1 marks an end that is not open, which close_fd() skips.
  pid_t pid = -1;
  int in = -1, out = -1, err = -1;
};

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Starts the program with pipes on the requested standard streams; without a pipe a stream
// reads from or writes to /dev/null.
std::variant<Child, int> spawn(const Command& command, bool with_input) {
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  // Takes the error by value, so the close calls cannot overwrite errno before it is returned.
  // Ends not yet opened are still -1 and are skipped.
  auto fail = [&](int e) {
    for (int* p : {in, out, err}) {
      close_fd(p[0]);
      close_fd(p[1]);
    }
    return std::variant<Child, int>(e);
  };
  // Close-on-exec keeps these ends out of children started at the same time by other threads. One
  // that inherited a write end would hold back the end of output that drain() waits for.
  if ((with_input && ::pipe2(in, O_CLOEXEC) != 0) || ::pipe2(out, O_CLOEXEC) != 0 ||
      ::pipe2(err, O_CLOEXEC) != 0)
    return fail(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (with_input)
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<std::string> argv_s{command.program};
  argv_s.insert(argv_s.end(), command.args.begin(), command.args.end());
  // The string vectors are named variables because argv and envp point into them until the spawn
  // call returns.
  auto argv = c_strings(argv_s);
  auto env_s = environment_with(command.env);
  auto envp = c_strings(env_s);
  // A child that writes to a closed pipe must see EPIPE, not die of SIGPIPE, and nothing
  // the application blocked should stay blocked in it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, dfl;
  sigemptyset(&none);
  sigemptyset(&dfl);
  sigaddset(&dfl, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &dfl);
  // The mask and the default set take effect only with these flags.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // The search path of the environment the child gets.
  const int rc =
      ::posix_spawnp(&pid, command.program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawnp() returns the error number itself, so errno is not consulted.
  if (rc != 0) return fail(rc);
  // The parent must drop the child's ends: its own copy of a write end would keep drain() from
  // seeing the end of output, and a copy of the read end would keep the writer from getting EPIPE.
  close_fd(in[0]);
  close_fd(out[1]);
  close_fd(err[1]);
  return Child{pid, in[1], out[0], err[0]};
}

// Reads both outputs to their end at the same time, so neither pipe fills and stalls.
void drain(Child& c, std::string& out, std::string& err) {
  char buf[8192];
  while (c.out >= 0 || c.err >= 0) {
    // poll() ignores a negative descriptor, so an output that has ended drops out while the other
    // is still read.
    pollfd fds[2] = {{c.out, POLLIN, 0}, {c.err, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      int& fd = i == 0 ? c.out : c.err;
      // A hang-up can arrive without readable data and must still lead to a read, whose result of
      // 0 closes the descriptor and ends the loop.
      if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0)
        (i == 0 ? out : err).append(buf, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR)
        close_fd(fd);
    }
  }
  close_fd(c.out);
  close_fd(c.err);
}

std::variant<int, int> wait_child(pid_t pid) {  // (status, or errno in the second member)
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::variant<int, int>(std::in_place_index<1>, errno);
  }
  // Both alternatives are int, so callers tell them apart by index. A child ended by a signal
  // yields -1.
  return std::variant<int, int>(std::in_place_index<0>,
                                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// Applied to option keys and to values. Accepts 1 to 64 printable ASCII characters without spaces
// or the listed delimiters: "Letter" passes, "4x6 in" does not. Bytes above 127 fail whether char
// is signed or not.
bool option_text_ok(std::string_view s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s) {
    if (c < '!' || c > '~' || c == '"' || c == '/' || c == ':' || c == '=') return false;
  }
  return true;
}

// The comparison is exact and minds case.
bool reserved_key(std::string_view k) {
  for (std::string_view r :
       {"PageSize", "PageRegion", "Duplex", "Collate", "ImageableArea", "PaperDimension"})
    if (k == r) return true;
  return false;
}

}  // namespace

// A non-zero exit is not an error here: it is handed back in status, and the error text is kept
// for a child that could not be started or waited for.
std::variant<Finished, std::string> run(const Command& command) {
  auto spawned = spawn(command, false);
  if (auto* e = std::get_if<int>(&spawned)) return os_error(*e);
  Child c = std::get<Child>(spawned);
  Finished f;
  drain(c, f.out, f.err);
  auto w = wait_child(c.pid);
  if (w.index() == 1) return os_error(std::get<1>(w));
  f.status = std::get<0>(w);
  return f;
}

Command lpstat_with(std::vector<std::string> args) {
  return Command{
      "lpstat", std::move(args), {{"LC_ALL", "C"}, {"LANG", "C"}, {"SOFTWARE", "Cellwright"}}};
}

std::optional<std::string> default_destination(std::string_view text) {
  std::optional<std::string> found;
  for_each_line(text, [&](std::string_view line) {
    // The first matching line wins. A line with nothing after the colon gives an empty string,
    // which equals no printer, as empty names are not listed.
    if (!found && line.starts_with(kDefaultLine))
      found = std::string(plv_base::ascii::trim_c_space(line.substr(kDefaultLine.size())));
  });
  return found;
}

std::vector<Printer> parse_lpstat(std::string_view text) {
  // Read ahead of the printers, because the default line may come after them in the text.
  const auto def = default_destination(text);
  std::vector<Printer> out;
  for_each_line(text, [&](std::string_view line) {
    if (!line.starts_with(kPrinterPrefix)) return;
    std::string_view rest = line.substr(kPrinterPrefix.size());
    rest = plv_base::ascii::trim_c_space_start(rest);
    std::size_t end = 0;
    while (end < rest.size() && !plv_base::ascii::is_c_space(rest[end])) ++end;
    // A line with nothing after the prefix has no name and is skipped. "printer Office is idle."
    // gives "Office".
    if (end == 0) return;
    std::string name(rest.substr(0, end));
    const bool is_def = def && *def == name;
    out.push_back(Printer{std::move(name), is_def});
  });
  return out;
}

std::vector<Printer> printers_parsed(std::string_view printer_text,
                                     std::optional<std::string_view> destination_text) {
  auto out = parse_lpstat(printer_text);
  if (!destination_text) return out;
  const auto def = default_destination(printer_text);
  // Adds destinations that the first text lacks, after those it has. As the check runs over the
  // growing list, a name repeated in this text is added once.
  for_each_line(*destination_text, [&](std::string_view line) {
    const std::string_view name = plv_base::ascii::trim_c_space(line);
    if (name.empty()) return;
    for (const auto& p : out)
      if (p.name == name) return;
    out.push_back(Printer{std::string(name), def && *def == name});
  });
  return out;
}

std::vector<Printer> printers() {
  auto first = run(lpstat_with({"-p", "-d"}));
  auto* f = std::get_if<Finished>(&first);
  // The exit status is not looked at, so whatever was printed is parsed. If the second command
  // cannot run, the first list is still returned.
  if (!f) return {};
  const std::string printer_text = plv_base::utf8::lossy(f->out);
  auto second = run(lpstat_with({"-e"}));
  if (auto* s = std::get_if<Finished>(&second)) {
    const std::string dest = plv_base::utf8::lossy(s->out);
    return printers_parsed(printer_text, dest);
  }
  return printers_parsed(printer_text, std::nullopt);
}

std::vector<std::string> lp_args(const Job& job) {
  std::vector<std::string> a;
  if (job.printer) {
    a.push_back("-d");
    a.push_back(*job.printer);
  }
  // Held between 1 and 999: 0 becomes 1 and 5000 becomes 999.
  const std::uint32_t copies = job.copies == 0 ? 1 : job.copies > 999 ? 999 : job.copies;
  a.push_back("-n");
  a.push_back(std::to_string(copies));
  a.push_back("-t");
  // Arguments reach the program without a shell, so spaces or quotes in the title need no
  // escaping.
  a.push_back(job.title);
  a.push_back("-o");
  a.push_back(job.collate ? "collate=true" : "collate=false");
  switch (job.sides) {
    case Sides::OneSided:
      a.insert(a.end(), {"-o", "sides=one-sided"});
      break;
    case Sides::LongEdge:
      a.insert(a.end(), {"-o", "sides=two-sided-long-edge"});
      break;
    case Sides::ShortEdge:
      a.insert(a.end(), {"-o", "sides=two-sided-short-edge"});
      break;
    case Sides::PrinterDefault:
      break;
  }
  if (job.grayscale) a.insert(a.end(), {"-o", "print-color-mode=monochrome"});
  a.insert(a.end(), {"-o", job.fit_to_page ? "print-scaling=auto-fit" : "fit-to-page=false"});
  for (const auto& [k, v] : job.options) {
    // An unfit option is left out without a message, and the rest of the job goes ahead.
    if (!option_text_ok(k) || !option_text_ok(v) || reserved_key(k)) continue;
    a.push_back("-o");
    a.push_back(k + "=" + v);
  }
  return a;
}

std::string job_message(std::string_view output) {
  const std::string text = plv_base::utf8::lossy(output);
  std::string_view t = plv_base::ascii::trim_c_space(text);
  // The document arrives on standard input, so lp counts no files: "request id is Office-12 (0
  // file(s))" becomes "request id is Office-12".
  if (t.size() >= kNoFiles.size() && t.ends_with(kNoFiles))
    t = plv_base::ascii::trim_c_space(t.substr(0, t.size() - kNoFiles.size()));
  return std::string(t);
}

SubmitResult submit(std::span<const std::uint8_t> document, const Job& job) {
  const Command lp{"lp", lp_args(job), {}};
  auto spawned = spawn(lp, true);
  if (auto* e = std::get_if<int>(&spawned))
    return "the print spooler is not available: " + os_error(*e);
  Child c = std::get<Child>(spawned);

  // The writer owns the input pipe; the document is fed while the outputs are read.
  std::optional<std::string> write_error;
  int in_fd = c.in;
  // From here the descriptor belongs to the writer, or to the handler below if the thread cannot
  // start.
  c.in = -1;
  std::thread writer;
  try {
    // The thread refers to write_error and to the caller's document, so it must be joined before
    // submit() returns.
    writer = std::thread([&write_error, in_fd, document]() mutable {
      pthread_setname_np(pthread_self(), "print job");
      // A spooler that exits before reading everything must give this write EPIPE, not
      // end the application with SIGPIPE.
      sigset_t pipe_only;
      sigemptyset(&pipe_only);
      sigaddset(&pipe_only, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe_only, nullptr);
      if (in_fd < 0) {
        write_error = "no pipe to the spooler";
        return;
      }
      std::size_t done = 0;
      while (done < document.size()) {
        const ssize_t n = ::write(in_fd, document.data() + done, document.size() - done);
        if (n < 0) {
          if (errno == EINTR) continue;
          write_error = os_error(errno);
          break;
        }
        // A pipe may take fewer bytes than offered, so the rest is sent in the next round. The
        // close after the loop tells lp that the document is complete.
        done += static_cast<std::size_t>(n);
      }
      ::close(in_fd);
    });
  } catch (const std::system_error& e) {
    ::close(in_fd);
    ::kill(c.pid, SIGKILL);
    (void)wait_child(c.pid);
    // drain() has not run on this path, so both output ends are still open.
    close_fd(c.out);
    close_fd(c.err);
    return std::string("the print job could not be sent to the spooler: ") + e.what();
  }
  std::string out, err;
  drain(c, out, err);
  auto w = wait_child(c.pid);
  // Once the child is gone, a pending write fails with EPIPE, so the writer ends. write_error may
  // be read only after this join.
  writer.join();
  if (w.index() == 1) return "the print spooler is not available: " + os_error(std::get<1>(w));
  // The spooler's own refusal comes before a write error, since refusing a job early can itself
  // break the pipe.
  if (std::get<0>(w) != 0) {
    const std::string e = plv_base::utf8::lossy(err);
    const std::string_view t = plv_base::ascii::trim_c_space(e);
    return t.empty() ? std::string("the print job was refused") : std::string(t);
  }
  // Reached when lp reports success although it did not take the whole document.
  if (write_error) return "the print job could not be sent to the spooler: " + *write_error;
  return Submitted{job_message(out)};
}

}  // namespace cellwright_print
