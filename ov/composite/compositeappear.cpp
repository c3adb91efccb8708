// The parts and colours an appearance word chooses for a player composite.
#include "base/rtl/log.h"
#include "ov/char/chardata.h"
#include "ov/composite/compositeassets.h"
#include "ov/composite/compositedata.h"
#include "ov/const/const.h"

namespace {

// Entry index mod count of the list of a type for the chosen race, else of
// the character's own race; 0 without either.
uint32_t PickFromList(uint32_t type, uint32_t chosenRace, uint32_t race, uint32_t profession, uint32_t index) {
  uint32_t        count = 0;
  const uint16_t* ids   = CompositeDataGetList(type, chosenRace, profession, &count);
  // The second lookup is skipped when both races are the same, as it would only repeat the first.
  if ((!ids || !count) && chosenRace != race)
    ids = CompositeDataGetList(type, race, profession, &count);
  if (!ids || !count) {
    LogMsg(2, "Composite: no parts of type %u for race %u, profession %u", type, chosenRace, profession);
    return 0;
  }
  // The modulus keeps any index inside the list: index 7 in a list of 5 gives entry 2. The return
  // above guarantees that count is not 0.
  return ids[index % count];
}

using ColourInfo = const ConstColorEntry* (*)(unsigned, unsigned, unsigned, unsigned*);

// Shared by hair and skin: info is the table lookup, and what only names the kind in the log. On
// false, colour is left unwritten, so callers must test the result before using it.
bool PickColour(ColourInfo info, const char* what, uint32_t chosenRace, uint32_t race, uint32_t sex,
                uint32_t profession, uint32_t index, ConstColorEntry* colour) {
  unsigned               count   = 0;
  // A race outside the table is not passed to info but counts as having no entries, which gives
  // the character's own race its turn below.
  const ConstColorEntry* entries = chosenRace < COMPOSITE_RACES ? info(chosenRace, sex, profession, &count) : nullptr;
  if ((!entries || !count) && chosenRace != race && race < COMPOSITE_RACES)
    entries = info(race, sex, profession, &count);
  if (!entries || !count) {
    LogMsg(2, "Composite: no %s colours for race %u, sex %u, profession %u", what, chosenRace, sex, profession);
    return false;
  }
  *colour = entries[index % count];
  return true;
}

// Professions past 10 (appearance words hold 0..15) read as 0.
uint32_t Profession(uint32_t profession) { return profession < COMPOSITE_PROFESSIONS ? profession : 0; }

// Professions 1..10 have character tables; others keep the character's race.
bool HasTables(uint32_t profession, uint32_t sex) {
  // The face table of chapter 0 decides for hair and skin as well.
  return ConstCharAppearanceIsValid(CHAR_APPEARANCE_FACE, 0, profession, sex);
}

}  // namespace

uint32_t CompositeChooseFace(uint32_t appearance, uint32_t race, uint32_t sex, uint32_t profession) {
  profession = Profession(profession);
  uint32_t v = CharDataAppearanceUnpack(CHAR_APPEARANCE_FACE, appearance), chosen = race;
  if (HasTables(profession, sex)) {
    uint32_t before = 0;
    // The value counts through the chapters' faces in sequence, and the chapter it lands in serves
    // as the race. With 5 and 4 faces in the first two, value 7 is not below 5 but is below 9, so
    // chapter 1 is chosen with index 7 - 5 = 2.
    for (uint32_t chapter = 0; chapter < CHAR_APPEARANCE_CHAPTERS; ++chapter) {
      const uint32_t c = ConstCharGetAppearance(CHAR_APPEARANCE_FACE, chapter, profession, sex);
      if (v < before + c) {
        chosen = chapter;
        v -= before;
        break;
      }
      before += c;
    }
  }
  // A value beyond the last chapter arrives here unreduced with the character's own race, and
  // PickFromList wraps it into that list.
  return PickFromList(sex ? 10 : 11, chosen, race, profession, v);
}

uint32_t CompositeChooseHairStyle(uint32_t appearance, uint32_t race, uint32_t sex, uint32_t profession) {
  profession = Profession(profession);
  uint32_t v = CharDataAppearanceUnpack(CHAR_APPEARANCE_HAIR_STYLE, appearance), chosen = race;
  // The index and the race change together, since the index counts within the chosen race's list.
  // Without tables the raw value indexes the character's own race.
  if (HasTables(profession, sex))
    v = ConstCharSplitHairStyle(profession, sex, v, &chosen);
  return PickFromList(sex ? 12 : 13, chosen, race, profession, v);
}

bool CompositeChooseHairColour(uint32_t appearance, uint32_t race, uint32_t sex, uint32_t profession,
                               ConstColorEntry* colour) {
  profession = Profession(profession);
  uint32_t v = CharDataAppearanceUnpack(CHAR_APPEARANCE_HAIR_COLOR, appearance), chosen = race;
  // The split takes no sex; sex matters only for the table check and for the entries PickColour
  // reads.
  if (HasTables(profession, sex))
    v = ConstCharSplitHairColor(profession, v, &chosen);
  return PickColour(ConstColorHairGetInfo, "hair", chosen, race, sex, profession, v, colour);
}

bool CompositeChooseSkinColour(uint32_t appearance, uint32_t race, uint32_t sex, uint32_t profession,
                               ConstColorEntry* colour) {
  profession = Profession(profession);
  uint32_t v = CharDataAppearanceUnpack(CHAR_APPEARANCE_SKIN_COLOR, appearance), chosen = race;
  if (HasTables(profession, sex))
    v = ConstCharSplitSkinColor(profession, v, &chosen);
  return PickColour(ConstColorSkinGetInfo, "skin", chosen, race, sex, profession, v, colour);
}
