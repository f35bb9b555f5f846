// The implementing functions of the text table's rows.
#pragma once

#include "cellwright_functions/function.h"

namespace cellwright_functions::text::fn {

// Gives each row the same signature. A definition with other parameters would be a separate
// overload, leaving the declared one without a body at link time.
#define CW_TEXT_ROW(name) Value name(Args args, Ctx& ctx);
// Names match the definitions in namespace fn; char_ has its underscore because char is a keyword.
// Undefining the macro after the last row keeps it from files that include this header.
CW_TEXT_ROW(concatenate)
CW_TEXT_ROW(concat)
CW_TEXT_ROW(textjoin)
CW_TEXT_ROW(left)
CW_TEXT_ROW(right)
CW_TEXT_ROW(mid)
CW_TEXT_ROW(len)
CW_TEXT_ROW(lower)
CW_TEXT_ROW(upper)
CW_TEXT_ROW(proper)
CW_TEXT_ROW(trim)
CW_TEXT_ROW(clean)
CW_TEXT_ROW(substitute)
CW_TEXT_ROW(replace)
CW_TEXT_ROW(rept)
CW_TEXT_ROW(find)
CW_TEXT_ROW(search)
CW_TEXT_ROW(exact)
CW_TEXT_ROW(char_)
CW_TEXT_ROW(code)
CW_TEXT_ROW(unichar)
CW_TEXT_ROW(unicode)
CW_TEXT_ROW(value)
CW_TEXT_ROW(numbervalue)
CW_TEXT_ROW(fixed)
CW_TEXT_ROW(dollar)
CW_TEXT_ROW(bahttext)
CW_TEXT_ROW(t)
CW_TEXT_ROW(textbefore)
CW_TEXT_ROW(textafter)
CW_TEXT_ROW(textsplit)
CW_TEXT_ROW(valuetotext)
CW_TEXT_ROW(arraytotext)
CW_TEXT_ROW(regextest)
CW_TEXT_ROW(regexextract)
CW_TEXT_ROW(regexreplace)
CW_TEXT_ROW(identity)
#undef CW_TEXT_ROW

}  // namespace cellwright_functions::text::fn
