/*
 * Converts between stored summary bytes and the caller's CharSummary, and refreshes that record
 * from game state. Decoding accepts two short forms directly and hands other lengths to
 * MissionCliUnpackSummary, then checks the result before copying it. The short forms and a refusal
 * leave some fields as they were, so a record needs CharSummaryInit before its first decode.
 * Setting compares first and writes only on a difference, and encoding turns the record back into
 * bytes.
 */
#include "ov/ui/char/charsummary.h"

#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "ov/char/charcli.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"

namespace {

// Highest values the tables indexed by a summary's fields accept.
constexpr uint32_t MAX_PROFESSION = 10;
constexpr uint32_t MAX_RACE = 2;
constexpr uint32_t MAX_CHAPTER = 5;

constexpr uint32_t APPEARANCE_PROFESSION = 3;
constexpr uint32_t APPEARANCE_RACE = 4;

// Map 0 is below CHAR_SUMMARY_NO_MAP, so this default does not read as "no map"; the tag and the
// zero key mark it as new.
void SetDefaultLocation(CharSummary* s) {
  s->mapId = 0;
  s->locationTag = CHAR_SUMMARY_TAG_NEW;
  MemZero(s->locationKey, sizeof(s->locationKey));
}

void SetDecodeFailure(CharSummary* s) {
  s->appearance = 0;
  s->chapter = 1;
  s->level = 0;
  s->secondaryProfession = 0;
  SetDefaultLocation(s);
}

bool AppearanceIsValid(uint32_t appearance) {
  return CharCliAppearanceUnpack(APPEARANCE_PROFESSION, appearance) <= MAX_PROFESSION &&
         CharCliAppearanceUnpack(APPEARANCE_RACE, appearance) <= MAX_RACE;
}

// Folds all out-of-range ids into one value, so 900 and 877 compare equal and are both stored as
// 877.
uint32_t MapOrNone(uint32_t mapId) { return mapId < CHAR_SUMMARY_NO_MAP ? mapId : CHAR_SUMMARY_NO_MAP; }

// Always returns false, so a decode check can log, reset and leave in one statement.
bool Refuse(CharSummary* s, const char* what, uint32_t value) {
  LogMsg(2, "CharSummary: %s %u, summary refused", what, value);
  SetDecodeFailure(s);
  return false;
}

}  // namespace

void CharSummaryInit(CharSummary* summary) {
  MemZero(summary, sizeof(*summary));
  summary->chapter = 1;
  summary->locationTag = CHAR_SUMMARY_TAG_NEW;
}

bool CharSummaryDecode(CharSummary* summary, uint32_t byteCount, const void* bytes, bool* stale) {
  if (stale)
    *stale = false;
  if (byteCount > NET_CHARACTER_SUMMARY_MAX)
    return Refuse(summary, "byte count", byteCount);
  // A zero count may come with null bytes: the short forms below test the count before they read
  // b.
  if (byteCount && !bytes)
    return Refuse(summary, "missing bytes, count", byteCount);
  const uint8_t* b = (const uint8_t*)bytes;
  // Only the first four bytes are used, as a little-endian appearance. Chapter, level, items and
  // the remaining fields keep their earlier values.
  if (byteCount == 8) {
    // The cast on the top byte matters: b[3] promotes to int, and shifting a value of 128 or more
    // by 24 would not fit in it.
    uint32_t appearance = b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24;
    if (!AppearanceIsValid(appearance))
      return Refuse(summary, "appearance", appearance);
    summary->appearance = appearance;
    SetDefaultLocation(summary);
    return true;
  }
  if (byteCount == 1 && b[0] == 0) {
    summary->appearance = 0;
    SetDefaultLocation(summary);
    return true;
  }
  // Unpacks into a local so that the checks below finish before any field of the summary is
  // overwritten.
  MissionCliSummary m;
  bool              wasStale = false;
  if (!MissionCliUnpackSummary(byteCount, bytes, &m, &wasStale))
    return Refuse(summary, "undecodable, byte count", byteCount);
  if (m.itemCount > CHAR_SUMMARY_ITEMS)
    return Refuse(summary, "item count", m.itemCount);
  if (!AppearanceIsValid(m.appearance))
    return Refuse(summary, "appearance", m.appearance);
  if (m.chapter > MAX_CHAPTER)
    return Refuse(summary, "chapter", m.chapter);
  if (m.secondaryProfession > MAX_PROFESSION)
    return Refuse(summary, "secondary profession", m.secondaryProfession);
  // Set only after the last check, so a refused record reports false here even if the unpacker
  // marked it stale.
  if (stale)
    *stale = wasStale;
  summary->appearance = m.appearance;
  summary->chapter = m.chapter;
  MemCopy(summary->locationKey, m.locationKey, sizeof(summary->locationKey));
  summary->itemCount = m.itemCount;
  // Runs over all five slots, not just the used ones, so leftovers from an earlier decode are
  // cleared and equal summaries also match byte for byte.
  for (uint32_t i = 0; i < CHAR_SUMMARY_ITEMS; ++i) {
    bool used = i < m.itemCount;
    summary->compositeIds[i] = used ? m.compositeIds[i] : 0;
    summary->colors[i] = used ? m.colors[i] : 0;
    summary->thirdValues[i] = used ? m.thirdValues[i] : 0;
  }
  summary->level = m.level;
  summary->mapId = MapOrNone(m.mapId);
  summary->locationTag = m.locationTag;
  summary->pvp = m.pvp;
  summary->secondaryProfession = m.secondaryProfession;
  summary->statsVisibility = m.statsVisibility;
  return true;
}

void CharSummaryEncode(const CharSummary* summary, CArray<uint8_t>* out) {
  MissionCliSummary m;
  MemZero(&m, sizeof(m));
  m.appearance = summary->appearance;
  m.chapter = summary->chapter;
  MemCopy(m.locationKey, summary->locationKey, sizeof(m.locationKey));
  // Caps the count because the record may have been filled by hand; the loop would otherwise run
  // past the five-slot arrays.
  m.itemCount = summary->itemCount < CHAR_SUMMARY_ITEMS ? summary->itemCount : CHAR_SUMMARY_ITEMS;
  for (uint32_t i = 0; i < m.itemCount; ++i) {
    m.compositeIds[i] = summary->compositeIds[i];
    m.colors[i] = summary->colors[i];
    m.thirdValues[i] = summary->thirdValues[i];
  }
  m.level = summary->level;
  m.mapId = summary->mapId;
  m.locationTag = summary->locationTag;
  m.pvp = summary->pvp;
  m.secondaryProfession = summary->secondaryProfession;
  m.statsVisibility = summary->statsVisibility;
  MissionCliPackSummary(&m, out);
}

// Visibility takes no part in the comparison, so a change to it alone returns false and is not
// stored until something else differs. The item arrays must hold itemCount entries.
bool CharSummarySet(CharSummary* summary, uint32_t pvp, uint32_t locationValid, uint32_t mapId, uint32_t locationTag,
                    const uint32_t locationKey[4], uint32_t appearance, uint32_t chapter, uint32_t itemCount,
                    const uint32_t* compositeIds, const uint32_t* colors, const uint32_t* thirdValues,
                    uint32_t secondaryProfession, uint32_t level, uint32_t statsVisibility) {
  ASSERTMSG(itemCount <= CHAR_SUMMARY_ITEMS, "itemCount <= CHAR_SUMMARY_ITEMS");
  mapId = MapOrNone(mapId);
  bool same = pvp == summary->pvp && appearance == summary->appearance && level == summary->level &&
              chapter == summary->chapter && secondaryProfession == summary->secondaryProfession &&
              itemCount == summary->itemCount;
  // The place counts only when the caller vouches for it; otherwise a different map or key is no
  // change.
  if (same && locationValid)
    same = !memcmp(locationKey, summary->locationKey, sizeof(summary->locationKey)) && mapId == summary->mapId &&
           locationTag == summary->locationTag;
  // Reached with same still true only if the counts match, so i stays within the used slots of
  // both sides.
  for (uint32_t i = 0; same && i < itemCount; ++i)
    same = compositeIds[i] == summary->compositeIds[i] && colors[i] == summary->colors[i] &&
           thirdValues[i] == summary->thirdValues[i];
  if (same)
    return false;

  // The no-map test must come first, since 877 lies outside the valid ids and must not be used to
  // look up a mission row. A row with the keep flag leaves key, map and tag untouched, while the
  // fields below are still updated.
  if (locationValid &&
      (mapId == CHAR_SUMMARY_NO_MAP || !(ConstMissionGetClientData(mapId)->flags & CHAR_SUMMARY_KEEP_LOCATION))) {
    MemCopy(summary->locationKey, locationKey, sizeof(summary->locationKey));
    summary->mapId = mapId;
    summary->locationTag = locationTag;
  }
  summary->appearance = appearance;
  summary->level = level;
  summary->secondaryProfession = secondaryProfession;
  // A PvP character with chapter 1 is stored as chapter 0. The comparison above uses the incoming
  // 1, so repeating the same call reports a change again; chapter 3 is stored as is and settles.
  summary->chapter = pvp && chapter == 1 ? 0 : chapter;
  summary->pvp = pvp;
  summary->statsVisibility = statsVisibility;
  summary->itemCount = itemCount;
  for (uint32_t i = 0; i < CHAR_SUMMARY_ITEMS; ++i) {
    bool used = i < itemCount;
    summary->compositeIds[i] = used ? compositeIds[i] : 0;
    summary->colors[i] = used ? colors[i] : 0;
    summary->thirdValues[i] = used ? thirdValues[i] : 0;
  }
  return true;
}

bool CharSummaryGetItem(const CharSummary* summary, uint32_t index, uint32_t* compositeId, uint32_t* color,
                        uint32_t* third) {
  ASSERTMSG(compositeId, "compositeId");
  ASSERTMSG(color, "color");
  // Checks the array size as well as the count, so a record with an oversized itemCount still
  // cannot be read past slot 4.
  bool inside = index < summary->itemCount && index < CHAR_SUMMARY_ITEMS;
  *compositeId = inside ? summary->compositeIds[index] : 0;
  *color = inside ? summary->colors[index] : 0;
  if (third)
    *third = inside ? summary->thirdValues[index] : 0;
  return inside;
}

// The primary profession is packed inside the appearance word, unlike the secondary one, which has
// its own field.
uint32_t CharSummaryGetProfession(const CharSummary* summary) {
  return CharCliAppearanceUnpack(APPEARANCE_PROFESSION, summary->appearance);
}

// ORing the words makes one set bit anywhere enough: a key of 0, 0, 0, 1 counts as present.
bool CharSummaryHasLocationKey(const CharSummary* summary) {
  return (summary->locationKey[0] | summary->locationKey[1] | summary->locationKey[2] | summary->locationKey[3]) != 0;
}
