// Random keys, formats, palettes and descriptors through the generator: it
// either refuses, or writes a stream that walks cleanly from the version to
// the end token, keeps named and literal registers off the bone palette and
// uses no temporary past r31.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/rtl/err.h"
#include "engine/gr/dx9/shadergen/dxshadergen.h"

namespace {

// Parameters after each opcode of the generator's instruction set.
int Params(uint32_t op) {
  switch (op) {
    case 1: case 6: case 7: case 31: return 2;
    case 2: case 5: case 8: case 9: case 10: case 11: case 12: case 20: case 21: case 23: return 3;
    case 4: return 4;
    case 81: return 5;
    default: return -1;
  }
}

uint32_t Word(const uint8_t* data, size_t size, size_t at) {
  uint32_t w = 0;
  if (at < size)
    memcpy(&w, data + at, size - at < 4 ? size - at : 4);
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t key     = Word(data, size, 0);
  uint32_t fvf     = Word(data, size, 4);
  uint32_t palette = Word(data, size, 8) & 0xFF;
  uint32_t count   = Word(data, size, 9) & 0xF;
  uint32_t desc[16];
  for (uint32_t i = 0; i < 16; ++i)
    desc[i] = Word(data, size, 10 + 4 * i);
  CArray<uint32_t> tokens, map;
  if (!IDxShaderGenerate(&tokens, &map, key, fvf, count, desc, palette))
    return 0;
  bool bones = false;
  for (uint32_t i = 0; i < map.Count(); i += 2)
    bones |= map[i] == DX_VSC_BONES;
  ASSERT(tokens.Count() >= 2 && tokens[0] == 0xFFFE0101 && *tokens.Top() == 0xFFFF);
  uint32_t i = 1;
  while (i + 1 < tokens.Count()) {
    uint32_t op = tokens[i], n = (uint32_t)Params(op);
    ASSERT(n != (uint32_t)-1 && i + 1 + n < tokens.Count());
    uint32_t params = op == 81 ? 1 : n;
    for (uint32_t k = 1; k <= params; ++k) {
      uint32_t t = tokens[i + k], type = t >> 28 & 7, reg = t & 0x7FF;
      ASSERT(t & 0x80000000);
      if (op == 31 && k == 1)
        continue;  // usage
      if (type == 0)
        ASSERT(reg < 32);
      if (type == 2 && (t & 0x2000))
        ASSERT(bones && reg - DX_VSC_BONES < 3);  // a row of the vertex's bone
      else if (type == 2)
        ASSERT(reg < (bones ? DX_VSC_BONES : (uint32_t)DX_VS_MAX_REGISTERS));
    }
    i += 1 + n;
  }
  ASSERT(i == tokens.Count() - 1);
  return 0;
}
