// The Czech catalogue.
#include "i18n/catalogue.h"

namespace cellwright_ui::i18n::cs {
namespace {

// Rows may stand in any order because kTable is sorted. Text before a bar tells apart uses of one
// English word: "View" gives "Zobrazení", but "Sheet Options|View" gives "Zobrazit". Placeholders
// such as {n} stay as they are in the translation.
constexpr Entry kRaw[] = {
    {"Paste", "Vložit"},
    {"Copy (⌘C)", "Kopírovat (⌘C)"},
    {"Top\nAlign", "Zarovnat\nnahoru"},
    {"Orientation", "Orientace textu"},
    {"Page Layout|Orientation", "Orientace"},
    {"AutoSum", "Automatický\nsoučet"},
    {"Find…", "Najít…"},
    {"PivotTable", "Kontingenční\ntabulka"},
    {"100%", "100 %"},
    {"About\nSpreadsheet editor", "O aplikaci\nSpreadsheet editor"},
    {"View", "Zobrazení"},
    {"General", "Obecný"},
    {"Sheet Options|View", "Zobrazit"},
    {"Save", "Uložit"},
    {"{n} min ago", "před {n} min"},
    {"{n} days ago", "před {n} dny"},
    {"Lock the sheet structure so sheets can't be added, moved, renamed or deleted.", "Zamkne strukturu listů, aby listy nebylo možné přidávat, přesouvat, přejmenovávat ani odstraňovat."},
    {"Page {page} of {pages}", "Stránka {page} z {pages}"},
    {"Options|General", "Obecné"},
    {"Options|Save", "Uložit"},
    {"Copy", "Kopírovat"},
    {"Pick From Drop-down List…", "Vybrat z rozevíracího seznamu…"},
    {"Insert\nSlicer", "Vložit\nprůřez"},
    {"Zoom In", "Přiblížit"},
    {"Zoom to 100%", "Přiblížit na 100 %"},
    {"€ Euro", "€ Euro"},
};
// Length comes first in the order, so this table starts "100%", "Copy", "Save", "View", "Paste".
constexpr auto kTable = sorted(kRaw);
// Comparing neighbours is enough because sorting puts equal keys side by side.
static_assert(keys_unique(kTable), "a key occurs twice");

}  // namespace

// The text views a string literal, so it stays valid for the whole run.
std::optional<std::string_view> translate(std::string_view key) { return find(kTable, key); }
std::span<const Entry> entries() { return kTable; }

}  // namespace cellwright_ui::i18n::cs
