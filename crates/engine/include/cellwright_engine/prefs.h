#pragma once
// The user's application preferences and the cell-entry mode.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cellwright_engine {

struct Prefs {
  std::string enter_direction = "down";
  bool autocomplete = true;
  std::string user_name = "Cellwright User";
  std::string default_font = "Calibri";
  float default_font_size = 11.0f;
  std::size_t sheets_in_new_workbook = 1;
  bool r1c1 = false;
  std::vector<std::string> user_dictionary;
  bool formula_bar = true;

  // A compact JSON object with the nine keys in their declared order.
  std::string serialize() const;
  friend bool operator==(const Prefs&, const Prefs&) = default;
};

// Input larger than this is refused before it is read.
inline constexpr std::size_t kMaxPrefsBytes = 1 << 20;

// Reads a preferences object: missing keys take their defaults and unknown keys are skipped;
// a key given twice or a value of the wrong type is an error whose text says where.
std::variant<Prefs, std::string> read_prefs(std::string_view text);

enum class Mode : std::uint8_t { Ready, Enter, Edit, Point };
std::string_view mode_name(Mode mode);

}  // namespace cellwright_engine
