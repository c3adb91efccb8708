// The cloud alpha texture's DXT5 image, decoded by libsquish, equals
// numpy's pixels (testdata/gen_cloudalpha.py) within the format's error.
#include <gtest/gtest.h>
#include <squish.h>

#include <vector>

#include "engine/map/environment/env.h"
#include "cloudalpha.inc"

namespace {

TEST(EnvCloudAlpha, TheDxt5ImageIsTheReferenceWithinItsError) {
  GrDims   dims{};
  unsigned levels = 0;
  void*    image  = EnvCloudAlphaImage(kCloudHeights, kCloudW, kCloudD, kCloudAltitude, kCloudFade, &dims, &levels);
  ASSERT_EQ(kCloudWidth, dims.width);
  ASSERT_EQ(kCloudHeight, dims.height);
  EXPECT_EQ(6u, levels);  // 32 x 16 down to 1 x 1
  std::vector<uint8_t> rgba(4 * kCloudWidth * kCloudHeight);
  squish::DecompressImage(rgba.data(), (int)kCloudWidth, (int)kCloudHeight, *static_cast<void**>(image),
                          squish::kDxt5);
  GrImageFree(image);
  for (uint32_t i = 0; i < kCloudWidth * kCloudHeight; ++i) {
    EXPECT_NEAR(kCloudAlpha[i], (float)rgba[4 * i + 3], kCloudAlphaTolerance[i])
        << i % kCloudWidth << ", " << i / kCloudWidth;
    EXPECT_EQ(255, rgba[4 * i]) << i;
  }
}

}  // namespace
