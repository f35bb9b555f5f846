// A machine-wide installation's three modes: the unattended updater run as
// root by the update daemon, the interactive update handed to macOS
// Installer, and the copy of the AppleScript files into a user's scripts
// folder.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "plv_base/result.h"

namespace plv_pptx_mac_helper::machine {

// The update daemon's label, named in the refusal of a run not as root.
inline constexpr std::string_view kDaemonLabel = "com.plotvane.pptx-addin-updater";
inline constexpr std::string_view kScripts[] = {"PlotvaneExcel.scpt", "PlotvaneStart.scpt"};

// The folders of the machine-wide installation (under the test root in
// builds that run against stand-ins).
std::filesystem::path machine_folder();
std::filesystem::path updates_folder();
std::filesystem::path log_file();
std::filesystem::path addin_folder();

// The outcome of one updater run.
struct Outcome {
  std::string message;
  bool error = false;
};
// One run of `update --machine` up to its log line (which `main` writes).
Outcome run_once(bool now);
// The `update --machine` mode: one run, its log line, and the exit status.
[[noreturn]] void main(bool now);
// The `open-update` mode's one line ("ERR …" when nothing could start).
std::string open_update();
// The `register` mode: the number of scripts copied.
plv_base::Result<std::size_t, std::string> register_scripts(const std::filesystem::path& source,
                                                            const std::filesystem::path& home);

// The four-hour rule: a check stamp modified at `modified` stops a run at
// `now` (seconds since 1970) when less than 3 h 55 min have passed since it
// and it does not lie in the future.
bool checked_recently(std::int64_t modified, std::int64_t now);

// Creates `path` when missing and checks that it and every folder above it
// belong to root and that nobody else may write them.
plv_base::Status private_dir(const std::filesystem::path& path);
// The bytes of a regular file with one link, owned by `owner`, not reached
// through a link.
plv_base::Result<std::string, std::string> read_private(const std::filesystem::path& path,
                                                        uid_t owner);
// Appends "{time} {version} {message}" to the log: created 0644 when
// missing, never followed through a link.
void append_log(std::string_view line);

}  // namespace plv_pptx_mac_helper::machine
