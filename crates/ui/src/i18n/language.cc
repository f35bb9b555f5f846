// The language codes and the English fallback of every key.

#include <array>
#include <cctype>
#include <cstdlib>

#include "cellwright_ui/i18n.h"
#include <nlohmann/json.hpp>

namespace cellwright_ui::i18n {

namespace {
constexpr std::array<std::string_view, Language::kCount> kTags = {"en", "es", "zh", "ja", "ko", "ru",
                                                                   "pt", "de", "cs", "fr", "sr"};
}

std::optional<Language> Language::from_tag(std::string_view tag) {
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!tag.empty() && is_space(tag.front())) tag.remove_prefix(1);
  while (!tag.empty() && is_space(tag.back())) tag.remove_suffix(1);
  const std::size_t cut = tag.find_first_of("-_");
  if (cut != std::string_view::npos) tag = tag.substr(0, cut);
  std::string lower;
  for (char c : tag) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int i = 0; i < kCount; ++i) {
    if (kTags[i] == lower) return Language(static_cast<Code>(i));
  }
  return std::nullopt;
}

Language Language::system() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      if (auto l = from_tag(v)) return *l;
      return Language();
    }
  }
  return Language();
}

Language Language::from_index(int index) {
  if (index < 0 || index >= kCount) return Language();
  return Language(static_cast<Code>(index));
}

std::string_view Language::tag() const { return kTags[index()]; }

std::string Language::tr(std::string_view key) const {
  const std::size_t bar = key.rfind('|');
  return std::string(bar == std::string_view::npos ? key : key.substr(bar + 1));
}

std::optional<Language> saved_language(std::string_view ui_json) {
  const auto j = nlohmann::json::parse(ui_json, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto it = j.find("language");
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return Language::from_tag(it->get<std::string>());
}

}  // namespace cellwright_ui::i18n
