// The stylist window's rules: the look of an appearance word, the pickers'
// ranges and setting rule, the built word, the samples' words, the change
// state and what a change costs.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "ov/char/charcli.h"
#include "ov/const/const.h"
#include "ov/ui/game/looks/looks.h"

namespace {

// Turns packed appearance words into editable looks and back, with the limits that apply in
// between. GmHairLookOf unpacks a word, GmHairRangesOf gives the largest index per aspect,
// GmHairClamp holds a choice to it, and GmHairBuildAppearance writes the choices over a base word.
// No state is kept here, so callers must pass the same word and sex-change flag throughout for
// ranges and result to agree.
struct SampleRow {
  uint32_t profession, sex, style, shown;
};
// A hair-colour sample of one of these styles shows the replacement.
const SampleRow kSampleRows[] = {
    {4, 0, 19, 15}, {3, 0, 0, 3},  {3, 0, 4, 3},  {3, 0, 5, 3},  {3, 0, 6, 3},  {3, 0, 7, 3},
    {3, 0, 8, 3},   {3, 0, 17, 3}, {3, 0, 18, 3}, {3, 0, 19, 3}, {3, 1, 4, 3},  {1, 0, 0, 3},
    {1, 0, 1, 3},   {1, 0, 21, 3}, {1, 1, 20, 10}, {2, 0, 17, 4}, {2, 0, 20, 4}, {2, 1, 22, 2},
    {10, 0, 1, 0},  {10, 1, 6, 3}, {8, 0, 2, 3},  {9, 0, 3, 2},
};
static_assert(sizeof kSampleRows / sizeof kSampleRows[0] == 22, "the hair-colour sample table has 22 rows");

uint32_t Slot(uint32_t word, uint32_t slot) { return CharCliAppearanceUnpack(slot, word); }
uint32_t Set(uint32_t word, uint32_t slot, uint32_t value) { return CharCliAppearancePack(slot, value, word); }

// A count of the tables less one; 0 choices give -1.
int32_t Largest(uint32_t count) { return count ? (int32_t)(count > 0x7FFFFFFF ? 0x7FFFFFFF : count) - 1 : -1; }

}  // namespace

uint32_t GmHairSex(uint32_t word, bool sexChange) { return Slot(word, HAIR_SLOT_SEX) ^ (sexChange ? 1u : 0u); }

GmHairLook GmHairLookOf(uint32_t word) {
  GmHairLook l;
  l.face = (int32_t)Slot(word, HAIR_SLOT_FACE);
  l.hairColor = (int32_t)Slot(word, HAIR_SLOT_HAIR_COLOR);
  l.hairStyle = (int32_t)Slot(word, HAIR_SLOT_HAIR_STYLE);
  l.skinColor = (int32_t)Slot(word, HAIR_SLOT_SKIN_COLOR);
  // The stored four bits are shifted by half their range: stored 8 becomes 0, 15 becomes 7, 0
  // becomes 8 and 7 becomes 15. GmHairBuildAppearance reverses this.
  l.size = (int32_t)((Slot(word, HAIR_SLOT_SIZE) + 8) & 15);
  return l;
}

uint32_t GmHairChoiceSum(uint32_t aspect, uint32_t profession, uint32_t sex) {
  uint32_t sum = 0;
  for (uint32_t group = 0; group < 3; ++group)
    sum += ConstCharGetAppearance(aspect, group, profession, sex);
  return sum;
}

GmHairRanges GmHairRangesOf(uint32_t word, bool sexChange) {
  // The sex after the change is used, so the face and hair style limits belong to the new sex. The
  // colour limits depend on the profession alone.
  const uint32_t sex = GmHairSex(word, sexChange);
  const uint32_t profession = Slot(word, HAIR_SLOT_PROFESSION);
  GmHairRanges r;
  r.face = Largest(GmHairChoiceSum(HAIR_SLOT_FACE, profession, sex));
  r.hairStyle = Largest(ConstCharGetHairStyleCount(profession, sex));
  r.hairColor = Largest(ConstCharGetHairColorCount(profession));
  r.skinColor = Largest(ConstCharGetSkinColorCount(profession));
  r.size = HAIR_SIZE_LARGEST;
  return r;
}

int32_t GmHairClamp(int32_t value, int32_t largest, int32_t current) {
  if (largest < 0)
    return current;  // nothing to choose: the aspect stays
  // Stepping past either end wraps. With largest 5, a value of 6 gives 0, and -1 becomes a huge
  // unsigned number and gives 5, as does 7.
  if (value == largest + 1)
    return 0;
  if ((uint32_t)value > (uint32_t)largest + 1)
    return largest;
  return value;
}

uint32_t GmHairBuildAppearance(uint32_t base, const GmHairLook& look, bool sexChange) {
  uint32_t word = base;
  // The unsigned casts make a negative choice fail the range test, so that aspect keeps the value
  // it has in base.
  if ((uint32_t)look.hairStyle < 64)
    word = Set(word, HAIR_SLOT_HAIR_STYLE, (uint32_t)look.hairStyle);
  if ((uint32_t)look.hairColor < 32)
    word = Set(word, HAIR_SLOT_HAIR_COLOR, (uint32_t)look.hairColor);
  if ((uint32_t)look.skinColor < 32)
    word = Set(word, HAIR_SLOT_SKIN_COLOR, (uint32_t)look.skinColor);
  if ((uint32_t)look.face < 32)
    word = Set(word, HAIR_SLOT_FACE, (uint32_t)look.face);
  if ((uint32_t)look.size <= HAIR_SIZE_LARGEST)
    word = Set(word, HAIR_SLOT_SIZE, ((uint32_t)look.size - 8) & 15);
  if (sexChange)
    word = Set(word, HAIR_SLOT_SEX, Slot(word, HAIR_SLOT_SEX) ^ 1);
  return word;
}

uint32_t GmHairSampleStyle(uint32_t profession, uint32_t sex, uint32_t style) {
  // Profession 4, sex 0, style 19 matches the first row and gives 15; a combination without a row
  // keeps its own style.
  for (const SampleRow& r : kSampleRows)
    if (r.profession == profession && r.sex == sex && r.style == style)
      return r.shown;
  return style;
}

uint32_t GmHairSampleWord(uint32_t base, uint32_t slot, uint32_t index, bool hairColorPicker) {
  uint32_t word = base;
  const bool small = slot == HAIR_SLOT_FACE || slot == HAIR_SLOT_HAIR_COLOR || slot == HAIR_SLOT_SKIN_COLOR;
  // An index too large for its field is ignored, so the sample shows the base word's value.
  if ((small && index < 32) || (slot == HAIR_SLOT_HAIR_STYLE && index < 64))
    word = Set(word, slot, index);
  if (hairColorPicker) {
    // The replacement is looked up from the finished word and alters only this sample, not the
    // style the player has chosen.
    const uint32_t style = Slot(word, HAIR_SLOT_HAIR_STYLE);
    const uint32_t shown =
        GmHairSampleStyle(Slot(word, HAIR_SLOT_PROFESSION), Slot(word, HAIR_SLOT_SEX), style);
    if (shown != style)
      word = Set(word, HAIR_SLOT_HAIR_STYLE, shown);
  }
  return word;
}

bool GmHairChanged(const GmHairLook& l, const GmHairLook& p, bool sexChange) {
  return sexChange || l.face != p.face || l.hairColor != p.hairColor || l.hairStyle != p.hairStyle ||
         l.skinColor != p.skinColor || l.size != p.size;
}

uint32_t GmHairFeature(bool sexChange, bool lookLeft) {
  // The look feature is named only when the sex stays and look changes are left; in every other
  // case it is the sex feature.
  return sexChange || !lookLeft ? HAIR_FEATURE_SEX : HAIR_FEATURE_LOOK;
}

uint32_t GmHairCostText(bool sexChange, bool lookLeft, bool sexLeft) {
  // Unlike GmHairFeature, this also checks sexLeft: with no sex change and neither kind left, the
  // plain cost text is used.
  return sexChange || (!lookLeft && sexLeft) ? HAIR_TEXT_COST_SEX : HAIR_TEXT_COST;
}

uint32_t GmHairInfoText(bool lookLeft, bool sexLeft) { return lookLeft || sexLeft ? HAIR_TEXT_INFO : HAIR_TEXT_INFO_NONE; }

int32_t GmHairRandomIndex(uint32_t sum, uint32_t random, int32_t current) {
  // The remainder lies from 0 to sum - 1: 13 with 5 choices gives 3. A sum of 0 keeps the current
  // index and avoids a division by zero.
  return sum ? (int32_t)(random % sum) : current;
}
