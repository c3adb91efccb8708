/*
 * Builds a picture control from each of the four download pictures and checks that it decompresses
 * to blocks of the expected size.
 */
#include "ov/download/dnpictures.h"

#include <gtest/gtest.h>

namespace {

TEST(DnPictures, EachDecompressesToItsBlocks) {
  struct Case {
    const DnPictureDesc* picture;
    uint32_t width, height;
  } cases[] = {{&kDnPictureLogo, 460, 136},
               {&kDnPictureFolder, 16, 16},
               {&kDnPictureBand, 512, 84},
               {&kDnPictureEmblem, 80, 64}};
  for (const Case& c : cases) {
    CDnPicture control(0, {0, 0, 512, 360}, *c.picture, DN_PICTURE_COPY);
    ASSERT_NE(nullptr, control.m_blocks) << c.width;
    EXPECT_EQ(c.width, control.m_pictureWidth);
    EXPECT_EQ(c.height, control.m_pictureHeight);
    // Fails for a picture whose stored form is no smaller than its pixels.
    EXPECT_LT(c.picture->compressedBytes, c.picture->decompressedBytes);
  }
}

}  // namespace
