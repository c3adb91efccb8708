// The texture container's conversion job. It works through the graphics
// layer's image functions (decoder, blitter, scaler, saver): the only part
// of the image library that calls up into the graphics layer.
#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/gr/gr.h"

namespace {

struct AtexConvertState {
  void**    bits;  // the decoded image (level pointer table)
  uint32_t* palette;
  unsigned  format;
  GrDims    dims;
  unsigned  levelsProvided;
  unsigned  levelsTotal;
  unsigned  nextGenerate;
  unsigned  nextConvert;
  void**    work;  // ARGB 8888 working copy; bits itself for an ARGB 8888 source
  bool      workMade;
};

GrDims LevelDims(const GrDims& d, unsigned n) {
  return {d.width >> n ? d.width >> n : 1, d.height >> n ? d.height >> n : 1};
}

void FreeState(AtexConvertState* s) {
  if (s->work && s->work != s->bits)
    GrImageFree(s->work);
  if (s->bits)
    GrImageFree(s->bits);
  FREE(s);
}

// One unit of work: 1 while work remains, else the writer's result (0 for
// an undecodable source) with the state freed and *state cleared.
int Step(size_t byteCount, const void* bytes, CArray<uint8_t>* out, void** state) {
  AtexConvertState* s = static_cast<AtexConvertState*>(*state);
  if (!s) {
    s = static_cast<AtexConvertState*>(ALLOCZERO(sizeof(AtexConvertState)));
    void* bits = nullptr;
    if (byteCount > UINT32_MAX ||
        !GrImageDecode((uint32_t)byteCount, bytes, &bits, &s->palette, &s->format, &s->dims, &s->levelsProvided) ||
        !bits) {
      LOG_AT(2, "Texture conversion: the source does not decode");
      if (bits)
        GrImageFree(bits);
      FREE(s);
      return 0;
    }
    s->bits = static_cast<void**>(bits);
    s->levelsTotal = ImgCalcLevelCount({s->dims.width, s->dims.height});
    // Levels the file provides are kept; only the missing ones are made.
    if (!s->levelsProvided || s->levelsProvided > s->levelsTotal)
      s->levelsProvided = s->levelsProvided ? s->levelsTotal : 1;
    s->nextGenerate = s->nextConvert = s->levelsProvided;
    if (s->format == GR_FORMAT_ARGB_8888) {
      s->work = s->bits;
      s->workMade = true;
    }
    *state = s;
    return 1;
  }
  if (!s->workMade) {
    s->work = static_cast<void**>(GrImageAlloc(GR_FORMAT_ARGB_8888, s->dims, s->levelsTotal, nullptr));
    GrImageBlt(s->work, nullptr, GR_FORMAT_ARGB_8888, s->bits, s->palette, s->format, s->dims, s->levelsProvided, 0);
    s->workMade = true;
    return 1;
  }
  if (s->nextGenerate < s->levelsTotal) {
    unsigned n = s->nextGenerate++;
    GrImageScale(s->work[n], nullptr, GR_FORMAT_ARGB_8888, LevelDims(s->dims, n), s->work[n - 1], nullptr,
                 GR_FORMAT_ARGB_8888, LevelDims(s->dims, n - 1), 1.0f);
    return 1;
  }
  if (s->work != s->bits && s->nextConvert < s->levelsTotal) {
    unsigned n = s->nextConvert++;
    GrImageBlt(s->bits + n, s->palette, s->format, s->work + n, nullptr, GR_FORMAT_ARGB_8888, LevelDims(s->dims, n),
               1, 0);
    return 1;
  }
  bool saved = GrImageSave(out, L"atex", s->bits, s->palette, s->format, s->dims, s->levelsTotal);
  FreeState(s);
  *state = nullptr;
  return saved ? 1 : 0;
}

}  // namespace

int ImgAtexConvertStep(size_t byteCount, const void* bytes, CArray<uint8_t>* out, void** state) {
  ASSERT(out);
  if (state)
    return Step(byteCount, bytes, out, state);
  void* local = nullptr;
  int result;
  do
    result = Step(byteCount, bytes, out, &local);
  while (local);
  return result;
}

void ImgAtexConvertAbort(void** state) {
  ASSERT(state);
  if (*state)
    FreeState(static_cast<AtexConvertState*>(*state));
  *state = nullptr;
}
