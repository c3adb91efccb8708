#include <gtest/gtest.h>

#include "ov/ui/account/motd.h"

namespace {

TEST(Motd, BodyLinksOpenOnlyWebAddresses) {
  // The target wins over the text; without a target the text is the address.
  EXPECT_FALSE(MotdOpenLink(L"file:///c:/windows/system32/calc.exe", L"http://news.example"));
  EXPECT_FALSE(MotdOpenLink(nullptr, L"file:c:/a.exe"));
  EXPECT_FALSE(MotdOpenLink(L"", L"javascript:alert(1)"));
  EXPECT_FALSE(MotdOpenLink(L"http://", L"http://news.example"));
  EXPECT_FALSE(MotdOpenLink(nullptr, nullptr));
}

}  // namespace
