// The packed character summary: version 6 written, versions 3 to 6 read, the
// older ones raised one version at a time.
#include <cstring>

#include "ov/mission/missioncli.h"

static_assert(sizeof(MissionCliSummary) == MISSION_SUMMARY_WORDS * sizeof(uint32_t), "28 words");

namespace {

constexpr uint32_t kHeaderBytes = 37;  // up to and with the reserved word
constexpr uint32_t kV3EntryStart = 33;

uint32_t Read(const uint8_t* p, unsigned bytes) {
  uint32_t v = 0;
  for (unsigned i = 0; i < bytes; ++i)
    v |= (uint32_t)p[i] << (8 * i);
  return v;
}

void Put(uint8_t* p, uint32_t value, unsigned bytes) {
  for (unsigned i = 0; i < bytes; ++i)
    p[i] = (uint8_t)(value >> (8 * i));
}

// A summary in the layout of versions 4 to 6: the header, then n entries of
// 4 (versions 4, 5) or 5 (version 6) bytes.
struct Packed {
  uint8_t  bytes[kHeaderBytes + 5 * MISSION_SUMMARY_ITEMS];
  uint32_t version;
};

// Version 3 to 4: the key moves from 16 to 12 (the word at 12 is dropped),
// the bit field is made from the appearance word and the entries move to 37.
bool Convert3To4(uint32_t byteCount, const uint8_t* in, Packed* out) {
  if (byteCount < kHeaderBytes)
    return false;
  uint32_t count = in[32];
  if (count > MISSION_SUMMARY_ITEMS || byteCount < kV3EntryStart + 4 * count)
    return false;
  memset(out->bytes, 0, sizeof(out->bytes));
  Put(out->bytes, 4, 2);
  memcpy(out->bytes + 2, in + 2, 10);   // word 23, word 24, word 0
  memcpy(out->bytes + 12, in + 16, 16);  // the key
  uint32_t campaign = (Read(in + 8, 4) >> 20) & 15;
  Put(out->bytes + 28, campaign == 7 || campaign == 8 ? 2 : 1, 4);
  out->bytes[32] = (uint8_t)count;
  memcpy(out->bytes + kHeaderBytes, in + kV3EntryStart, 4 * count);
  out->version = 4;
  return true;
}

// Versions 4 and 5 share their layout; checks it and copies it.
bool Take45(uint32_t byteCount, const uint8_t* in, Packed* out) {
  if (byteCount < kHeaderBytes)
    return false;
  uint32_t count = in[32];
  if (count > MISSION_SUMMARY_ITEMS || byteCount < kHeaderBytes + 4 * count)
    return false;
  memset(out->bytes, 0, sizeof(out->bytes));
  memcpy(out->bytes, in, kHeaderBytes + 4 * count);
  out->version = Read(in, 2);
  return true;
}

void Convert4To5(Packed* p) {
  Put(p->bytes, 5, 2);
  p->bytes[28 + 1] |= 1 << (14 - 8);
  p->version = 5;
}

void Convert5To6(Packed* p) {
  uint32_t count = p->bytes[32];
  uint8_t  entries[4 * MISSION_SUMMARY_ITEMS];
  memcpy(entries, p->bytes + kHeaderBytes, 4 * count);
  for (uint32_t i = 0; i < count; ++i) {
    memcpy(p->bytes + kHeaderBytes + 5 * i, entries + 4 * i, 4);
    p->bytes[kHeaderBytes + 5 * i + 4] = 0;
  }
  Put(p->bytes, 6, 2);
  p->version = 6;
}

bool Read6(uint32_t byteCount, const uint8_t* b, MissionCliSummary* out) {
  if (byteCount < kHeaderBytes)
    return false;
  uint32_t count = b[32];
  if (count > MISSION_SUMMARY_ITEMS || byteCount < kHeaderBytes + 5 * count)
    return false;
  memset(out, 0, sizeof(*out));
  out->mapId = Read(b + 2, 2);
  out->locationTag = Read(b + 4, 4);
  out->appearance = Read(b + 8, 4);
  for (unsigned i = 0; i < 4; ++i)
    out->locationKey[i] = Read(b + 12 + 4 * i, 4);
  uint32_t bits = Read(b + 28, 4);
  out->chapter = bits & 15;
  out->level = (bits >> 4) & 31;
  out->pvp = (bits >> 9) & 1;
  out->secondaryProfession = (bits >> 10) & 15;
  out->statsVisibility = (bits >> 14) & 1;
  out->itemCount = count;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = b + kHeaderBytes + 5 * i;
    out->compositeIds[i] = Read(entry, 2);
    out->colors[i] = Read(entry + 2, 2);
    out->thirdValues[i] = entry[4];
  }
  return true;
}

}  // namespace

void MissionCliPackSummary(const MissionCliSummary* s, CArray<uint8_t>* out) {
  uint32_t count = s->itemCount < MISSION_SUMMARY_ITEMS ? s->itemCount : MISSION_SUMMARY_ITEMS;
  uint8_t* p = out->New(kHeaderBytes + 5 * count);
  Put(p, MISSION_SUMMARY_VERSION, 2);
  Put(p + 2, s->mapId, 2);
  Put(p + 4, s->locationTag, 4);
  Put(p + 8, s->appearance, 4);
  for (unsigned i = 0; i < 4; ++i)
    Put(p + 12 + 4 * i, s->locationKey[i], 4);
  // Bits 15 to 31 and the reserved word are written as zeros, never as
  // whatever the grown array held.
  Put(p + 28,
      (s->chapter & 15) | (s->level & 31) << 4 | (s->pvp & 1) << 9 | (s->secondaryProfession & 15) << 10 |
          (s->statsVisibility & 1) << 14,
      4);
  p[32] = (uint8_t)count;
  Put(p + 33, 0, 4);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* entry = p + kHeaderBytes + 5 * i;
    Put(entry, s->compositeIds[i], 2);
    Put(entry + 2, s->colors[i], 2);
    entry[4] = (uint8_t)s->thirdValues[i];
  }
}

bool MissionCliUnpackSummary(uint32_t byteCount, const void* bytes, MissionCliSummary* out, bool* converted) {
  if (converted)
    *converted = false;
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  if (byteCount < 2 || !b)
    return false;
  uint32_t version = Read(b, 2);
  if (version == MISSION_SUMMARY_VERSION)
    return Read6(byteCount, b, out);
  if (version < 3 || version > MISSION_SUMMARY_VERSION)
    return false;
  Packed p;
  if (version == 3 ? !Convert3To4(byteCount, b, &p) : !Take45(byteCount, b, &p))
    return false;
  if (p.version == 4)
    Convert4To5(&p);
  Convert5To6(&p);
  if (!Read6(sizeof(p.bytes), p.bytes, out))
    return false;
  if (converted)
    *converted = true;
  return true;
}
