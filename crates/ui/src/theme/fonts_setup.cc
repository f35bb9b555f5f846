// Setting the context up for a language, and the frame's font maintenance.

#include "cellwright_ui/app.h"
#include "cellwright_ui/fonts.h"
#include "cellwright_ui/theme.h"

namespace cellwright_ui {

// Sets the context's fonts and look for a language and keeps them in step with the active
// document, once per call of font_maintenance. The first call installs definitions without
// workbook fonts, the next marks them ready, and later calls rebuild them when a document brings
// other font names. A change to or from Japanese restarts this sequence.
void SheetApp::setup_context_for_language(tk::Context& ctx, bool dark, i18n::Language language) {
  ctx.set_fonts(theme::font_definitions_with(language, {}));
  theme::apply(ctx, dark);
}

void SheetApp::adopt_fonts(tk::Context& ctx, tk::FontDefinitions defs, bool dark,
                           i18n::Language language) {
  ctx.set_fonts(std::move(defs));
  theme::apply(ctx, dark);
  note_fonts_set_up(language);
}

void SheetApp::note_fonts_set_up(i18n::Language language) {
  fonts_set_up = true;
  // The definitions just installed count as having no workbook fonts, so the active document is
  // scanned again.
  fonts_in_use.clear();
  fonts_scanned_doc.reset();
  fonts_for_japanese = language.is_japanese();
}

void SheetApp::watch_desktop_theme() { desktop_theme = desktop_theme::DesktopTheme::start(); }

// Collects names with repeats and in document order; installed_among removes the duplicates later.
std::vector<std::string> SheetApp::used_fonts() const {
  std::vector<std::string> out;
  const auto* doc = active_doc();
  if (!doc || !doc->workbook) return out;
  const auto& wb = *doc->workbook;
  for (const auto& st : wb.styles.styles()) out.push_back(st.font.name);
  out.push_back(wb.theme.major_font);
  out.push_back(wb.theme.minor_font);
  for (const auto& sh : wb.sheets) {
    for (const auto& shape : sh->shapes) {
      if (shape.format.font) out.push_back(*shape.format.font);
    }
  }
  return out;
}

void SheetApp::font_maintenance(tk::Context& ctx) {
  const bool ja = ui_state.language.is_japanese();
  // Clearing both flags makes this same call run through to the setup at the end.
  if (fonts_for_japanese && *fonts_for_japanese != ja) {
    fonts_set_up = false;
    fonts_ready = false;
  }
  if (fonts_ready) {
    if (skip_frame) {
      skip_frame = false;
      return;
    }
    const auto* doc = active_doc();
    // A document is scanned when it becomes active, not again while it stays so.
    if (fonts::catalog_loaded() && doc && fonts_scanned_doc != doc->uid) {
      fonts_scanned_doc = doc->uid;
      auto list = used_fonts();
      // Equal lists skip the costly rebuild.
      if (list != fonts_in_use) {
        ctx.set_fonts(theme::font_definitions_with(ui_state.language, list));
        fonts_in_use = std::move(list);
        skip_frame = true;
        ctx.request_repaint();
      }
    }
    return;
  }
  if (fonts_set_up) {
    fonts_ready = true;
    return;
  }
  setup_context_for_language(ctx, ui_state.dark, ui_state.language);
  note_fonts_set_up(ui_state.language);
  ctx.request_repaint();
}

}  // namespace cellwright_ui
