/*
 * Reads location lists from chunked data and converts the compact strip form into the larger bloat
 * form. LocationsBloat appends the converted bytes to a buffer, and LocationsCreateFromData parses
 * that form into a set the caller frees with LocationsDestroy. Both check the same header first
 * and succeed only on reaching the end tag; on failure neither leaves a partial result.
 */
#include "engine/map/locations/locations.h"

#include "base/rtl/err.h"
#include "engine/map/mapchunk.h"

namespace {

// The size is tested before the two words are read, so null or short data is refused unread.
bool CheckHeader(const uint8_t* p, uint32_t bytes) {
  return p && bytes >= LOCATIONS_HEADER_BYTES && MapGet32(p) == LOCATIONS_SIGNATURE && MapGet32(p + 4) == 0;
}

}  // namespace

LocationSet* LocationsCreate() { return new LocationSet; }

void LocationsDestroy(LocationSet* set) {
  ASSERTMSG(set, "locations");
  delete set;
}

LocationSet* LocationsCreateFromData(uint32_t bytes, const void* data) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!CheckHeader(p, bytes))
    return nullptr;
  const uint8_t* cursor = p + LOCATIONS_HEADER_BYTES;
  const uint8_t* end    = p + bytes;
  LocationSet*   set    = LocationsCreate();
  for (;;) {
    uint32_t tag, length;
    if (!MsChunkReadHeader(MAP_STAGE_BLOAT, &cursor, end, &tag, &length))
      break;
    if (tag == LOCATIONS_END_TAG)
      return set;
    // The tag is used as the index into the set's lists, so only 0 and 1 may pass, and the field
    // must have room for its 16-bit count.
    if (tag > 1 || length < 2)
      break;
    const uint32_t count = MapGet16(cursor);
    // The field holds its list and nothing else.
    if (length != 2 + LOCATIONS_BLOAT_RECORD * count)
      break;
    const uint8_t*          r    = cursor + 2;
    CArray<LocationRecord>& list = set->lists[tag];
    list.Reserve(list.Count() + count, list.Count());
    for (uint32_t i = 0; i < count; ++i, r += LOCATIONS_BLOAT_RECORD)
      list.Add(LocationRecord{MapGetFloat(r), MapGetFloat(r + 4), MapGetFloat(r + 8), MapGetFloat(r + 12)});
    list.Trim();
    cursor += length;
  }
  // Every break above ends here, including data that stops before the end tag, and the half-filled
  // set is freed.
  LocationsDestroy(set);
  return nullptr;
}

bool LocationsBloat(uint32_t bytes, const void* data, CArray<uint8_t>* buffer) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!CheckHeader(p, bytes))
    return false;
  // The buffer may already hold other data, so a failure cuts it back to this count rather than
  // emptying it.
  const uint32_t start = buffer->Count();
  buffer->Add(LOCATIONS_HEADER_BYTES, p);
  const uint8_t* cursor = p + LOCATIONS_HEADER_BYTES;
  const uint8_t* end    = p + bytes;
  for (;;) {
    uint32_t tag;
    if (!MsChunkReadHeader(MAP_STAGE_STRIP, &cursor, end, &tag, nullptr) ||
        (tag > 1 && tag != LOCATIONS_END_TAG))
      break;
    uint32_t lengthPos;
    MsChunkBegin(MAP_STAGE_BLOAT, tag, 0, &lengthPos, buffer);
    if (tag == LOCATIONS_END_TAG)
      return true;
    if (end - cursor < 2)
      break;
    const uint32_t count = MapGet16(cursor);
    cursor += 2;
    // Checked before the loop reads any record; the product is taken in size_t to match the
    // remaining byte count.
    if ((size_t)(end - cursor) < (size_t)count * LOCATIONS_STRIP_RECORD)
      break;
    MapPut16(buffer, count);
    buffer->Reserve(buffer->Count() + count * LOCATIONS_BLOAT_RECORD, buffer->Count());
    for (uint32_t i = 0; i < count; ++i, cursor += LOCATIONS_STRIP_RECORD) {
      buffer->Add(8, cursor);  // x and y as their bytes
      // The factor is 65535/65536, so a stored 32768 becomes 32767.5.
      MapPutFloat(buffer, (float)MapGet16(cursor + 9) * 0.99998474f);
      // One byte spans a full turn in 256 steps of 2 pi / 256: 64 becomes about 1.5708, a quarter
      // turn. It precedes the 16-bit value in the strip record but follows it in the bloat record.
      MapPutFloat(buffer, (float)cursor[8] * 0.024543693f);
    }
    MsChunkEnd(MAP_STAGE_BLOAT, lengthPos, buffer);
  }
  buffer->SetCount(start);
  return false;
}
