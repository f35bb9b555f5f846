#pragma once
// The interface languages and the lookup of the text shown for an English label.
//
// A key is the English text itself ("Paste") or a context, "|" and the English text
// ("Page Layout|Orientation"), so that labels that read alike in English can be translated
// apart. `tr` gives the text to show: the language's translation, else the English part of
// the key. It never allocates; the result points into constant text or into the key, and
// stays valid as long as the key does.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cellwright_ui::i18n {

class Language {
 public:
  // Declaration order is the order of the interface-language choosers.
  enum class Code : std::uint8_t { En, Es, Zh, Ja, Ko, Ru, Pt, De, Cs, Fr, Sr };
  static constexpr int kCount = 11;

  constexpr Language() = default;
  constexpr explicit Language(Code c) : code_(c) {}

  // A tag such as "pt-BR": trimmed of Unicode white space, cut at the first "-" or "_",
  // ASCII-lower-cased, then exactly one of the eleven codes.
  static std::optional<Language> from_tag(std::string_view tag);
  // The language of the user's preferred locale (LC_ALL, else LC_MESSAGES, else LANG),
  // English when there is none or it names another language.
  static Language system();
  static Language from_index(int index);

  Code code() const { return code_; }
  // The code's index in the fixed order: en 0, es 1, …, sr 10.
  int index() const { return static_cast<int>(code_); }
  // The two-letter code ("de").
  std::string_view tag() const;
  // The language's own name ("Deutsch"), never translated.
  std::string_view native_name() const;
  // The JSON string of the code ("\"de\"").
  std::string serialize() const;
  bool is_japanese() const { return code_ == Code::Ja; }
  bool is_spanish() const { return code_ == Code::Es; }

  std::string_view tr(std::string_view key) const;

  friend bool operator==(const Language&, const Language&) = default;

 private:
  Code code_ = Code::En;
};

// The language a saved UI preferences document names in its "language" member; none when
// the text is not a JSON object or the member is not a string naming a language.
std::optional<Language> saved_language(std::string_view ui_json);

// Reading "language" back as a whole document is read: a known tag gives its language,
// anything else English.
inline Language lenient(std::optional<Language> read) { return read.value_or(Language()); }

}  // namespace cellwright_ui::i18n
