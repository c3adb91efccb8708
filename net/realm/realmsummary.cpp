// The listed characters' summaries: the version 6 layout the client reads
// (version, map id, location tag, appearance word, location key, bit word
// of chapter and level, item count, reserved word, items), little-endian,
// written field by field.
#include <cstring>

#include "net/realm/realmauth.h"

namespace {

constexpr uint32_t kVersion = 6;
constexpr uint32_t kHeaderBytes = 37;
constexpr uint32_t kNewTag = 0x6E657762;  // 'newb': a character that has not played

void Put(std::vector<uint8_t>* out, uint32_t value, unsigned bytes) {
  for (unsigned i = 0; i < bytes; ++i)
    out->push_back((uint8_t)(value >> (8 * i)));
}

uint32_t Field(uint32_t value, unsigned shift, unsigned width) { return (value & ((1u << width) - 1)) << shift; }

}  // namespace

uint32_t RealmAppearanceWord(const RealmCharacterLook& look) {
  return Field(look.sex, 0, 1) | Field(look.bodyScale, 1, 4) | Field(look.skinColor, 5, 5) |
         Field(look.hairColor, 10, 5) | Field(look.face, 15, 5) | Field(look.profession, 20, 4) |
         Field(look.hairStyle, 24, 6) | Field(look.race, 30, 2);
}

std::vector<uint8_t> RealmSummaryFor(const RealmCharacterLook& look) {
  std::vector<uint8_t> out;
  Put(&out, kVersion, 2);
  Put(&out, 0, 2);  // map id: none yet
  Put(&out, kNewTag, 4);
  Put(&out, RealmAppearanceWord(look), 4);
  for (int i = 0; i < 4; ++i)
    Put(&out, 0, 4);  // location key: not in a guild hall
  Put(&out, Field(look.chapter, 0, 4) | Field(look.level, 4, 5), 4);
  Put(&out, 0, 1);  // items
  Put(&out, 0, 4);  // reserved
  return out;
}

uint32_t RealmSummaryAppearance(uint32_t bytes, const uint8_t* summary) {
  if (bytes < kHeaderBytes || (summary[0] | summary[1] << 8) != kVersion)
    return 0;
  return summary[8] | summary[9] << 8 | summary[10] << 16 | (uint32_t)summary[11] << 24;
}
