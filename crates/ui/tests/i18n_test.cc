/*
 * Checks the label lookup and its translation tables against fixed expectations: what a key shows
 * in each language, which rules the table entries keep, and how a language is found from a tag,
 * the locale environment or a saved settings document. Small helpers reduce the language object to
 * its code, so the tests can be written as tables of input and expected result. Row tests pin
 * single texts, while the catalogue tests walk whole tables and pass each entry through one shared
 * rule check. The Japanese table serves as the reference for which keys the other tables must
 * hold. The tests share no objects, but the locale test writes to the process environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "cellwright_ui/i18n.h"
#include "i18n/catalogue.h"

using namespace cellwright_ui::i18n;
using L = Language::Code;

namespace {
// The Language here is a temporary, yet the returned view outlives it, because the text lies in a
// constant table or in the caller's key.
std::string_view tr(L l, std::string_view key) { return Language(l).tr(key); }
std::string_view code(L l) { return Language(l).tag(); }
// Keeps a rejected tag as nullopt, so accepted and rejected tags can stand in one table of cases.
std::optional<L> tag_code(std::string_view tag) {
  const auto l = Language::from_tag(tag);
  return l ? std::optional<L>(l->code()) : std::nullopt;
}
std::optional<L> saved_code(std::string_view doc) {
  const auto l = saved_language(doc);
  return l ? std::optional<L>(l->code()) : std::nullopt;
}
}  // namespace

namespace {

// One table with the number of entries it must hold, kept by hand apart from the span's own size
// so that a lost or added entry is noticed.
struct Catalogue {
  L language;
  std::span<const Entry> entries;
  std::size_t size;
};

std::vector<Catalogue> catalogues() {
  // Japanese is left out because its table is walked separately as the reference. The numbers must
  // change together with the tables, and none can go below 398, the count of the shared keys;
  // anything above that is a language's own extra entries, such as 30 more for Spanish (428).
  return {{L::Es, es::entries(), 428}, {L::De, de::entries(), 409}, {L::Cs, cs::entries(), 499},
          {L::Fr, fr::entries(), 398}, {L::Sr, sr::entries(), 398}, {L::Ko, ko::entries(), 398},
          {L::Zh, zh::entries(), 398}, {L::Ru, ru::entries(), 398}, {L::Pt, pt::entries(), 942}};
}

// Replaces each occurrence of a placeholder, braces included in the name. The name must not be
// empty, since an empty one matches at every position and the loop would not end.
std::string fill(std::string_view t, std::string_view name, std::string_view value) {
  std::string s(t);
  // The search resumes behind the inserted value, so a value that itself contains the placeholder
  // is not filled again.
  for (auto p = s.find(name); p != std::string::npos; p = s.find(name, p + value.size()))
    s.replace(p, name.size(), value);
  return s;
}

}  // namespace

TEST(Tr, ContextsAndFallbacks) {
  struct Case {
    L lang;
    const char* key;
    const char* shown;
  };
  // A key may carry a context before its last bar, and the context is never shown: "a|b|c" gives
  // "c" and "ends with|" gives an empty text. Keys match exactly, so a different case or a
  // trailing space is a miss, and the miss shows the key's own words unchanged. A line break
  // counts too: "Flash\nFill" and "Flash Fill" are separate Spanish entries.
  const Case cases[] = {
      {L::En, "Options|General", "General"},
      {L::De, "Options|General", "Allgemein"},
      {L::De, "General", "Standard"},
      {L::De, "Page Layout|Orientation", "Seitenausrichtung"},
      {L::De, "Orientation", "Ausrichtung"},
      {L::Fr, "Page Layout|Orientation", "Orientation"},
      {L::Fr, "Orientation", "Orientation"},
      {L::De, "a|b|c", "c"},
      {L::Ko, "ends with|", ""},
      {L::Es, "", ""},
      {L::Ja, "Zoom In", "Zoom In"},
      {L::Cs, "Zoom In", "Přiblížit"},
      {L::De, "page layout|orientation", "orientation"},
      {L::De, "Page Layout|Orientation ", "Orientation "},
      {L::Es, "Copy", "Copy"},
      {L::Fr, "Copy", "Copy"},
      {L::Sr, "Copy", "Copy"},
      {L::Ko, "Copy", "Copy"},
      {L::De, "Copy", "Kopieren"},
      {L::Cs, "Copy", "Kopírovat"},
      {L::Ko, "Copy (⌘C)", "복사 (⌘C)"},
      {L::Es, "Flash\nFill", "Relleno\nrápido"},
      {L::Es, "Flash Fill", "Relleno rápido"},
      {L::De, "Flash\nFill", "Blitz-\nvorschau"},
      {L::Es, "Summarize by Sum", "Resumir por suma"},
      {L::De, "Summarize by Sum", "Summarize by Sum"},
      {L::De, "Pick From Drop-down List…", "Aus Dropdownliste auswählen…"},
      {L::Fr, "Pick From Drop-down List…", "Pick From Drop-down List…"},
      {L::Cs, "Insert\nSlicer", "Vložit\nprůřez"},
      {L::Cs, "AutoSum", "Automatický\nsoučet"},
      {L::Cs, "€ Euro", "€ Euro"},
      {L::Cs, "Zoom to 100%", "Přiblížit na 100 %"},
  };
  for (const auto& c : cases) EXPECT_EQ(tr(c.lang, c.key), c.shown) << code(c.lang) << " " << c.key;
  // The lower-case word is a miss in every language, including those that translate "Paste".
  for (int i = 0; i < Language::kCount; ++i)
    EXPECT_EQ(Language::from_index(i).tr("paste"), "paste") << i;
}

// Guards the lookup against copying: comparing data pointers shows where the text lives, which
// comparing the texts could not. After a miss the result is valid only as long as the key is.
TEST(Tr, ResultPointsIntoConstantsOrTheKey) {
  const std::string key = "Unknown|Label";
  const auto shown = tr(L::De, key);
  // "Unknown|" is 8 bytes long, so the shown "Label" must start at offset 8 of the same buffer.
  EXPECT_EQ(shown.data(), key.data() + 8);
  EXPECT_EQ(tr(L::Sr, key).data(), key.data() + 8);
  const std::string paste = "Paste";
  // A hit points into the table, so the French text does not depend on the key's lifetime.
  EXPECT_NE(tr(L::Fr, paste).data(), paste.data());
  EXPECT_EQ(tr(L::En, paste).data(), paste.data());
}

TEST(Tr, PlaceholdersAreFilledAfterTheLookup) {
  // The key must be looked up with its placeholders still in it, since "Page 2 of 5" is no entry.
  // The inner call turns "{page}/{pages}" into "{page}/5" and the outer one into "2/5". Either
  // order works, because the closing brace keeps "{page}" from matching inside "{pages}".
  const auto ko = fill(fill(tr(L::Ko, "Page {page} of {pages}"), "{pages}", "5"), "{page}", "2");
  EXPECT_EQ(tr(L::Ko, "Page {page} of {pages}"), "{page}/{pages} 페이지");
  EXPECT_EQ(ko, "2/5 페이지");
  EXPECT_EQ(tr(L::De, "{n} days ago"), "vor {n} Tagen");
  EXPECT_EQ(tr(L::Fr, "{n} min ago"), "il y a {n} min");
}

TEST(Tr, TellingRowsOfEveryCatalogue) {
  struct Row {
    const char* key;
    std::array<const char*, 6> texts;  // es de cs fr sr ko
  };
  const Row rows[] = {
      {"Paste", {"Pegar", "Einfügen", "Vložit", "Coller", "Nalepi", "붙여넣기"}},
      {"General", {"General", "Standard", "Obecný", "Standard", "Opšte", "일반"}},
      {"Options|General", {"General", "Allgemein", "Obecné", "Général", "Opšte", "일반"}},
      {"Orientation",
       {"Orientación", "Ausrichtung", "Orientace textu", "Orientation", "Orijentacija", "방향"}},
      {"Page Layout|Orientation",
       {"Orientación", "Seitenausrichtung", "Orientace", "Orientation", "Orijentacija",
        "용지 방향"}},
      {"View", {"Vista", "Ansicht", "Zobrazení", "Affichage", "Prikaz", "보기"}},
      {"Sheet Options|View", {"Ver", "Anzeige", "Zobrazit", "Affichage", "Prikaz", "화면"}},
      {"Options|Save", {"Guardar", "Speichern", "Uložit", "Enregistrer", "Sačuvaj", "저장"}},
      {"Save", {"Guardar", "Speichern", "Uložit", "Enregistrer", "Sačuvaj", "저장"}},
      {"Page {page} of {pages}",
       {"Página {page} de {pages}", "Seite {page} von {pages}", "Stránka {page} z {pages}",
        "Page {page} sur {pages}", "Stranica {page} od {pages}", "{page}/{pages} 페이지"}},
      {"{n} days ago",
       {"hace {n} días", "vor {n} Tagen", "před {n} dny", "il y a {n} jours", "pre {n} dana",
        "{n}일 전"}},
      {"{n} min ago",
       {"hace {n} min", "vor {n} Min.", "před {n} min", "il y a {n} min", "pre {n} min",
        "{n}분 전"}},
      {"Find…", {"Buscar…", "Suchen…", "Najít…", "Rechercher…", "Pronađi…", "찾기…"}},
      {"Copy (⌘C)",
       {"Copiar (⌘C)", "Kopieren (⌘C)", "Kopírovat (⌘C)", "Copier (⌘C)", "Kopiraj (⌘C)",
        "복사 (⌘C)"}},
      {"Top\nAlign",
       {"Alinear en la\nparte superior", "Oben\nausrichten", "Zarovnat\nnahoru", "Aligner en\nhaut",
        "Gornje\nporavnanje", "위쪽\n맞춤"}},
      {"About\nCellwright",
       {"Acerca de\nCellwright", "Über\nCellwright", "O aplikaci\nCellwright",
        "À propos de\nCellwright", "O programu\nCellwright", "Cellwright\n정보"}},
      {"Lock the sheet structure so sheets can't be added, moved, renamed or deleted.",
       {"Bloquea la estructura de hojas para que no se puedan agregar, mover, cambiar de nombre ni "
        "eliminar hojas.",
        "Sperrt die Blattstruktur, sodass Blätter nicht hinzugefügt, verschoben, umbenannt oder "
        "gelöscht "
        "werden können.",
        "Zamkne strukturu listů, aby listy nebylo možné přidávat, přesouvat, přejmenovávat ani "
        "odstraňovat.",
        "Verrouiller la structure des feuilles pour qu'elles ne puissent pas être ajoutées, "
        "déplacées, "
        "renommées ou supprimées.",
        "Zaključaj strukturu listova tako da se ne mogu dodavati, premeštati, preimenovati ni "
        "brisati.",
        "시트 구조를 잠가 시트를 추가, 이동, 이름 바꾸기 또는 삭제할 수 없게 합니다."}},
  };
  // Must follow the column order of the texts above; a new language needs a wider array, an entry
  // here and a higher loop bound.
  const L order[] = {L::Es, L::De, L::Cs, L::Fr, L::Sr, L::Ko};
  for (const auto& r : rows)
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(tr(order[i], r.key), r.texts[i]) << code(order[i]) << " " << r.key;
}

namespace {

// Collects the "{...}" parts with their braces, repeats included, so a placeholder that is
// dropped, doubled or renamed in a translation makes the lists differ.
std::vector<std::string_view> placeholders(std::string_view t) {
  std::vector<std::string_view> out;
  for (auto open = t.find('{'); open != std::string_view::npos; open = t.find('{', open + 1)) {
    const auto close = t.find('}', open);
    // With no closing brace after this one, no later opening brace can be closed either.
    if (close == std::string_view::npos) break;
    out.push_back(t.substr(open, close - open + 1));
  }
  // Sorted because a translation may put its placeholders in another order than the key.
  std::sort(out.begin(), out.end());
  return out;
}

// A shortcut suffix such as "(⌘C)", "(⇧F11)" or "(F7)" at the end of a key.
std::string_view shortcut_suffix(std::string_view key) {
  if (!key.ends_with(")")) return {};
  const auto open = key.rfind('(');
  if (open == std::string_view::npos) return {};
  // Cuts off both parentheses. In "Copy (⌘C)" the bar of the opening one is at byte 5 of 11, so 11
  // - 5 - 2 = 4 bytes remain: three for the symbol and one for the letter.
  const auto inner = key.substr(open + 1, key.size() - open - 2);
  // Modifier symbols are searched as strings because each takes several bytes in UTF-8. A bare
  // function key needs a digit after the F, so an ordinary word in parentheses that starts with F
  // is not taken for a shortcut.
  const bool keys = inner.find("⌘") != std::string_view::npos ||
                    inner.find("⇧") != std::string_view::npos ||
                    inner.find("⌃") != std::string_view::npos ||
                    (inner.size() >= 2 && inner[0] == 'F' && inner[1] >= '0' && inner[1] <= '9');
  return keys ? key.substr(open) : std::string_view{};
}

// Holds one entry to the rules for its language. The checks look mostly at the end of the key, so
// a context in front does not disturb them.
void check_rules(L lang, std::string_view key, std::string_view text) {
  SCOPED_TRACE(std::string(code(lang)) + " " + std::string(key));
  EXPECT_FALSE(text.empty());
  // Tests for the single ellipsis character, not three dots, and in one direction only: a text may
  // end in it without its key doing so.
  if (key.ends_with("…")) {
    EXPECT_TRUE(text.ends_with("…"));
  }
  if (auto suffix = shortcut_suffix(key); !suffix.empty()) {
    EXPECT_TRUE(text.ends_with(suffix));
  }
  EXPECT_EQ(placeholders(key), placeholders(text));
  const bool key_lf = key.find('\n') != std::string_view::npos;
  const bool text_lf = text.find('\n') != std::string_view::npos;
  // Korean and Chinese keep a few two-line labels on one line, Portuguese and Russian only
  // "Data Analysis"; Czech breaks two long single-line ones.
  const bool one_line_ok = lang == L::Ko || lang == L::Zh ||
                           ((lang == L::Pt || lang == L::Ru) && key == "Data\nAnalysis");
  if (key_lf && !one_line_ok) {
    EXPECT_TRUE(text_lf);
  }
  // Applies to Korean and Chinese as well: they may drop a key's line break but not add one.
  if (!key_lf && !(lang == L::Cs && (key == "AutoSum" || key == "PivotTable"))) {
    EXPECT_FALSE(text_lf);
  }
  // The name must survive but may move, as in Korean, where it comes before the word for "About".
  if (key.find("Cellwright") != std::string_view::npos) {
    EXPECT_NE(text.find("Cellwright"), std::string_view::npos);
  }
}

}  // namespace

TEST(Catalogues, TranslationsFollowTheRules) {
  for (std::size_t i = 0; i < ja::size(); ++i)
    check_rules(L::Ja, ja::entries()[i].key, ja::entries()[i].text);
  for (const auto& c : catalogues())
    for (const auto& e : c.entries) check_rules(c.language, e.key, e.text);
}

// Every catalogue covers the shared texts (the Japanese table holds exactly those) and holds
// its own count of entries; a key missing in one language would show up in English there.
TEST(Catalogues, EveryLanguageCoversTheSharedTexts) {
  std::set<std::string_view> shared;
  for (std::size_t i = 0; i < ja::size(); ++i) shared.insert(ja::entries()[i].key);
  // The set drops duplicates, so it is smaller than the table when a key is repeated.
  EXPECT_EQ(shared.size(), ja::size()) << "a Japanese key occurs twice";
  EXPECT_EQ(ja::size(), 398u);
  for (const auto& c : catalogues()) {
    EXPECT_EQ(c.entries.size(), c.size) << code(c.language);
    std::map<std::string_view, std::string_view> own;
    // On a repeated key the first entry stays, and the lookup below is compared with that one.
    for (const auto& e : c.entries) own.emplace(e.key, e.text);
    for (const auto key : shared) {
      const auto it = own.find(key);
      // Ends the test at a missing key, because the next check reads through the iterator.
      ASSERT_NE(it, own.end()) << code(c.language) << ": " << key;
      // Found through the lookup too, not only listed (some translations equal their key).
      EXPECT_EQ(tr(c.language, key), it->second) << code(c.language) << ": " << key;
    }
  }
}

// Rows of the Portuguese, Chinese and Russian tables that tell them apart: contexts, the
// Portuguese-only keys that show in English elsewhere, shortcuts, placeholders and line breaks.
TEST(Tr, PortugueseChineseAndRussianRows) {
  struct Row {
    const char* key;
    const char* pt;
    const char* zh;
    const char* ru;
  };
  // A missing context does not fall back to the plain key: Chinese translates "Fill", yet "Format
  // Cells|Fill" shows the English "Fill". The last rows show that shortcut labels need the exact
  // case and spacing as well.
  const Row rows[] = {
      {"Fill", "Preencher", "填充", "Заполнить"},
      {"Format Cells|Fill", "Preenchimento", "Fill", "Fill"},
      {"View", "Exibir", "视图", "Вид"},
      {"Sheet Options|View", "Exibir", "屏幕", "На экране"},
      {"Save", "Salvar", "保存", "Сохранить"},
      {"Options|Save", "Salvar", "保存", "Сохранение"},
      {"Orientation", "Orientação", "方向", "Ориентация"},
      {"Page Layout|Orientation", "Orientação", "纸张方向", "Ориентация"},
      {"Tab|Insert", "Inserir", "Insert", "Insert"},
      {"Insert", "Inserir", "插入", "Вставить"},
      {"Enter", "Inserir", "输入", "Ввод"},
      {"Bold (⌘B)", "Negrito (⌘B)", "粗体 (⌘B)", "Полужирный (⌘B)"},
      {"Freeze\nPanes", "Congelar\nPainéis", "冻结\n窗格", "Закрепить\nобласти"},
      {"Top\nAlign", "Alinhar\nno Topo", "顶端对齐", "По верхнему\nкраю"},
      {"Page {page} of {pages}", "Página {page} de {pages}", "第 {page} 页，共 {pages} 页",
       "Страница {page} из {pages}"},
      {"{n} min ago", "há {n} min", "{n} 分钟前", "{n} мин назад"},
      {"None", "Nenhum", "None", "None"},
      {"none", "nenhuma", "none", "none"},
      {"100%", "100%", "100%", "100%"},
      {"bold (⌘B)", "bold (⌘B)", "bold (⌘B)", "bold (⌘B)"},
      {"Bold(⌘B)", "Bold(⌘B)", "Bold(⌘B)", "Bold(⌘B)"},
      {"Bold (⌘B) ", "Bold (⌘B) ", "Bold (⌘B) ", "Bold (⌘B) "},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(tr(L::Pt, r.key), r.pt) << r.key;
    EXPECT_EQ(tr(L::Zh, r.key), r.zh) << r.key;
    EXPECT_EQ(tr(L::Ru, r.key), r.ru) << r.key;
  }
  // The lookup keeps the spaces around a key, while reading a language tag trims them.
  EXPECT_EQ(tr(L::Pt, " pt ").size(), 4u) << "a miss shows the key";
  EXPECT_EQ(Language::from_tag("pt-BR")->code(), L::Pt);
  EXPECT_EQ(Language::from_tag(" pt ")->code(), L::Pt);
  // The Portuguese-only keys are all missing from the Chinese and Russian tables.
  std::set<std::string_view> core;
  for (const auto& e : zh::entries()) core.insert(e.key);
  for (const auto& e : ru::entries()) EXPECT_TRUE(core.count(e.key)) << e.key;
  std::size_t equal = 0;
  for (const auto& e : pt::entries()) {
    if (e.key == e.text) ++equal;
    if (!core.count(e.key)) {
      // Without a bar, rfind gives npos, and adding 1 wraps to 0, so the whole key is expected;
      // "Tab|Insert" gives offset 4 and "Insert".
      EXPECT_EQ(tr(L::Zh, e.key), e.key.substr(e.key.rfind('|') + 1));
    }
  }
  // Compares whole keys, so an entry with a context does not count when only its visible part
  // equals the text. Changing such an entry means changing this number.
  EXPECT_EQ(equal, 20u) << "Portuguese entries that equal their key";
}

TEST(Languages, CodesNamesAndTags) {
  EXPECT_EQ(code(L::Sr), "sr");
  EXPECT_EQ(Language(L::Pt).native_name(), "Português (Brasil)");
  EXPECT_EQ(Language(L::Cs).native_name(), "Čeština");
  EXPECT_EQ(Language(L::Sr).serialize(), "\"sr\"");
  EXPECT_EQ(Language(L::En).serialize(), "\"en\"");
  const char* names[] = {
      "English", "Español", "简体中文", "日本語", "한국어", "Русский", "Português (Brasil)",
      "Deutsch", "Čeština", "Français", "Srpski"};
  // The names stand in index order and must number exactly kCount.
  for (int i = 0; i < Language::kCount; ++i)
    EXPECT_EQ(Language::from_index(i).native_name(), names[i]);
  struct Case {
    const char* tag;
    std::optional<L> lang;
  };
  // Only the part before the first separator decides, in any case and with surrounding white space
  // ignored, the no-break and ideographic spaces included. It must match a whole code: "deu" is
  // not read as "de", and "-de" has an empty first part.
  for (const Case c :
       {Case{"pt-BR", L::Pt}, Case{"zh_CN", L::Zh}, Case{"zh-Hant-TW", L::Zh},
        Case{"sr-Latn", L::Sr}, Case{"EN", L::En}, Case{"  de \t", L::De},
        Case{"\u00a0fr\u3000", L::Fr}, Case{"ja_JP.UTF-8", L::Ja}, Case{"deu", std::nullopt},
        Case{"", std::nullopt}, Case{"-de", std::nullopt}, Case{"nl", std::nullopt},
        Case{"it", std::nullopt}, Case{"jp", std::nullopt}, Case{"C.UTF-8", std::nullopt}})
    EXPECT_EQ(tag_code(c.tag), c.lang) << c.tag;
}

TEST(Languages, SystemLocale) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    L expect;
  };
  // LC_ALL goes before LC_MESSAGES, and that before LANG. An empty variable is passed over like an
  // unset one, so the last case reaches cs_CZ, and an unsupported language ends in English.
  for (const Case c :
       {Case{nullptr, nullptr, nullptr, L::En}, Case{nullptr, nullptr, "nl_NL.UTF-8", L::En},
        Case{nullptr, nullptr, "de_DE.UTF-8", L::De}, Case{nullptr, "ko_KR", "de_DE", L::Ko},
        Case{"fr_FR", "ko_KR", "de_DE", L::Fr}, Case{"", "", "cs_CZ", L::Cs}}) {
    // Null removes the variable and "" sets it empty. Each case writes all three, so nothing from
    // the case before or from the calling shell shows through.
    auto set = [](const char* n, const char* v) { v ? ::setenv(n, v, 1) : ::unsetenv(n); };
    set("LC_ALL", c.all);
    set("LC_MESSAGES", c.messages);
    set("LANG", c.lang);
    EXPECT_EQ(Language::system().code(), c.expect) << (c.lang ? c.lang : "-");
  }
}

TEST(Languages, SavedLanguage) {
  struct Case {
    const char* doc;
    std::optional<L> lang;
  };
  // The language must be a string member of a JSON object, and its value is read as loosely as a
  // tag, so "DE-at" gives German. A wrong type, an unknown code or broken JSON gives no language
  // instead of an error.
  for (const Case c :
       {Case{R"({"language":"de"})", L::De}, Case{R"({"dark":true,"language":"DE-at"})", L::De},
        Case{R"({"language":5})", std::nullopt}, Case{R"({"language":"xx"})", std::nullopt},
        Case{R"({"dark":true})", std::nullopt}, Case{R"(["de"])", std::nullopt},
        Case{R"("de")", std::nullopt}, Case{"{not json", std::nullopt}})
    EXPECT_EQ(saved_code(c.doc), c.lang) << c.doc;
}
