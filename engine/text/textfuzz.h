/*
 * Gives a fuzz target its own current property context and, on request, string records built in
 * memory, so no string file has to exist. The constructor makes the context current before it
 * registers files and stores records, and the destructor undoes this in reverse. The word helper
 * needs no context; it drops an odd last byte.
 */
#pragma once
// Set-up shared by the text module's fuzz targets: a fresh property context
// per input, with the strings of two in-memory string files for language 0.
#include <cstring>

#include "base/rtl/propctx.h"
#include "base/rtl/str.h"
#include "engine/text/textint.h"

class TextFuzzContext {
 public:
  explicit TextFuzzContext(bool withStrings) {
    m_prop = PropContextCreate(0);
    PropContextSet(m_prop);
    if (!withStrings)
      return;
    static const wchar_t* const kNames[] = {L"fuzz_absent_0.str", L"fuzz_absent_1.str"};
    // Two files of 16 strings cover the ids 0 to 31 stored below.
    TextSetDownloadFunc(nullptr, 16);
    TextSetLanguageFiles(0, 2, kNames);
    static const wchar_t* const kTexts[] = {
        L" ", L"Hello", L"%num1% sword[s]", L"[an] %str1%", L"%str1% and %str2%", L"[the] [u]rice",
        L"1[sep]234", L"[le] [f]arme", L"[il] [pm]studenti", L"\uCC45[keul]", L"he[wf\"she\"]", L"50% off",
        L"<b>%str3%</b>", L"%num2%%%", L"C:\\", L"[zz]", L"%NUM1%[plur] man[\"men\"]"};
    CArray<uint8_t> file;
    for (unsigned id = 0; id < 32; ++id) {
      // There are 17 texts, so ids 17 to 31 repeat the first 15.
      const wchar_t* text = kTexts[id % (sizeof(kTexts) / sizeof(kTexts[0]))];
      unsigned n = StrLen(text);
      // A record is a six-byte header and two bytes per character, with the total length first,
      // low byte leading: "Hello" takes 6 + 10 = 16 bytes.
      uint8_t* r = file.New(6 + 2 * n);
      r[0] = (uint8_t)(6 + 2 * n);
      r[1] = (uint8_t)((6 + 2 * n) >> 8);
      r[2] = r[3] = 0;
      r[4] = 16;
      r[5] = 0;
      for (unsigned i = 0; i < n; ++i) {
        r[6 + 2 * i] = (uint8_t)text[i];
        r[7 + 2 * i] = (uint8_t)(text[i] >> 8);
      }
    }
    TextStoreFileRecords(TextGetContext(), 0, 0, 32, file.Ptr(), file.Count());
  }
  ~TextFuzzContext() {
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }

 private:
  PropContext* m_prop;
};

// Little-endian 16-bit words of the input, then TERM_FINAL.
inline void TextFuzzWords(const uint8_t* data, size_t size, CArray<wchar_t>* words) {
  for (size_t i = 0; i + 1 < size; i += 2)
    words->Add((wchar_t)(data[i] | data[i + 1] << 8));
  words->Add((wchar_t)TERM_FINAL);
}
