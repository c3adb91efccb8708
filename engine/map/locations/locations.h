#pragma once
// Locations of a map: two lists of marked positions with an angle and a
// value, loaded with the map and expanded from their compact form.

#include <cstdint>

#include "base/rtl/array.h"

constexpr uint32_t LOCATIONS_SIGNATURE      = 0x090923F8;
constexpr uint32_t LOCATIONS_HEADER_BYTES   = 8;
constexpr uint32_t LOCATIONS_STRIP_RECORD   = 11;
constexpr uint32_t LOCATIONS_BLOAT_RECORD   = 16;
constexpr uint32_t LOCATIONS_END_TAG        = 255;

struct LocationRecord {
  float x, y, value, angle;
};

struct LocationSet {
  CArray<LocationRecord> lists[2] = {CArray<LocationRecord>(16), CArray<LocationRecord>(16)};
};

LocationSet* LocationsCreate();
LocationSet* LocationsCreateFromData(uint32_t bytes, const void* data);
void         LocationsDestroy(LocationSet* set);
bool         LocationsBloat(uint32_t bytes, const void* data, CArray<uint8_t>* buffer);
