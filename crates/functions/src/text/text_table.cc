// The text module's function table.
#include "cellwright_functions/text.h"
#include "text_functions.h"

namespace cellwright_functions::text {

// Builds the whole table anew on each call and holds no state between calls. Each row ties a name
// to its argument limits, its mask and the function that does the work. Some names share one
// function, such as LEFT and LEFTB, so a change to fn::left shows up under both.
std::vector<FunctionSpec> specs() {
  using M = std::vector<std::uint8_t>;
  // A mask can be shorter than the argument list: this single entry serves REPLACE with its four
  // arguments and CONCATENATE with no upper limit.
  const M one{1};
  // Used by CONCAT, which takes whole ranges. The same 0 stands at the positions of TEXTJOIN and
  // ARRAYTOTEXT that take ranges or arrays.
  const M none{0};
  // The entries line up with the indexes that text_before_after reads. Index 1 is the delimiter,
  // which delimiters() walks element by element, so one call can carry several delimiters. Index 5
  // is the fallback, which is read only when too few matches are found. Moving an argument in that
  // function means moving its entry here as well.
  const M before_after{1, 0, 1, 1, 1, 0};
  // Takes its arguments by position, and some neighbours have the same type: lo and hi are both
  // sizes, sig and desc both plain strings. Swapping either pair still compiles, so check the
  // order when adding a row. The category may be left out; USDOLLAR is the one row that names
  // another.
  auto row = [](const char* name, std::size_t lo, std::size_t hi, M mask, const char* sig,
                const char* desc, Func f, Category cat = Category::Text) {
    // Members are set by name, so the rows do not depend on the order in which FunctionSpec
    // declares them.
    FunctionSpec s;
    s.name = name;
    // The mask came in by value, so this moves from a private copy and leaves the shared constants
    // intact for the rows that follow.
    s.scalar = std::move(mask);
    // Square brackets mark optional arguments and must agree with the limits: NUMBERVALUE shows
    // one plain and two bracketed arguments and so has the limits 1 and 3.
    s.signature = sig;
    s.description = desc;
    // Implementations lean on this minimum. text_before_after reads args[1] without a bounds
    // check, so TEXTBEFORE and TEXTAFTER need their 2.
    s.min_args = lo;
    // Counts required and optional arguments together. The last index that textsplit and
    // text_before_after look at is 5, hence their 6; reading a further argument there calls for a
    // higher limit here.
    s.max_args = hi;
    // The same pointer may appear in several rows: ASC, DBCS, JIS and PHONETIC all use
    // fn::identity, so giving one of them behaviour of its own takes a new function, not an edit
    // to the shared one.
    s.func = f;
    s.category = cat;
    return s;
  };
  // Serves as the upper limit of the three joining functions, CONCATENATE, CONCAT and TEXTJOIN.
  constexpr std::size_t kAny = kUnbounded;
  // The elements of a braced list are const, so the vector copies each spec instead of moving it.
  // That cost, strings included, comes back with every call.
  return {
      row("CONCATENATE", 1, kAny, one, "CONCATENATE(text1, [text2], ...)", "Joins several text values into one.", fn::concatenate),
      row("CONCAT", 1, kAny, none, "CONCAT(text1, [text2], ...)", "Joins text from values and every cell of ranges, without a separator.", fn::concat),
      row("TEXTJOIN", 3, kAny, M{0, 1, 0}, "TEXTJOIN(delimiter, ignore_empty, text1, [text2], ...)", "Joins text from values and ranges with a delimiter, optionally skipping empty items.", fn::textjoin),
      row("LEFT", 1, 2, one, "LEFT(text, [num_chars])", "Returns the first characters of a text.", fn::left),
      row("LEFTB", 1, 2, one, "LEFTB(text, [num_bytes])", "Byte version of LEFT (same as LEFT for single-byte text).", fn::left),
      row("RIGHT", 1, 2, one, "RIGHT(text, [num_chars])", "Returns the last characters of a text.", fn::right),
      row("RIGHTB", 1, 2, one, "RIGHTB(text, [num_bytes])", "Byte version of RIGHT (same as RIGHT for single-byte text).", fn::right),
      row("MID", 3, 3, one, "MID(text, start_num, num_chars)", "Returns characters from the middle of a text.", fn::mid),
      row("MIDB", 3, 3, one, "MIDB(text, start_num, num_bytes)", "Byte version of MID (same as MID for single-byte text).", fn::mid),
      row("LEN", 1, 1, one, "LEN(text)", "Counts the characters in a text.", fn::len),
      row("LENB", 1, 1, one, "LENB(text)", "Byte version of LEN (same as LEN for single-byte text).", fn::len),
      row("LOWER", 1, 1, one, "LOWER(text)", "Converts text to lower case.", fn::lower),
      row("UPPER", 1, 1, one, "UPPER(text)", "Converts text to upper case.", fn::upper),
      row("PROPER", 1, 1, one, "PROPER(text)", "Capitalises the first letter of each word and lower-cases the rest.", fn::proper),
      row("TRIM", 1, 1, one, "TRIM(text)", "Removes leading and trailing spaces and collapses runs of spaces to one.", fn::trim),
      row("CLEAN", 1, 1, one, "CLEAN(text)", "Removes non-printable control characters from text.", fn::clean),
      row("SUBSTITUTE", 3, 4, one, "SUBSTITUTE(text, old_text, new_text, [instance_num])", "Replaces occurrences of one text with another, optionally only a given occurrence.", fn::substitute),
      row("REPLACE", 4, 4, one, "REPLACE(old_text, start_num, num_chars, new_text)", "Replaces part of a text by position.", fn::replace),
      row("REPLACEB", 4, 4, one, "REPLACEB(old_text, start_num, num_bytes, new_text)", "Byte version of REPLACE.", fn::replace),
      row("REPT", 2, 2, one, "REPT(text, number_times)", "Repeats a text a given number of times.", fn::rept),
      row("FIND", 2, 3, one, "FIND(find_text, within_text, [start_num])", "Finds the position of one text in another (case-sensitive).", fn::find),
      row("FINDB", 2, 3, one, "FINDB(find_text, within_text, [start_num])", "Byte version of FIND.", fn::find),
      row("SEARCH", 2, 3, one, "SEARCH(find_text, within_text, [start_num])", "Finds the position of one text in another, ignoring case and allowing wildcards.", fn::search),
      row("SEARCHB", 2, 3, one, "SEARCHB(find_text, within_text, [start_num])", "Byte version of SEARCH.", fn::search),
      row("EXACT", 2, 2, one, "EXACT(text1, text2)", "TRUE when two texts are identical, including case.", fn::exact),
      row("CHAR", 1, 1, one, "CHAR(number)", "Returns the character for a code from the Windows-1252 character set.", fn::char_),
      row("CODE", 1, 1, one, "CODE(text)", "Returns the Windows-1252 code of the first character of a text.", fn::code),
      row("UNICHAR", 1, 1, one, "UNICHAR(number)", "Returns the character for a Unicode code point.", fn::unichar),
      row("UNICODE", 1, 1, one, "UNICODE(text)", "Returns the Unicode code point of the first character of a text.", fn::unicode),
      row("VALUE", 1, 1, one, "VALUE(text)", "Converts text that looks like a number, date or time into a number.", fn::value),
      row("NUMBERVALUE", 1, 3, one, "NUMBERVALUE(text, [decimal_separator], [group_separator])", "Converts text to a number using the given decimal and group separators.", fn::numbervalue),
      row("FIXED", 1, 3, one, "FIXED(number, [decimals], [no_commas])", "Rounds a number and formats it as text with fixed decimals and optional thousands separators.", fn::fixed),
      row("DOLLAR", 1, 2, one, "DOLLAR(number, [decimals])", "Formats a number as currency text.", fn::dollar),
      row("USDOLLAR", 1, 2, one, "USDOLLAR(number, [decimals])", "Formats a number as currency text, like DOLLAR.", fn::dollar, Category::Compatibility),
      row("BAHTTEXT", 1, 1, one, "BAHTTEXT(number)", "Spells out a number in Thai words with Baht.", fn::bahttext),
      row("T", 1, 1, one, "T(value)", "Returns the value if it is text, otherwise empty text.", fn::t),
      row("TEXTBEFORE", 2, 6, before_after, "TEXTBEFORE(text, delimiter, [instance_num], [match_mode], [match_end], [if_not_found])", "Returns the text that comes before a delimiter.", fn::textbefore),
      row("TEXTAFTER", 2, 6, before_after, "TEXTAFTER(text, delimiter, [instance_num], [match_mode], [match_end], [if_not_found])", "Returns the text that comes after a delimiter.", fn::textafter),
      row("TEXTSPLIT", 2, 6, M{1, 0, 0, 1, 1, 0}, "TEXTSPLIT(text, col_delimiter, [row_delimiter], [ignore_empty], [match_mode], [pad_with])", "Splits text into a grid of columns and rows at the given delimiters.", fn::textsplit),
      row("VALUETOTEXT", 1, 2, one, "VALUETOTEXT(value, [format])", "Converts any value to text, optionally in strict (quoted) form.", fn::valuetotext),
      row("ARRAYTOTEXT", 1, 2, M{0, 1}, "ARRAYTOTEXT(array, [format])", "Converts an array to text, either as a comma list or as a strict array constant.", fn::arraytotext),
      row("REGEXTEST", 2, 3, one, "REGEXTEST(text, pattern, [case_sensitivity])", "TRUE when a regular expression matches somewhere in the text.", fn::regextest),
      row("REGEXEXTRACT", 2, 4, one, "REGEXEXTRACT(text, pattern, [return_mode], [case_sensitivity])", "Extracts the first match, all matches or the capture groups of a regular expression.", fn::regexextract),
      row("REGEXREPLACE", 3, 5, one, "REGEXREPLACE(text, pattern, replacement, [occurrence], [case_sensitivity])", "Replaces matches of a regular expression, all of them or a chosen occurrence.", fn::regexreplace),
      row("ASC", 1, 1, one, "ASC(text)", "Converts full-width characters to half-width (no change for single-byte text).", fn::identity),
      row("DBCS", 1, 1, one, "DBCS(text)", "Converts half-width characters to full-width (no change in this locale).", fn::identity),
      row("JIS", 1, 1, one, "JIS(text)", "Converts half-width characters to full-width (no change in this locale).", fn::identity),
      row("PHONETIC", 1, 1, one, "PHONETIC(reference)", "Returns the phonetic (furigana) text; here the text itself.", fn::identity),
  };
}

}  // namespace cellwright_functions::text
