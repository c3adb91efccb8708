/*
 * Draws controls on a small in-memory surface and checks the pixels and text calls that come out.
 * Host stands in for the alert window: it lends its pixel buffer and records each text line, while
 * its other overrides return fixed values or do nothing.
 */
#include "ov/download/dnctl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/compress/cmp.h"

namespace {

struct Host : CAlertHost {
  // 64 x 32 pixels of three bytes, all 0x40, so any drawn pixel of another colour stands out.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(64 * 32 * 3, 0x40);
  std::vector<std::string> texts;
  AlertSurface Surface() override { return {bytes.data(), 64, 32, 64 * 3}; }
  void DrawLine(unsigned font, uint32_t argb, const AlertRect&, unsigned flags, const char* text,
                const char**) override {
    // Recorded as font/flags/colour:text in decimal, with the alpha byte masked off.
    texts.push_back(std::to_string(font) + "/" + std::to_string(flags) + "/" + std::to_string(argb & 0xFFFFFF) +
                    ":" + text);
  }
  int LineHeight(unsigned) override { return 15; }
  int LineSpacing(unsigned) override { return 0; }
  int TextWidth(unsigned, const char*) override { return 10; }
  void SetTimer(unsigned) override {}
  void KillTimer() override {}
  void MarkRepaint() override {}
  bool IsShiftDown() override { return false; }
  void Command(uint32_t) override {}
};

TEST(DnCtl, PercentBarShowsAtMostAHundredPercentInBold) {
  Host host;
  CDnPercentBar bar(2, {0, 0, 64, 20}, 0xFF112233, 0xFF445566);
  // Above 100 on purpose: the text must show the limited value.
  uint32_t value = 150;
  bar.SetData(&value, 4);
  bar.Draw(&host);
  ASSERT_EQ(1u, host.texts.size());
  EXPECT_EQ("1/5/" + std::to_string(0x445566) + ":100%", host.texts[0]);
}

TEST(DnCtl, TextButtonUsesFocusColourAndUnderlinesWhenHot) {
  Host host;
  CDnTextButton b(7, {0, 0, 64, 20}, 0xFF000001, 0xFF000002, 0x20, 0, "Browse");
  b.Draw(&host);
  b.m_flags |= ALERT_CTL_FOCUS | ALERT_CTL_HOT;
  b.Draw(&host);
  EXPECT_EQ("1/0/1:Browse", host.texts[0]);
  EXPECT_EQ("2/0/2:Browse", host.texts[1]);  // underlined wins over bold
  // Drawing and the added flags leave the constructor's 0x19 in the low five bits.
  EXPECT_EQ(0x19u, b.m_flags & 0x1F);
}

TEST(DnCtl, PictureIsDecompressedOnceAndRefusedWhenCorrupt) {
  // An 8 x 4 picture of two blocks, stored through the archive's coder.
  const uint8_t blocks[16] = {0x1f, 0, 0xe0, 0x07, 0, 0, 0, 0, 0xe0, 0x07, 0x1f, 0, 0x55, 0x55, 0x55, 0x55};
  std::vector<uint8_t> stored(64);
  uint32_t storedBytes = 0;
  // Compressed here rather than stored as bytes, so the test follows the coder; null and 0 mean no
  // delta.
  CmpCompress(stored.data(), &storedBytes, blocks, 16, nullptr, 0, 0);
  Host host;
  CDnPicture pic(0, {0, 0, 8, 4}, {8, 4, storedBytes, stored.data(), 16}, DN_PICTURE_COPY);
  pic.Draw(&host);
  // Block 0 index 0 is colour 0 (blue 0x1f): pixel (0,0) is pure blue.
  EXPECT_EQ(255, host.bytes[0]);
  EXPECT_EQ(0, host.bytes[1]);
  EXPECT_EQ(0, host.bytes[2]);

  Host other;
  std::vector<uint8_t> before = other.bytes;
  // 8 x 4 needs 16 bytes, so the claimed 24 is refused before anything is decompressed.
  CDnPicture wrongSize(0, {0, 0, 8, 4}, {8, 4, storedBytes, stored.data(), 24}, DN_PICTURE_COPY);
  wrongSize.Draw(&other);
  uint8_t junk[3] = {0xFF, 0xFF, 0xFF};
  // The claimed size is right this time, so the refusal has to come from the decompression of the
  // three bytes.
  CDnPicture corrupt(0, {0, 0, 8, 4}, {8, 4, 3, junk, 16}, DN_PICTURE_COPY);
  corrupt.Draw(&other);
  // Comparing the whole surface proves that neither picture touched a single pixel.
  EXPECT_EQ(before, other.bytes);
}

TEST(DnCtl, BarReadsItsValueFromItsData) {
  Host host;
  CDnBar bar(1, {0, 0, 64, 4}, 0xFF000000);
  bar.Draw(&host);  // no data: empty
  EXPECT_EQ(0x40, host.bytes[0]);
  uint32_t full = 5000;
  bar.SetData(&full, 4);
  bar.Draw(&host);
  // Byte 189 starts pixel 63, the last of the top row, so a 0 there shows that the black bar
  // reached the right edge.
  EXPECT_EQ(0, host.bytes[63 * 3]);
}

}  // namespace
