/*
 * Runs the lookup over a table of recorded inputs and results, then pins by hand the Windows
 * version mapping, the order of overlapping rows and the edge of a driver version range. No device
 * or window is involved.
 */
#include <gtest/gtest.h>

#include <cwchar>

#include "engine/gr/dx9/compat/dxcompat.h"

namespace {

// The included rows fill this by position, so the order of the fields is the row format. The
// vendor index has no column here.
struct Vector {
  bool           hardware;
  uint32_t       vendor, device, os;
  uint64_t       driver;
  uint32_t       flags, family, value1, value2;
  const wchar_t* name;
};
const Vector s_vectors[] = {
#include "engine/gr/dx9/compat/testdata/compat_vectors.inc"
};

}  // namespace

TEST(DxCompat, LookupMatchesTheIndependentScript) {
  for (const Vector& v : s_vectors) {
    DxCompat c = DxCompatLookup(v.hardware, v.vendor, v.device, v.os, v.driver);
    SCOPED_TRACE(testing::Message() << std::hex << v.vendor << " " << v.device << " os " << v.os << " driver "
                                    << v.driver);
    EXPECT_EQ(v.flags, c.flags);
    EXPECT_EQ(v.family, c.family);
    EXPECT_EQ(v.value1, c.values[0]);
    EXPECT_EQ(v.value2, c.values[1]);
    // A null name in a row demands a null pointer from the lookup; an empty string would fail.
    if (v.name)
      EXPECT_STREQ(v.name, c.vendorName);
    else
      EXPECT_EQ(nullptr, c.vendorName);
  }
}

TEST(DxCompat, WindowsVersionsAndOverlappingRows) {
  EXPECT_EQ(2u, DxCompatOs(4, 10));
  EXPECT_EQ(6u, DxCompatOs(6, 0));
  EXPECT_EQ(0u, DxCompatOs(6, 1));
  // The earlier row wins where ranges overlap.
  EXPECT_EQ(47u, DxCompatLookup(true, 0x10DE, 0x0324, 5, 0).family);
  EXPECT_EQ(46u, DxCompatLookup(true, 0x10DE, 0x031A, 5, 0).family);
  EXPECT_EQ(10u, DxCompatLookup(true, 0x1002, 0x4337, 5, 0).family);
  // The end version is exclusive.
  EXPECT_EQ(0x51u, DxCompatLookup(true, 0x1002, 0x4237, 5, DxDriverVersion(6, 14, 10, 6094)).flags & 0x51);
  // Mask 0x51 is bits 0x40, 0x10 and 0x01. Build 6094 has all three, while at 6497 bit 0x40 is
  // gone.
  EXPECT_EQ(0x11u, DxCompatLookup(true, 0x1002, 0x4237, 5, DxDriverVersion(6, 14, 10, 6497)).flags & 0x51);
  // Vendor 0x1023 takes its index from the vendor table.
  EXPECT_EQ(9u, DxCompatLookup(true, 0x1023, 0x0001, 5, 0).vendorIndex);
}
