// Coded-text benchmarks: cached decodes per second (numeric and literal
// parameters, fix-ups) and string-file loading in MB/s, printed beside ICU's
// MessageFormat on the same patterns where the host build has ICU.
#include <chrono>
#include <cstdio>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/text/textint.h"

#ifdef OV_HAVE_ICU
#include <unicode/msgfmt.h>
#include <unicode/unistr.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The index is the string id used in Decodes; kIcuPatterns and the names printed there follow the
// same order.
const wchar_t* const kTexts[] = {
    L"You have %num1% coin[s] in %num2% bag[s].",
    L"Hello %str1%, welcome to %str2%!",
    L"[the] [u]rice, [an] apple and [an] [m]sword: 1[sep]234 gold",
};
// The third pattern has no counterpart to the fix-ups, so the articles are passed in as ready
// arguments.
const char16_t* const kIcuPatterns[] = {
    u"You have {0, plural, one{# coin} other{# coins}} in {1, plural, one{# bag} other{# bags}}.",
    u"Hello {0}, welcome to {1}!",
    u"{0} rice, {1} apple and {2} sword: {3, number} gold",
};

// Builds a record in the layout TextUnpackRecord reads: byte length with the 6-byte header, base
// 0, 16 bits per code, one unused byte. "Hello" gives 6 + 2 * 5 = 16 bytes. Base 0 with 16 bits
// selects the plain copy there instead of the bit unpacking.
void AppendRecord(std::vector<uint8_t>* file, const wchar_t* text) {
  std::vector<uint16_t> units;
  for (const wchar_t* p = text; *p; ++p)
    units.push_back((uint16_t)*p);
  uint32_t bytes = 6 + 2 * (uint32_t)units.size();
  file->insert(file->end(), {(uint8_t)bytes, (uint8_t)(bytes >> 8), 0, 0, 16, 0});
  for (uint16_t u : units)
    file->insert(file->end(), {(uint8_t)u, (uint8_t)(u >> 8)});
}

// Volatile, so that the compiler cannot drop the work whose result ends here.
volatile size_t g_sink;
void Sink(uintptr_t, const wchar_t* text) { g_sink = g_sink + (size_t)(text[0]); }

// Measures decodes from the cache only. The records are stored by hand before the first decode, so
// the absent file is not needed, and without TextUpdate the cache clock stands still and no string
// goes idle.
void Decodes() {
  PropContext* prop = PropContextCreate(0);
  PropContextSet(prop);
  static const wchar_t* const kNames[] = {L"bench_absent.str"};
  TextSetDownloadFunc(nullptr, 16);
  TextSetLanguageFiles(0, 1, kNames);
  std::vector<uint8_t> file;
  for (const wchar_t* t : kTexts)
    AppendRecord(&file, t);
  TextStoreFileRecords(TextGetContext(), 0, 0, 3, file.data(), (uint32_t)file.size());
  const char* names[] = {"numeric", "literal", "fix-ups"};
  printf("%-10s %16s %16s\n", "decode", "ours/s", "ICU/s");
  constexpr int N = 100000;
  for (int kind = 0; kind < 3; ++kind) {
    auto start = Clock::now();
    for (int i = 0; i < N; ++i) {
      // Parameters are pairs of kind and value ended by 0. i & 3 runs through 0 to 3, so that
      // singular and plural forms both occur. The encoding is part of the time measured.
      const wchar_t* coded = kind == 0   ? TextEncodeF(0, 1, (unsigned)i, 2, (unsigned)(i & 3), 0)
                             : kind == 1 ? TextEncodeF(1, 7, L"Aria", 8, L"Orvanta", 0)
                                         : TextEncode(2);
      TextDecode(coded, Sink, 1);
      // Encoded strings stay in scratch buffers until freed; doing it every 256 rounds bounds
      // their number over the 100,000 rounds.
      if ((i & 255) == 255)
        TextFreeScratch();
    }
    double ours = N / Seconds(start, Clock::now());
    double icu = 0;
#ifdef OV_HAVE_ICU
    UErrorCode status = U_ZERO_ERROR;
    // The pattern is parsed before the clock restarts, so ICU's figure covers building the
    // arguments and formatting, but no parsing.
    icu::MessageFormat format(icu::UnicodeString(kIcuPatterns[kind]), icu::Locale::getEnglish(), status);
    start = Clock::now();
    for (int i = 0; i < N && U_SUCCESS(status); ++i) {
      icu::Formattable args[4];
      int count = 2;
      if (kind == 0) {
        args[0] = (int32_t)i;
        args[1] = (int32_t)(i & 3);
      } else if (kind == 1) {
        args[0] = icu::UnicodeString(u"Aria");
        args[1] = icu::UnicodeString(u"Orvanta");
      } else {
        args[0] = icu::UnicodeString(u"");
        args[1] = icu::UnicodeString(u"an");
        args[2] = icu::UnicodeString(u"a");
        args[3] = (int32_t)1234;
        count = 4;
      }
      icu::UnicodeString out;
      icu::FieldPosition pos;
      format.format(args, count, out, pos, status);
      g_sink = g_sink + (size_t)(out.length());
    }
    // A failed format shows as 0, as does a build without ICU.
    icu = U_SUCCESS(status) ? N / Seconds(start, Clock::now()) : 0;
#endif
    printf("%-10s %16.0f %16.0f\n", names[kind], ours, icu);
  }
  PropContextSet(nullptr);
  PropContextDestroy(prop);
}

// Each round uses a new property context, since StoreRecord keeps data already present and a
// second load into the same cache would copy nothing. Creating and destroying the context is
// therefore timed too.
void Loads() {
  // One file of 1,024 texts of about 40 characters.
  std::vector<uint8_t> file;
  for (int i = 0; i < 1024; ++i)
    AppendRecord(&file, kTexts[i % 3]);
  constexpr int N = 200;
  auto start = Clock::now();
  for (int i = 0; i < N; ++i) {
    PropContext* prop = PropContextCreate(0);
    PropContextSet(prop);
    static const wchar_t* const kNames[] = {L"bench_absent.str"};
    TextSetDownloadFunc(nullptr, 1024);
    TextSetLanguageFiles(0, 1, kNames);
    // Every id requested before, as when decodes wait for the file.
    TextStoreFileRecords(TextGetContext(), 0, 0, 1024, file.data(), (uint32_t)file.size());
    PropContextSet(nullptr);
    PropContextDestroy(prop);
  }
  // Counts the bytes of whole records, headers included, in units of 1,000,000.
  double ours = N * file.size() / 1e6 / Seconds(start, Clock::now());
  double icu = 0;
#ifdef OV_HAVE_ICU
  // The floor of reading the same texts: UTF-16 copies into ICU strings.
  start = Clock::now();
  // Steps from record to record by the length in the first two bytes; a length of 16 leaves (16 -
  // 6) / 2 = 5 units of text.
  for (int i = 0; i < N; ++i) {
    size_t offset = 0;
    while (offset < file.size()) {
      uint32_t bytes = file[offset] | file[offset + 1] << 8;
      icu::UnicodeString s(reinterpret_cast<const char16_t*>(file.data() + offset + 6), (int32_t)(bytes - 6) / 2);
      g_sink = g_sink + (size_t)(s.length());
      offset += bytes;
    }
  }
  icu = N * file.size() / 1e6 / Seconds(start, Clock::now());
#endif
  printf("%-10s %14.1f MB/s %11.1f MB/s\n", "load", ours, icu);
}

}  // namespace

int main() {
  Decodes();
  Loads();
  return 0;
}
