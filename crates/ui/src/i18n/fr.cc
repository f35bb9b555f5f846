// The French catalogue.
#include "i18n/catalogue.h"

namespace cellwright_ui::i18n::fr {
namespace {

// "General" becomes "Standard" while "Options|General" becomes "Général", so a row must keep its
// context before the bar. Both {page} and {pages} have to survive in the translated text.
constexpr Entry kRaw[] = {
    {"Paste", "Coller"},
    {"Copy (⌘C)", "Copier (⌘C)"},
    {"Top\nAlign", "Aligner en\nhaut"},
    {"Orientation", "Orientation"},
    {"Page Layout|Orientation", "Orientation"},
    {"Find…", "Rechercher…"},
    {"Zoom", "Zoom"},
    {"100%", "100 %"},
    {"About\nSpreadsheet editor", "À propos de\nSpreadsheet editor"},
    {"View", "Affichage"},
    {"General", "Standard"},
    {"Sheet Options|View", "Affichage"},
    {"Save", "Enregistrer"},
    {"{n} min ago", "il y a {n} min"},
    {"{n} days ago", "il y a {n} jours"},
    {"Lock the sheet structure so sheets can't be added, moved, renamed or deleted.", "Verrouiller la structure des feuilles pour qu'elles ne puissent pas être ajoutées, déplacées, renommées ou supprimées."},
    {"Page {page} of {pages}", "Page {page} sur {pages}"},
    {"Options|General", "Général"},
    {"Options|Save", "Enregistrer"},
};
constexpr auto kTable = sorted(kRaw);
// This relies on kTable being sorted: keys_unique looks at adjacent rows, where equal keys must
// meet.
static_assert(keys_unique(kTable), "a key occurs twice");

}  // namespace

std::optional<std::string_view> translate(std::string_view key) { return find(kTable, key); }
// The span covers static storage and lists rows in sorted order, not as written above.
std::span<const Entry> entries() { return kTable; }

}  // namespace cellwright_ui::i18n::fr
