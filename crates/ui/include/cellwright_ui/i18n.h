#pragma once
// Interface languages and the lookup of translated texts.
//
// This module belongs to the translations work: the window shell holds here only what it
// needs meanwhile, the eleven language codes, reading a language tag, and `tr`, which gives
// every key its English text (the part after the last "|"). The translation tables, the
// system language and reading the saved language from "ui.json" are added here by that work;
// keep the signatures below.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cellwright_ui::i18n {

class Language {
 public:
  enum class Code : std::uint8_t { En, Es, Zh, Ja, Ko, Ru, Pt, De, Cs, Fr, Sr };
  static constexpr int kCount = 11;

  constexpr Language() = default;
  constexpr explicit Language(Code c) : code_(c) {}

  // A tag such as "pt-BR": trimmed, cut at "-" or "_", lower-cased, one of the eleven codes.
  static std::optional<Language> from_tag(std::string_view tag);
  // The language of the operating system, English when unknown.
  static Language system();
  static Language from_index(int index);

  Code code() const { return code_; }
  // The code's index in the fixed order: en 0, es 1, …, sr 10.
  int index() const { return static_cast<int>(code_); }
  std::string_view tag() const;
  bool is_japanese() const { return code_ == Code::Ja; }
  bool is_spanish() const { return code_ == Code::Es; }

  // The text of an English key ("Context|Text" or "Text") in this language; English and
  // keys without a translation give the text after the last "|".
  std::string tr(std::string_view key) const;

  friend bool operator==(const Language&, const Language&) = default;

 private:
  Code code_ = Code::En;
};

// The language a "ui.json" text names under "language", or none.
std::optional<Language> saved_language(std::string_view ui_json);

}  // namespace cellwright_ui::i18n
