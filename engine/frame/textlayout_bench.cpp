// Lines laid out per second by the frame text layout, beside ICU's
// line-break iterator and libunibreak filling lines greedily from their
// break opportunities with the same character widths, on the same corpus.
// The libraries are used when the build found them.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/testing/doubles.h"

#ifdef OV_BENCH_ICU
#include <unicode/brkiter.h>
#include <unicode/unistr.h>
#endif
#ifdef OV_BENCH_UNIBREAK
#include <linebreak.h>
#endif

namespace {

// HEIGHT only sets the character widths FillLines adds up. The frame layout takes its font from
// style 0, so the two have to agree for the line counts to compare.
const float HEIGHT = 14, WIDTH = 300;

// The texts come in the order of main's names. Only the Latin one holds line feeds; the other two
// run on as one paragraph.
std::vector<std::wstring> Corpus() {
  const wchar_t* latin =
      L"The quick brown fox jumps over the lazy dog; it was not amused. Orvanta's servers keep the world "
      L"running while (parenthesised) remarks and \"quoted\" words wrap across the lines of a chat window.\n";
  const wchar_t* cjk = L"\u65e5\u672c\u8a9e\u306e\u6587\u7ae0\u3067\u3059\u3002\u300c\u5f15\u7528\u300d\u3068\uff0c"
                       L"\u30c6\u30b9\u30c8\u3067\u3059\u3002\u4e16\u754c\u3078\u3088\u3046\u3053\u305d\u3002";
  const wchar_t* mixed = L"Orvanta\u4e16\u754c\u3078\u3088\u3046\u3053\u305d, welcome to the world! "
                         L"\ud55c\uad6d\uc5b4 \ubb38\uc7a5\uc785\ub2c8\ub2e4. ";
  std::vector<std::wstring> corpus;
  for (const wchar_t* base : {latin, cjk, mixed}) {
    std::wstring text;
    while (text.size() < 20000)
      text += base;
    corpus.push_back(text);
  }
  return corpus;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Greedy lines from break opportunities (allowed[i]: a break before i).
[[maybe_unused]]
uint32_t FillLines(const std::wstring& text, const std::vector<char>& allowed, const std::vector<char>& must) {
  // must[i] marks the line feed itself, not the place after it: a line stops before the feed,
  // which then opens the next line, where the e > q test lets it through.
  uint32_t lines = 0;
  size_t   q     = 0;
  while (q < text.size()) {
    float  w = 0;
    size_t e = q, lastBreak = 0;
    while (e < text.size()) {
      if (e > q && must[e])
        break;
      float cw = GrDouble::CharWidth(text[e], HEIGHT);
      if (w + cw > WIDTH)
        break;
      w += cw;
      ++e;
      // Noted after stepping past the character, so a break right at the overflow still counts. 0
      // can mean "none yet" because e is at least 1 here.
      if (e < text.size() && allowed[e])
        lastBreak = e;
    }
    // A line runs to e at the text's end, at a forced break or when it met no opportunity;
    // otherwise it falls back. With q = 10, overflow at 50 and the last break at 47, next is 47.
    size_t next = e == text.size() || (e > q && must[e]) || !lastBreak || lastBreak <= q ? e : lastBreak;
    // A character wider than WIDTH leaves e at q; taking it anyway keeps the loop moving.
    if (next == q)
      next = q + 1;
    q = next;
    ++lines;
  }
  return lines;
}

void Report(const char* name, uint32_t lines, double seconds) {
  printf("  %-28s %9u lines %10.0f lines/s\n", name, lines, lines / seconds);
}

}  // namespace

int main() {
  FrameInit(GrDouble::Device());
  FrameOnSizeEvent(1920, 1080);
  FrameId                   frame  = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
  std::vector<std::wstring> corpus = Corpus();
  const char*               names[] = {"Latin", "CJK", "mixed"};
  const int                 rounds  = 20;
  for (size_t c = 0; c < corpus.size(); ++c) {
    const std::wstring& text = corpus[c];
    printf("%s, %zu characters, width %g:\n", names[c], text.size(), WIDTH);

    CArray<FrameTextLine> lines;
    // Only line records are requested and no models, so the time is that of the layout.
    FrameTextParams       params = {FRAME_TEXT_OUT_LINES, nullptr, nullptr, &lines, nullptr};
    auto                  start  = std::chrono::steady_clock::now();
    uint32_t              total  = 0;
    for (int r = 0; r < rounds; ++r) {
      // Cleared so that Count() adds just this round's lines; total sums all 20 rounds.
      lines.Clear();
      FrameBuildTextModels(frame, text.c_str(), (uint32_t)text.size(), MathRect{0, 0, WIDTH, 1e7f}, 0, 0, 0, 0,
                           &params, nullptr);
      total += lines.Count();
    }
    Report("frame text layout", total, Seconds(start));

#ifdef OV_BENCH_ICU
    {
      UErrorCode       status = U_ZERO_ERROR;
      icu::BreakIterator* it  = icu::BreakIterator::createLineInstance(icu::Locale::getJapanese(), status);
      std::u16string   u16(text.begin(), text.end());
      // Aliases u16's buffer instead of copying it, so u16 has to outlive ustr.
      icu::UnicodeString ustr(false, u16.data(), (int32_t)u16.size());
      start = std::chrono::steady_clock::now();
      total = 0;
      for (int r = 0; r < rounds; ++r) {
        // Finding the breaks and filling the lines are both timed. The extra entry is for the
        // boundary at the text's end, which the iterator also reports.
        std::vector<char> allowed(text.size() + 1, 0), must(text.size() + 1, 0);
        it->setText(ustr);
        for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next()) {
          allowed[(size_t)p] = 1;
          if (p > 0 && text[(size_t)p - 1] == L'\n')
            must[(size_t)p - 1] = 1;
        }
        total += FillLines(text, allowed, must);
      }
      Report("ICU line-break iterator", total, Seconds(start));
      delete it;
    }
#else
    printf("  ICU line-break iterator      (not built: libicu-dev not found)\n");
#endif
#ifdef OV_BENCH_UNIBREAK
    {
      // Has to run before set_linebreaks_utf16, and stays outside the timing.
      init_linebreak();
      std::vector<utf16_t> u16(text.begin(), text.end());
      start = std::chrono::steady_clock::now();
      total = 0;
      for (int r = 0; r < rounds; ++r) {
        std::vector<char> brks(text.size()), allowed(text.size() + 1, 0), must(text.size() + 1, 0);
        set_linebreaks_utf16(u16.data(), u16.size(), "ja", brks.data());
        // libunibreak reports a break after unit i while FillLines asks for one before i, hence
        // the shift. The last unit is left out, since FillLines ends there by itself.
        for (size_t i = 0; i + 1 < text.size(); ++i) {
          allowed[i + 1] = brks[i] != LINEBREAK_NOBREAK;
          must[i]        = brks[i] == LINEBREAK_MUSTBREAK && text[i] == L'\n';
        }
        total += FillLines(text, allowed, must);
      }
      Report("libunibreak", total, Seconds(start));
    }
#else
    printf("  libunibreak                  (not built: libunibreak-dev not found)\n");
#endif
  }
  FrameShutdown();
  return 0;
}
