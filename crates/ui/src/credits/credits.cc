// The About dialog's credits: number texts, the contributors' order and the two panels.

#include "cellwright_ui/credits.h"

#include <algorithm>
#include <cmath>
#include <cctype>

namespace cellwright_ui::credits {

namespace {

// The index is the sort key used throughout: these labels, kShort, the cases of compare,
// ascending_first and the cell order in table must stay in step.
constexpr std::string_view kLong[kKeys] = {"Name (A–Z)",
                                           "Merged PRs",
                                           "Commits",
                                           "Lines added",
                                           "Lines deleted",
                                           "Line delta",
                                           "Binary assets added",
                                           "Binary assets removed",
                                           "First commit",
                                           "Last commit"};
constexpr std::string_view kShort[kKeys] = {"Name", "PRs",  "Commits", "+LOC",  "−LOC",
                                            "ΔLOC", "+Bin", "−Bin",    "First", "Last"};
constexpr std::string_view kMinus = "−";  // U+2212

// Leading @ signs go because Contributor::name falls back to "@" plus the handle; "@Zed" becomes
// "zed" and sorts among the plain names instead of ahead of them.
std::string sort_name(const Contributor& c, NameMode mode) {
  std::string n = c.name(mode);
  std::size_t at = 0;
  while (at < n.size() && n[at] == '@') ++at;
  n.erase(0, at);
  // tolower is undefined for negative values other than EOF, hence the cast to unsigned char for
  // the bytes of UTF-8 names.
  for (char& ch : n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return n;
}

template <class T>
int three_way(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Times compare as text; an empty time comes after every other.
int compare_time(const std::string& a, const std::string& b) {
  // false sorts before true: with only a empty this gives 1, which puts a after b, and two empty
  // times tie.
  if (a.empty() || b.empty()) return three_way(a.empty(), b.empty());
  return three_way(a, b);
}

// Widened before subtracting, since unsigned counts would wrap: 3 added and 10 deleted must give
// -7.
__int128 delta(const Contributor& c) {
  return static_cast<__int128>(c.lines_added) - static_cast<__int128>(c.lines_deleted);
}

std::string time_or_dash(const std::string& t) { return t.empty() ? std::string("—") : t; }

// Returns a copy, or a default View when nothing is stored yet. Changes to it last only because
// contributors_ui stores the view again at its end.
View read_view(tk::Context& ctx) {
  if (View* v = ctx.get<View>("credits_view")) return *v;
  return {};
}

// A newly chosen key starts in its own natural direction instead of keeping that of the previous
// key.
void choose_key(View& v, int key) {
  v.key = key;
  v.ascending = ascending_first(key);
}

void name_link(tk::Ui& ui, const Contributor& c, NameMode mode) {
  tk::Response r = ui.link(c.name(mode));
  ui.tooltip(r, c.summary());
  // The address is built from the handle, whatever name the current mode displays.
  if (r.clicked) ui.ctx().open_url(profile_url(c.handle));
}

}  // namespace

// A missing display or real name falls back to the handle with an @, so a name is available in
// each mode.
std::string Contributor::name(NameMode mode) const {
  if (mode == NameMode::DisplayName && display_name) return *display_name;
  if (mode == NameMode::RealName && real_name) return *real_name;
  return "@" + handle;
}

// With 1200 lines added and 200 deleted, the line part reads "+1,200 / −200 lines (Δ +1,000)".
// Only the line counts get thousands separators here.
std::string Contributor::summary() const {
  return "@" + handle + ": " + std::to_string(prs) + " PRs, " + std::to_string(commits) +
         " commits, +" + group(lines_added) + " / " + std::string(kMinus) + group(lines_deleted) +
         " lines (Δ " + signed_text(delta(*this)) + "), +" + std::to_string(bin_added) + " / " +
         std::string(kMinus) + std::to_string(bin_removed) + " binary assets, " +
         time_or_dash(first_commit) + " – " + time_or_dash(last_commit);
}

const Data& built_in() {
  // No contributor or model history is built into this copy.
  static const Data data;
  return data;
}

// A key outside 0 to kKeys - 1 gives an empty label rather than an out-of-range read.
std::string_view long_label(int key) {
  return key >= 0 && key < kKeys ? kLong[key] : std::string_view();
}
std::string_view short_label(int key) {
  return key >= 0 && key < kKeys ? kShort[key] : std::string_view();
}
// Names and the two dates start ascending; the counts start with the largest first.
bool ascending_first(int key) { return key == 0 || key == 8 || key == 9; }

std::string group(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits remains: 1234567 gets one before the 2
    // and one before the 5, giving 1,234,567. The i > 0 test prevents a leading comma for 123456.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Zero takes the plus sign and reads "+0". Negatives use kMinus, so -1500 reads "−1,500".
std::string signed_text(__int128 n) {
  if (n >= 0) {
    // Values past 64 bits do not come from the tables, whose counts are 64-bit.
    return "+" + group(static_cast<std::uint64_t>(
                     std::min<__int128>(n, static_cast<__int128>(UINT64_MAX))));
  }
  const __int128 mag = -n;
  return std::string(kMinus) + group(static_cast<std::uint64_t>(
                                   std::min<__int128>(mag, static_cast<__int128>(UINT64_MAX))));
}

// Negative means a comes first in ascending order; direction is left to the caller. An unknown key
// makes all pairs equal, so sorted then falls back to name order.
int compare(const Contributor& a, const Contributor& b, NameMode mode, int key) {
  switch (key) {
    case 0:
      return three_way(sort_name(a, mode), sort_name(b, mode));
    case 1:
      return three_way(a.prs, b.prs);
    case 2:
      return three_way(a.commits, b.commits);
    case 3:
      return three_way(a.lines_added, b.lines_added);
    case 4:
      return three_way(a.lines_deleted, b.lines_deleted);
    case 5:
      return three_way(delta(a), delta(b));
    case 6:
      return three_way(a.bin_added, b.bin_added);
    case 7:
      return three_way(a.bin_removed, b.bin_removed);
    case 8:
      return compare_time(a.first_commit, b.first_commit);
    case 9:
      return compare_time(a.last_commit, b.last_commit);
    default:
      return 0;
  }
}

std::vector<Contributor> sorted(std::span<const Contributor> list, NameMode mode, int key,
                                bool ascending) {
  std::vector<Contributor> out(list.begin(), list.end());
  std::stable_sort(out.begin(), out.end(), [&](const Contributor& a, const Contributor& b) {
    int c = compare(a, b, mode, key);
    // Only the chosen key is reversed. Ties are broken after this line, so two people with 5 PRs
    // each are listed by ascending name, then by handle, in either direction.
    if (!ascending) c = -c;
    if (c == 0) c = compare(a, b, mode, 0);
    if (c == 0) c = three_way(a.handle, b.handle);
    return c < 0;
  });
  return out;
}

std::string profile_url(std::string_view handle) {
  return "https://github.com/" + std::string(handle);
}

// The list arrives already sorted. A click on a header changes only view, so the new order shows
// when contributors_ui next sorts.
void table(tk::Ui& ui, const std::vector<Contributor>& list, View& view) {
  ui.grid("credits_table", kKeys, true, [&](tk::Ui& g) {
    for (int k = 0; k < kKeys; ++k) {
      std::string label(short_label(k));
      if (k == view.key) label += view.ascending ? " ▲" : " ▼";
      tk::Response r = g.button(label);
      g.tooltip(r, long_label(k));
      if (r.clicked) {
        // Clicking the current column flips its direction; another column becomes the key with its
        // own first direction.
        if (k == view.key) {
          view.ascending = !view.ascending;
        } else {
          choose_key(view, k);
        }
      }
    }
    g.end_row();
    for (const Contributor& c : list) {
      // The handle scopes the ids of this row, as displayed names may repeat. Each push needs its
      // pop before the next row.
      g.push_id(c.handle);
      name_link(g, c, view.mode);
      g.label(group(c.prs));
      g.label(group(c.commits));
      g.label(group(c.lines_added));
      g.label(group(c.lines_deleted));
      g.label(signed_text(delta(c)));
      g.label(group(c.bin_added));
      g.label(group(c.bin_removed));
      g.label(time_or_dash(c.first_commit));
      g.label(time_or_dash(c.last_commit));
      g.pop_id();
      g.end_row();
    }
  });
}

// Reads the stored view, lets the controls change it, sorts, draws, then stores it. The controls
// come before the sort, so their clicks already shape the list drawn in this same call.
void contributors_ui(tk::Ui& ui, const Data& data) {
  tk::Context& ctx = ui.ctx();
  View view = read_view(ctx);
  ui.horizontal(
      [&](tk::Ui& row) {
        row.label("Show");
        const std::pair<NameMode, const char*> modes[] = {{NameMode::Username, "Username"},
                                                          {NameMode::DisplayName, "Display name"},
                                                          {NameMode::RealName, "Real name"}};
        for (auto [mode, label] : modes) {
          if (row.selectable(view.mode == mode, label).clicked) view.mode = mode;
        }
        row.separator();
        row.label("Sort");
        row.combo("credits_sort", long_label(view.key), [&](tk::Ui& list) {
          for (int k = 0; k < kKeys; ++k) {
            if (list.selectable(k == view.key, long_label(k)).clicked) {
              choose_key(view, k);
              list.close_popup();
            }
          }
        });
        tk::Response flip = row.button(view.ascending ? "▲" : "▼");
        row.tooltip(flip, "Reverse the order");
        if (flip.clicked) view.ascending = !view.ascending;
        row.separator();
        if (row.selectable(!view.table, "Grab bag").clicked) view.table = false;
        if (row.selectable(view.table, "Table").clicked) view.table = true;
      },
      true);
  const std::vector<Contributor> list =
      sorted(data.contributors, view.mode, view.key, view.ascending);
  ui.heading(std::to_string(list.size()) + " contributors · " + group(data.total_commits) +
             " commits");
  ui.separator();
  ui.scroll_area("credits_contributors", 340, false, [&](tk::Ui& area) {
    if (list.empty()) {
      area.label("No contributor data was built into this copy.");
    } else if (view.table) {
      table(area, list, view);
    } else {
      area.horizontal(
          [&](tk::Ui& bag) {
            for (std::size_t i = 0; i < list.size(); ++i) {
              if (i > 0) bag.label("·");
              bag.push_id(list[i].handle);
              name_link(bag, list[i], view.mode);
              bag.pop_id();
            }
          },
          true);
    }
  });
  // Must come after the scroll area, because header clicks in table still change view there.
  ctx.set_memory("credits_view", view);
}

void contributors_ui(tk::Ui& ui) { contributors_ui(ui, built_in()); }

void models_ui(tk::Ui& ui, const Data& data) {
  std::uint64_t base = data.total_commits;
  // The base is the larger of the stated total and the biggest single model count, so no share
  // exceeds 100%. With a total of 50 and models at 80 and 40, the base is 80 and the rows read
  // 100% and 50%.
  for (const Model& m : data.models) base = std::max(base, m.commits);
  ui.scroll_area("credits_models_area", 340, false, [&](tk::Ui& area) {
    area.grid("credits_models", 6, true, [&](tk::Ui& g) {
      for (const char* h :
           {"Company", "Model", "Version", "Commits", "% of all commits", "Lines +/−"})
        g.strong(h);
      g.end_row();
      for (const Model& m : data.models) {
        g.label(m.company);
        g.label(m.model);
        g.label(m.version);
        g.label(group(m.commits));
        // base is at least this row's commits, so it is never zero here unless both are.
        const double pct =
            base == 0 ? 0.0 : static_cast<double>(m.commits) * 100.0 / static_cast<double>(base);
        // Each share is rounded on its own, so the column need not add up to 100: three models
        // with a third each read 33%.
        g.label(std::to_string(static_cast<long long>(std::llround(pct))) + "%");
        g.label("+" + group(m.lines_added) + " / " + std::string(kMinus) + group(m.lines_deleted));
        g.end_row();
      }
    });
  });
}

void models_ui(tk::Ui& ui) { models_ui(ui, built_in()); }

}  // namespace cellwright_ui::credits
