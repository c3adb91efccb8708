// Character vocabulary, appearance choices, mercenary heroes and the weekly
// rotations.
#include "base/rtl/err.h"
#include "base/rtl/time.h"
#include "ov/const/constdata.h"

uint32_t ConstCharGetConditionName(uint32_t condition) {
  ASSERTMSG(condition < arrsize(kCharCondition), "condition < arrsize(s_charCondition)");
  return kCharCondition[condition];
}

uint32_t ConstCharGetDamageName(uint32_t damage) {
  ASSERTMSG(damage < arrsize(kCharDamage), "damage < arrsize(s_charDamage)");
  return kCharDamage[damage];
}

// Has its own table and bound, so an index valid for ConstCharGetDamageName is checked again here.
uint32_t ConstCharGetDamageNameAlt(uint32_t damage) {
  ASSERTMSG(damage < arrsize(kCharDamageAlt), "damage < arrsize(s_charDamage)");
  return kCharDamageAlt[damage];
}

uint32_t ConstCharGetFactionName(uint32_t faction) {
  ASSERTMSG(faction < arrsize(kCharFaction), "faction < arrsize(s_charFaction)");
  return kCharFaction[faction];
}

uint32_t ConstCharGetKindName(uint32_t kind) {
  ASSERTMSG(kind < arrsize(kCharKind), "kind < arrsize(s_charKind)");
  return kCharKind[kind];
}

uint32_t ConstCharGetKindSlayingName(uint32_t kind) {
  ASSERTMSG(kind < arrsize(kCharKindSlaying), "kind < arrsize(s_charKindSlaying)");
  return kCharKindSlaying[kind];
}

uint32_t ConstCharGetMissionMedalName(uint32_t medal) {
  // Tested before the range, so that a missing medal is reported as such and not as a bad index.
  ASSERTMSG(medal != CHAR_MISSION_MEDAL_NONE, "missionMedal != CHAR_MISSION_MEDAL_NONE");
  ASSERTMSG(medal < arrsize(kCharMissionMedal), "missionMedal < arrsize(s_charMissionMedal)");
  return kCharMissionMedal[medal];
}

uint32_t ConstCharGetProfessionName(uint32_t profession) {
  ASSERTMSG(profession < arrsize(kCharProfession), "profession < arrsize(s_charProfession)");
  return kCharProfession[profession];
}

uint32_t ConstCharGetProfessionAbbrev(uint32_t profession) {
  ASSERTMSG(profession < arrsize(kCharProfessionAbbrev), "profession < arrsize(s_charProfessionAbbrev)");
  return kCharProfessionAbbrev[profession];
}

uint32_t ConstCharGetProfessionLabel(uint32_t profession) {
  ASSERTMSG(profession < arrsize(kCharProfessionLabel), "profession < arrsize(s_charProfession)");
  return kCharProfessionLabel[profession];
}

uint32_t ConstCharGetProfessionChapter(uint32_t profession) {
  ASSERTMSG(profession < arrsize(kProfChapter), "profession < arrsize(s_profChapter)");
  return kProfChapter[profession];
}

// Two different codes both mean none, so compare through this function and not with one of them.
bool ConstCharIsNoneCode(uint32_t code) { return code == CHAR_CODE_NONE_C || code == CHAR_CODE_NONE_N; }

// Mercenaries sit in a row in the hero numbering from 28 on: slot 0 is hero 28 and slot 3 is hero
// 31.
uint32_t ConstCharGetMercenaryHero(uint32_t slot) {
  ASSERTMSG(slot < CHAR_MERCENARIES, "id < 8");
  return 28 + slot;
}

// ---------------------------------------------------------------------------
// Appearance.

namespace {

// These values are the first index of kAppearanceLists, so their order must match the table.
enum { LIST_HAIR_COLOR, LIST_HAIR_STYLE, LIST_SKIN_COLOR };

// Profession 0 is refused although the table is indexed from 0. Returns a reference into the
// table, with profession before sex.
const ConstAppearanceList& List(unsigned which, uint32_t profession, uint32_t sex) {
  ASSERT(profession);
  ASSERT(profession < CHAR_PROFESSIONS);
  ASSERT(sex <= 1);
  return kAppearanceLists[which][profession][sex];
}

// Turns an index into the combined list into a chapter and an index within that chapter. An index
// of 32 or more is first replaced by 0. With 12 entries, 40 is therefore treated as entry 0, while
// 20 comes back as 20 with chapter 0.
uint32_t Split(const ConstAppearanceList& list, uint32_t index, uint32_t* chapter) {
  if (index >= 32)
    index = 0;
  if (index >= list.count) {
    // Past the list: the index as it is, in no chapter.
    *chapter = 0;
    return index;
  }
  *chapter = list.chapter[index];
  return list.index[index];
}

// Colours of the later professions come from one chapter only.
bool FixedChapter(uint32_t profession, uint32_t index, uint32_t* chapter) {
  // Professions 7 and 8 get chapter 1, and 9 and 10 get chapter 2. For others the function returns
  // false without writing the chapter, and the caller must go on to Split.
  if (profession == 7 || profession == 8)
    *chapter = 1;
  else if (profession == 9 || profession == 10)
    *chapter = 2;
  else
    return false;
  (void)index;
  return true;
}

// Goes the other way from Split: chapter and index within it become an index into the combined
// list. Chapter 0 returns the index unchanged, as Split does past its list. In other chapters an
// index of 32 or more gives 0, which keeps the lookup inside the row.
uint32_t Join(const ConstAppearanceList& list, uint32_t index, uint32_t chapter) {
  ASSERT(chapter < CHAR_APPEARANCE_CHAPTERS);
  if (!chapter)
    return index;
  return index < 32 ? list.join[chapter][index] : 0;
}

}  // namespace

// Lets a caller test values first, since ConstCharGetAppearance asserts on bad ones. Profession 0
// is not valid.
bool ConstCharAppearanceIsValid(uint32_t aspect, uint32_t chapter, uint32_t profession, uint32_t sex) {
  return aspect < CHAR_APPEARANCES && chapter < CHAR_APPEARANCE_CHAPTERS && profession && profession < CHAR_PROFESSIONS &&
         sex <= 1;
}

uint32_t ConstCharGetAppearance(uint32_t aspect, uint32_t chapter, uint32_t profession, uint32_t sex) {
  ASSERTMSG(aspect < CHAR_APPEARANCES, "appearance < CHAR_APPEARANCES");
  ASSERT(chapter < 3);
  ASSERT(profession);
  ASSERT(profession < CHAR_PROFESSIONS);
  ASSERT(sex <= 1);
  // This table puts sex before profession, unlike both the argument order and kAppearanceLists.
  return kAppearanceChoices[aspect][chapter][sex][profession];
}

uint32_t ConstCharGetHairStyleCount(uint32_t profession, uint32_t sex) {
  return List(LIST_HAIR_STYLE, profession, sex).count;
}
// Colours do not depend on sex here, so the row for sex 0 is used throughout; the split and join
// functions for colours do the same.
uint32_t ConstCharGetHairColorCount(uint32_t profession) { return List(LIST_HAIR_COLOR, profession, 0).count; }
uint32_t ConstCharGetSkinColorCount(uint32_t profession) { return List(LIST_SKIN_COLOR, profession, 0).count; }

uint32_t ConstCharSplitHairColor(uint32_t profession, uint32_t index, uint32_t* chapter) {
  // Fetched first so that its asserts check the profession even when FixedChapter gives the
  // answer.
  const ConstAppearanceList& list = List(LIST_HAIR_COLOR, profession, 0);
  // For professions 7 to 10 the index is returned unchanged, without the limit of 32: profession 9
  // with index 40 gives 40 in chapter 2.
  return FixedChapter(profession, index, chapter) ? index : Split(list, index, chapter);
}

// Hair styles have no fixed chapter, so professions 7 to 10 go through the list as well, and sex
// picks the row.
uint32_t ConstCharSplitHairStyle(uint32_t profession, uint32_t sex, uint32_t index, uint32_t* chapter) {
  return Split(List(LIST_HAIR_STYLE, profession, sex), index, chapter);
}

uint32_t ConstCharSplitSkinColor(uint32_t profession, uint32_t index, uint32_t* chapter) {
  const ConstAppearanceList& list = List(LIST_SKIN_COLOR, profession, 0);
  return FixedChapter(profession, index, chapter) ? index : Split(list, index, chapter);
}

// Unlike the split, this has no special case for professions 7 to 10: the chapter passed in picks
// the row of the join table.
uint32_t ConstCharJoinHairColor(uint32_t profession, uint32_t index, uint32_t chapter) {
  return Join(List(LIST_HAIR_COLOR, profession, 0), index, chapter);
}

uint32_t ConstCharJoinHairStyle(uint32_t profession, uint32_t sex, uint32_t index, uint32_t chapter) {
  return Join(List(LIST_HAIR_STYLE, profession, sex), index, chapter);
}

uint32_t ConstCharJoinSkinColor(uint32_t profession, uint32_t index, uint32_t chapter) {
  return Join(List(LIST_SKIN_COLOR, profession, 0), index, chapter);
}

// ---------------------------------------------------------------------------
// Weekly rotations: whole weeks since the rotations began (2001-06).

uint32_t ConstCharWeekNumber(uint32_t minutes) {
  // A week is 7 * 24 * 60 = 10080 minutes. Times before the start count as week 0, because the
  // unsigned subtraction would otherwise wrap to a huge number. Minute 232739 is still week 0 and
  // 232740 begins week 1.
  constexpr uint32_t kStart = 222660, kWeek = 10080;
  return minutes < kStart ? 0 : (minutes - kStart) / kWeek;
}

uint32_t ConstCharWeeklyAAt(uint32_t minutes) {
  // The order is the rotation itself, and the array size must match the divisor below. In week 10
  // the index is 10 % 9 = 1, which gives 130.
  static const uint32_t kValues[9] = {12, 130, 25, 24, 131, 129, 23, 132, 128};
  return kValues[ConstCharWeekNumber(minutes) % 9];
}

uint32_t ConstCharWeeklyBAt(uint32_t minutes) {
  // Six entries against nine above, so the same pair of values comes round again after 18 weeks.
  // Week 10 gives index 4 and the value 6.
  static const uint32_t kValues[6] = {28, 9, 14, 92, 6, 30};
  return kValues[ConstCharWeekNumber(minutes) % 6];
}

// Uses the current time; the At versions take the minutes as an argument and so can answer for
// another week.
uint32_t ConstCharGetWeeklyA() { return ConstCharWeeklyAAt(TimeGetMinutes()); }
uint32_t ConstCharGetWeeklyB() { return ConstCharWeeklyBAt(TimeGetMinutes()); }
