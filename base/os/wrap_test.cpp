// Line breaking of launcher text with a fixed-width measure.
#include <gtest/gtest.h>

#include <string>

#include "base/os/window.h"

namespace {

// Every byte is one unit wide; bytes 0x81..0x9F lead a double-byte character.
class CFixedMeasure : public COsTextMeasure {
 public:
  explicit CFixedMeasure(unsigned width) : m_width(width) {}
  unsigned Fit(const char*, unsigned count) override { return count < m_width ? count : m_width; }
  bool IsLead(unsigned char byte) override { return byte >= 0x81 && byte <= 0x9F; }

 private:
  unsigned m_width;
};

}  // namespace

TEST(LauncherText, Wrapping) {
  const struct {
    const char* text;
    unsigned width;
    bool wrap, spaceBreaks;
    const char* line;
    const char* rest;
  } cases[] = {
      {"hello world foo", 8, true, true, "hello ", "world foo"},
      {"abc defgh", 5, true, true, "abc ", "defgh"},
      {"abcdefghij", 4, true, true, "abcd", "efghij"},       // one long word
      {"abc    def", 5, true, true, "abc  ", "def"},          // spaces after the cut skipped
      {" abcdef", 4, true, true, " abc", "def"},             // a leading space is no break
      {"a bcdef", 2, true, true, "a ", "bcdef"},              // no move within two characters
      {"hello world", 8, true, false, "hello wo", "rld"},    // East Asian: cut where it fits
      {"abc", 10, true, true, "abc", ""},
      {"ab cd\nnext", 20, true, true, "ab cd", "next"},
      {"ab  \n  cd", 20, false, true, "ab  ", "  cd"},
      {"abc", 0, true, true, "a", "bc"},                     // zero width: one character anyway
      {"\x82\xa0\x82\xa2", 3, true, true, "\x82\xa0", "\x82\xa2"},
      {"\x82\xa0\x82\xa2", 0, true, true, "\x82\xa0", "\x82\xa2"},
      {"", 0, true, true, "", ""},
      {"\nx", 0, true, true, "", "x"},
  };
  for (const auto& c : cases) {
    CFixedMeasure measure(c.width);
    const char* rest = nullptr;
    unsigned bytes = OsWrapLine(c.text, c.wrap, c.spaceBreaks, &measure, &rest);
    EXPECT_EQ(c.line, std::string(c.text, bytes)) << c.text << " " << c.width;
    EXPECT_STREQ(c.rest, rest) << c.text << " " << c.width;
  }
}

TEST(LauncherText, EveryTextEndsWhateverTheWidth) {
  const char* text = "one two  three\nfour \x82\xa0\x82\xa2 five";
  for (unsigned width = 0; width < 12; ++width) {
    CFixedMeasure measure(width);
    const char* at = text;
    unsigned lines = 0;
    while (*at) {
      const char* rest;
      OsWrapLine(at, true, true, &measure, &rest);
      ASSERT_GT(rest, at) << width;
      at = rest;
      ASSERT_LT(++lines, 64u);
    }
  }
}
