// String files, the string cache and decoding.
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "base/rtl/crc32.h"
#include "base/rtl/exe/file.h"
#include "engine/text/texttest.h"

#include "engine/text/testdata/text_vectors.inc"

namespace {

// Tests that write string files, register them per language, start decodes and step the cache by
// hand. TextDecode is given a result function and a context word. The result function files the
// text in g_results under that word, and the tests look there after TextUpdate has moved the cache
// on. Result and download functions are plain functions, so what they record sits in globals that
// SetUp empties before each test. The tests cover texts, parameters, nesting and size limits, bad
// input, cancelling and re-entry, dropping of idle strings, and retries for a file that is absent.
std::map<uintptr_t, std::vector<std::wstring>> g_results;

// Copies the text, so nothing here depends on the pointer after the call. Results are appended, so
// a decode reported twice shows up as a size of 2.
void Record(uintptr_t context, const wchar_t* text) { g_results[context].push_back(text); }

std::vector<uint32_t> g_downloads;
// Only notes the request and supplies no file, so a missing file stays missing.
void Download(uint32_t fileId) { g_downloads.push_back(fileId); }

void WriteFile(const std::string& name, const uint8_t* bytes, size_t size) {
  // Binary mode keeps bytes that look like line ends unchanged. The stream closes on return, so
  // the file is complete before the cache opens it.
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes), (std::streamsize)size);
}

class TextCacheTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    g_results.clear();
    g_downloads.clear();
  }
  // Languages 0 to 5 get the fixture files.
  void SetFixtureFiles() {
    TextSetDownloadFunc(Download, kFixtureStringsPerFile);
    std::map<uint32_t, std::vector<std::wstring>> names;
    for (const auto& f : kFixtureFiles) {
      WriteFile(f.name, f.bytes, f.size);
      // Widens the name one char at a time, which holds for ASCII names. Within a language the
      // files keep their table order.
      names[f.language].push_back(std::wstring(f.name, f.name + strlen(f.name)));
    }
    for (auto& [language, list] : names) {
      // The pointers refer to the strings in the map, which stays unchanged and alive through the
      // call below.
      std::vector<const wchar_t*> pointers;
      for (const std::wstring& n : list)
        pointers.push_back(n.c_str());
      TextSetLanguageFiles(language, (uint32_t)pointers.size(), pointers.data());
    }
  }
  // Steps the cache until the context word has a result, or a bound.
  bool WaitFor(uintptr_t context, uint32_t stepMs = 16) {
    // Looks with count(), since operator[] would create the entry being waited for. The bound is
    // 2000 steps, or 32 seconds of cache time at 16 ms a step. The sleep lets real time pass too.
    for (int i = 0; i < 2000 && !g_results.count(context); ++i) {
      TextUpdate(stepMs);
      if (!g_results.count(context))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return g_results.count(context) != 0;
  }
  std::wstring DecodeWait(const wchar_t* coded, uint32_t language = 0) {
    static uintptr_t s_next = 1000;
    // Starts at 1001 and is never reset, so these context words stay clear of the small ones the
    // tests choose themselves.
    uintptr_t context = ++s_next;
    TextSetLanguage(language);
    TextDecode(coded, Record, context);
    EXPECT_TRUE(WaitFor(context));
    EXPECT_EQ(g_results[context].size(), 1u);
    // The question mark tells a decode that never reported from one that ended with an empty text.
    return g_results[context].empty() ? L"?" : g_results[context][0];
  }
};

TEST_F(TextCacheTest, FixtureTextsDecode) {
  SetFixtureFiles();
  for (const auto& t : kFixtureTexts) {
    if (t.text && (std::u16string(t.text).find_first_of(u"%[") != std::u16string::npos))
      continue;  // formatted below
    std::wstring coded;
    CArray<wchar_t> words;
    // The coded string is put together word by word so that the key can follow the id for text 15
    // of language 0.
    TextAppendValue(&words, t.id);
    if (t.language == 0 && t.id == 15)
      TextAppendValue(&words, kFixtureKey);
    words.Add(0);
    Logged();
    std::wstring text = DecodeWait(words.Ptr(), t.language);
    // A missing text or one with a tab in it stands for an invalid record: the decode must give an
    // empty text and log it.
    bool invalid = !t.text || std::u16string(t.text).find(u'\t') != std::u16string::npos;
    EXPECT_EQ(text, invalid ? L"" : Wide(t.text)) << "language " << t.language << " id " << t.id;
    EXPECT_EQ(LoggedStartsWith("Invalid string:"), invalid) << "language " << t.language << " id " << t.id;
  }
  // All the fixture files are on disk, so no download may have been requested.
  EXPECT_TRUE(g_downloads.empty());
}

TEST_F(TextCacheTest, ParametersAndFixups) {
  SetFixtureFiles();
  // The same text takes both numbers: 1000 gets a thousands separator and the plural, 1 gets the
  // singular.
  EXPECT_EQ(DecodeWait(TextEncodeF(16, 1, 1000u, 0)), L"1,000 swords");
  EXPECT_EQ(DecodeWait(TextEncodeF(16, 1, 1u, 0)), L"1 sword");
  EXPECT_EQ(DecodeWait(TextEncodeF(18, 7, L"apple", 0)), L"an apple");
  EXPECT_EQ(DecodeWait(TextEncodeF(17, 10, TextEncode(1), 0)), L"You got Hello.");
  // Kind 10 takes a coded string and kind 8 a literal. The encoder escapes the brackets of the
  // literal, so they come out as text and not as markup.
  EXPECT_EQ(DecodeWait(TextEncodeF(22, 10, TextEncodeF(17, 10, TextEncode(1), 0), 8, L"[me]", 0)),
            L"You got Hello. and [me]");
  EXPECT_EQ(DecodeWait(TextConcat(TextEncode(1), 1)), L"HelloHello");
  EXPECT_EQ(DecodeWait(TextEncodeF(23, 7, L"b", 0)), L"Nested <b>");
  EXPECT_EQ(DecodeWait(TextEncodeF(16, 1, 1234u, 0), TEXT_LANG_GERMAN), L"");  // German has a bad file
}

uint32_t Utf16Crc(const std::wstring& text) {
  std::vector<uint8_t> bytes;
  for (wchar_t ch : text) {
    // Takes the low byte, then the high byte of each character, so the checksum is the same
    // whether wchar_t has 2 or 4 bytes.
    bytes.push_back((uint8_t)ch);
    bytes.push_back((uint8_t)((uint32_t)ch >> 8));
  }
  return CrcCompute(0, bytes.data(), bytes.size());
}

// Fix-ups inside a markup tag: "[nosep]" keeps the number parseable.
TEST_F(TextCacheTest, FixupsInsideTags) {
  SetFixtureFiles();
  EXPECT_EQ(DecodeWait(TextEncodeF(24, 1, kTagNumber1234.value, 0)), Wide(kTagNumber1234.text));
  EXPECT_EQ(DecodeWait(TextEncodeF(24, 1, kTagNumber1234567.value, 0)), Wide(kTagNumber1234567.text));
}

// A string from outside at the deepest nesting decodes.
TEST_F(TextCacheTest, DeepestNestingDecodes) {
  SetFixtureFiles();
  std::wstring deepest(kNestedDeepest, kNestedDeepest + std::size(kNestedDeepest));
  ASSERT_TRUE(TextValidateCoded(deepest.c_str()));
  EXPECT_EQ(DecodeWait(deepest.c_str()), L"Hello");
}

// Text 25 holds its parameter twice: nested, it doubles with every level,
// and the decode keeps the first TEXT_MAX_DECODED characters.
TEST_F(TextCacheTest, DoublingTextsAreCut) {
  SetFixtureFiles();
  for (const auto& d : kDoubling) {
    const wchar_t* coded = TextEncodeF(25, 7, L"x", 0);
    // The line above already applies text 25 once, so 3 levels apply it four times and x appears 2
    // to the 4th, or 16, times before any cut.
    for (unsigned i = 0; i < d.levels; ++i)
      coded = TextEncodeF(25, 10, coded, 0);
    Logged();
    std::wstring text = DecodeWait(coded);
    EXPECT_EQ(text.size(), d.length) << d.levels;
    EXPECT_EQ(Utf16Crc(text), d.crc) << d.levels;
    EXPECT_EQ(LoggedStartsWith("Text: decoded text longer than 65536 characters at string 25"), d.cut) << d.levels;
    // The coded strings live in scratch buffers. They can go now that the decode has ended, and
    // the next round builds its own.
    TextFreeScratch();
  }
}

// Many pieces of one id: every arrival rewrites the string, so the steps
// after the first are bounded; the text is cut at TEXT_MAX_DECODED.
TEST_F(TextCacheTest, DecodeWorkIsBounded) {
  SetFixtureFiles();
  std::wstring coded(1, (wchar_t)0x101);
  // Starts at 1 because the string already holds its first piece. Each round adds a joining word
  // and id 1 again, and a single final terminator closes the whole.
  for (unsigned i = 1; i < kManyPieces.pieces; ++i)
    coded += FromWords({CONCAT_CODED, 0x101});
  coded.push_back(TERM_FINAL);
  ASSERT_TRUE(TextValidateCoded(coded.c_str()));
  Logged();
  std::wstring text = DecodeWait(coded.c_str());
  EXPECT_EQ(text.size(), kManyPieces.length);
  EXPECT_EQ(Utf16Crc(text), kManyPieces.crc);
  // The log is taken once and kept, so that both messages can be looked for in the same lines.
  std::vector<std::string> logged = Logged();
  auto has = [&](const char* prefix) {
    for (const std::string& line : logged)
      if (line.compare(0, strlen(prefix), prefix) == 0)
        return true;
    return false;
  };
  EXPECT_TRUE(has("Text: decoded text longer than 65536 characters at string 1"));
  EXPECT_TRUE(has("Text: decoding took more than"));
}

TEST_F(TextCacheTest, CachedDecodesEndInsideTextDecode) {
  SetFixtureFiles();
  EXPECT_EQ(DecodeWait(TextEncode(1)), L"Hello");
  // Texts 1 and 2 are both cached by now, so the result must be there without any TextUpdate.
  TextDecode(TextConcat(TextEncode(1), 2), Record, 7);
  ASSERT_EQ(g_results[7].size(), 1u);
  EXPECT_EQ(g_results[7][0], L"HelloOdd");
}

// A coded text from outside that is not well formed (a plain string, an id
// word continued into the end, a word below the values) ends at once as the empty
// text, logged, instead of stopping the program.
TEST_F(TextCacheTest, MalformedCodedTextsDecodeEmpty) {
  SetFixtureFiles();
  const wchar_t plain[]      = L"Plain server text";
  const wchar_t continued[]  = {wchar_t(WORD_BIT_MORE | 0x101), 0};
  const wchar_t low[]        = {0x0001, 0};
  const wchar_t* const bad[] = {plain, continued, low};
  uintptr_t context = 50;
  for (const wchar_t* text : bad) {
    ASSERT_FALSE(TextValidateCoded(text)) << context;
    Logged();
    TextDecode(text, Record, context);
    ASSERT_EQ(g_results[context].size(), 1u) << context;
    EXPECT_EQ(g_results[context][0], L"") << context;
    EXPECT_TRUE(LoggedStartsWith("Text: a coded text that is not well formed")) << context;
    ++context;
  }
  // A good text must still decode after the rejected ones.
  EXPECT_EQ(DecodeWait(TextEncode(1)), L"Hello");
}

TEST_F(TextCacheTest, BadRecordsEndTheirDecodesEmpty) {
  SetFixtureFiles();
  TextSetLanguage(1);
  Logged();
  // The bad record is asked for first, and text 3 of the same language must still get its own
  // result.
  TextDecode(TextEncode(9), Record, 1);
  TextDecode(TextEncode(3), Record, 2);
  ASSERT_TRUE(WaitFor(1));
  ASSERT_TRUE(WaitFor(2));
  EXPECT_EQ(g_results[1][0], L"");
  EXPECT_EQ(g_results[2][0], L"r3");
  EXPECT_TRUE(LoggedStartsWith("Invalid text string file data at language 1 string 9"));
  // The records before the bad one stay cached.
  TextDecode(TextEncode(8), Record, 3);
  // No step comes between, so the result can only come from a string that was already cached.
  ASSERT_EQ(g_results[3].size(), 1u);
  EXPECT_EQ(g_results[3][0], L"r8");
  for (uint32_t language : {2u, 3u}) {
    TextSetLanguage(language);
    Logged();
    // Adding the language gives contexts 12 and 13, so the two rounds don't share a result.
    TextDecode(TextEncode(1), Record, 10 + language);
    ASSERT_TRUE(WaitFor(10 + language));
    EXPECT_EQ(g_results[10 + language][0], L"");
    EXPECT_TRUE(LoggedStartsWith("Invalid text string file data at language " + std::to_string(language) +
                                 " string 1"));
  }
  // An id beyond the language's files ends empty with a log line.
  TextSetLanguage(0);
  TextDecode(TextEncode(100), Record, 20);
  ASSERT_EQ(g_results[20].size(), 1u);
  EXPECT_EQ(g_results[20][0], L"");
  EXPECT_TRUE(LoggedStartsWith("Text: string 100 is beyond the string files of language 0"));
}

TEST_F(TextCacheTest, CancelledDecodesGetNoCall) {
  SetFixtureFiles();
  // After its nested piece the decode waits for the second file.
  TextDecode(TextEncodeF(17, 10, TextEncode(1), 0), Record, 1);
  ASSERT_EQ(g_results.count(1), 0u);
  TextDecodeCancel(Record, 1);
  TextDecode(TextEncode(3), Record, 2);
  ASSERT_TRUE(WaitFor(2));
  // Another 320 ms of cache time, in which a late call for the cancelled decode would show.
  for (int i = 0; i < 20; ++i)
    TextUpdate(16);
  EXPECT_EQ(g_results.count(1), 0u);
  EXPECT_EQ(g_results[2][0], L"the rain");
}

// Result functions that decode, cancel and decode again from inside the call.
int g_reentries;
// Contexts 1 to 4 each cancel their own pair, start the next text under the next context, and
// start text 1 under 100 plus their own. Contexts 5, 50 and 101 to 104 only record, which ends the
// chain after four re-entries.
void Reenter(uintptr_t context, const wchar_t* text) {
  g_results[context].push_back(text);
  if (context < 5) {
    ++g_reentries;
    TextDecodeCancel(Reenter, context);
    TextDecode(TextEncode((uint32_t)context + 1), Reenter, context + 1);
    TextDecode(TextEncode(1), Reenter, 100 + context);
  }
}

TEST_F(TextCacheTest, ReentrantResultFunctions) {
  SetFixtureFiles();
  g_reentries = 0;
  TextDecode(TextEncode(1), Reenter, 1);
  // A second decode of the same text, which must come through the changes made by the first one's
  // result function.
  TextDecode(TextEncode(1), Reenter, 50);
  ASSERT_TRUE(WaitFor(5));
  for (int i = 0; i < 10; ++i)
    TextUpdate(16);
  for (uintptr_t c = 1; c <= 5; ++c)
    EXPECT_EQ(g_results[c].size(), 1u) << c;
  EXPECT_EQ(g_results[5][0], L"OK, Go!");
  EXPECT_EQ(g_results[2][0], L"Odd");
  EXPECT_EQ(g_results[50][0], L"Hello");
  for (uintptr_t c = 101; c <= 104; ++c)
    EXPECT_EQ(g_results[c], std::vector<std::wstring>{L"Hello"}) << c;
  EXPECT_EQ(g_reentries, 4);
}

TEST_F(TextCacheTest, IdleStringsAreDroppedAfterAMinute) {
  // 300 one-character texts in one file.
  TextSetDownloadFunc(Download, 512);
  std::vector<uint8_t> file;
  for (int i = 0; i < 300; ++i)
    file.insert(file.end(), {8, 0, 0, 0, 16, 0, (uint8_t)('a' + i % 26), 0});
  WriteFile("many.str", file.data(), file.size());
  const wchar_t* names[] = {L"many.str"};
  TextSetLanguageFiles(0, 1, names);
  // Record 27 holds 'a' + 27 % 26, which is 'b'. Decoding this one text brings all 300 into the
  // cache.
  EXPECT_EQ(DecodeWait(TextEncode(27)), L"b");
  TextContext* context = TextGetContext();
  EXPECT_EQ(TextCacheEntryCount(context), 300u);
  // Entry 27 is used again later than the others.
  TextUpdate(1000);
  TextDecode(TextEncode(27), Record, 1);
  // The others have now been idle for exactly 60000 ms, which is not yet long enough. One more
  // millisecond makes them due.
  TextUpdate(59000);
  EXPECT_EQ(TextCacheEntryCount(context), 300u);
  TextUpdate(1);
  EXPECT_EQ(TextCacheEntryCount(context), 300u - 128u);
  // A step of 0 ms moves no time on but still drops up to 128 entries: 300, 172, 44, then only
  // entry 27 is left.
  TextUpdate(0);
  EXPECT_EQ(TextCacheEntryCount(context), 300u - 256u);
  TextUpdate(0);
  EXPECT_EQ(TextCacheEntryCount(context), 1u);
  // Entry 27 was used 1000 ms after the others, so it reaches 60001 ms of idle time only here.
  TextUpdate(1000);
  EXPECT_EQ(TextCacheEntryCount(context), 0u);
}

TEST_F(TextCacheTest, LoadsAreThrottledAndDownloadAskedOnce) {
  TextSetDownloadFunc(Download, 16);
  wchar_t name[3];
  FileIdToName(4242, name);
  const wchar_t* names[] = {name};
  TextSetLanguageFiles(0, 1, names);
  TextCache& cache = TextGetContext()->cache;
  TextDecode(TextEncode(3), Record, 1);
  // The first attempt is made inside TextDecode. The file was never written, so each attempt
  // fails.
  EXPECT_EQ(cache.openAttempts, 1u);
  // Every 32 ms in the first 256 ms, every 128 ms after.
  const struct { uint32_t totalMs; uint32_t attempts; } steps[] = {
      {8, 2}, {31, 2}, {32, 3}, {64, 4}, {250, 9}, {256, 10}, {383, 10}, {384, 11}, {511, 11}, {512, 12}};
  uint32_t total = 0;
  for (const auto& s : steps) {
    while (total < s.totalMs) {
      // Steps of 1 ms land on every boundary, so 383 and 384 can be told apart.
      TextUpdate(1);
      ++total;
    }
    EXPECT_EQ(cache.openAttempts, s.attempts) << s.totalMs;
  }
  // Twelve attempts lead to one download request, and the decode stays pending without a result.
  EXPECT_EQ(g_downloads, std::vector<uint32_t>{4242});
  EXPECT_EQ(g_results.count(1), 0u);
}

}  // namespace
