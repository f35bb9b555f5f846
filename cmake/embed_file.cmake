# Writes OUT, a C++ file defining NS::SYM as a string_view over the bytes of IN.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR len "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
# Bytes above 0x7f (UTF-8 text) do not fit a char as they are.
string(REGEX REPLACE "0x([89a-f][0-9a-f])" "(char)0x\\1" bytes "${bytes}")
file(WRITE ${OUT} "// Generated from ${IN}; do not edit.\n#include <string_view>\nnamespace ${NS} {\nnamespace {\nconst char ${SYM}_bytes[] = {\n${bytes}0};\n}\nextern const std::string_view ${SYM};\nconst std::string_view ${SYM}(${SYM}_bytes, ${len});\n}\n")
