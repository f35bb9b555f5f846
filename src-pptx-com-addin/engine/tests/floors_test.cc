// The engine's floors: the README lists the modules from the ground floor up,
// and a module includes only modules listed before it, apart from the
// includes the README names with their reasons. The test reads the README
// and every source and header of the library, so the list and the code
// cannot drift apart.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace floors_test {

namespace fs = std::filesystem;

// At most this many includes may run up, each named in the README. The
// number only ever falls: an include taken off the README's list lowers it.
constexpr std::size_t kMostUpwardIncludes = 23;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The texts between backticks in `line`, in order.
std::vector<std::string> quoted(const std::string& line) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (true) {
    const std::size_t open = line.find('`', at);
    if (open == std::string::npos) break;
    const std::size_t close = line.find('`', open + 1);
    if (close == std::string::npos) break;
    out.push_back(line.substr(open + 1, close - open - 1));
    at = close + 1;
  }
  return out;
}

// The library's folder in the checkout, wherever the test runs from.
fs::path library() { return fs::path(PLV_SOURCE_DIR) / "src-pptx-com-addin/engine"; }

struct Readme {
  std::vector<std::string> order;                                     // modules, ground floor first
  std::map<std::pair<std::string, std::string>, std::string> upward;  // (file, header) -> reason
};

// The module list is the section "## The modules, ..." up to its subsection
// "### Includes that run up", which lists the exceptions as
// "- `src/…` includes `plv_pptx_engine/…`: reason".
Readme read_readme(const std::set<std::string>& modules) {
  Readme readme;
  enum { Before, Modules, Upward, After } part = Before;
  for (const std::string& line : lines_of(read_file(library() / "README.md"))) {
    if (line.rfind("## ", 0) == 0) {
      part = part == Before && line.rfind("## The modules", 0) == 0 ? Modules : After;
      continue;
    }
    if (line.rfind("### Includes that run up", 0) == 0 && part == Modules) {
      part = Upward;
      continue;
    }
    if (line.rfind("- ", 0) != 0) continue;
    const std::vector<std::string> names = quoted(line.substr(0, line.find(" — ")));
    if (part == Modules) {
      for (const std::string& name : names) {
        if (modules.count(name) &&
            std::find(readme.order.begin(), readme.order.end(), name) == readme.order.end()) {
          readme.order.push_back(name);
        }
      }
    } else if (part == Upward) {
      const std::vector<std::string> both = quoted(line);
      const std::size_t colon = line.find("`: ");
      if (both.size() >= 2 && colon != std::string::npos && colon + 3 < line.size()) {
        readme.upward[{both[0], both[1]}] = line.substr(colon + 3);
      } else {
        ADD_FAILURE() << "an upward include needs a file, a header and a reason: " << line;
      }
    }
  }
  return readme;
}

struct Include {
  std::string file;    // the including file, from the library's folder
  std::string header;  // as the directive names it
  std::string from;    // the including module
  std::string to;      // the included module
};

// Every include of one engine module by another. Files directly in src/
// (shared constants) belong to no module and stand below every floor.
std::vector<Include> cross_module_includes(const std::set<std::string>& modules) {
  std::vector<Include> out;
  for (const fs::path& root : {fs::path("src"), fs::path("include/plv_pptx_engine")}) {
    for (const auto& entry : fs::recursive_directory_iterator(library() / root)) {
      if (!entry.is_regular_file()) continue;
      const fs::path rel = fs::relative(entry.path(), library() / root);
      if (std::distance(rel.begin(), rel.end()) < 2) continue;
      const std::string from = rel.begin()->string();
      for (const std::string& line : lines_of(read_file(entry.path()))) {
        const std::size_t hash = line.find_first_not_of(" \t");
        if (hash == std::string::npos || line.compare(hash, 8, "#include") != 0) continue;
        const std::size_t open = line.find('"');
        const std::size_t close = line.find('"', open + 1);
        if (open == std::string::npos || close == std::string::npos) continue;
        const std::string header = line.substr(open + 1, close - open - 1);
        const fs::path path(header);
        auto part = path.begin();
        if (part != path.end() && part->string() == "plv_pptx_engine") ++part;
        if (part == path.end() || std::next(part) == path.end()) continue;
        const std::string to = part->string();
        if (!modules.count(to) || to == from) continue;
        out.push_back({(root / rel).generic_string(), header, from, to});
      }
    }
  }
  return out;
}

std::set<std::string> module_folders() {
  std::set<std::string> modules;
  for (const auto& entry : fs::directory_iterator(library() / "src")) {
    if (entry.is_directory()) modules.insert(entry.path().filename().string());
  }
  return modules;
}

TEST(Floors, TheReadmeListsEveryModuleOnce) {
  const std::set<std::string> modules = module_folders();
  const Readme readme = read_readme(modules);
  for (const std::string& m : modules) {
    EXPECT_NE(std::find(readme.order.begin(), readme.order.end(), m), readme.order.end())
        << "module " << m << " is on no floor of the README";
  }
  for (const auto& entry : fs::directory_iterator(library() / "include/plv_pptx_engine")) {
    EXPECT_TRUE(modules.count(entry.path().filename().string()))
        << "public headers " << entry.path() << " have no source folder";
  }
}

TEST(Floors, NoIncludeRunsUpButTheNamedOnes) {
  const std::set<std::string> modules = module_folders();
  const Readme readme = read_readme(modules);
  std::map<std::string, std::size_t> floor;
  for (std::size_t i = 0; i < readme.order.size(); ++i) floor[readme.order[i]] = i;
  std::set<std::pair<std::string, std::string>> seen;
  for (const Include& inc : cross_module_includes(modules)) {
    if (!floor.count(inc.from) || !floor.count(inc.to) || floor[inc.to] < floor[inc.from]) continue;
    seen.insert({inc.file, inc.header});
    EXPECT_TRUE(readme.upward.count({inc.file, inc.header}))
        << inc.file << " (" << inc.from << ") includes " << inc.header << " (" << inc.to
        << "), which stands above it; move the code down or name the include in the README";
  }
  for (const auto& [key, reason] : readme.upward) {
    EXPECT_TRUE(seen.count(key)) << "the README names " << key.first << " including " << key.second
                                 << ", which no longer runs up";
  }
  EXPECT_LE(readme.upward.size(), kMostUpwardIncludes);
}

// A header beside a module's sources is that module's own.
TEST(Floors, PrivateHeadersStayInTheirModule) {
  const std::set<std::string> modules = module_folders();
  for (const Include& inc : cross_module_includes(modules)) {
    EXPECT_EQ(inc.header.rfind("plv_pptx_engine/", 0), 0u)
        << inc.file << " includes " << inc.header << ", a header private to " << inc.to;
  }
}

}  // namespace floors_test
