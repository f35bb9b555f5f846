// The German catalogue.
#include "i18n/catalogue.h"

namespace cellwright_ui::i18n::de {
namespace {

// "Orientation" and "Page Layout|Orientation" need separate rows because German uses "Ausrichtung"
// for one and "Seitenausrichtung" for the other. A line break in a key is part of it:
// "Flash\nFill" and "Flash Fill" are distinct keys.
constexpr Entry kRaw[] = {
    {"Paste", "Einfügen"},
    {"Copy (⌘C)", "Kopieren (⌘C)"},
    {"Top\nAlign", "Oben\nausrichten"},
    {"Orientation", "Ausrichtung"},
    {"Page Layout|Orientation", "Seitenausrichtung"},
    {"Flash\nFill", "Blitz-\nvorschau"},
    {"Flash Fill", "Blitzvorschau"},
    {"Find…", "Suchen…"},
    {"Zoom", "Zoom"},
    {"100%", "100%"},
    {"About\nSpreadsheet editor", "Über\nSpreadsheet editor"},
    {"View", "Ansicht"},
    {"General", "Standard"},
    {"Sheet Options|View", "Anzeige"},
    {"Save", "Speichern"},
    {"{n} min ago", "vor {n} Min."},
    {"{n} days ago", "vor {n} Tagen"},
    {"Lock the sheet structure so sheets can't be added, moved, renamed or deleted.", "Sperrt die Blattstruktur, sodass Blätter nicht hinzugefügt, verschoben, umbenannt oder gelöscht werden können."},
    {"Page {page} of {pages}", "Seite {page} von {pages}"},
    {"Options|General", "Allgemein"},
    {"Options|Save", "Speichern"},
    {"Copy", "Kopieren"},
    {"Pick From Drop-down List…", "Aus Dropdownliste auswählen…"},
};
// Both "Flash Fill" keys have 10 bytes, so the bytes decide, and the line break (10) sorts before
// the space (32).
constexpr auto kTable = sorted(kRaw);
// A repeated key stops the build, since the binary search could land on either row.
static_assert(keys_unique(kTable), "a key occurs twice");

}  // namespace

std::optional<std::string_view> translate(std::string_view key) { return find(kTable, key); }
std::span<const Entry> entries() { return kTable; }

}  // namespace cellwright_ui::i18n::de
