// Effects tables on any bytes: a table is refused or checked whole, and
// then every key's plain effect, every binary entry and every name, texture
// and constant it points to reads inside the bytes (the buffer is sized
// exactly, so a read past it shows under the sanitizers).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/model/amet/amet.h"

namespace {
uint32_t Op(uint32_t v) { return v % 13; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AmetTable   t;
  const char* why = nullptr;
  if (!t.Load(std::vector<uint8_t>(data, data + size), &why)) {
    if (!t.Empty() || !why)
      abort();
    return 0;
  }
  t.ConvertPlainLayers(Op, Op);
  for (uint32_t k = 0; k < t.KeyCount(); ++k) {
    if (t.FindKey(t.Key(k)) != (int)k)
      abort();
    AmetPlain p = t.Plain(k);
    for (const AmetLayer& l : p.layers) {
      if (l.texKind == AMET_TEX_COLOR && l.texIndex >= t.ColorCount())
        abort();
      if (l.texKind == AMET_TEX_TABLE && l.texIndex >= t.TextureCount())
        abort();
    }
    for (uint32_t b = 0; b < t.BinaryCount(); ++b) {
      AmetBinary e = t.Binary(k, b);
      for (const AmetParam& q : e.params) {
        volatile size_t n = t.ConstantName(q.nameIndex).size();
        (void)n;
        if (q.kind == AMET_PARAM_MODEL_CONSTANT) {
          float v[4];
          t.ConstantValue(q.value, v);
        }
      }
    }
  }
  for (uint32_t i = 0; i < t.TextureCount(); ++i)
    if (!t.IdForm())
      (void)t.TexturePath(i);
  for (uint32_t i = 0; i < t.ColorCount(); ++i)
    (void)t.Color(i);
  return 0;
}
