#pragma once
// worldview: a frame against its committed picture (OV_WORLDVIEW_PICTURES):
// mean channel difference below 2, at most 1% of the pixels more than 48
// off. With OV_WORLDVIEW_WRITE_PICTURES=1 the frame becomes the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ov/ui/testing/uipicture.h"

inline void WorldViewExpectPicture(const char* name, const std::vector<uint32_t>& frame, uint32_t width,
                                   uint32_t height) {
  std::wstring path = std::wstring(OV_WORLDVIEW_PICTURES L"/") + std::wstring(name, name + strlen(name)) + L".png";
  const char*  write = getenv("OV_WORLDVIEW_WRITE_PICTURES");
  if (write && !strcmp(write, "1")) {
    EXPECT_TRUE(UiTestWritePng(path, frame, width, height)) << name;
    return;
  }
  uint32_t                    w = 0, h = 0;
  const std::vector<uint32_t> want = UiTestPicturePixels(path, &w, &h);
  ASSERT_FALSE(want.empty()) << "no reference picture " << name;
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, height);
  double sum = 0;
  size_t off = 0;
  for (size_t i = 0; i < frame.size(); ++i) {
    int worst = 0;
    for (int s = 0; s < 24; s += 8) {
      int d = std::abs((int)(frame[i] >> s & 0xFF) - (int)(want[i] >> s & 0xFF));
      sum += d;
      worst = d > worst ? d : worst;
    }
    off += worst > 48;
  }
  EXPECT_LT(sum / (3.0 * frame.size()), 2.0) << name;
  EXPECT_LE(off, frame.size() / 100) << name;
}
