// The Serbian (Latin script) catalogue.
#include "i18n/catalogue.h"

namespace cellwright_ui::i18n::sr {
namespace {

// "Orientation" and "Page Layout|Orientation" share one translation here but keep separate rows,
// because the lookup matches the whole key, context included. Without the second row, tr would
// show the English "Orientation".
constexpr Entry kRaw[] = {
    {"Paste", "Nalepi"},
    {"Copy (⌘C)", "Kopiraj (⌘C)"},
    {"Top\nAlign", "Gornje\nporavnanje"},
    {"Orientation", "Orijentacija"},
    {"Page Layout|Orientation", "Orijentacija"},
    {"Find…", "Pronađi…"},
    {"100%", "100%"},
    {"About\nSpreadsheet editor", "O programu\nSpreadsheet editor"},
    {"View", "Prikaz"},
    {"General", "Opšte"},
    {"Sheet Options|View", "Prikaz"},
    {"Save", "Sačuvaj"},
    {"{n} min ago", "pre {n} min"},
    {"{n} days ago", "pre {n} dana"},
    {"Lock the sheet structure so sheets can't be added, moved, renamed or deleted.", "Zaključaj strukturu listova tako da se ne mogu dodavati, premeštati, preimenovati ni brisati."},
    {"Page {page} of {pages}", "Stranica {page} od {pages}"},
    {"Options|General", "Opšte"},
    {"Options|Save", "Sačuvaj"},
};
constexpr auto kTable = sorted(kRaw);
// A key entered twice fails here at compile time rather than giving a result that depends on the
// sort.
static_assert(keys_unique(kTable), "a key occurs twice");

}  // namespace

std::optional<std::string_view> translate(std::string_view key) { return find(kTable, key); }
// The view refers to static data, so callers may keep it.
std::span<const Entry> entries() { return kTable; }

}  // namespace cellwright_ui::i18n::sr
