# Run as a script: writes OUTPUT, a C++ file that defines SYMBOL as the bytes of INPUT.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," body "${hex}")
# Break the initialiser into lines so compilers and editors stay comfortable.
string(REGEX REPLACE "((('[^']*'),){32})" "\\1\n  " body "${body}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; do not edit.\n"
  "#include <string_view>\n"
  "namespace quillory::resources {\n"
  "namespace { constexpr char data[${size} + 1] = {\n  ${body}'\\0'};\n}\n"
  "extern const std::string_view ${SYMBOL};\n"
  "const std::string_view ${SYMBOL}{data, ${size}};\n"
  "}\n")
