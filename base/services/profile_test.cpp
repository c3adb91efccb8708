/*
 * Tests drive profiles through their public calls: text, bytes or files go in, getters and
 * enumerators read them back, and the written form is parsed again to show that a round trip loses
 * nothing. Small helpers build marked UTF-16 text, decode the written bytes and read or write
 * files on disk, so a test can state its input and expected result as plain strings. Tests that
 * check messages share one global log list, which a scoped object clears and fills while it lives.
 * File tests work in the current folder under fixed names and delete most of what they create, so
 * two runs in the same folder at once would disturb each other.
 */
#include "base/services/profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"

namespace {

// Severity and text of each message since the last LogCapture was made. It is global because the
// sink is a plain function with no context argument.
std::vector<std::pair<int, std::wstring>> g_log;
void Sink(int severity, const wchar_t* text) { g_log.push_back({severity, text}); }

// Counts start at the line where the object is declared, not at the start of the test, so setup
// above it stays out of the list. The destructor unregisters the sink even when a failed ASSERT
// leaves the test early.
struct LogCapture {
  LogCapture() {
    g_log.clear();
    LogSinkRegister(Sink);
  }
  ~LogCapture() { LogSinkUnregister(Sink); }
};

// Text as a profile file holds it: UTF-16 with the mark.
bool Add(HProfile p, const std::wstring& text) {
  // ProfileAddText refuses text without the mark. The size passed on includes the mark but not the
  // terminating zero.
  std::wstring t = L"\xFEFF" + text;
  return ProfileAddText(p, (unsigned)t.size(), t.c_str());
}

std::wstring Get(HProfile p, const wchar_t* section, const wchar_t* key, unsigned index = 0) {
  return ProfileGetString(p, section, key, L"<none>", index);
}

// The mark stays as the first character of the result, so expected strings start with \xFEFF.
std::wstring Written(HProfile p) {
  CArray<uint8_t> out;
  ProfileWrite(p, &out);
  std::wstring s;
  // Bytes pair up low byte first, so FF FE becomes U+FEFF. Testing i + 1 keeps the second read
  // inside the array and skips the loop when nothing was written.
  for (uint32_t i = 0; i + 1 < out.Count(); i += 2)
    s += (wchar_t)(out[i] | (out[i + 1] << 8));
  return s;
}

// The caller owns the returned profile and still owns p. The check is an EXPECT because ASSERT
// macros return without a value and cannot stand in a function that returns one.
HProfile Reload(HProfile p) {
  CArray<uint8_t> out;
  ProfileWrite(p, &out);
  HProfile q = ProfileCreate();
  EXPECT_TRUE(ProfileAddBytes(q, out.Count(), out.Ptr()));
  return q;
}

using Bytes = std::vector<uint8_t>;

// A full path in the current folder, with no file there yet.
std::wstring TempPath(const char* name) {
  char cwd[512];
#ifdef _WIN32
  _getcwd(cwd, sizeof(cwd));
  const char* sep = "\\";
#else
  // A failed getcwd leaves the buffer undefined, so it is made an empty string before it is joined
  // to the name.
  if (!getcwd(cwd, sizeof(cwd)))
    cwd[0] = 0;
  const char* sep = "/";
#endif
  std::string path = std::string(cwd) + sep + name;
  // Clears what an earlier, interrupted run may have left. The result is ignored because normally
  // there is nothing to remove.
  remove(path.c_str());
  // Each byte becomes one wide character with no decoding. Narrow cuts it back to the same byte,
  // so both forms name the same file.
  return std::wstring(path.begin(), path.end());
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// A missing file and an empty one both give an empty result; a test that must tell them apart
// needs a further check.
Bytes ReadDisk(const std::wstring& path) {
  Bytes out;
  if (FILE* f = fopen(Narrow(path).c_str(), "rb")) {
    // The variable is an int so that EOF differs from the byte 0xFF, which is the first byte of a
    // little-endian file.
    for (int c; (c = fgetc(f)) != EOF;)
      out.push_back((uint8_t)c);
    fclose(f);
  }
  return out;
}

void WriteDisk(const std::wstring& path, const Bytes& bytes) {
  FILE* f = fopen(Narrow(path).c_str(), "wb");
  // A failure here returns from this helper only; the calling test goes on.
  ASSERT_TRUE(f);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// UTF-16 with a byte-order mark in either byte order.
Bytes Utf16(const std::wstring& text, bool bigEndian) {
  // The mark is added here, so callers pass text without it. U+4E2D becomes 2D 4E in little-endian
  // order and 4E 2D in big-endian.
  Bytes out;
  for (wchar_t c : L"\xFEFF" + text) {
    uint8_t lo = (uint8_t)c, hi = (uint8_t)((unsigned)c >> 8);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
  return out;
}

std::vector<std::wstring> Keys(HProfile p, const wchar_t* section) {
  std::vector<std::wstring> keys;
  HProfKeyEnum e = ProfileKeyEnumCreate(p, section);
  while (const wchar_t* k = ProfileKeyEnumNext(e))
    keys.push_back(k);
  HandleClose(e);
  return keys;
}

}  // namespace

TEST(Profile, Syntax) {
  HProfile p = ProfileCreate();
  ASSERT_TRUE(Add(p,
      L"top = 1\r\n"
      L"[Main]\r\n"
      L"a = 1 , 2\r\n"
      L"q = \"x, y ; z \" , w\r\n"
      L"semi = ab;cd ;comment\r\n"
      L"list = a,,b,\r\n"
      L"bare\r\n"
      L"empty =\r\n"
      L"  inner  name  = v\r\n"
      L"multi = \"line1\r\nline2\"\r\n"
      L"; a comment line\r\n"
      L"[Second]next = 5\r\n"
      L"[ Spaced Name ]\r\n"
      L"[Open\r\n"
      L"last = end"));
  EXPECT_EQ(Get(p, L"", L"top"), L"1");
  EXPECT_EQ(Get(p, L"main", L"A"), L"1");
  EXPECT_EQ(Get(p, L"Main", L"a", 1), L"2");
  // Quotes keep the comma, the semicolon and the last blank as part of the value. The blanks
  // around the comma after the closing quote are dropped.
  EXPECT_EQ(Get(p, L"Main", L"q"), L"x, y ; z ");
  EXPECT_EQ(Get(p, L"Main", L"q", 1), L"w");
  // The first ";" follows a letter and is ordinary; the second follows a blank and starts the
  // comment.
  EXPECT_EQ(Get(p, L"Main", L"semi"), L"ab;cd");
  // The line "a,,b," holds four values: "a", empty, "b" and empty. The gap still takes index 1,
  // which puts "b" at index 2.
  EXPECT_EQ(Get(p, L"Main", L"list"), L"a");
  EXPECT_EQ(Get(p, L"Main", L"list", 1), L"<none>");  // empty gives the default
  EXPECT_EQ(Get(p, L"Main", L"list", 2), L"b");
  EXPECT_EQ(Get(p, L"Main", L"list", 3), L"<none>");
  // Blanks around the name are trimmed, but the two inside it are kept as they are.
  EXPECT_EQ(Get(p, L"Main", L"inner  name"), L"v");
  // The quoted value spans a CR LF in the source, and the CR is dropped.
  EXPECT_EQ(Get(p, L"Main", L"multi"), L"line1\nline2");
  // The key follows "]" on the same line, so a header does not use up the rest of its line.
  EXPECT_EQ(Get(p, L"Second", L"next"), L"5");
  // A header without "]" ends at the line break, and the last line needs no line break to count.
  EXPECT_EQ(Get(p, L"Open", L"last"), L"end");
  // A name without "=" and one with nothing after it both create a key, though neither has a value
  // to get.
  EXPECT_EQ(Keys(p, L"Main"), (std::vector<std::wstring>{L"a", L"q", L"semi", L"list", L"bare",
                                                         L"empty", L"inner  name", L"multi"}));
  std::vector<std::wstring> sections;
  HProfSectionEnum e = ProfileSectionEnumCreate(p);
  while (const wchar_t* s = ProfileSectionEnumNext(e))
    sections.push_back(s);
  HandleClose(e);
  // Unlike key names, section names keep their outer blanks.
  EXPECT_EQ(sections, (std::vector<std::wstring>{L"", L"Main", L"Second", L" Spaced Name ", L"Open"}));
  EXPECT_TRUE(Keys(p, L"Absent").empty());
  HandleClose(p);
}

TEST(Profile, WrittenForm) {
  HProfile p = ProfileCreate();
  Add(p, L"k=1\r\n[S]\r\nv = a , b\r\nn=\r\n");
  // The unnamed section gets an explicit "[]" header, and a blank line ends each section. Blanks
  // around "=" and "," are not kept, while the valueless key n is still written.
  EXPECT_EQ(Written(p), L"\xFEFF[]\r\nk=1\r\n\r\n[S]\r\nv=a,b\r\nn=\r\n\r\n");
  HandleClose(p);
}

TEST(Profile, LayeringAndCaseOfNames) {
  HProfile p = ProfileCreate();
  Add(p, L"[Sec]\nkey = a, b, c\nother = 1\n");
  Add(p, L"[SEC]\nKEY = x\nnew = 2\n");
  // The second text gives one value for the key, so it replaces index 0 and leaves "b" and "c" of
  // the first text in place.
  EXPECT_EQ(Get(p, L"sec", L"key", 0), L"x");
  EXPECT_EQ(Get(p, L"sec", L"key", 1), L"b");
  EXPECT_EQ(Get(p, L"sec", L"key", 2), L"c");
  EXPECT_EQ(Get(p, L"sec", L"other"), L"1");
  EXPECT_EQ(Get(p, L"sec", L"new"), L"2");
  HProfSectionEnum e = ProfileSectionEnumCreate(p);
  // The unnamed section comes first even though neither text has a key outside a header.
  ProfileSectionEnumNext(e);  // ""
  EXPECT_STREQ(ProfileSectionEnumNext(e), L"Sec");  // named as first seen
  EXPECT_EQ(ProfileSectionEnumNext(e), nullptr);
  // The enumerator keeps the profile alive.
  HandleClose(p);
  EXPECT_EQ(ProfileSectionEnumNext(e), nullptr);
  HandleClose(e);
}

// Enough keys and sections that the tables grow many times: every name is
// found in any case, the order stays that of insertion, and an enumerator
// that reached its end goes on with names added later.
TEST(Profile, ManyNamesKeepOrderAndAreFoundInAnyCase) {
  constexpr unsigned N = 3000;
  // Building a wstring from null is undefined, so an early end of the enumeration is turned into a
  // visible mismatch.
  auto str = [](const wchar_t* s) { return std::wstring(s ? s : L"<none>"); };
  HProfile p = ProfileCreate();
  std::wstring text;
  for (unsigned i = 0; i < N; ++i)
    text += L"Key" + std::to_wstring(i) + L" = " + std::to_wstring(i) + L"\n";
  for (unsigned i = 0; i < N; ++i) {
    const std::wstring n = std::to_wstring(i);
    // The third line differs from the first only in case, so it must overwrite "old" rather than
    // add a key. Section 9 therefore ends up with two keys, k and KEY9.
    text += L"[Sec" + n + L"]\nk = old\nKEY" + n + L" = x\nK = " + n + L"\n";
  }
  ASSERT_TRUE(Add(p, text));
  std::vector<std::wstring> keys = Keys(p, L"");
  // Stops the test on a wrong count, since the loop below indexes keys up to N.
  ASSERT_EQ(N, keys.size());
  for (unsigned i = 0; i < N; ++i) {
    const std::wstring n = std::to_wstring(i);
    EXPECT_EQ(keys[i], L"Key" + n);
    EXPECT_EQ(Get(p, L"", (L"kEy" + n).c_str()), n);
    EXPECT_EQ(Get(p, (L"SEC" + n).c_str(), L"k"), n) << i;  // the K line found the k key
    EXPECT_EQ(Get(p, (L"sec" + n).c_str(), (L"key" + n).c_str()), L"x");
  }
  EXPECT_EQ(Keys(p, L"Sec9"), (std::vector<std::wstring>{L"k", L"KEY9"}));
  HProfSectionEnum sections = ProfileSectionEnumCreate(p);
  EXPECT_EQ(str(ProfileSectionEnumNext(sections)), L"");
  for (unsigned i = 0; i < N; ++i)
    ASSERT_EQ(str(ProfileSectionEnumNext(sections)), L"Sec" + std::to_wstring(i));
  EXPECT_EQ(ProfileSectionEnumNext(sections), nullptr);
  HProfKeyEnum seven = ProfileKeyEnumCreate(p, L"sec7");
  EXPECT_EQ(str(ProfileKeyEnumNext(seven)), L"k");
  EXPECT_EQ(str(ProfileKeyEnumNext(seven)), L"KEY7");
  EXPECT_EQ(ProfileKeyEnumNext(seven), nullptr);
  // Naming Sec7 again reopens the existing section, so the section enumerator gains one name,
  // Later, and the key enumerator gains "more".
  ASSERT_TRUE(Add(p, L"[Later]\n[Sec7]\nmore = 1\n"));
  EXPECT_EQ(str(ProfileSectionEnumNext(sections)), L"Later");
  EXPECT_EQ(str(ProfileKeyEnumNext(seven)), L"more");
  EXPECT_EQ(ProfileKeyEnumNext(seven), nullptr);
  HandleClose(seven);
  HandleClose(sections);
  HandleClose(p);
}

TEST(Profile, Encodings) {
  // Narrow text, little- and big-endian UTF-16.
  const char narrow[] = "[A]\r\nk = caf\xE9\r\n";
  std::wstring wide = L"[A]\r\nk = \x4E2D\x6587\r\n";
  std::vector<uint8_t> le = {0xFF, 0xFE}, be = {0xFE, 0xFF};
  for (wchar_t c : wide) {
    le.push_back((uint8_t)c);
    le.push_back((uint8_t)(c >> 8));
    be.push_back((uint8_t)(c >> 8));
    be.push_back((uint8_t)c);
  }
  HProfile p = ProfileCreate();
  // The size leaves out the terminating zero, which would otherwise be parsed as a character. The
  // byte E9 is widened to U+00E9.
  ASSERT_TRUE(ProfileAddBytes(p, sizeof(narrow) - 1, narrow));
  EXPECT_EQ(Get(p, L"A", L"k"), L"caf\xE9");
  HProfile q = ProfileCreate();
  ASSERT_TRUE(ProfileAddBytes(q, le.size(), le.data()));
  EXPECT_EQ(Get(q, L"A", L"k"), L"\x4E2D\x6587");
  HProfile r = ProfileCreate();
  ASSERT_TRUE(ProfileAddBytes(r, be.size(), be.data()));
  EXPECT_EQ(Get(r, L"A", L"k"), L"\x4E2D\x6587");
  // UTF-16 text without the mark is refused.
  LogCapture log;
  std::wstring noMark = L"[A]\nk=1";
  EXPECT_FALSE(ProfileAddText(r, (unsigned)noMark.size(), noMark.c_str()));
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0].first, 2);
  EXPECT_NE(g_log[0].second.find(L"Profile: Invalid unicode file"), std::wstring::npos);
  HandleClose(p);
  HandleClose(q);
  HandleClose(r);
}

TEST(Profile, TypedGetters) {
  HProfile p = ProfileCreate();
  Add(p, L"[N]\nhex = 0x1F\noct = 010\nneg = -12\nf = 2.5\ntail = 12abc\nbad = abc\nsp = 7 \t\n");
  LogCapture log;
  EXPECT_EQ(ProfileGetUnsigned(p, L"N", L"hex", 9), 31u);
  EXPECT_EQ(ProfileGetUnsigned(p, L"N", L"oct", 9), 8u);
  EXPECT_EQ(ProfileGetInt(p, L"N", L"neg", 9), -12);
  EXPECT_EQ(ProfileGetFloat(p, L"N", L"f", 9), 2.5f);
  // The value is followed by a blank and a tab, which must not count as trailing characters; the
  // empty log below confirms it.
  EXPECT_EQ(ProfileGetUnsigned(p, L"N", L"sp", 9), 7u);
  EXPECT_EQ(ProfileGetUnsigned(p, L"N", L"absent", 9), 9u);
  // Covers the absent key too: falling back to the default for a missing value is silent.
  EXPECT_TRUE(g_log.empty());
  // The leading 12 is used and logged with severity 1. The value "abc" below has no leading
  // number, so it gives the default with severity 2.
  EXPECT_EQ(ProfileGetUnsigned(p, L"N", L"tail", 9), 12u);
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0].first, 1);
  EXPECT_EQ(g_log[0].second,
            L"The profile string [N]:tail:'12abc' contains trailing non-whitespace characters.");
  EXPECT_EQ(ProfileGetInt(p, L"N", L"bad", -3), -3);
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_log[1].first, 2);
  EXPECT_EQ(g_log[1].second, L"The profile string [N]:bad:'abc' is not a valid integer.");
  EXPECT_EQ(ProfileGetFloat(p, L"N", L"bad", 1.5f), 1.5f);
  EXPECT_EQ(g_log.back().second, L"The profile string [N]:bad:'abc' is not a valid float.");
  // The number is above the int32_t maximum, so it shows that the value is written as unsigned.
  // Storing at index 2 leaves index 0 empty, which reads as the default.
  ProfileSetUnsigned(p, L"N", L"u", 4000000000u, 2);
  EXPECT_EQ(Get(p, L"N", L"u", 2), L"4000000000");
  EXPECT_EQ(Get(p, L"N", L"u", 0), L"<none>");
  HandleClose(p);
}

TEST(Profile, ValuesThatNeedQuotesSurviveSaveAndReload) {
  HProfile p = ProfileCreate();
  const wchar_t* values[] = {L"a,b", L" lead", L"trail ", L"x ;y", L"x;y", L"line\nfeed",
                             L"\t", L"", L"plain", L"[notasection]", L"a=b", L"=",
                             L"\x4E2D,\x00E9", std::wstring(5000, L'z').c_str()};
  std::wstring longValue(5000, L'z');
  // Index 13 is the last entry of the table. The string it points to must outlive both loops, and
  // the index must move if entries are added before it.
  values[13] = longValue.c_str();
  // All values go into one key at successive indexes, so a value written with missing quotes would
  // also shift those after it.
  for (unsigned i = 0; i < arrsize(values); ++i)
    ASSERT_TRUE(ProfileSetString(p, L"S", L"k", values[i], i));
  ASSERT_TRUE(ProfileSetString(p, L"", L"key with  spaces", L"v"));
  // Names follow looser rules than values: a double quote is allowed in a key name, and "]" and
  // line breaks are what a section name must avoid.
  ASSERT_TRUE(ProfileSetString(p, L" odd ; name ", L"k\"q", L"v"));
  HProfile q = Reload(p);
  for (unsigned i = 0; i < arrsize(values); ++i)
    EXPECT_EQ(Get(q, L"S", L"k", i), values[i][0] ? values[i] : L"<none>") << i;
  EXPECT_EQ(Get(q, L"", L"key with  spaces"), L"v");
  EXPECT_EQ(Get(q, L" odd ; name ", L"k\"q"), L"v");
  HProfile r = Reload(q);
  // Compares two generations of reloaded profiles, which shows that the written form has settled.
  EXPECT_EQ(Written(r), Written(q));
  HandleClose(r);
  HandleClose(p);
  HandleClose(q);
}

TEST(Profile, RandomNamesAndValuesSurviveSaveAndReload) {
  // Holds the syntax characters, including the double quote and carriage return that values may
  // not contain, so some stores are refused.
  const wchar_t alphabet[] = L"ab Z09,;\"=[]\t\n\r\x00E9\x4E2D\xFEFF";
  // The fixed seed makes a failure repeatable.
  std::mt19937 rng(142);
  auto randomText = [&](unsigned maxLen) {
    std::wstring s;
    // Length runs from 0 to maxLen, so empty names and values occur. Subtracting 1 from the array
    // size keeps the terminating zero out of the choice.
    for (unsigned i = 0, n = rng() % (maxLen + 1); i < n; ++i)
      s += alphabet[rng() % (arrsize(alphabet) - 1)];
    return s;
  };
  HProfile p = ProfileCreate();
  std::vector<std::tuple<std::wstring, std::wstring, unsigned, std::wstring>> stored;
  LogCapture log;
  for (int i = 0; i < 2000; ++i) {
    std::wstring s = randomText(6), k = randomText(6), v = randomText(10);
    unsigned index = rng() % 4;
    if (ProfileSetString(p, s.c_str(), k.c_str(), v.c_str(), index))
      stored.push_back({s, k, index, v});
  }
  // Guards against a run in which nearly everything was refused and the loop below would check
  // almost nothing.
  EXPECT_GT(stored.size(), 100u);
  HProfile q = Reload(p);
  for (auto& [s, k, index, v] : stored) {
    // A later store under the same names (ignoring case) wins.
    std::wstring want = Get(p, s.c_str(), k.c_str(), index);
    EXPECT_EQ(Get(q, s.c_str(), k.c_str(), index), want);
  }
  // Every refusal was logged; nothing was lost in writing.
  for (auto& entry : g_log)
    EXPECT_NE(entry.second.find(L"cannot be stored"), std::wstring::npos);
  HProfile r = Reload(q);
  EXPECT_EQ(Written(r), Written(q));
  HandleClose(r);
  HandleClose(p);
  HandleClose(q);
}

TEST(Profile, InexpressibleNamesAndValuesAreRefused) {
  HProfile p = ProfileCreate();
  LogCapture log;
  EXPECT_FALSE(ProfileSetString(p, L"a]b", L"k", L"v"));
  EXPECT_FALSE(ProfileSetString(p, L"a\nb", L"k", L"v"));
  EXPECT_FALSE(ProfileSetString(p, L"S", L"k=1", L"v"));
  EXPECT_FALSE(ProfileSetString(p, L"S", L" k", L"v"));
  EXPECT_FALSE(ProfileSetString(p, L"S", L"k ", L"v"));
  EXPECT_FALSE(ProfileSetString(p, L"S", L"[k", L"v"));
  EXPECT_FALSE(ProfileSetString(p, L"S", L";k", L"v"));
  EXPECT_FALSE(ProfileSetString(p, L"S", L"k ;x", L"v"));
  // U+FEFF counts as a blank here, so the ";" after it would start a comment when read back.
  EXPECT_FALSE(ProfileSetString(p, L"S", L"k\xFEFF;x", L"v"));
  EXPECT_FALSE(ProfileSetString(p, L"S", L"k", L"say \"hi\""));
  EXPECT_FALSE(ProfileSetString(p, L"S", L"k", L"a\rb"));
  // One message for each of the eleven refusals above.
  EXPECT_EQ(g_log.size(), 11u);
  EXPECT_EQ(Keys(p, L"S").size(), 0u);
  // Here ";" follows a letter, so it cannot start a comment and the name is accepted.
  EXPECT_TRUE(ProfileSetString(p, L"S", L"k;x", L"v"));
  // The death test runs the call in a child process, so p stays usable here. The pattern is the
  // name of the null parameter.
  EXPECT_DEATH(ProfileSetString(p, L"S", nullptr, L"v"), "keyStr");
  EXPECT_DEATH(ProfileGetString(p, nullptr, L"k", L""), "sectionStr");
  HandleClose(p);
}

TEST(ProfileFile, FilesLayerInOrderInEveryEncoding) {
  std::wstring ansi = TempPath("profile_test_ansi.ini"), le = TempPath("profile_test_le.ini"),
               be = TempPath("profile_test_be.ini");
  const char narrow[] = "[Sec]\r\nkey = a, b, c\r\nname = caf\xE9\r\n";
  WriteDisk(ansi, Bytes(narrow, narrow + sizeof(narrow) - 1));
  WriteDisk(le, Utf16(L"[SEC]\r\nKEY = x\r\nwide = \x4E2D\x6587\r\n", false));
  WriteDisk(be, Utf16(L"[sec]\r\nkey = x, y\r\nbig = \x00E9\x4E2D\r\n", true));
  HProfile p = ProfileCreate();
  EXPECT_TRUE(ProfileAddFile(p, ansi.c_str()));
  EXPECT_TRUE(ProfileAddFile(p, le.c_str()));
  // A file that does not open is refused at once and leaves the queue as it was; the files on
  // either side still load.
  EXPECT_FALSE(ProfileAddFile(p, TempPath("profile_test_absent.ini").c_str()));
  EXPECT_TRUE(ProfileAddFile(p, be.c_str()));
  // The three files layer by index: "a, b, c", then "x", then "x, y", which leaves x, y, c.
  EXPECT_EQ(Get(p, L"Sec", L"key", 0), L"x");
  EXPECT_EQ(Get(p, L"Sec", L"key", 1), L"y");
  EXPECT_EQ(Get(p, L"Sec", L"key", 2), L"c");
  EXPECT_EQ(Get(p, L"Sec", L"name"), L"caf\xE9");
  EXPECT_EQ(Get(p, L"Sec", L"wide"), L"\x4E2D\x6587");
  EXPECT_EQ(Get(p, L"Sec", L"big"), L"\x00E9\x4E2D");
  // A file added later is read at the next use, after what came before.
  WriteDisk(le, Utf16(L"[Sec]\r\nname = later\r\n", false));
  EXPECT_TRUE(ProfileAddFile(p, le.c_str()));
  EXPECT_EQ(Get(p, L"Sec", L"name"), L"later");
  HandleClose(p);

  // Releasing a profile closes the files it has not read: they can be deleted.
  HProfile q = ProfileCreate();
  ASSERT_TRUE(ProfileAddFile(q, ansi.c_str()));
  ASSERT_TRUE(ProfileAddFile(q, be.c_str()));
  HandleClose(q);
  for (const std::wstring* path : {&ansi, &le, &be})
    EXPECT_TRUE(FileDeletePath(path->c_str(), nullptr));
}

TEST(ProfileFile, ArbitraryValuesSurviveSaveAndReload) {
  // Values of every kind, stored over a profile that was read from an ANSI
  // file and saved back to the same path while still queued.
  std::wstring path = TempPath("profile_test_save.ini");
  const char narrow[] = "[Old]\r\nkeep = \xE9t\xE9\r\n";
  WriteDisk(path, Bytes(narrow, narrow + sizeof(narrow) - 1));
  // Leaves out the double quote and the carriage return, so each store must succeed. The lone
  // surrogate D800 and FFFF check that code units pass through without being validated or
  // replaced.
  const wchar_t alphabet[] = L"ab Z09,;=[]\t\n\x00E9\x4E2D\xFEFF\xD800\xFFFF";
  std::mt19937 rng(7);
  std::vector<std::wstring> values;
  for (int i = 0; i < 300; ++i) {
    std::wstring v;
    for (unsigned n = rng() % 12; n; --n)
      v += alphabet[rng() % (arrsize(alphabet) - 1)];
    values.push_back(v);
  }
  values.push_back(std::wstring(6000, L'q'));
  HProfile p = ProfileCreate();
  ASSERT_TRUE(ProfileAddFile(p, path.c_str()));
  for (unsigned i = 0; i < values.size(); ++i)
    ASSERT_TRUE(ProfileSetString(p, L"New", L"k", values[i].c_str(), i));
  // The target is also the file that was queued, so its old content must be read before it is
  // overwritten. The check of "keep" below would fail otherwise.
  ASSERT_TRUE(ProfileSave(p, path.c_str()));
  HProfile q = ProfileCreate();
  ASSERT_TRUE(ProfileAddFile(q, path.c_str()));
  EXPECT_EQ(Get(q, L"Old", L"keep"), L"\xE9t\xE9");
  for (unsigned i = 0; i < values.size(); ++i)
    EXPECT_EQ(Get(q, L"New", L"k", i), values[i].empty() ? L"<none>" : values[i]) << i;
  EXPECT_EQ(Written(q), Written(p));
  // Saving a smaller profile over it leaves no tail of the larger file.
  HProfile r = ProfileCreate();
  ProfileSetString(r, L"S", L"k", L"v");
  ASSERT_TRUE(ProfileSave(r, path.c_str()));
  // The written form already starts with the mark and Utf16 adds its own, so the first character
  // is cut off.
  EXPECT_EQ(ReadDisk(path), Utf16(Written(r).substr(1), false));
  HandleClose(r);
  HandleClose(q);
  HandleClose(p);
  EXPECT_TRUE(FileDeletePath(path.c_str(), nullptr));
}

TEST(ProfileFile, ArchiveFileNames) {
  std::wstring archivePath = TempPath("profile_test_archive.dat");
  // TempPath has removed any earlier archive, so this open must create one.
  HArchive archive = ArchiveFileOpen(archivePath.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  ASSERT_TRUE(archive);
  // The profile calls take a name and no archive handle, so the archive has to be made the default
  // before they can find the name.
  FileSetDefaultArchive(archive);
  wchar_t name[4];
  FileIdStreamToName(77, 1, name);
  HProfile p = ProfileCreate();
  // Nothing is stored under the name yet. The save below creates it, and the same call then
  // succeeds.
  EXPECT_FALSE(ProfileAddFile(p, name));
  ProfileSetString(p, L"Prefs", L"k", L"a,b");
  ASSERT_TRUE(ProfileSave(p, name));
  HProfile q = ProfileCreate();
  ASSERT_TRUE(ProfileAddFile(q, name));
  EXPECT_EQ(Get(q, L"Prefs", L"k"), L"a,b");
  HandleClose(q);
  HandleClose(p);
  // Closed last, after both profiles that used it are released.
  FileClose(archive);
}

TEST(ProfileFile, FailedSaveReportsFalseAndKeepsTheOldFile) {
  HProfile p = ProfileCreate();
  // At two bytes per character the value alone takes 16000 bytes, far over the 4096-byte limit set
  // below, so the write must fail part-way.
  ProfileSetString(p, L"S", L"k", std::wstring(8000, L'v').c_str());
  // No such folder: nothing is written.
  LogCapture log;
  std::wstring missing = TempPath("profile_test_no_folder");
#ifdef _WIN32
  missing += L"\\x.ini";
#else
  missing += L"/x.ini";
#endif
  EXPECT_FALSE(ProfileSave(p, missing.c_str()));
  EXPECT_FALSE(g_log.empty());
#ifndef _WIN32
  // The disk refuses the write part-way: the file keeps what it held, and a
  // file the save created is not left behind.
  std::wstring path = TempPath("profile_test_limit.ini");
  Bytes old = Utf16(L"[S]\r\nk=old\r\n", false);
  WriteDisk(path, old);
  std::wstring fresh = TempPath("profile_test_limit_new.ini");
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit limit = saved;
  // Lowers only the soft limit; the hard limit stays, so the process may raise it again
  // afterwards.
  limit.rlim_cur = 4096;
  // By default this signal ends the process. When it is ignored, the write fails with an error
  // that the save can report.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  // Results are kept and checked after the limit is lifted, because the limit applies to the whole
  // process, including a test log written to a file.
  bool savedOld = ProfileSave(p, path.c_str());
  bool savedFresh = ProfileSave(p, fresh.c_str());
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(savedOld);
  EXPECT_FALSE(savedFresh);
  EXPECT_EQ(ReadDisk(path), old);
  EXPECT_TRUE(ReadDisk(fresh).empty());
  // The empty read above would also fit an empty file; the failed delete shows that no file
  // exists.
  EXPECT_FALSE(FileDeletePath(fresh.c_str(), nullptr));
  EXPECT_TRUE(FileDeletePath(path.c_str(), nullptr));
#endif
  HandleClose(p);
}

TEST(Profile, HandlesAreChecked) {
  HProfile p = ProfileCreate();
  // An enumerator can be made for a section that was never stored.
  HProfKeyEnum keys = ProfileKeyEnumCreate(p, L"S");
  EXPECT_DEATH(ProfileSectionEnumNext(keys), "keys");
  // A tagged handle of another kind is refused.
  HandleRec* tagged = HandleCreate(HandleGetObject(p, 0), "HFile", HandleKey("file"));
  EXPECT_DEATH(ProfileGetString(tagged, L"S", L"k", L""), "accessKey");
  HandleClose(tagged);
  EXPECT_DEATH(ProfileGetString(nullptr, L"S", L"k", L""), "profile");
  HandleClose(keys);
  HandleClose(p);
}
