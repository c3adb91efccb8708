// Checking a 'DX9S' chunk and reading its records. Every offset is
// self-relative and signed; every target and every array end is checked
// against the chunk (for a shader blob, against the blob, since the shader
// cache keeps a copy of the blob alone) in 64-bit arithmetic, so that no
// count or offset can wrap.

#include <bit>
#include <cstring>

#include "engine/gr/dx9/shbin/dxshbin.h"

namespace {

constexpr uint32_t kHeaderBytes    = 32;
constexpr uint32_t kSamplerBytes   = 12;
constexpr uint32_t kBlobHeader     = 28;
constexpr uint32_t kTechniqueBytes = 28;
constexpr uint32_t kPassBytes      = 52;
constexpr uint32_t kMaxCoords      = 7;

uint32_t Word(const uint8_t* at) {
  return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

// The target of the offset field at `field`, a position inside `data`:
// true when the target and the `bytes` after it lie within [lo, hi).
bool Target(const uint8_t* data, uint32_t field, uint32_t lo, uint32_t hi, uint64_t bytes, uint32_t* target) {
  int64_t t = (int64_t)field + (int32_t)Word(data + field);
  if (t < (int64_t)lo || (uint64_t)t + bytes > hi)
    return false;
  *target = (uint32_t)t;
  return true;
}

// A zero-terminated name whose offset field is at `field`.
bool Name(const uint8_t* data, uint32_t field, uint32_t lo, uint32_t hi) {
  uint32_t at;
  return Target(data, field, lo, hi, 1, &at) && memchr(data + at, 0, hi - at);
}

uint32_t Bits(uint32_t mask) { return (uint32_t)std::popcount(mask); }

// A block of `words` words with `masks` mask words at `at`; 0 words stands
// for the empty block.
bool BlockShape(const uint8_t* at, uint32_t words, uint32_t masks) {
  if (!words)
    return true;
  if (words < masks)
    return false;
  uint64_t expected = masks;
  for (uint32_t m = 0; m < masks; ++m)
    expected += Bits(Word(at + 4 * m));
  return words == expected;
}

DxShbinResult CheckSamplers(const uint8_t* d, uint32_t end, uint32_t count) {
  if (!count)
    return DxShbinResult::kOk;
  uint32_t array;
  if (!Target(d, 12, 0, end, 4ull * count, &array))
    return DxShbinResult::kArrayOutside;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t rec, block;
    if (!Target(d, array + 4 * i, 0, end, kSamplerBytes, &rec))
      return DxShbinResult::kRecordOutside;
    uint32_t words = Word(d + rec + 4);
    if (!words)
      continue;
    if (!Target(d, rec + 8, 0, end, 4ull * words, &block))
      return DxShbinResult::kBlockOutside;
    if (!BlockShape(d + block, words, 1))
      return DxShbinResult::kBadBlock;
  }
  return DxShbinResult::kOk;
}

DxShbinResult CheckShader(const uint8_t* d, uint32_t end, uint32_t rec) {
  uint64_t blobEnd = (uint64_t)rec + 8 + Word(d + rec + 4);
  if (blobEnd > end || blobEnd < (uint64_t)rec + kBlobHeader)
    return DxShbinResult::kBlobOutside;
  uint32_t hi     = (uint32_t)blobEnd;
  uint32_t tokens = Word(d + rec + 8);
  if (!tokens)
    return DxShbinResult::kNoTokens;
  uint32_t at;
  if (!Target(d, rec + 12, rec, hi, 4ull * tokens, &at))
    return DxShbinResult::kBlobOutside;
  bool          pixel;
  uint32_t      version;
  DxShbinResult walk = DxShbinWalkTokenBytes(d + at, tokens, &pixel, &version);
  if (walk != DxShbinResult::kOk)
    return walk;
  uint32_t constants = Word(d + rec + 16);
  if (!constants)
    return DxShbinResult::kOk;
  uint32_t words, names;
  if (!Target(d, rec + 20, rec, hi, 4ull * constants, &words) ||
      !Target(d, rec + 24, rec, hi, 4ull * constants, &names))
    return DxShbinResult::kBlobOutside;
  for (uint32_t i = 0; i < constants; ++i) {
    if (Word(d + words + 4 * i) < 0x10000)  // a register count of 0
      return DxShbinResult::kBadConstant;
    if (!Name(d, names + 4 * i, rec, hi))
      return DxShbinResult::kNameOutside;
  }
  return DxShbinResult::kOk;
}

DxShbinResult CheckShaders(const uint8_t* d, uint32_t end, uint32_t count) {
  if (!count)
    return DxShbinResult::kOk;
  uint32_t array;
  if (!Target(d, 20, 0, end, 4ull * count, &array))
    return DxShbinResult::kArrayOutside;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t rec;
    if (!Target(d, array + 4 * i, 0, end, kBlobHeader, &rec))
      return DxShbinResult::kRecordOutside;
    DxShbinResult r = CheckShader(d, end, rec);
    if (r != DxShbinResult::kOk)
      return r;
  }
  return DxShbinResult::kOk;
}

DxShbinResult CheckPass(const uint8_t* d, uint32_t end, const DxShbinChunk& chunk, uint32_t rec) {
  if (memcmp(d + rec, "PASS", 4))
    return DxShbinResult::kBadTag;
  uint32_t at;
  if (uint32_t words = Word(d + rec + 8)) {
    if (!Target(d, rec + 12, 0, end, 4ull * words, &at))
      return DxShbinResult::kBlockOutside;
    if (!BlockShape(d + at, words, 2))
      return DxShbinResult::kBadBlock;
  }
  if (uint32_t samplers = Word(d + rec + 16)) {
    if (!Target(d, rec + 20, 0, end, 4ull * samplers, &at))
      return DxShbinResult::kArrayOutside;
    for (uint32_t i = 0; i < samplers; ++i)
      if (Word(d + at + 4 * i) >= chunk.samplerCount)
        return DxShbinResult::kBadSamplerIndex;
  }
  uint32_t ps = Word(d + rec + 24), vs = Word(d + rec + 28);
  if (ps >= chunk.shaderCount)
    return DxShbinResult::kBadShaderIndex;
  if (!DxShbinGetShader(chunk, ps).pixel || (vs < chunk.shaderCount && DxShbinGetShader(chunk, vs).pixel))
    return DxShbinResult::kWrongShaderKind;
  if (uint32_t coords = Word(d + rec + 32)) {
    if (coords > kMaxCoords)
      return DxShbinResult::kTooManyCoords;
    if (!Target(d, rec + 36, 0, end, 4ull * coords, &at) || !Target(d, rec + 40, 0, end, 4ull * coords, &at))
      return DxShbinResult::kArrayOutside;
  }
  return DxShbinResult::kOk;
}

DxShbinResult CheckTechniques(const uint8_t* d, uint32_t end, const DxShbinChunk& chunk) {
  if (!chunk.techniqueCount)
    return DxShbinResult::kOk;
  uint32_t array;
  if (!Target(d, 28, 0, end, 4ull * chunk.techniqueCount, &array))
    return DxShbinResult::kArrayOutside;
  for (uint32_t i = 0; i < chunk.techniqueCount; ++i) {
    uint32_t rec;
    if (!Target(d, array + 4 * i, 0, end, kTechniqueBytes, &rec))
      return DxShbinResult::kRecordOutside;
    if (memcmp(d + rec, "TECH", 4))
      return DxShbinResult::kBadTag;
    if (!Name(d, rec + 8, 0, end))
      return DxShbinResult::kNameOutside;
    uint32_t passes = Word(d + rec + 16), passArray;
    if (!passes)
      continue;
    if (!Target(d, rec + 20, 0, end, 4ull * passes, &passArray))
      return DxShbinResult::kArrayOutside;
    for (uint32_t p = 0; p < passes; ++p) {
      uint32_t pass;
      if (!Target(d, passArray + 4 * p, 0, end, kPassBytes, &pass))
        return DxShbinResult::kRecordOutside;
      DxShbinResult r = CheckPass(d, end, chunk, pass);
      if (r != DxShbinResult::kOk)
        return r;
    }
  }
  return DxShbinResult::kOk;
}

const uint8_t* At(const uint8_t* field) { return field + (int32_t)Word(field); }

}  // namespace

uint32_t DxShbinWord(const uint8_t* at, uint32_t index) { return Word(at + 4 * (size_t)index); }

DxShbinResult DxShbinValidate(const uint8_t* data, uint32_t bytes) {
  if (bytes < 8)
    return DxShbinResult::kTruncated;
  if (memcmp(data, "DX9S", 4))
    return DxShbinResult::kBadChunkId;
  uint64_t end = 8 + (uint64_t)Word(data + 4);
  if (end > bytes || end < kHeaderBytes)
    return DxShbinResult::kTruncated;
  DxShbinChunk  chunk = DxShbinOpen(data);
  DxShbinResult r     = CheckSamplers(data, (uint32_t)end, chunk.samplerCount);
  if (r == DxShbinResult::kOk)
    r = CheckShaders(data, (uint32_t)end, chunk.shaderCount);
  if (r == DxShbinResult::kOk)
    r = CheckTechniques(data, (uint32_t)end, chunk);
  return r;
}

DxShbinChunk DxShbinOpen(const uint8_t* data) {
  return DxShbinChunk{data, Word(data + 8), Word(data + 16), Word(data + 24)};
}

DxShbinSampler DxShbinGetSampler(const DxShbinChunk& chunk, uint32_t index) {
  const uint8_t* rec = At(At(chunk.data + 12) + 4 * (size_t)index);
  uint32_t       words = Word(rec + 4);
  return DxShbinSampler{Word(rec), words, words ? At(rec + 8) : nullptr};
}

DxShbinShader DxShbinGetShader(const DxShbinChunk& chunk, uint32_t index) {
  const uint8_t* rec    = At(At(chunk.data + 20) + 4 * (size_t)index);
  const uint8_t* tokens = At(rec + 12);
  uint32_t       version = Word(tokens);
  uint32_t       constants = Word(rec + 16);
  return DxShbinShader{rec,
                       8 + Word(rec + 4),
                       tokens,
                       Word(rec + 8),
                       constants,
                       constants ? At(rec + 20) : nullptr,
                       version >> 16 == 0xFFFF,
                       version & 0xFFFF};
}

DxShbinTechnique DxShbinGetTechnique(const DxShbinChunk& chunk, uint32_t index) {
  const uint8_t* rec = At(At(chunk.data + 28) + 4 * (size_t)index);
  return DxShbinTechnique{rec, (const char*)At(rec + 8), Word(rec + 16), (uint32_t)rec[24] | (uint32_t)rec[25] << 8,
                          (uint32_t)rec[26] | (uint32_t)rec[27] << 8};
}

DxShbinPass DxShbinGetPass(const DxShbinTechnique& technique, uint32_t index) {
  const uint8_t* rec = At(At(technique.record + 20) + 4 * (size_t)index);
  uint32_t       renderWords = Word(rec + 8), samplers = Word(rec + 16), coords = Word(rec + 32);
  return DxShbinPass{renderWords,
                     renderWords ? At(rec + 12) : nullptr,
                     samplers,
                     samplers ? At(rec + 20) : nullptr,
                     Word(rec + 24),
                     Word(rec + 28),
                     coords,
                     coords ? At(rec + 36) : nullptr,
                     coords ? At(rec + 40) : nullptr,
                     Word(rec + 44),
                     Word(rec + 48)};
}

const char* DxShbinResultName(DxShbinResult result) {
  switch (result) {
    case DxShbinResult::kOk: return "ok";
    case DxShbinResult::kTruncated: return "truncated";
    case DxShbinResult::kBadChunkId: return "bad chunk id";
    case DxShbinResult::kArrayOutside: return "array outside the chunk";
    case DxShbinResult::kRecordOutside: return "record outside the chunk";
    case DxShbinResult::kBlockOutside: return "state block outside the chunk";
    case DxShbinResult::kBadBlock: return "state block size does not match its masks";
    case DxShbinResult::kNameOutside: return "name outside or unterminated";
    case DxShbinResult::kBadSamplerIndex: return "sampler index out of range";
    case DxShbinResult::kBadShaderIndex: return "pixel shader index out of range";
    case DxShbinResult::kWrongShaderKind: return "wrong shader kind";
    case DxShbinResult::kBlobOutside: return "shader blob outside";
    case DxShbinResult::kNoTokens: return "no tokens";
    case DxShbinResult::kBadConstant: return "constant without registers";
    case DxShbinResult::kBadTag: return "wrong record tag";
    case DxShbinResult::kTooManyCoords: return "too many texture coordinates";
    case DxShbinResult::kBadVersion: return "bad shader version";
    case DxShbinResult::kBadInstruction: return "bad instruction";
    case DxShbinResult::kNoEndToken: return "end token missing or not last";
    case DxShbinResult::kTooManySamplers: return "too many samplers";
    case DxShbinResult::kStateWithoutDefault: return "state without default";
    case DxShbinResult::kRegisterPastLimit: return "constant registers past the device limit";
    case DxShbinResult::kVersionPastDevice: return "shader version past the device";
  }
  return "?";
}
