#pragma once
// Who built the program, for the About dialog: the contributors and the models that wrote
// code, with the contributors panel's name modes, sort keys and its grab bag and table views.
// The tables are built into the program from the project's own history; a copy built without
// that history has empty tables.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_ui/tk.h"

namespace cellwright_ui::credits {

enum class NameMode : std::uint8_t { Username, DisplayName, RealName };

struct Contributor {
  std::string handle;
  std::string first_commit;  // ISO 8601 UTC to the second ("…Z"), or empty
  std::string last_commit;
  std::optional<std::string> display_name;
  std::optional<std::string> real_name;
  std::uint64_t prs = 0;
  std::uint64_t commits = 0;
  std::uint64_t lines_added = 0;
  std::uint64_t lines_deleted = 0;
  std::uint64_t bin_added = 0;
  std::uint64_t bin_removed = 0;

  std::string name(NameMode mode) const;
  std::string summary() const;
};

struct Model {
  std::string company;
  std::string model;
  std::string version;
  std::uint64_t commits = 0;
  std::uint64_t lines_added = 0;
  std::uint64_t lines_deleted = 0;
};

struct Data {
  std::vector<Contributor> contributors;  // by first commit time
  std::uint64_t total_commits = 0;
  std::vector<Model> models;
};
// The tables built into this copy.
const Data& built_in();

// Sort keys 0–9: name, merged PRs, commits, lines added, lines deleted, line delta, binary
// assets added and removed, first and last commit.
inline constexpr int kKeys = 10;
std::string_view long_label(int key);
std::string_view short_label(int key);
// Whether choosing the key starts in ascending order (the name and the two times do).
bool ascending_first(int key);

// "1,234,567"
std::string group(std::uint64_t n);
// "+1,234", "+0", "−1,234" (U+2212)
std::string signed_text(__int128 n);
// Three-way comparison by a sort key: negative, zero or positive.
int compare(const Contributor& a, const Contributor& b, NameMode mode, int key);
std::vector<Contributor> sorted(std::span<const Contributor> list, NameMode mode, int key,
                                bool ascending);

// The contributors panel's view, kept in the window's memory under "credits_view".
struct View {
  NameMode mode = NameMode::Username;
  int key = 8;
  bool ascending = true;
  bool table = false;
};

// The profile page of a handle on the code-hosting site.
std::string profile_url(std::string_view handle);

void contributors_ui(tk::Ui& ui, const Data& data);
void contributors_ui(tk::Ui& ui);
void models_ui(tk::Ui& ui, const Data& data);
void models_ui(tk::Ui& ui);
void table(tk::Ui& ui, const std::vector<Contributor>& list, View& view);

}  // namespace cellwright_ui::credits
