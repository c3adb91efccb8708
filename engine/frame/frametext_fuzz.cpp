// Text layout over untrusted text (chat, names, data files): any text,
// rectangle, flags and continuation lay out without a fault, consume what
// they report, and make progress on every line.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"

namespace {

FrameId Setup() {
  static FrameId s_frame = [] {
    GrDouble::Reset();
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1920, 1080);
    return FrameCreate(0, 0, 0, nullptr, 0, nullptr);
  }();
  return s_frame;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "text layout: %s\n", what);
    __builtin_trap();
  }
}

bool IsHigh(uint32_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
bool IsLow(uint32_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FrameId frame = Setup();
  if (size < 8)
    return 0;
  // Header: width, height (both 0..255 x 4, with 255 meaning inverted),
  // layout flags, output flags, continuation x and y.
  float    width  = data[0] == 255 ? -10.0f : data[0] * 4.0f;
  float    height = data[1] == 255 ? 5e6f : data[1] * 4.0f;
  uint32_t layout = data[2] & 0x1F;
  bool     cont   = data[3] & 1;
  FramePoint continuation = {(float)data[4], -(float)data[5]};
  std::wstring text;
  for (size_t i = 8; i + 1 < size; i += 2)
    text.push_back((wchar_t)(data[i] | data[i + 1] << 8));
  uint32_t length = data[6] & 1 ? FRAME_TEXT_LENGTH_ZERO_TERMINATED : (uint32_t)text.size();
  text.push_back(0);

  CArray<FrameTextLine> lines;
  CArray<HGrModel>      models;
  MathRect              bounds;
  uint32_t              chars = 0;
  FrameTextParams params = {FRAME_TEXT_OUT_BOUNDS | FRAME_TEXT_OUT_CHARS | FRAME_TEXT_OUT_LINES |
                                (cont ? FRAME_TEXT_OUT_CONTINUE : 0u),
                            &bounds, &chars, &lines, &continuation};
  FrameBuildTextModels(frame, text.c_str(), length, MathRect{0, 0, width, height}, layout, 0, data[7], 0,
                       &params, (data[6] & 2) ? &models : nullptr);

  size_t   n     = std::wcslen(text.c_str());
  uint32_t total = 0;
  for (uint32_t i = 0; i < lines.Count(); ++i) {
    const FrameTextLine& line = lines[i];
    size_t               at   = line.text - text.c_str();
    Check(at == total && line.drawn <= line.consumed, "lines follow one another");
    // Progress on every line but a continued first one that moved its word.
    Check(line.consumed || (cont && i == 0), "every line makes progress");
    // Never between the halves of a pair.
    size_t end = at + line.consumed;
    Check(!(end > 0 && end < n && IsHigh(text[end - 1]) && IsLow(text[end])), "pairs stay whole");
    total += line.consumed;
  }
  Check(total == chars && chars <= n, "the count tells what the lines consumed");
  for (HGrModel m : models)
    HandleRelease(m);
  return 0;
}
