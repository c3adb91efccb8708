// Tokenising speed of marked-up texts, beside Pango's markup parser on the
// same texts written in Pango markup (when libpango1.0-dev is present).
#include <cstdio>
#include <string>

#include "base/rtl/bench.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltextml.h"

#ifdef OV_BENCH_PANGO
#include <pango/pango.h>
#endif

namespace {

// Sink that only counts, so the timing covers the tokeniser and the virtual calls, with no layout
// work. The comma operator bumps calls and then returns true from both overrides.
struct Counter : CtlTextMl::MarkupSink {
  size_t calls = 0;
  bool   Run(const CtlTextMlStyle&, const wchar_t*, unsigned) override { return ++calls, true; }
  bool   Tag(const CtlTextMlStyle&, uint32_t, const CtlTextMlTagParams&, const wchar_t*) override { return ++calls, true; }
};

// One sample paragraph in both languages: runs, bold, colours, links, breaks.
struct Sample {
  const wchar_t* ours;
  const char*    pango;
  // Opening, closing and break tags each count in our markup: the first text has 7, from b, /b, c,
  // /c, a, /a and br.
  unsigned       tags;  // tags per paragraph in either language
};
const Sample kSamples[] = {
    {L"Deals <b>1240</b> fire damage to <c=#FF8000>every foe</c> nearby. <a=3 color=#102030>Read more</a><br>",
     "Deals <b>1240</b> fire damage to <span foreground=\"#FF8000\">every foe</span> nearby. "
     "<span foreground=\"#102030\" underline=\"single\">Read more</span>\n",
     7},
    {L"<c=@ItemRare><b>Sword of the Morning</b></c><br><font=1>Requires level 40</font> <u>Bound</u> <s>Unique</s><p>",
     "<span foreground=\"#FFD24F\"><b>Sword of the Morning</b></span>\n<i>Requires level 40</i> <u>Bound</u> "
     "<s>Unique</s>\n\n",
     12},
    {L"Plain text without any tag at all, only words that run on and on across a whole line of the chat window. ",
     "Plain text without any tag at all, only words that run on and on across a whole line of the chat window. ", 0},
};

// A log sink that drops every message, keeping log output from it out of the printed table.
void Quiet(int, const wchar_t*) {}

}  // namespace

int main() {
  LogSinkRegister(Quiet);
  const unsigned kRepeats = 200;
  printf("Marked-up text tokenising, %u paragraphs per text:\n", kRepeats);
  for (const Sample& s : kSamples) {
    std::wstring ours;
    std::string  pango;
    // Both strings are built before any timing starts. With 200 repeats, the first text holds 200
    // * 7 = 1400 tags.
    for (unsigned i = 0; i < kRepeats; ++i) {
      ours += s.ours;
      pango += s.pango;
    }
    CtlTextMlStyle base = {};
    base.textStyle = -1;
    size_t callbacks = 0;
    // The rates below take t as the seconds of one pass over the whole string.
    double t = BenchTime([&] {
      // A fresh counter in each pass keeps callbacks at the count of a single pass, however often
      // the lambda is run.
      Counter c;
      CtlTextMl::Tokenise(base, ours.c_str(), &c);
      callbacks = c.calls;
    });
    printf("  %.40ls...\n", s.ours);
    // The factor 2 is the size of a UTF-16 unit, used even where wchar_t is 4 bytes wide, so the
    // figure does not depend on the platform.
    printf("    CtlTextMl tokeniser  %8.1f MB/s (UTF-16) %12.0f tags/s %12.0f callbacks/s\n",
           ours.size() * 2 / t / 1e6, s.tags * kRepeats / t, callbacks / t);
#ifdef OV_BENCH_PANGO
    double tp = BenchTime([&] {
      PangoAttrList* attrs = nullptr;
      char*          text = nullptr;
      // On success the caller owns both the attribute list and the text. They are released inside
      // the timed lambda, so repeated passes do not pile up memory and the cost of freeing is part
      // of the result.
      if (pango_parse_markup(pango.c_str(), (int)pango.size(), 0, &attrs, &text, nullptr, nullptr)) {
        pango_attr_list_unref(attrs);
        g_free(text);
      }
    });
    printf("    pango_parse_markup   %8.1f MB/s (UTF-8)  %12.0f tags/s\n", pango.size() / tp / 1e6,
           s.tags * kRepeats / tp);
#else
    printf("    pango_parse_markup   (not built: libpango1.0-dev not found)\n");
#endif
  }
  return 0;
}
