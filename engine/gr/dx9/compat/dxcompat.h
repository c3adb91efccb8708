#pragma once
// The driver compatibility table: from an adapter's PCI ids, the Windows
// version and the driver version, the compatibility flags, the family and
// its two values, and the vendor name. Free of platform code.

#include <cstdint>

struct DxCompat {
  uint32_t       flags;
  uint32_t       vendorIndex;
  uint32_t       family;
  uint32_t       values[2];
  const wchar_t* vendorName;  // null for vendors without a name
};

// The OS number of a Windows version: 1 to 6, 0 for versions not listed.
uint32_t DxCompatOs(uint32_t major, uint32_t minor);
// driverVersion: product, version, subversion and build, 16 bits each, most
// significant first. A device that is not a hardware one gets no flags and
// values 2, 2.
DxCompat DxCompatLookup(bool hardware, uint32_t vendorId, uint32_t deviceId, uint32_t os, uint64_t driverVersion);
// The version a.b.c.d as one number.
constexpr uint64_t DxDriverVersion(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return (uint64_t)a << 48 | (uint64_t)b << 32 | (uint64_t)c << 16 | d;
}
