/*
 * Declares the generated constant tables and row types that go with them. The table modules check
 * an id against an array's declared bound and then index it, so the bounds here and the generated
 * definitions have to agree. Some tables depend on each other: an info row gives a run in a colour
 * table, and an index array holds pointers into a main table in another order. Arrays declared
 * without a bound need their length from elsewhere, since arrsize cannot measure them.
 */
#pragma once
// The arrays that gen_const.py writes from ov/const/data into the build tree.
// Only the table modules of ov/const and its sub-folders read them.

#include "ov/const/const.h"

// A run of entries in a colour table: first = 12 and count = 4 mean entries 12 to 15. The same run
// serves both sexes.
struct ConstColorInfo {
  uint16_t first;
  uint16_t count;
};

// Range of one channel and the factors between that range and width bits. With width 8, min -1 and
// max 1, scale is 255 / 2 = 127.5 and invScale about 0.00784. max has to differ from min, or the
// division has no finite result.
struct ConstLegacyChannel {
  uint32_t width;
  uint32_t position;
  float min;
  float max;
  float scale;     // (2^width - 1) / (max - min)
  float invScale;  // its inverse
};

extern const wchar_t* const kTextFiles[CONST_TEXT_LANGUAGES][CONST_TEXT_FILES_PER_LANGUAGE];
// One bit per text id, rounded up to whole words: 33 ids would need (33 + 31) / 32 = 2 words.
extern const uint32_t kTextSecuredBits[(CONST_TEXT_IDS + 31) / 32];
extern const char* const kTxtEmb[TEXTEMBS][TEXTEMB_VARIANTS];

extern const ConstTextStyle kTextStyles[CONST_TEXT_STYLES];
extern const ConstFontRange kFontRanges[CONST_FONT_RANGES];
extern const ConstFont kFonts[CONST_FONTS];

// The first index is sex, reduced to 0 or 1 by the getter; the second is the start of a kHairInfo
// run plus a place in it.
extern const ConstColorEntry kHairColors[2][CONST_HAIR_COLORS];
extern const uint32_t kHairFlags[CONST_HAIR_COLORS];
extern const ConstColorEntry kSkinColors[2][CONST_SKIN_COLORS];
extern const uint32_t kSkinFlags[CONST_SKIN_COLORS];
// Each first + count has to stay within CONST_HAIR_COLORS, because ConstColorHairGetInfo hands out
// the run without checking it.
extern const ConstColorInfo kHairInfo[CONST_RACES][CHAR_PROFESSIONS];
extern const ConstColorInfo kSkinInfo[CONST_RACES][CHAR_PROFESSIONS];
extern const uint32_t kItemColorStarters[ITEM_COLOR_STARTERS];
extern const ConstLegacyChannel kLegacyChannels[5];

extern const uint8_t kCompositeComponents[CONST_COMPOSITE_PART_TYPES];
extern const ConstDims kCompositeDims[MODEL_NUM_TEX_BLITIDS];
extern const uint32_t kCompositeFormats[MODEL_NUM_TEX_BLITIDS];
extern const ConstRect kCompositeBlit2Rect;
extern const ConstCompositeTexture kCompositeTextures[];
extern const uint16_t kCompositeOffsets[CHAR_PROFESSIONS][CHAR_APPEARANCE_SEXES][MODEL_NUM_TEX_BLITIDS]
                                       [COMPOSITE_COMPONENTS + 1];

struct ConstLanguage {
  uint32_t id;
  uint32_t nameText;
  uint32_t altNameText;
};
extern const ConstLanguage kLanguages[12];

// The alternative form of month m is at m + 13, so 1 leads to 14 and 12 to 25; slots 0 and 13
// belong to neither set.
extern const uint32_t kMonthText[26];  // 1..12, alternative forms 14..25
extern const uint32_t kDayText[7];
extern const uint32_t kUnitText[7];

extern const uint32_t kCharCondition[CHAR_CONDITIONS];
extern const uint32_t kCharDamage[CHAR_DAMAGE_TYPES];
extern const uint32_t kCharDamageAlt[CHAR_DAMAGE_TYPES];
extern const uint32_t kCharFaction[CHAR_FACTIONS];
extern const uint32_t kCharKind[CHAR_KINDS];
extern const uint32_t kCharKindSlaying[CHAR_KINDS];
extern const uint32_t kCharMissionMedal[CHAR_MISSION_MEDALS];
extern const uint32_t kCharProfession[CHAR_PROFESSIONS];
extern const uint32_t kCharProfessionAbbrev[CHAR_PROFESSIONS];
extern const uint32_t kCharProfessionLabel[CHAR_PROFESSIONS];
extern const uint32_t kProfChapter[CHAR_PROFESSIONS];

// One combined choice list: its entries' chapters and indexes in their
// group, and per chapter the combined index of each group index.
struct ConstAppearanceList {
  uint8_t count;
  uint8_t chapter[32];
  uint8_t index[32];
  // Undoes chapter and index: if entry 9 has chapter 1 and index 3, join[1][3] is 9.
  uint8_t join[CHAR_APPEARANCE_CHAPTERS][32];
};
extern const uint8_t kAppearanceChoices[CHAR_APPEARANCES][CHAR_APPEARANCE_CHAPTERS][2][CHAR_PROFESSIONS];
// [hair colour, hair style, skin colour][profession][sex]
extern const ConstAppearanceList kAppearanceLists[3][CHAR_PROFESSIONS][2];

// Pools of one profession in kSealedSkills: fixed, regular, two single-pick
// pools, elite (offset and size each).
struct ConstSealedProfession {
  // Pool p covers kSealedSkills from offset[p] up to, but not including, offset[p] + size[p].
  uint16_t offset[5];
  uint16_t size[5];
  uint32_t regularCount;
  uint32_t eliteCount;
  uint32_t regularSeed;  // places among the deck seed's first 20 numbers
  uint32_t eliteSeed;
};
extern const uint16_t kSealedSkills[];
extern const ConstSealedProfession kSealedProfessions[CHAR_PROFESSIONS];

extern const uint32_t kKeyDefaultMap[CONST_KEYS];
extern const uint32_t kKeyName[CONST_KEYS];
// Sized for just the keys from CONST_KEY_FIRST up to CONST_KEY_TERM, so the lowest of them is at 0
// rather than at its own number.
extern const uint32_t kKeyInfo[CONST_KEY_TERM - CONST_KEY_FIRST];

struct ConstCodeName {
  const wchar_t* code;
  uint32_t text;
};
struct ConstTeamColor {
  uint32_t argb;
  uint32_t argbAlt;
  uint32_t text;
  ConstColorEntry fill;
};
struct ConstGuildColor {
  float contrast, hue, saturation, lightness;  // shift channels 1..4
  float min, max;                              // brightness range of channel 0
};
struct ConstGuildService {
  uint32_t price;
  uint32_t price2;
};
struct ConstCostumeBody {
  uint32_t value;
  uint32_t slots[CHAR_PROFESSIONS][COSTUME_BODY_SLOTS];
  uint32_t aura;  // index of the aura table, CONST_AURAS for none
};
struct ConstCostumeHat {
  uint32_t value;
  uint32_t professions[CHAR_PROFESSIONS];
  uint32_t aura;  // index of the aura table, CONST_AURAS for none
};
struct ConstPromotion {
  uint32_t text;
  uint32_t fileId;
  uint32_t text2;
};

extern const ConstCodeName kCountries[196];
extern const ConstCodeName kStates[61];
extern const ConstTeamColor kTeamColors[8];
extern const ConstGuildColor kGuildColors[COLOR_COUNT_GUILD];
extern const uint32_t kObserverCategory[10];
extern const uint32_t kObserverEvent[103];
extern const uint32_t kTicketName[32];
extern const ConstGuildService kGuildServices[GUILD_SERVICES];
extern const uint32_t kEmblems[GUILD_EMBLEMS];
extern const ConstCapePattern kCapePatterns[GUILD_CAPE_PATTERNS];
extern const uint32_t kCapeTrims[GUILD_CAPE_TRIMS];
extern const ConstCostumeBody kCostumeBodies[COSTUME_BODY_COUNT];
extern const ConstCostumeHat kCostumeHats[COSTUME_HAT_COUNT];
extern const ConstGlow kGlows[11];
extern const ConstNpcBang kNpcBangs[8];
extern const ConstEffect kEffects[CONST_EFFECTS];
extern const ConstAura kAuras[CONST_AURAS];
extern const ConstStreakClass kStreakClasses[12];
extern const ConstFeat kFeats[13];
extern const ConstMusicCue kMusicCues[CONST_MUSIC_CUES];
extern const uint32_t kManifest0[4711];
extern const uint32_t kManifest1[3659];
extern const uint32_t kManifest2[109];
extern const ConstEula kEulas[TERRITORIES];
extern const ConstCredit kCredits[CONST_CREDITS];
extern const uint32_t kAccountFeatureText[ACCOUNT_FEATURES];
extern const ConstPromotion kPromotions[ACCOUNT_PROMOTIONS];

extern const ConstSkill kSkills[SKILLS];
extern const int32_t kEnergyTable[SKILL_ENERGY_ENTRIES];
extern const ConstMission kMissions[MISSIONS];
extern const ConstMissionChapter kMissionChapters[CHAPTERS];
extern const ConstWorldMissions kWorldMissions[WORLDS_WITH_MISSIONS];
// CRC-32 of the pointer-free tables as the generator laid them out.
extern const uint32_t kSkillsCrc;
extern const uint32_t kEnergyTableCrc;
extern const uint32_t kMissionsCrc;

struct ConstStarterItem {
  uint32_t item;
  uint32_t value;
};

// Tile files of one world, row by row: if a row is 8 tiles wide, x = 2, y = 1 is files[1 x 8 + 2],
// entry 10.
struct ConstWorldTiles {
  uint32_t count;
  const wchar_t* const* files;  // y x CX + x; null: no file
};

// The tile tables stop after 7 worlds, so an id checked against WORLDS may still be too high for
// them.
enum : uint32_t { WORLDS_WITH_TILES = 7 };

extern const uint32_t kItemAttributes[ITEM_ATTRIBUTES];
extern const uint32_t kItemDescriptions[ITEM_DESCRIPTIONS];
extern const uint32_t kItemColorNames[ITEM_COLORS];
// Material comes first here, while the lookup functions take colour first.
extern const ConstColorEntry kItemColorMaterial[ITEM_MATERIALS][ITEM_COLORS];
extern const ConstItemElement kItemElements[ITEM_ELEMENTS];
extern const ConstItemFormula kItemFormulas[ITEM_FORMULAS];
extern const ConstItemBook kItemBooks[ITEM_BOOKS];
// Chapters count from 1 in calls and from 0 here: chapter 1 is row 0.
extern const ConstStarterItem kStarterItems[MISSION_CHAPTER_COUNT][ITEM_STARTER_TYPES][CHAR_PROFESSIONS];
extern const ConstItemPvpItem kPvpItems[ITEM_PVP_ITEM_COUNT];
extern const ConstItemPvpUnlock kPvpUnlocks[ITEM_PVP_UNLOCK_COUNT];
extern const ConstAttrib kAttribs[CHAR_ATTRIBS];
// Points to ConstAttrib rows; ConstAttribGetNextForProfession searches it by halves, so
// professions must not descend from one slot to the next.
extern const ConstAttrib* const kAttribIndex[CHAR_ATTRIBS];  // by profession, in the listing order
extern const ConstTitle kTitles[TITLES];
extern const ConstHero kHeroes[HEROES];
extern const uint32_t kChapterName[CHAPTERS];
extern const uint32_t kChapterAccount[CHAPTERS];
extern const uint32_t kChapterGroup[CHAPTERS];
extern const ConstStoreProduct kStore[STORE_PRODUCTS];
extern const ConstStoreProduct* const kStoreIndex[STORE_PRODUCTS];  // by category, ties by id
extern const uint32_t kStoreCategories;
// With no bound declared, kStoreCategories is the limit for a search.
extern const ConstStoreCategory kStoreRanges[];  // kStoreCategories ranges, then two nulls
extern const ConstWorld kWorlds[WORLDS];
extern const ConstWorldTiles kWorldTilesChunk[WORLDS_WITH_TILES];
extern const ConstWorldTiles kWorldTilesParchment[WORLDS_WITH_TILES];
extern const ConstWorldTiles kWorldTilesSatellite[WORLDS_WITH_TILES];
extern const uint32_t kItemAttributesCrc;
extern const uint32_t kItemColorMaterialCrc;
extern const uint32_t kItemElementsCrc;
extern const uint32_t kAttribsCrc;
extern const uint32_t kTitlesCrc;
extern const uint32_t kHeroesCrc;
extern const uint32_t kStoreCrc;
extern const uint32_t kWorldsCrc;
