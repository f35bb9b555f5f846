#pragma once
// The window's named colours in a light and a dark set, the toolkit look derived from them,
// and the font families the window paints with.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_ui/i18n.h"
#include "cellwright_ui/tk.h"

namespace cellwright_ui::theme {

using tk::Color;

struct Tokens {
  Color bg, surface, border, text, text_muted, text_faint, accent, accent_strong, accent_soft,
      hover, pressed, separator, sheet, canvas, gridline, header_bg, header_text, header_line,
      header_selected, header_selected_text, header_selected_strong, selection_fill,
      selection_border, field_bg, field_border, strip, tab_active, status_bg, ink, popup_bg, shadow,
      error, warning_bg, warning_line, info_bg, info_line;
  bool is_dark = false;

  static Tokens dark();
  static Tokens light();
  // The set for the style in force in the context.
  static Tokens get(const tk::Context& ctx);
  friend bool operator==(const Tokens&, const Tokens&) = default;
};

// The base set with the blue accent group of its theme.
Tokens blue_accents(const Tokens& base);

// Installs the window's look for both themes into the context.
void apply(tk::Context& ctx, bool dark);

// ---- fonts

struct Candidate {
  std::string path;
  std::uint32_t index = 0;
  friend bool operator==(const Candidate&, const Candidate&) = default;
};

// The folders searched; tests point them at their own fonts.
struct FontRoots {
  std::vector<std::string> linux_roots;
  std::vector<std::string> cjk_roots;
  std::vector<std::string> noto_roots;
  std::vector<std::string> symbol_dirs;
  std::vector<std::string> symbol2_dirs;
  std::vector<std::string> extra_linux;  // the fixed /usr/share/fonts/… files of the lists
  std::string windows_fonts;             // WINDIR\Fonts
  std::string home;                      // HOME
  static FontRoots system();
};
// The roots in force; `set_font_roots` replaces them (for tests).
const FontRoots& font_roots();
void set_font_roots(FontRoots roots);

// Font files larger than this are not read.
inline constexpr std::size_t kMaxFontBytes = std::size_t{64} << 20;

tk::FontDefinitions font_definitions_with(i18n::Language language,
                                          const std::vector<std::string>& workbook_fonts);
std::vector<std::string> load_fallback(tk::FontDefinitions& defs, bool prefer_chinese);
std::optional<tk::FontData> try_load(const std::vector<Candidate>& candidates);
bool font_parses(std::span<const std::uint8_t> bytes, std::uint32_t index);
std::string home_fonts(std::string_view file);
std::string cell_family(std::string_view name, bool bold, bool italic);
// The candidates of a fixed family, in search order.
std::vector<Candidate> family_candidates(std::string_view family);
// The families named after the 12 printed fonts ("Helvetica-Bold"), which the print preview
// draws its texts in.
std::vector<std::string_view> printed_families();

}  // namespace cellwright_ui::theme
