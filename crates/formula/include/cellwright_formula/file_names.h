#pragma once
// Function names as a spreadsheet file spells them: the newer worksheet functions carry a
// version prefix there ("_xlfn.", two of them "_xlfn._xlws.") that the program's own formula
// text leaves out. The parser drops the prefixes it knows to put back; the package writer
// asks `prefixed` for the spelling it writes.

#include <optional>
#include <string>
#include <string_view>

namespace cellwright_formula::file_names {

// The prefixed file spelling of a function name (letters compared without regard to case,
// the name written in upper case after its prefix), or none when a file stores it bare.
std::optional<std::string> prefixed(std::string_view name);

// Whether the parser drops a file prefix read before this upper-case name: the names
// `prefixed` gives a prefix to, the file forms the parser turns into operators (SINGLE,
// ANCHORARRAY, the _TRO_ trims) and the two day functions files store either way. Any other
// prefixed name, such as a function newer than this program, keeps the prefix it was read
// with, so that it is written back as its file had it.
bool prefix_dropped(std::string_view upper_name);

}  // namespace cellwright_formula::file_names
