// Runs arbitrary instruction words over arbitrary matrices, and builds and
// runs combiners over arbitrary group layouts with arbitrary transforms and
// programs overwritten at random: nothing may read or write outside the
// arrays, and nothing may be fatal.
#include <cstring>

#include "engine/gr/grcombiner.h"
#include "engine/gr/testing/grfuzz.h"

namespace {

// Mostly plain values, now and then any bits.
float Value(GrFuzzReader& r) {
  uint32_t w = r.Word();
  float    f = (float)(int16_t)w / 16;
  if ((w >> 28) == 0xF)
    memcpy(&f, &w, 4);
  return f;
}

void Matrix(GrFuzzReader& r, GrMatrix* m) {
  for (auto& row : m->m)
    for (float& x : row)
      x = Value(r);
  m->flags = r.Word() & 0x1F;
}

// A source of several groups, as effects make them.
class Source : public CIGrDynamicSource {
 public:
  Source(uint32_t groups, const uint32_t* counts, uint32_t indexCount, const uint32_t* indices)
      : CIGrDynamicSource(groups, counts, indexCount, indices) {}
  uint32_t GetVertexFvf() override { return GR_FVF_POSITION; }
  bool     OutputVertices(uint32_t, void*, uint32_t, uint32_t, uint16_t*, const GrMatrix*, const GrMatrix*, uint32_t*,
                          uint32_t) override {
    return false;
  }
  uint32_t GetVertexCount() override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GrFuzzReader r{data, size};
  uint32_t head = r.Word();

  // Raw programs: small slot numbers and end markers mostly.
  GrMatrix matrices[12];
  unsigned matrixCount = head % 13, wordCount = (head >> 4) % 40;
  for (unsigned i = 0; i < matrixCount; ++i)
    Matrix(r, &matrices[i]);
  uint32_t words[40];
  for (unsigned i = 0; i < wordCount; ++i) {
    uint32_t w = r.Word();
    words[i]   = (w & 0xC0) == 0xC0 ? GR_COMBINE_END : (w & 0x100) ? w : w % 14;
  }
  unsigned failedAt = 0;
  if (!IGrCombineRun(words, wordCount, matrices, matrixCount, &failedAt) && failedAt > wordCount)
    __builtin_trap();

  // Combiners over up to three sources of up to six groups.
  unsigned     partCount = (head >> 10) % 4;
  Source*      sources[3];
  GrCombinerPart parts[3];
  for (unsigned p = 0; p < partCount; ++p) {
    uint32_t groups = r.Word() % 7, counts[6], indices[24], indexCount = r.Word() % 25;
    for (uint32_t g = 0; g < 6; ++g)
      counts[g] = 1 + r.Word() % 6;  // up to 6: more than a group may blend
    for (uint32_t i = 0; i < 24; ++i)
      indices[i] = r.Word() % 12;
    sources[p] = new Source(groups, counts, indexCount, indices);
    sources[p]->SetBounds({Value(r), Value(r), Value(r)}, {Value(r), Value(r), Value(r)});
    parts[p] = {nullptr, sources[p]};
  }
  CIGrCombiner c;
  if (c.Build(partCount, parts)) {
    for (int round = 0; round < 3; ++round) {
      for (unsigned w = 0, n = r.Word() % 16; w < n; ++w) {
        GrMatrix m;
        Matrix(r, &m);
        c.SetTransform(r.Word() % (c.GetWorldCount() + 2) == 0 ? c.GetWorldCount() : w % c.GetWorldCount(), m, 1);
      }
      if (r.Word() & 1 && c.m_instructions.Count()) {
        uint32_t at = r.Word() % c.m_instructions.Count(), v = r.Word();
        c.m_instructions[at] = (v & 1) ? v : v % 64;
      }
      c.Run(1);
      for (unsigned p = 0; p < partCount; ++p) {
        unsigned        count;
        const GrMatrix* first;
        if (c.GetGroupRange()) {
          c.GetRange(p, &count, &first);
          for (unsigned g = 0; g < count; ++g)
            (void)first[g].flags;
          (void)c.GetBound(p);
        }
      }
    }
  }
  for (unsigned p = 0; p < partCount; ++p)
    delete sources[p];
  return 0;
}
