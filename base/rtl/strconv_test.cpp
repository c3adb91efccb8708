#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/str.h"

namespace {

struct Utf8Block {
  uint32_t bytes;
  uint32_t fnv;
};

const Utf8Block s_utf8Blocks[256] = {
#include "base/rtl/testdata/utf8_table.inc"
};

uint32_t Fnv1a(const std::string& data) {
  uint32_t h = 0x811C9DC5;
  for (unsigned char b : data)
    h = (h ^ b) * 0x01000193;
  return h;
}

}  // namespace

// Every code unit against the encodings of an independent codec, and back.
TEST(StrUtf8, AllCodeUnits) {
  for (uint32_t block = 0; block < 256; ++block) {
    std::string data;
    for (uint32_t u = block * 256; u < block * 256 + 256; ++u) {
      if (!u) {
        data.push_back(0);
        continue;
      }
      wchar_t unit[2] = {(wchar_t)u, 0};
      char bytes[8];
      unsigned n = StrToUtf8(bytes, unit, sizeof(bytes));
      ASSERT_EQ(StrUtf8Bytes(unit), n + 1) << u;
      data.append(bytes, n);
      wchar_t back[4];
      ASSERT_EQ(StrFromUtf8(back, bytes, 4), 1u) << u;
      ASSERT_EQ((uint32_t)back[0], u);
    }
    ASSERT_EQ(data.size(), s_utf8Blocks[block].bytes) << "block " << block;
    ASSERT_EQ(Fnv1a(data), s_utf8Blocks[block].fnv) << "block " << block;
  }
}

TEST(StrUtf8, ToUtf8Room) {
  struct Case { const wchar_t* text; unsigned bytes; unsigned result; const char* want; } cases[] = {
    {L"\x20AC", 8, 3, "\xE2\x82\xAC"},
    {L"a\x20AC", 4, 1, "a"},          // a three-byte sequence does not fit in the two left
    {L"a\x20AC", 5, 4, "a\xE2\x82\xAC"},
    {L"\xE9\xE9", 4, 2, "\xC3\xA9"},
    {L"abc", 1, 0, ""},
    {L"\xD83D\xDE00", 8, 6, "\xED\xA0\xBD\xED\xB8\x80"},  // surrogate halves one by one
  };
  for (const Case& c : cases) {
    char out[16];
    memset(out, 'x', sizeof(out));
    EXPECT_EQ(StrToUtf8(out, c.text, c.bytes), c.result);
    EXPECT_STREQ(out, c.want);
  }
  char untouched = 'x';
  EXPECT_EQ(StrToUtf8(&untouched, L"abc", 0), 0u);
  EXPECT_EQ(untouched, 'x');
  EXPECT_EQ(StrUtf8Bytes(L"a\xE9\x20AC", 2), 4u);
  EXPECT_EQ(StrUtf8Bytes(L"abc", 0), 1u);
}

TEST(StrUtf8, FromUtf8Malformed) {
  struct Case { const char* text; unsigned size; std::vector<uint32_t> want; } cases[] = {
    {"A\xC3", 16, {'A'}},                       // cut off by the terminator
    {"\xE2\x82", 16, {}},
    {"\x80x", 16, {'x'}},                       // continuation byte at a sequence start
    {"\xF0\x9F\x98\x80!", 16, {'!'}},           // four-byte forms are skipped
    {"\xC3\xA9\xE2\x82\xAC", 16, {0xE9, 0x20AC}},
    {"\xC3" "A", 16, {0x03}},                   // a non-continuation byte adds no bits
    {"abc", 3, {'a', 'b'}},
    {"abc", 1, {}},
  };
  for (const Case& c : cases) {
    // An exact-size copy so that a read past the terminator is caught.
    std::vector<char> text(c.text, c.text + strlen(c.text) + 1);
    wchar_t out[16];
    unsigned n = StrFromUtf8(out, text.data(), c.size);
    ASSERT_EQ(n, c.want.size()) << c.text;
    for (unsigned i = 0; i < n; ++i)
      EXPECT_EQ((uint32_t)out[i], c.want[i]) << c.text;
    EXPECT_EQ(out[n], 0);
  }
}
