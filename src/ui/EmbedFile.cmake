# Writes OUTPUT, a C++ source defining the bytes of INPUT as SYMBOL and SYMBOL##Size.
file(READ "${INPUT}" Hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," Bytes "${Hex}")
file(SIZE "${INPUT}" Size)
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}.\n#include <cstddef>\n"
  "extern const unsigned char ${SYMBOL}[] = {${Bytes}};\n"
  "extern const std::size_t ${SYMBOL}Size = ${Size};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
