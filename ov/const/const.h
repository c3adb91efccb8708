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
  GR_FORMATS = 23,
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
