/*
 * Turns interface keys into display text for a chosen language and works out which language to
 * use. A tag from saved JSON or the environment goes through from_tag, which yields a Language; tr
 * then asks that language's catalogue and falls back to the key's own English text. The tag and
 * name tables are indexed by the language code, so their order has to follow the Code values.
 */
#include <nlohmann/json.hpp>

#include <array>
#include <cstdlib>

#include "cellwright_core/text_util.h"
#include "cellwright_ui/i18n.h"
#include "i18n/catalogue.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_ui::i18n {
namespace {

using Code = Language::Code;

constexpr std::array<std::string_view, Language::kCount> kTags = {
    "en", "es", "zh", "ja", "ko", "ru", "pt", "de", "cs", "fr", "sr"};
constexpr std::array<std::string_view, Language::kCount> kNames = {
    "English", "Español", "简体中文", "日本語", "한국어", "Русский", "Português (Brasil)",
    "Deutsch", "Čeština", "Français", "Srpski"};

std::optional<std::string_view> catalogue(Code c, std::string_view key) {
  switch (c) {
    case Code::En:
      return std::nullopt;
    case Code::Ja:
      return ja::translate(key);
    case Code::Es:
      return es::translate(key);
    case Code::Zh:
      return zh::translate(key);
    case Code::Ko:
      return ko::translate(key);
    case Code::Ru:
      return ru::translate(key);
    case Code::Pt:
      return pt::translate(key);
    case Code::De:
      return de::translate(key);
    case Code::Cs:
      return cs::translate(key);
    case Code::Fr:
      return fr::translate(key);
    case Code::Sr:
      return sr::translate(key);
  }
  return std::nullopt;
}

}  // namespace

// A key may carry a context before a bar, so an untranslated "Options|Save" shows as "Save". That
// result views the caller's key, which must outlive it.
std::string_view Language::tr(std::string_view key) const {
  if (auto found = catalogue(code_, key)) return *found;
  const auto bar = key.rfind('|');
  return bar == std::string_view::npos ? key : key.substr(bar + 1);
}

std::string_view Language::tag() const { return kTags[index()]; }
std::string_view Language::native_name() const { return kNames[index()]; }
// No escaping is needed since the tags are plain ASCII letters.
std::string Language::serialize() const { return "\"" + std::string(tag()) + "\""; }

Language Language::from_index(int index) {
  if (index < 0 || index >= kCount) return Language();
  return Language(static_cast<Code>(index));
}

std::optional<Language> Language::from_tag(std::string_view tag) {
  tag = plv_base::utf8::trim_white_space(tag);
  // "pt_BR" and "pt-BR" both reduce to "pt"; "C" fails the length test below.
  const auto cut = tag.find_first_of("-_");
  if (cut != std::string_view::npos) tag = tag.substr(0, cut);
  if (tag.size() != 2) return std::nullopt;
  const char folded[2] = {plv_base::ascii::lower(tag[0]), plv_base::ascii::lower(tag[1])};
  const std::string_view f(folded, 2);
  for (int i = 0; i < kCount; ++i)
    if (kTags[i] == f) return Language(static_cast<Code>(i));
  return std::nullopt;
}

Language Language::system() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // The first non-empty variable decides: an unrecognised LC_ALL gives the default Language
    // without trying LANG.
    if (v && *v) return from_tag(v).value_or(Language());
  }
  return Language();
}

std::optional<Language> saved_language(std::string_view ui_json) {
  // With exceptions off, malformed text yields a discarded value, which fails the is_object test.
  const auto doc = nlohmann::json::parse(ui_json, nullptr, false);
  if (!doc.is_object()) return std::nullopt;
  const auto it = doc.find("language");
  if (it == doc.end() || !it->is_string()) return std::nullopt;
  return Language::from_tag(it->get_ref<const std::string&>());
}

}  // namespace cellwright_ui::i18n
