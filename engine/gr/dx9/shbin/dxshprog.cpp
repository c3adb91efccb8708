// Shader constants bound to the back end's (see dxshprog.h), and material
// programs written as shader records.
#include "engine/gr/dx9/shbin/dxshprog.h"

#include <cstring>
#include <string>

namespace {

const char* const kMatrices[] = {"grWorldViewProj", "grWorldView", "grWorld",     "grView",      "grProjection",
                                 "grViewProj",      "grTexTrans0", "grTexTrans1", "grTexTrans2", "grTexTrans3",
                                 "grTexTrans4",     "grTexTrans5", "grTexTrans6", "grTexTrans7"};

// Row k (0 to 3) of a matrix constant, "<matrix>T<k>", with the matrix's
// static name; -1 for other names.
int MatrixRow(const char* name, const char** matrix) {
  size_t n = strlen(name);
  if (n < 3 || name[n - 2] != 'T' || name[n - 1] < '0' || name[n - 1] > '3')
    return -1;
  for (const char* m : kMatrices)
    if (strlen(m) == n - 2 && !memcmp(m, name, n - 2)) {
      *matrix = m;
      return name[n - 1] - '0';
    }
  return -1;
}

void Put(std::vector<uint8_t>* out, size_t at, uint32_t word) { memcpy(out->data() + at, &word, 4); }

}  // namespace

const float* DxShbindFixedValue(uint32_t fixed) {
  static const float kOne[4] = {1, 1, 1, 1}, kZhot[4] = {0, 0, 1, 1};
  return fixed == DX_SHBIND_ONE ? kOne : fixed == DX_SHBIND_ZHOT ? kZhot : nullptr;
}

void DxShbindConstants(uint32_t count, const char* const* names, const uint32_t* words,
                       std::vector<DxShbindConstant>* out) {
  out->clear();
  for (uint32_t i = 0; i < count; ++i) {
    const char* name = names[i];
    uint32_t    word = words[i];
    const char* matrix;
    if (word >> 16 == 1 && MatrixRow(name, &matrix) == 0) {
      // The run of rows on consecutive registers.
      uint32_t    rows = 1;
      const char* next;
      while (i + rows < count && rows < 4 && words[i + rows] == (word + rows) &&
             MatrixRow(names[i + rows], &next) == (int)rows && next == matrix)
        ++rows;
      out->push_back(DxShbindConstant{matrix, (word & 0xFFFF) | rows << 16, DX_SHBIND_NONE});
      i += rows - 1;
    } else if (!strcmp(name, "grOne")) {
      out->push_back(DxShbindConstant{name, word, DX_SHBIND_ONE});
    } else if (!strcmp(name, "grZhot")) {
      out->push_back(DxShbindConstant{name, word, DX_SHBIND_ZHOT});
    } else if (!strcmp(name, "grCamera")) {
      out->push_back(DxShbindConstant{"grCameraPosition", word, DX_SHBIND_NONE});
    } else if (!strcmp(name, "grFogColor")) {
      out->push_back(DxShbindConstant{"grHazeColor", word, DX_SHBIND_NONE});
    } else {
      out->push_back(DxShbindConstant{name, word, DX_SHBIND_NONE});
    }
  }
}

DxShbinResult DxShprogBuild(const uint8_t* tokenBytes, uint32_t byteCount, uint32_t nameCount,
                            const char* const* names, DxShprogRecord* out) {
  *out = DxShprogRecord{};
  if (!tokenBytes || byteCount < 4 || byteCount % 4)
    return DxShbinResult::kNoTokens;
  const uint32_t tokenCount = byteCount / 4;
  DxShbinResult  walk       = DxShbinWalkTokenBytes(tokenBytes, tokenCount, &out->pixel, &out->version);
  if (walk != DxShbinResult::kOk)
    return walk;
  std::vector<std::pair<const char*, uint32_t>> named;
  for (uint32_t i = 0; i < nameCount; ++i)
    if (names && names[i] && *names[i]) {
      named.emplace_back(names[i], i | 1u << 16);
      out->registers = i + 1;
    }
  // Header: a zero word, the byte count after the first 8 bytes, the token
  // count, the tokens' offset, the constant count, the offsets of the
  // constant words and of the name offsets (each offset counted from its
  // own field); then the tokens, the words, the name offsets and the names.
  const size_t header = 28, tokens = header, words = tokens + byteCount, offsets = words + 4 * named.size();
  size_t       end    = offsets + 4 * named.size();
  std::vector<size_t> nameAt;
  for (const auto& n : named) {
    nameAt.push_back(end);
    end += strlen(n.first) + 1;
  }
  end = (end + 3) & ~(size_t)3;
  std::vector<uint8_t>& r = out->record;
  r.assign(end, 0);
  Put(&r, 4, (uint32_t)(end - 8));
  Put(&r, 8, tokenCount);
  Put(&r, 12, (uint32_t)(tokens - 12));
  Put(&r, 16, (uint32_t)named.size());
  Put(&r, 20, (uint32_t)(words - 20));
  Put(&r, 24, (uint32_t)(offsets - 24));
  memcpy(r.data() + tokens, tokenBytes, byteCount);
  for (size_t k = 0; k < named.size(); ++k) {
    Put(&r, words + 4 * k, named[k].second);
    Put(&r, offsets + 4 * k, (uint32_t)(nameAt[k] - (offsets + 4 * k)));
    memcpy(r.data() + nameAt[k], named[k].first, strlen(named[k].first) + 1);
  }
  return DxShbinResult::kOk;
}
