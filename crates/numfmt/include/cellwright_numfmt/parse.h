#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_numfmt/section.h"

namespace cellwright_numfmt::parse {

// The steps of parsing a format code. Parsing never fails: every character
// means something, and what is not a placeholder or directive is literal text.
//
//   auto sections = parse_sections("#,##0.00;[Red]-#,##0.00");  // two sections

// Splits a code into at most four section texts (UTF-8), honouring quotes,
// escapes ("\", "*", "_" take the next character as it is) and brackets.
// Empty sections are kept; whatever follows a fourth ";" is ignored.
std::vector<std::string> split_sections(std::string_view code);

// Splits, tokenizes and analyses every section of `code`.
std::vector<Section> parse_sections(std::string_view code);

// Cuts one section text into tokens, collecting its condition, colour and
// currency flag at the same time. The other fields of the result are left for
// analyze().
Section tokenize(std::string_view section_text);

// Decides the kind of a tokenized section and rewrites its tokens for that
// kind (grouping and scaling commas, accepted exponent and fraction bar,
// minutes versus months, fractional seconds).
Section analyze(Section tokenized);

// Appends literal text, extending the last token when it is a Lit; empty text
// is ignored.
void push_lit(std::vector<Tok>& tokens, std::string_view text);

// True when chars[at...] begins with `word`, ASCII letters compared without
// regard to case and other characters exactly.
bool starts_with_ci(const std::u32string& chars, std::size_t at, std::string_view word);

// "$", cent, pound, yen, baht, won, new shekel, dong, euro, rupee and ruble.
bool is_currency_char(char32_t c);

}  // namespace cellwright_numfmt::parse
