// Tokenises arbitrary text with recording callbacks: every run lies inside
// the text and the runs with the tags' literal parts never exceed it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/ctltextml.h"

namespace {

struct Recorder : CtlTextMl::MarkupSink {
  const wchar_t* begin;
  const wchar_t* end;
  size_t         chars = 0;
  bool Run(const CtlTextMlStyle& style, const wchar_t* p, unsigned count) override {
    if (p < begin || p + count > end || !count || style.indent > CTL_TEXTML_MAX_OPEN_TAGS)
      abort();
    chars += count;
    return true;
  }
  bool Tag(const CtlTextMlStyle&, uint32_t tagId, const CtlTextMlTagParams& params, const wchar_t*) override {
    if ((tagId & CTL_TEXTML_TAG_KIND) > 12 || params.text[CTL_TEXTML_TEXT_CHARS - 1])
      abort();
    return true;
  }
};

void Quiet(int, const wchar_t*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool registered = LogSinkRegister(Quiet);
  (void)registered;
  // Bytes in pairs as UTF-16 units; a zero unit ends the text early.
  std::vector<wchar_t> text(size / 2 + 1);
  for (size_t i = 0; i < size / 2; ++i)
    text[i] = (wchar_t)(data[2 * i] | data[2 * i + 1] << 8);
  text[size / 2] = 0;
  size_t length = 0;
  while (text[length])
    ++length;
  Recorder r;
  r.begin = text.data();
  r.end = text.data() + length;
  CtlTextMlStyle base = {};
  base.textStyle = -1;
  CtlTextMl::Tokenise(base, text.data(), &r);
  if (r.chars > length)
    abort();
  return 0;
}
