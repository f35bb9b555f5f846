// The Spanish catalogue.
#include "i18n/catalogue.h"

namespace cellwright_ui::i18n::es {
namespace {

// Keys must match the caller's text byte for byte, including the "…" character and line breaks.
// Rows whose translation equals the English, such as "General", are still found here and so do not
// reach the fallback in tr.
constexpr Entry kRaw[] = {
    {"Paste", "Pegar"},
    {"Copy (⌘C)", "Copiar (⌘C)"},
    {"Top\nAlign", "Alinear en la\nparte superior"},
    {"Orientation", "Orientación"},
    {"Page Layout|Orientation", "Orientación"},
    {"Flash\nFill", "Relleno\nrápido"},
    {"Flash Fill", "Relleno rápido"},
    {"Find…", "Buscar…"},
    {"Zoom", "Zoom"},
    {"100%", "100%"},
    {"About\nSpreadsheet editor", "Acerca de\nSpreadsheet editor"},
    {"View", "Vista"},
    {"General", "General"},
    {"Sheet Options|View", "Ver"},
    {"Save", "Guardar"},
    {"{n} min ago", "hace {n} min"},
    {"{n} days ago", "hace {n} días"},
    {"Lock the sheet structure so sheets can't be added, moved, renamed or deleted.", "Bloquea la estructura de hojas para que no se puedan agregar, mover, cambiar de nombre ni eliminar hojas."},
    {"Page {page} of {pages}", "Página {page} de {pages}"},
    {"Options|General", "General"},
    {"Options|Save", "Guardar"},
    {"Summarize by Sum", "Resumir por suma"},
    {"Use a field's menu to move it between areas:", "Use el menú de un campo para moverlo entre áreas:"},
};
// Being constexpr, the table is sorted during compilation, which lets the assertion below read it.
constexpr auto kTable = sorted(kRaw);
static_assert(keys_unique(kTable), "a key occurs twice");

}  // namespace

// "Copy" has no row: the search stops at "Save", the keys differ, and the result is empty, so tr
// shows the English.
std::optional<std::string_view> translate(std::string_view key) { return find(kTable, key); }
std::span<const Entry> entries() { return kTable; }

}  // namespace cellwright_ui::i18n::es
