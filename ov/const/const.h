#pragma once
// Compiled-in constant tables of texts, fonts, text styles, colours, dye
// colours, composite textures and the programmers' small tables (keys, times,
// account, character vocabulary, team and guild colours, sealed decks, ...).
// The data lies in ov/const/data and is turned into const arrays at build
// time (gen_const.py). Everything is read-only and lock-free. Accessors taking
// an index from program code assert it; values that come from servers go
// through the checked companions, which answer none and log once.

#include <cstdint>

// ---------------------------------------------------------------------------
// Texts and string files.

enum : uint32_t {
  CONST_TEXT_IDS = 100298,  // count of text ids; also "no text"
  CONST_TEXT_NONE = 100298,
  CONST_TEXT_FILES_PER_LANGUAGE = 99,
  CONST_TEXT_LANGUAGES = 18,
  TEXTEMBS = 72,
  TEXTEMB_VARIANTS = 12,  // default, ten languages, one unused
  CONST_TXTEMB_INSTALL_FIRST = 27,  // 15 installer texts
  CONST_TXTEMB_CRASH_FIRST = 42,    // 10 crash dialog texts
};

// The 99 archive names (three UTF-16 units each: two characters and the
// terminator) of one language's string files; null entries for languages
// that have none.
const wchar_t* const* ConstTextGetFileIds(unsigned language);
// Bit i of word i / 32 set: text id i is secured (server-only).
const uint32_t* ConstTextGetStringBits();

// The narrow embedded text for the running system: the variant of the
// user's language when the system code page can show it, else the 7-bit
// default. Texts are printf formats; every variant has the default's
// conversions.
const char* ConstTxtEmbGet(unsigned textEmb);
// The variant itself (0 default, 1..10 languages); null when absent.
const char* ConstTxtEmbGetVariant(unsigned textEmb, unsigned variant);
// The variant that ConstTxtEmbGet uses for a code-page group and a user language.
unsigned ConstTxtEmbChooseVariant(unsigned codePageLanguage, unsigned userLanguage);

// ---------------------------------------------------------------------------
// Fonts and text styles.

enum : unsigned { CONST_FONTS = 120, CONST_FONT_RANGES = 13, CONST_TEXT_STYLES = 15 };

struct ConstFontRange {
  uint32_t first;
  uint32_t end;  // exclusive
};

struct ConstFont {
  uint32_t face;      // 0, 1, 6, 7 or 8
  uint32_t variant;   // 0..2
  uint32_t sizeStep;  // 0..7
  uint32_t flag;
  uint32_t height;
  uint32_t heightAlt;
  const wchar_t* files[CONST_FONT_RANGES];  // archive names; null: no glyphs in that range
};

struct ConstTextStyle {
  uint32_t id;
  uint32_t font;
  uint32_t flags;
  uint8_t red, green, blue;
  const wchar_t* name;
};

const ConstFont*      ConstFontGet(unsigned index);
const ConstFontRange* ConstFontGetRanges();  // CONST_FONT_RANGES pairs
const ConstTextStyle* ConstTxtStyleGet(unsigned index);

// ---------------------------------------------------------------------------
// Colour entries, hair and skin colours, item dyes.

struct ConstColorEntry {
  uint8_t b0, b1, b2, b3, b4;
};

// The five floats with which textures are tinted.
struct ConstColorShift {
  float brightness;  // (b0 - 128) / 255
  float contrast;    // 4 b1 / 256
  float hue;         // angle, 2 pi b2 / 256
  float saturation;  // 4 b3 / 256
  float lightness;   // 2 b4 / 256
};

struct ConstRgb {
  uint8_t red, green, blue;
};

void     ConstColorEntryToShift(const ConstColorEntry& entry, ConstColorShift* shift);
ConstRgb ConstColorEntryToRgb(const ConstColorEntry& entry);

enum : unsigned {
  CONST_RACES = 4,
  CHAR_PROFESSION_NONE = 0,
  CHAR_PROFESSIONS = 11,
  CHAR_APPEARANCE_SEXES = 2,
  CONST_HAIR_COLORS = 243,
  CONST_SKIN_COLORS = 161,
};

// First colour entry of the combination and its count (0 when it has none).
const ConstColorEntry* ConstColorHairGetInfo(unsigned race, unsigned sex, unsigned profession, unsigned* count);
const ConstColorEntry* ConstColorSkinGetInfo(unsigned race, unsigned sex, unsigned profession, unsigned* count);
// Index of the combination's first entry over the whole list (its flags
// follow from there); both sexes share it.
unsigned ConstColorHairGetFirst(unsigned race, unsigned profession);
unsigned ConstColorSkinGetFirst(unsigned race, unsigned profession);
// Flags word of an entry index; both sexes share it.
uint32_t ConstColorHairGetFlags(unsigned index);
uint32_t ConstColorSkinGetFlags(unsigned index);

enum : uint32_t {
  ITEM_FLAG_DYE_FORM = 0x20000000,
  ITEM_COLOR_IDENTITY = 0,           // dye form: no dye
  ITEM_COLOR_LEGACY_IDENTITY = 57400,  // legacy form: no dye
  ITEM_COLORS = 14,                  // dye colour ids 1..13
  ITEM_COLOR_MATERIALS = 50,
  ITEM_COLOR_STARTERS = 8,
};

// The colour entry of a dye colour (1..13) on a material (0..49); kept by the
// game data tables.
const ConstColorEntry* ConstItemGetColorMaterial(unsigned color, unsigned material);

bool     ConstItemColorIsIdentity(uint32_t packed, uint32_t itemFlags);
// Values that are no dye at all (no valid nibble, a lone 14 or 15) give the
// identity shift (0, 1, 0, 1, 1) and are logged once.
void     ConstItemColorGetShift(uint32_t packed, uint32_t itemFlags, unsigned material, ConstColorShift* shift);
void     ConstItemColorUnpack(uint32_t packed, unsigned material, ConstColorShift* shift);
uint32_t ConstItemColorGetStarter(unsigned index);

// ---------------------------------------------------------------------------
// Composite character textures.

enum : unsigned {
  MODEL_NUM_TEX_BLITIDS = 6,
  COMPOSITE_COMPONENTS = 8,
  CONST_COMPOSITE_PART_TYPES = 20,
};

struct ConstRect {
  int32_t left, top, right, bottom;
};

struct ConstDims {
  uint32_t width, height;
};

struct ConstCompositeTexture {
  uint32_t fileId;
  const ConstRect* rect;  // null: the whole blit
};

const ConstCompositeTexture* ConstCompositeGetTexture(unsigned profession, unsigned sex, unsigned blitId,
                                                      unsigned component, unsigned* count);
unsigned         ConstCompositeGetComponent(unsigned type);
const ConstDims* ConstCompositeGetDims(unsigned blitId);
unsigned         ConstCompositeGetFormat(unsigned blitId);

// ---------------------------------------------------------------------------
// Programmer tables: keys.

enum : uint32_t {
  CONST_KEYS = 117,        // key codes 0..116
  CONST_KEY_FIRST = 128,   // extended codes 128..297
  CONST_KEY_TERM = 298,
};

const uint32_t* ConstKeyGetDefaultMap();  // CONST_KEYS entries
// Coded names (scratch buffers of coded text).
const wchar_t* ConstKeyGetName(uint32_t key);  // 128..297
const wchar_t* ConstKeyGetInfo(uint32_t key);  // any code of 0..116 or 128..297
// Key codes from preferences and servers: true for 0..116 and 128..297.
// ConstKeyGetInfoChecked gives the empty name for any other code.
bool           ConstKeyIsValid(uint32_t key);
const wchar_t* ConstKeyGetInfoChecked(uint32_t key);
inline const wchar_t* ConstKeyGetActionName(uint32_t action) { return ConstKeyGetName(action); }

// ---------------------------------------------------------------------------
// Programmer tables: dates and times. Times are file times (100 ns since 1601).

enum : uint32_t {
  CONST_TIME_CLOCK_24HOUR = 1,
  CONST_TIME_CLOCK_AMPM = 2,
  CONST_TIME_CLOCK_PAD_HOUR = 4,
  CONST_TIME_CLOCK_SECOND_CONVERSION = 8,
};

struct ConstElapsedDesc {
  uint32_t timeUnit;  // 0..6: seconds .. years
  uint32_t count;
};

// A time that the system cannot convert gives the "no text" coded text, logged.
const wchar_t* ConstTimeFormatDate(uint64_t time);
const wchar_t* ConstTimeFormatDateShort(uint64_t time, bool flag);
const wchar_t* ConstTimeFormatDuration(uint32_t seconds);
const wchar_t* ConstTimeFormatElapsedDesc(const ConstElapsedDesc& desc);
const wchar_t* ConstTimeFormatElapsed(uint32_t seconds);
const wchar_t* ConstTimeFormatHoursMinutes(uint32_t seconds);
const wchar_t* ConstTimeFormatClock(uint64_t time, uint32_t flags);
uint32_t       ConstTimeGetMonthName(uint32_t month, bool alternative);  // month 1..12
uint32_t       ConstTimeGetDayName(uint32_t dayOfWeek);                  // 0 = Sunday

// ---------------------------------------------------------------------------
// Programmer tables: character vocabulary and appearance.

enum : uint32_t {
  CHAR_CONDITIONS = 9,
  CHAR_DAMAGE_TYPES = 14,
  CHAR_FACTIONS = 4,
  CHAR_KINDS = 12,
  CHAR_MISSION_MEDAL_NONE = 0,
  CHAR_MISSION_MEDALS = 4,
  CHAR_APPEARANCES = 8,
  CHAR_APPEARANCE_FACE = 0,
  CHAR_APPEARANCE_HAIR_COLOR = 1,
  CHAR_APPEARANCE_HAIR_STYLE = 2,
  CHAR_APPEARANCE_SKIN_COLOR = 7,
  CHAR_APPEARANCE_CHAPTERS = 3,
  CHAR_CODE_NONE_C = 0x6E6F6E63,  // "cnon"
  CHAR_CODE_NONE_N = 0x6E6F6E6E,  // "nnon"
  CHAR_MERCENARIES = 8,
};

uint32_t ConstCharGetConditionName(uint32_t condition);
uint32_t ConstCharGetDamageName(uint32_t damage);
uint32_t ConstCharGetDamageNameAlt(uint32_t damage);
uint32_t ConstCharGetFactionName(uint32_t faction);
uint32_t ConstCharGetKindName(uint32_t kind);
uint32_t ConstCharGetKindSlayingName(uint32_t kind);
uint32_t ConstCharGetMissionMedalName(uint32_t medal);
uint32_t ConstCharGetProfessionName(uint32_t profession);
uint32_t ConstCharGetProfessionAbbrev(uint32_t profession);
uint32_t ConstCharGetProfessionLabel(uint32_t profession);  // character creation's text
uint32_t ConstCharGetProfessionChapter(uint32_t profession);
bool     ConstCharIsNoneCode(uint32_t code);
uint32_t ConstCharGetMercenaryHero(uint32_t slot);

// Choices of one appearance aspect in one chapter group (profession 1..10).
uint32_t ConstCharGetAppearance(uint32_t aspect, uint32_t chapter, uint32_t profession, uint32_t sex);
// Lengths of the combined choice lists.
uint32_t ConstCharGetHairStyleCount(uint32_t profession, uint32_t sex);
uint32_t ConstCharGetHairColorCount(uint32_t profession);
uint32_t ConstCharGetSkinColorCount(uint32_t profession);
// Combined index -> index in its group and chapter; chapter <-> combined index.
uint32_t ConstCharSplitHairColor(uint32_t profession, uint32_t index, uint32_t* chapter);
uint32_t ConstCharSplitHairStyle(uint32_t profession, uint32_t sex, uint32_t index, uint32_t* chapter);
uint32_t ConstCharSplitSkinColor(uint32_t profession, uint32_t index, uint32_t* chapter);
uint32_t ConstCharJoinHairColor(uint32_t profession, uint32_t index, uint32_t chapter);
uint32_t ConstCharJoinHairStyle(uint32_t profession, uint32_t sex, uint32_t index, uint32_t chapter);
uint32_t ConstCharJoinSkinColor(uint32_t profession, uint32_t index, uint32_t chapter);
// Checked companion for appearance words from servers: false for an aspect,
// chapter, profession or sex outside the tables.
bool     ConstCharAppearanceIsValid(uint32_t aspect, uint32_t chapter, uint32_t profession, uint32_t sex);

// This week's values of the two weekly rotations.
uint32_t ConstCharGetWeeklyA();
uint32_t ConstCharGetWeeklyB();
uint32_t ConstCharWeekNumber(uint32_t minutes);  // weeks since the rotations began; 0 before
// The values at a time in minutes since 2001-01-01 UTC.
uint32_t ConstCharWeeklyAAt(uint32_t minutes);
uint32_t ConstCharWeeklyBAt(uint32_t minutes);
inline uint32_t ConstWeeklyRotation9() { return ConstCharGetWeeklyA(); }
inline uint32_t ConstWeeklyRotation6() { return ConstCharGetWeeklyB(); }

// ---------------------------------------------------------------------------
// Programmer tables: sealed decks.

enum : uint32_t {
  SKILLS = 3433,
  CONST_SEALED_ALL_PROFESSIONS = 11,
};

bool ConstSealedDeckIsMission(uint32_t mission);
bool ConstMissionIsAllSkills(uint32_t mission);
// Without a deck seed every skill is allowed; without a profession only the
// common skills 0 and 2.
bool ConstSealedDeckHasSkill(uint32_t skill, uint32_t deckSeed, uint32_t profession, bool elite);
// Appends the deck of one profession (1..10), or of all (11) with the common
// skills, to skills; returns the number appended.
unsigned ConstSealedDeckGenerate(uint32_t* skills, unsigned capacity, uint32_t deckSeed, uint32_t deckSize,
                                 uint32_t profession, bool noElites);

// ---------------------------------------------------------------------------
// Programmer tables: account texts and promotions.

enum : uint32_t { ACCOUNT_FEATURES = 132, ACCOUNT_PROMOTIONS = 10 };

uint32_t ConstAccountGetFeatureText(uint32_t accountFeature);
uint32_t ConstAccountGetPromotion(uint32_t promotion);  // the image file id of its row
// The promotion window's texts for a promotion and a message code (78..97
// override some).
uint32_t ConstAccountGetPromotionText(uint32_t promotion, uint32_t code);
uint32_t ConstAccountGetPromotionText2(uint32_t promotion, uint32_t code);
uint32_t ConstAccountGetPromotionHeading(uint32_t code);
void     ConstAccountGetPromotionExtraTexts(uint32_t code, uint32_t* first, uint32_t* second);
uint32_t ConstAccountGetPromotionImage(uint32_t code);  // 0: none

// Countries (196) and states (61) of address forms: null past the table.
const wchar_t* ConstCountryGetCode(unsigned index);
const wchar_t* ConstCountryGetName(unsigned index);  // coded name
const wchar_t* ConstStateGetCode(unsigned index);
const wchar_t* ConstStateGetName(unsigned index);

// ---------------------------------------------------------------------------
// Programmer tables: team, guild and streak colours.

enum : uint32_t {
  COLOR_COUNT_TEAM = 7,  // team colour ids 1..7
  COLOR_COUNT_GUILD = 16,
  COLOR_COUNT_GUILD_BRIGHTNESS = 16,
};

struct ConstColorGuild {
  uint32_t colorId;     // 0..15
  uint32_t brightness;  // 0..15
};

// Team colour ids: 0 is invalid, ids above 7 count as 7.
uint32_t ConstColorGetArgb(uint32_t colorId);
uint32_t ConstColorGetArgbAlt(uint32_t colorId);
uint32_t ConstColorGetName(uint32_t colorId);
void     ConstColorGetFillParams(uint32_t colorId, ConstColorShift* shift);
// Team colours from servers: false for 0.
bool     ConstColorTeamIsValid(uint32_t colorId);

uint32_t        ConstColorGuildPack(const ConstColorGuild& color);
ConstColorGuild ConstColorGuildUnpack(uint32_t packed);
// Guild colour words from servers: true below 256.
bool            ConstColorGuildIsValid(uint32_t packed);
void            ConstColorGuildToShift(const ConstColorGuild& color, ConstColorShift* result);
void            ConstColorGuildToShift(uint32_t packed, ConstColorShift* result);

// The hue angle and two scales of a streak's colour bytes.
struct ConstStreakColor {
  float hue;
  float scale1;
  float scale2;
};
ConstStreakColor ConstColorStreakDecode(uint8_t a, uint8_t b, uint8_t c);

// A guild's cape as guild and team records keep it.
struct ConstTabard {
  uint32_t baseColor;    // packed guild colours
  uint32_t trimColor;
  uint32_t emblemColor;
  uint32_t pattern;      // 0..8
  uint32_t trim;         // 0..31
  uint32_t emblem;       // 0..173
  uint32_t overlayKind;  // 0 none, 1..13
};
// Tabards from servers: false when a colour word, pattern, trim, emblem or
// overlay lies outside its table.
bool ConstTabardIsValid(const ConstTabard& tabard);

// ---------------------------------------------------------------------------
// Programmer tables: observer mode, tournaments, guilds, costumes.

uint32_t       ConstObserveGetCategoryName(uint32_t category);  // 0..9
uint32_t       ConstObserveGetEventName(uint32_t index);        // no text for unnamed indexes
uint32_t       ConstTournamentGetTicketName(uint32_t ticketType);
const wchar_t* ConstTournamentStatusText(uint32_t phase, uint32_t countTotal, uint32_t countDone);

enum : uint32_t {
  GUILD_SERVICES = 15,
  GUILD_EMBLEMS = 174,
  GUILD_EMBLEMS_VALID = 172,
  GUILD_CAPE_PATTERNS = 9,
  GUILD_CAPE_TRIMS = 32,
  GUILD_OVERLAY_KINDS = 14,
};

struct ConstCapePattern {
  uint32_t base;     // file id of the cape's base texture
  uint32_t overlay;  // file id laid over it when the overlay kind is not 0
};

void     ConstGuildGetService(uint32_t service, uint32_t* price, uint32_t* price2);
uint32_t ConstGuildGetEmblemCount();
uint32_t ConstGuildGetValidEmblemCount();
uint32_t ConstGuildGetEmblem(uint32_t index);  // entry 0 past the table
uint32_t ConstGuildGetCapePatternCount();
const ConstCapePattern* ConstGuildGetCapePattern(uint32_t index);  // entry 0 past the table
uint32_t ConstGuildGetCapeTrimCount();
uint32_t ConstGuildGetCapeTrim(uint32_t index);  // entry 0 past the table

enum : uint32_t { COSTUME_BODY_COUNT = 23, COSTUME_HAT_COUNT = 59, COSTUME_BODY_SLOTS = 4 };

// The profession argument is the index that callers pass: profession - 1.
uint32_t ConstCostumeGetBody(uint32_t set, uint32_t slot, uint32_t profession);  // set 1..23
uint32_t ConstCostumeGetBodyValue(uint32_t set);
uint32_t ConstCostumeGetHat(uint32_t set, uint32_t profession);  // set 1..59
uint32_t ConstCostumeGetHatValue(uint32_t set);
// The set whose item for the profession is the file id; 0 for none.
uint32_t ConstCostumeFindBodySet(uint32_t fileId, uint32_t profession);
uint32_t ConstCostumeFindHatSet(uint32_t fileId, uint32_t profession);
// The aura index of a costume body or hat set (1..23, 1..59); CONST_AURAS
// for none.
uint32_t ConstCostumeBodyAura(uint32_t set);
uint32_t ConstCostumeHatAura(uint32_t set);
inline uint32_t ConstCostumeGetBodyPart(uint32_t set, uint32_t part, uint32_t profession) {
  return ConstCostumeGetBody(set, part, profession);
}

// ---------------------------------------------------------------------------
// Small tables.

struct ConstGlow {
  uint32_t id;
  uint32_t rgb;  // 0x00RRGGBB
};
struct ConstNpcBang {
  uint32_t id;
  uint32_t fileId;
};
struct ConstEffect {
  uint32_t id;
  uint32_t fileId;
  uint32_t fileId2;  // 0: none
  uint32_t flags;
};
struct ConstAura {
  uint32_t id;
  uint32_t fileId;
  uint32_t flags;
};
struct ConstStreakClass {
  uint32_t id;
  uint8_t a, b, c;  // colour bytes (ConstColorStreakDecode)
};
struct ConstFeat {
  uint32_t id;
  uint32_t value;
  uint32_t text;
  uint32_t value2;
};
struct ConstMusicCue {
  uint32_t mode;
  uint32_t cue;
};
struct ConstEula {
  uint32_t territory;
  uint32_t version;  // 0: no agreement
  const wchar_t* files[11];  // archive names by text language
};
struct ConstCredit {
  uint32_t category;  // 2..4
  uint32_t text[4];   // CONST_TEXT_NONE: none
};

enum : uint32_t {
  CONST_EFFECTS = 2077,
  CONST_AURAS = 44,
  CONST_MUSIC_CUES = 23,
  TERRITORIES = 7,
  CONST_CREDITS = 209,
  CONST_MANIFESTS = 3,
  CONST_SPLASH_FILE_ID = 381320,
};

const ConstGlow*        ConstGlowGet(uint32_t index);
const ConstNpcBang*     ConstNpcBangGet(uint32_t index);
const ConstEffect*      ConstEffectGet(uint32_t index);
const ConstAura*        ConstAuraGet(uint32_t index);
const ConstStreakClass* ConstStreakGet(uint32_t index);
const ConstFeat*        ConstFeatGet(uint32_t index);
// Music cues from servers: false past the table.
bool                    ConstMusicGetCue(uint32_t index, uint32_t* mode, uint32_t* cue);
const uint32_t*         ConstManifestGet(uint32_t manifest, uint32_t* count);
const ConstEula*        ConstEulaGet(uint32_t territory);
// Territories from servers: null past the table.
const ConstEula*        ConstEulaFind(uint32_t territory);
// The next credits row of a category; position 0 starts. Null at the end.
const ConstCredit*      ConstCreditsGetNext(uint32_t category, uint32_t* position);

// ---------------------------------------------------------------------------
// The names some callers use.

inline bool ConstSkillIsId721To725(uint32_t mission) { return ConstMissionIsAllSkills(mission); }
inline const ConstStreakClass* ConstStreakGetClass(uint32_t index) { return ConstStreakGet(index); }
inline const ConstFeat* ConstFeatGetData(uint32_t index) { return ConstFeatGet(index); }
inline const ConstCredit* ConstCreditsEnum(uint32_t category, uint32_t* position) {
  return ConstCreditsGetNext(category, position);
}
inline uint32_t ConstGuildGetPatternCount() { return ConstGuildGetCapePatternCount(); }
inline ConstColorGuild ConstColorGuildSplit(uint32_t packed) { return ConstColorGuildUnpack(packed); }
inline void ConstColorGuildToRgb(const ConstColorGuild& color, ConstColorShift* result) {
  ConstColorGuildToShift(color, result);
}
inline const wchar_t* ConstTimeFormatDay(uint64_t time, bool flag) { return ConstTimeFormatDateShort(time, flag); }
inline const wchar_t* ConstTimeFormatSpan(const ConstElapsedDesc& desc) { return ConstTimeFormatElapsedDesc(desc); }

// ---------------------------------------------------------------------------
// Game data: skills and the energy table.
//
// Ids and ranks in server messages go through the checked companions (the
// Find forms, ConstSkillScaleValue, ConstSkillGetBarConflicts): they answer
// null or none and never assert.

enum : uint32_t {
  SKILLFLAG_TOUCH = 0x2,
  SKILLFLAG_ELITE = 0x4,
  SKILLFLAG_HALF_RANGE = 0x8,
  SKILL_ENERGY_ENTRIES = 19,
  SKILL_UPKEEP = 0x20000,  // scale3Min of an energy upkeep
  SKILL_BAR_SLOTS = 8,
  SKILL_RANK_MAX_VALUE = 0x1FFFFF,  // largest scaled value
  CHAR_ATTRIB_NONE = 51,
  TITLE_NONE = 48,
  EFFECT_NONE = 2077,
};

// One skill row (160 bytes; no pointers, so every build lays it out alike).
struct ConstSkill {
  uint32_t id;
  uint32_t group;  // 1..37057, not read by the client
  uint32_t chapter;
  uint32_t type;
  uint32_t flags;
  uint32_t comboLink;  // low five bits: combo requirements on the target
  uint32_t unread7;
  uint32_t unread8;
  uint32_t unread9;
  uint32_t attackCompat;  // weapon-class bits; 0 = none
  uint8_t profession;
  uint8_t attribute;  // CHAR_ATTRIB_NONE: none
  uint8_t title;      // TITLE_NONE: none
  uint8_t filler0;
  uint32_t relatedSkill;  // SKILLS: none
  uint8_t comboState;
  uint8_t targetKind;
  uint8_t useKind;  // read by the agent view
  uint8_t skillKind;
  uint8_t extraStat;  // 99: none
  uint8_t energy;     // index into the energy table
  uint8_t healthSacrifice;
  uint8_t filler1;
  uint16_t adrenaline;
  uint16_t filler2;
  float activation;
  float aftercast;
  uint32_t scale3Min;  // SKILL_UPKEEP: energy upkeep
  uint32_t scale3Max;
  uint32_t recharge;  // 0 and 0x7FFFFFFF are not shown
  uint32_t useValue[2];  // read by the agent view
  uint32_t unread28;
  uint32_t scale1Min;
  uint32_t scale1Max;
  uint32_t scale2Min;
  uint32_t scale2Max;
  float range[2];  // not read by the client
  uint32_t effects[6];  // EFFECT_NONE: none
  uint32_t icon;
  uint32_t iconAlt;  // 0: the icon serves everywhere
  uint32_t name;
  uint32_t conciseDescription;
  uint32_t description;
};

const ConstSkill* ConstSkillGet(uint32_t skill);
const ConstSkill* ConstSkillFind(uint32_t skill);  // null for SKILLS and beyond
const int32_t*    ConstSkillGetEnergy(uint32_t energyIndex);
// The parameter at an attribute or title rank: low at rank 0, high at rank
// 15, extrapolated above; rounded to nearest, within 0..SKILL_RANK_MAX_VALUE.
int32_t           ConstSkillScaleValue(uint32_t rank, uint32_t low, uint32_t high);
// Slots (bits 0..7) of the bar whose skills conflict with putting the skill
// into the target slot; bar entries 0 and SKILLS and beyond are empty.
uint32_t          ConstSkillGetBarConflicts(uint32_t skill, uint32_t targetSlot, const uint32_t bar[SKILL_BAR_SLOTS]);
bool              ConstSkillTypeAllowsMoving(uint32_t skillType);
inline bool       ConstSkillTypeAllowsWalking(uint32_t skillType) { return ConstSkillTypeAllowsMoving(skillType); }
inline uint32_t   ConstSkillGetHotKeyConflicts(uint32_t skill, uint32_t targetSlot, const uint32_t bar[SKILL_BAR_SLOTS]) {
  return ConstSkillGetBarConflicts(skill, targetSlot, bar);
}

// ---------------------------------------------------------------------------
// Game data: missions (every kind of map), chapter data and world lists.

enum : uint32_t {
  MISSIONS = 877,
  CHAPTERS = 6,
  WORLDS = 9,
  WORLDS_WITH_MISSIONS = 6,
  MISSION_FLAG_SUCCESSOR = 0x8000000,  // the map stands for its successor
};

// One mission row (124 bytes, 31 words; no pointers).
struct ConstMission {
  uint32_t chapter;
  uint32_t world;  // 0..5, WORLDS: on no world map
  uint32_t region;
  uint32_t type;
  uint32_t flags;
  uint32_t mapFileId;
  uint32_t minPartySize;
  uint32_t maxPartySize;
  uint32_t partyReserve;  // the party limit is maxPartySize minus this
  uint32_t maxPartySizeAlt;
  uint32_t threshold;
  uint32_t state;
  uint32_t minLevel;
  uint32_t maxLevel;
  uint32_t unlockBit;
  uint32_t successor;  // MISSIONS: none
  uint32_t iconX;
  uint32_t iconY;
  uint32_t area[2][4];  // {x0, y0, x1, y1}; zero when absent
  uint32_t imageFileId;  // DXT1 image; 0: none
  uint32_t unread20;
  uint32_t unread21;
  uint32_t name;
  uint32_t description;
};

struct ConstMissionChapter {
  uint32_t port;  // travel port; MISSIONS: none
  uint32_t mission1;
  uint32_t mission2;
  uint32_t valueCount;
  const uint32_t* values;
};

struct ConstWorldMissions {
  uint32_t count;
  const uint32_t* missions;  // ascending ids
};

const ConstMission*        ConstMissionGetClientData(uint32_t mission);
const ConstMission*        ConstMissionFind(uint32_t mission);  // null for MISSIONS and beyond
const ConstMissionChapter* ConstMissionGetChapterData(uint32_t chapter);
const ConstMissionChapter* ConstMissionFindChapterData(uint32_t chapter);  // null past the chapters
// The maps of a world (0..5) in ascending order.
const uint32_t*            ConstMissionGetWorldMissions(uint32_t world, uint32_t* count);
// The same for a world from a server: worlds without maps (6..8, WORLDS and
// beyond) give null and a count of 0.
const uint32_t*            ConstMissionFindWorldMissions(uint32_t world, uint32_t* count);

// ---------------------------------------------------------------------------
// Game data: items.

enum : uint32_t {
  ITEM_ATTRIBUTES = 549,
  ITEM_DESCRIPTIONS = 355,
  ITEM_BOOKS = 33,
  ITEM_MATERIALS = 50,
  ITEM_ELEMENTS = 41,
  ITEM_FORMULAS = 1498,
  ITEM_STARTER_TYPES = 6,
  ITEM_PVP_ITEM_COUNT = 340,
  ITEM_PVP_UNLOCK_COUNT = 390,
  ITEM_BOOK_TYPES = 5,
  MISSION_CHAPTER_COUNT = 5,
};

struct ConstItemElement {
  uint32_t name;
  uint32_t kind;   // 0..3
  uint32_t value;  // 0..37
};

struct ConstItemFormulaCost {
  uint32_t element;   // below ITEM_ELEMENTS
  uint32_t quantity;  // at least 1
};

struct ConstItemFormula {
  float unread;
  uint32_t goldCost;  // 1..15000
  uint32_t altCost;   // second currency per item; 0: it sets no limit
  uint32_t elementCount;  // 1..4
  const ConstItemFormulaCost* elements;
};

struct ConstItemBookPage {
  int32_t model;  // item model id; -1: none
  uint32_t position;
  uint32_t kind;
  uint32_t fileId;
};

struct ConstItemBook {
  uint32_t id;        // ITEM_BOOKS for a book without content
  uint32_t bookType;  // below ITEM_BOOK_TYPES
  uint32_t value;
  uint32_t text;    // CONST_TEXT_NONE: none
  uint32_t fileId;  // 0: none
  const ConstItemBookPage* pageStart;  // an empty range for books without content
  const ConstItemBookPage* pageTerm;
};

struct ConstItemPvpItem {
  uint32_t item;  // 0: empty row
  uint32_t name;  // CONST_TEXT_NONE: none
  uint32_t itemType;
  uint32_t subKind;
  uint32_t profession;  // 11: any
  uint32_t kind;
  uint32_t packed;
  uint32_t small;
  uint32_t requirementCount;
  const uint32_t* requirements;
};

struct ConstItemPvpUnlock {
  uint32_t item;  // 0: empty row
  uint32_t name;
  uint32_t itemType;
  uint32_t kind;
  uint32_t packed;
  uint32_t flags;  // bit 0: not listed
  uint32_t profession;  // 11: any
  uint32_t unlockId;
  uint32_t small;
  uint32_t extraCount;
  const uint32_t* extra;
};

uint32_t                  ConstItemGetAttribute(uint32_t attribute);
uint32_t                  ConstItemGetDescription(uint32_t description);
uint32_t                  ConstItemGetColorName(uint32_t color);
const ConstItemElement*   ConstItemGetElement(uint32_t element);
const ConstItemFormula*   ConstItemGetFormula(uint32_t formula);
const ConstItemBook*      ConstItemGetBook(uint32_t book);
uint32_t                  ConstItemBookGetPageCount(const ConstItemBook& book);
uint32_t                  ConstItemGetStarterItems(uint32_t chapter, uint32_t profession, uint32_t type, uint32_t* value);
const ConstItemPvpItem*   ConstItemPvpGetItem(uint32_t index);
const ConstItemPvpUnlock* ConstItemPvpGetUnlock(uint32_t unlockIndex);

// Checked companions for ids from servers: null (or false) outside the tables.
const ConstColorEntry*    ConstItemFindColorMaterial(uint32_t color, uint32_t material);
const ConstItemElement*   ConstItemFindElement(uint32_t element);
const ConstItemFormula*   ConstItemFindFormula(uint32_t formula);
const ConstItemBook*      ConstItemFindBook(uint32_t book);
bool                      ConstItemFindStarterItems(uint32_t chapter, uint32_t profession, uint32_t type, uint32_t* item,
                                                    uint32_t* value);
const ConstItemPvpItem*   ConstItemPvpFindItem(uint32_t index);
const ConstItemPvpUnlock* ConstItemPvpFindUnlock(uint32_t unlockIndex);

// ---------------------------------------------------------------------------
// Game data: attributes, titles, heroes, chapters.

enum : uint32_t {
  CHAR_ATTRIBS = 51,
  CHAR_ATTRIB_PROFESSION_NONE = 11,
  TITLES = 48,
  HEROES = 38,
};

struct ConstAttrib {
  uint32_t profession;  // 1..10; CHAR_ATTRIB_PROFESSION_NONE: of no profession
  uint32_t id;
  uint32_t name;
  uint32_t description;
  uint32_t primary;  // 1: only the primary profession may raise it
};

struct ConstTitle {
  uint32_t id;
  uint32_t name;
};

struct ConstHero {
  uint32_t id;
  uint32_t price;  // read by the hero-unlock vendor
  uint32_t fileId;
  uint32_t name;   // CONST_TEXT_NONE in hero 0, which stands for none
  uint32_t text1;
  uint32_t text2;
};

uint32_t           ConstAttribGetProfession(uint32_t attribute);
uint32_t           ConstAttribGetName(uint32_t attribute);
uint32_t           ConstAttribGetDescription(uint32_t attribute);
uint32_t           ConstAttribGetKind(uint32_t attribute);
const ConstAttrib* ConstAttribFind(uint32_t attribute);  // null from CHAR_ATTRIBS on
// The next attribute of a profession, CHAR_ATTRIB_NONE at the end; the caller
// keeps position, starting at 0. Any profession and position are safe.
uint32_t           ConstAttribGetNextForProfession(uint32_t profession, uint32_t* position);
inline uint32_t    ConstAttribEnumProfession(uint32_t profession, uint32_t* position) {
  return ConstAttribGetNextForProfession(profession, position);
}

const ConstTitle* ConstTitleGetClientData(uint32_t title);
const ConstTitle* ConstTitleFind(uint32_t title);
const ConstHero*  ConstHeroGetClientData(uint32_t hero);
const ConstHero*  ConstHeroFind(uint32_t hero);

uint32_t        ConstChapterGetName(uint32_t chapter);
uint32_t        ConstChapterGetAccountText(uint32_t chapter);
uint32_t        ConstChapterGetGroupText(uint32_t chapter);
inline uint32_t ConstChapterGetCharText(uint32_t chapter) { return ConstChapterGetAccountText(chapter); }

// ---------------------------------------------------------------------------
// Game data: the in-game store.

enum : uint32_t { STORE_PRODUCTS = 100 };

struct ConstStoreProduct {
  uint32_t id;
  uint8_t category;
  uint8_t limit;  // most units per account
  uint16_t filler;
  uint32_t region;  // 0: every region
  uint32_t name;
  uint32_t shortName;
  uint32_t kind;
  uint32_t description;
  uint32_t image;
  uint32_t art[3];  // 0: none
};

// The products of one category in the index: first and last, inclusive.
struct ConstStoreCategory {
  const ConstStoreProduct* const* first;
  const ConstStoreProduct* const* last;
};

const ConstStoreProduct*  ConstStoreGetProduct(uint32_t product);
const ConstStoreProduct*  ConstStoreFindProduct(uint32_t product);
const ConstStoreCategory* ConstStoreGetCategory(uint32_t category);
const ConstStoreCategory* ConstStoreFindCategory(uint32_t category);
uint32_t                  ConstStoreGetCategoryCount();
uint32_t                  ConstStoreGetPageKind(uint32_t mode, uint32_t productKind);
uint32_t                  ConstStoreGetRegion(uint32_t homeTerritory, uint32_t language);

// ---------------------------------------------------------------------------
// Game data: worlds and world-map tiles.

struct ConstWorld {
  uint32_t value;
  uint32_t chunkCX, chunkCY;
  uint32_t parchmentCX, parchmentCY;
  uint32_t tileSize;
  uint32_t satelliteCX, satelliteCY;
  uint32_t originX, originY, width, height;
};

struct ConstWorldTile {
  uint32_t x, y;
};

const ConstWorld* ConstWorldGetData(uint32_t world);
const ConstWorld* ConstWorldFind(uint32_t world);  // null from WORLDS on
// Archive names of the tiles (null: no file; worlds 7 and 8 have none).
const wchar_t*    ConstWorldMapGetChunkFile(uint32_t world, ConstWorldTile tile);
const wchar_t*    ConstWorldMapGetParchmentFile(uint32_t world, ConstWorldTile tile);
const wchar_t*    ConstWorldMapGetSatelliteFile(uint32_t world, ConstWorldTile tile);
// The same for coordinates from outside: null past the grid or the worlds.
const wchar_t*    ConstWorldMapFindChunkFile(uint32_t world, ConstWorldTile tile);
