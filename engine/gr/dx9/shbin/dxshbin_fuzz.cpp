// Random bytes through the chunk check, then, for accepted chunks, through
// every reader, the pass check, the technique choice and the sampler blocks;
// the same bytes also go through the token walk as a stream of their own.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/rtl/err.h"
#include "engine/gr/dx9/shbin/dxshbin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bool     pixel;
  uint32_t version;
  DxShbinWalkTokenBytes(data, (uint32_t)(size / 4), &pixel, &version);
  if (size > 0x100000 || DxShbinValidate(data, (uint32_t)size) != DxShbinResult::kOk)
    return 0;
  DxShbinChunk        chunk = DxShbinOpen(data);
  DxShbinDeviceLimits device{0x300, 0x300, 256, 224};
  for (uint32_t i = 0; i < chunk.shaderCount; ++i) {
    DxShbinShader s = DxShbinGetShader(chunk, i);
    ASSERT(s.tokens >= s.blob && s.tokens + 4ull * s.tokenCount <= s.blob + s.blobBytes);
    ASSERT(DxShbinWalkTokenBytes(s.tokens, s.tokenCount, &pixel, &version) == DxShbinResult::kOk);
  }
  for (uint32_t t = 0; t < chunk.techniqueCount; ++t) {
    DxShbinTechnique tech = DxShbinGetTechnique(chunk, t);
    for (uint32_t p = 0; p < tech.passCount; ++p) {
      DxShbinPass pass = DxShbinGetPass(tech, p);
      if (DxShbinCheckPass(chunk, pass, device) != DxShbinResult::kOk)
        continue;
      std::vector<uint32_t> out(DxShbinSamplerArrayWords(chunk, pass));
      ASSERT(DxShbinBuildSamplerArray(chunk, pass, 16, out.data()) <= out.size());
    }
  }
  bool    bad;
  int32_t chosen = DxShbinChooseTechnique(chunk, 3, 0x300, 0x300, &bad);
  ASSERT(chosen >= -1 && chosen < (int32_t)chunk.techniqueCount);
  return 0;
}
