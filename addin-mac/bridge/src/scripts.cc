// Handlers of the add-in's script files, run outside the sandbox by the host.
#include <sys/stat.h>

#include "plvmac/bridge.h"
#include "plvmac/platform.h"

namespace plvmac {

void run_script_in(const std::string& script, const std::string& handler, const std::string& argument,
                   std::function<void(std::vector<std::string>, int)> completion) {
  const std::string folder = platform::app_scripts_dir();
  if (folder.empty()) {
    completion({"0"}, -1);
    return;
  }
  // Only a plain file name inside the folder: never a path leading elsewhere.
  const std::string path = folder + "/" + script;
  struct stat st {};
  if (script.empty() || script.find('/') != std::string::npos || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    completion({"0"}, -1);
    return;
  }
  auto r = platform::run_script(path, handler, argument);
  platform::queue_main([r, completion] {
    if (r.code != 0) {
      completion({"0"}, r.code);
      return;
    }
    std::vector<std::string> fields;
    const std::string text = r.text.empty() ? "0" : r.text;
    std::size_t start = 0;
    while (true) {
      auto t = text.find('\t', start);
      fields.push_back(text.substr(start, t == std::string::npos ? std::string::npos : t - start));
      if (t == std::string::npos) break;
      start = t + 1;
    }
    completion(std::move(fields), 0);
  });
}

}  // namespace plvmac
