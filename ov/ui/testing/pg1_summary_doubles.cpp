// Doubles of the character summary converters and the appearance word, in
// the current version's layout: versions 3 to 5 carry 4-byte items (no third
// value); 3 is stale, 4 lacks the stats visibility bit.
#include <cstring>

#include "ov/char/charcli.h"
#include "ov/mission/missioncli.h"

namespace {

// Shift and width in bits of each appearance field, by slot. The eight fields tile the 32-bit word
// with no gap or overlap, so widening one means moving its neighbours.
const uint8_t kAppearanceSlot[8][2] = {{15, 5}, {10, 5}, {24, 6}, {20, 4}, {30, 2}, {1, 4}, {0, 1}, {5, 5}};

// Reads little-endian with no bounds check: the caller must know the bytes are there, and more
// than four would shift past the word.
uint32_t Read(const uint8_t* p, unsigned bytes) {
  uint32_t v = 0;
  for (unsigned i = 0; i < bytes; ++i)
    v |= (uint32_t)p[i] << (8 * i);
  return v;
}

void Write(CArray<uint8_t>* out, uint32_t value, unsigned bytes) {
  for (unsigned i = 0; i < bytes; ++i)
    out->Add((uint8_t)(value >> (8 * i)));
}

}  // namespace

uint32_t CharCliAppearanceUnpack(uint32_t slot, uint32_t appearance) {
  if (slot >= 8)
    return 0;
  // Slot 3 is {20, 4}: 0x00700000 shifted right by 20 and masked with 15 gives 7.
  return (appearance >> kAppearanceSlot[slot][0]) & ((1u << kAppearanceSlot[slot][1]) - 1);
}

uint32_t CharCliAppearancePack(uint32_t property, uint32_t value, uint32_t appearance) {
  if (property >= 8)
    return appearance;
  // The mask also trims a value too wide for its field, so the neighbours stay intact: 0x17 for
  // property 3 is stored as 7.
  uint32_t mask = ((1u << kAppearanceSlot[property][1]) - 1) << kAppearanceSlot[property][0];
  return (appearance & ~mask) | ((value << kAppearanceSlot[property][0]) & mask);
}

void MissionCliPackSummary(const MissionCliSummary* s, CArray<uint8_t>* out) {
  Write(out, MISSION_SUMMARY_VERSION, 2);
  Write(out, s->mapId, 2);
  Write(out, s->locationTag, 4);
  Write(out, s->appearance, 4);
  for (uint32_t word : s->locationKey)
    Write(out, word, 4);
  // Chapter 2, level 20 and pvp 1 with the rest zero pack to 2 + 320 + 512 = 834.
  Write(out,
        (s->chapter & 15) | (s->level & 31) << 4 | (s->pvp & 1) << 9 | (s->secondaryProfession & 15) << 10 |
            (s->statsVisibility & 1) << 14,
        4);
  Write(out, s->itemCount, 1);
  // Offsets 33 to 36, which the reader skips; they bring the header to 37 bytes.
  Write(out, 0, 4);
  for (uint32_t i = 0; i < s->itemCount && i < MISSION_SUMMARY_ITEMS; ++i) {
    Write(out, s->compositeIds[i], 2);
    Write(out, s->colors[i], 2);
    Write(out, s->thirdValues[i], 1);
  }
}

bool MissionCliUnpackSummary(uint32_t byteCount, const void* bytes, MissionCliSummary* out, bool* stale) {
  const uint8_t* b = (const uint8_t*)bytes;
  *stale = false;
  if (byteCount < 2 || !b)
    return false;
  uint32_t version = Read(b, 2);
  if (version < 3 || version > 6 || byteCount < 37)
    return false;
  uint32_t count = b[32];
  uint32_t itemBytes = version == 6 ? 5 : 4;
  // Two items need 47 bytes in version 6 and 45 before it. The check comes ahead of the memset, so
  // a refused record leaves out untouched.
  if (count > MISSION_SUMMARY_ITEMS || byteCount < 37 + itemBytes * count)
    return false;
  memset(out, 0, sizeof(*out));
  out->mapId = Read(b + 2, 2);
  out->locationTag = Read(b + 4, 4);
  out->appearance = Read(b + 8, 4);
  for (unsigned i = 0; i < 4; ++i)
    out->locationKey[i] = Read(b + 12 + 4 * i, 4);
  uint32_t bits = Read(b + 28, 4);
  if (version <= 4)
    bits |= 1u << 14;
  out->chapter = bits & 15;
  out->level = (bits >> 4) & 31;
  out->pvp = (bits >> 9) & 1;
  out->secondaryProfession = (bits >> 10) & 15;
  out->statsVisibility = (bits >> 14) & 1;
  out->itemCount = count;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* item = b + 37 + itemBytes * i;
    out->compositeIds[i] = Read(item, 2);
    out->colors[i] = Read(item + 2, 2);
    out->thirdValues[i] = itemBytes == 5 ? item[4] : 0u;
  }
  *stale = version == 3;
  return true;
}
