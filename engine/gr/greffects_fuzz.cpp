// Drives lightning and streaks with arbitrary parameters, random numbers and
// steps through every setter, update and output: nothing may hang, and every
// index written must lie inside the vertices written.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gr/grrand.h"
#include "engine/gr/grstreak.h"
#include "engine/gr/testing/grfuzz.h"

namespace {

struct Reader : GrFuzzReader {
  // Mostly small values; now and then any bit pattern.
  float Float() {
    uint32_t w = Word();
    // Both top bits set gives a negative float of size 2 or more, including -infinity and NaN.
    // Other words take the small range below.
    if (w >> 30 == 3) {
      float f;
      memcpy(&f, &w, 4);
      return f;
    }
    // Maps the low 16 bits to steps of 1/1024 from -16 to just under 48: 0 gives -16 and 0x4000
    // gives 0.
    return (float)(int32_t)(w & 0xFFFF) / 1024.0f - 16;
  }
  // A braced list is evaluated left to right, so x, y and z take their words in a fixed order.
  GrPoint3 Point() { return {Float(), Float(), Float()}; }
};

// Callback for GrRandSetSource: the effects' random numbers come from the input, through the
// reader passed as param.
int Next(void* param) { return (int)static_cast<Reader*>(param)->Word(); }

void Draw(CIGrDynamicSource* s, uint32_t renderFlags) {
  uint32_t vertexCount = s->GetVertexCount(), indexCount = s->GetIndexCount(), transformed;
  // A 16-bit index reaches 65536 vertices at most, so a larger count could not be fully addressed.
  if (vertexCount > 65536)
    __builtin_trap();
  std::vector<GrEffectVertex> v(vertexCount);
  std::vector<uint16_t>       i(indexCount);
  GrMatrix                    view = {{{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}}, 0};
  // A false return counts as a failure here: these effects must be drawable in whatever state the
  // calls left them.
  if (!s->OutputVertices(vertexCount, v.data(), 0x109, indexCount, i.data(), &view, &view, &transformed,
                         renderFlags))
    __builtin_trap();
  for (uint16_t index : i)
    if (index >= vertexCount)
      __builtin_trap();
}

// One head word supplies most creation parameters from its bit fields; then up to 24 operations
// run before a last draw.
void Lightning(Reader& r) {
  uint32_t head = r.Word();
  // Mostly sound lifetimes and segment counts, now and then anything.
  float    life[2]  = {(float)(head & 0xF) / 8, (float)(head >> 4 & 0xF) / 4};
  // Without the top bit the lifetimes stay in 0 to 1.875 and 0 to 3.75.
  if (head >> 31)
    life[0] = r.Float(), life[1] = r.Float();
  // Bit 30 admits any segment count; otherwise it is 0 to 63.
  uint32_t segments = head >> 30 & 1 ? r.Word() : (head >> 8 & 0x3F);
  HGrLightning h    = GrLightningCreate(0, life, r.Float(), segments, r.Float(), r.Float(), r.Float(), r.Float(),
                                        head >> 16);
  // Refusing the parameters is a valid outcome, so the run just ends.
  if (!h)
    return;
  float size[2] = {0, (float)(head >> 20 & 3)}, from[3] = {0, 0, 0}, to[3] = {5, 1, (float)(head >> 22 & 7)};
  GrLightningAddTarget(h, head >> 25 & 3, size, to);
  GrLightningAddSource(h, head >> 27 & 3, (float)(head >> 14 & 3) / 8, size, from, ~0u);
  CIGrLightning* l = static_cast<CIGrLightning*>(IGrDynamicGet(h));
  // Both conditions bound the work: 24 operations at most, fewer when the input runs out.
  for (int op = 0; op < 24 && r.left; ++op) {
    uint32_t w = r.Word();
    float    size[2] = {r.Float(), r.Float()}, pos[3] = {r.Float(), r.Float(), r.Float()};
    switch (w % 7) {
      case 0: GrLightningAddSource(h, w >> 8 & 3, r.Float(), size, pos, r.Word()); break;
      case 1: GrLightningAddTarget(h, w >> 8 & 3, size, pos); break;
      // The index fields are not tied to how many sources or targets were added, so the setters
      // also see numbers out of range.
      case 2: GrLightningSetSource(h, w >> 8 & 7, w >> 16 & 3, r.Float(), size, pos, r.Word()); break;
      case 3: GrLightningSetTarget(h, w >> 8 & 63, w >> 16 & 3, size, pos); break;
      case 4: {
        float    times[4] = {r.Float(), r.Float(), r.Float(), r.Float()};
        uint32_t colors[4] = {r.Word(), r.Word(), r.Word(), r.Word()};
        GrLightningSetColorRamp(h, w >> 8 & 3, times, colors);
        break;
      }
      case 5: GrLightningUpdate(h, r.Float(), w >> 8 & 1 ? ~0u : r.Word(), w >> 9 & 1 ? ~0u : r.Word()); break;
      // The word that chose the operation doubles as render flags, so arbitrary flag bits are
      // drawn with.
      default: Draw(l, w); break;
    }
  }
  // Draws once more, so inputs that never chose a draw are still checked.
  Draw(l, 0);
  HandleRelease(h);
}

// Same scheme as Lightning, but creation takes no input and emitters come only from the
// operations.
void Streak(Reader& r) {
  HGrStreak   h = GrStreakCreate(0);
  CIGrStreak* s = static_cast<CIGrStreak*>(IGrDynamicGet(h));
  for (int op = 0; op < 24 && r.left; ++op) {
    uint32_t w = r.Word();
    switch (w % 5) {
      case 0: GrStreakAddEmitter(h, r.Float(), r.Float(), r.Float(), w >> 8); break;
      case 1: {
        GrPoint3 a = r.Point(), va = r.Point(), b = r.Point(), vb = r.Point();
        GrStreakUpdateEmitter(h, w >> 8 & 3, r.Float(), a, va, b, vb);
        break;
      }
      case 2: GrStreakSetEmitterColor(h, w >> 8 & 3, r.Word()); break;
      case 3: GrStreakUpdateBounds(h); break;
      default: Draw(s, w); break;
    }
  }
  Draw(s, 0);
  HandleRelease(h);
}

}  // namespace

// The first half of the input drives the calls and the rest feeds the random numbers: 5 bytes
// split into 2 and 3.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader params{data, size / 2}, numbers{data + size / 2, size - size / 2};
  GrRandSetSource(&Next, &numbers);
  // The size test keeps an empty input from being read. The lowest bit of the first byte picks the
  // effect.
  if (size && data[0] & 1)
    Streak(params);
  else
    Lightning(params);
  // The reader is a local, so the generator must let go of it before this returns.
  GrRandSetSource(nullptr, nullptr);
  return 0;
}
