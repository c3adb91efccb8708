#pragma once
// What the UI reads of the constant tables, in plain records: the tables'
// header and the graphics layer's do not meet in one file.

#include <cstdint>

enum : uint32_t { UI_FONT_RANGES = 13 };

struct UiFontRow {
  uint32_t face, variant, sizeStep, flag, height, heightAlt;
  const wchar_t* const* files;  // UI_FONT_RANGES archive names, null where none
};
struct UiTextStyleRow {
  uint32_t font, flags;
  uint8_t red, green, blue;
  const wchar_t* name;
};

const char* UiConstTxtEmb(unsigned textEmb);
uint32_t    UiConstFontCount();
void        UiConstFont(uint32_t index, UiFontRow* out);
// Inclusive ranges of the font range files.
void        UiConstFontRanges(uint32_t first[UI_FONT_RANGES], uint32_t last[UI_FONT_RANGES]);
uint32_t    UiConstTextStyleCount();
void        UiConstTextStyle(uint32_t index, UiTextStyleRow* out);
uint32_t    UiConstKeyCount();
const uint32_t* UiConstKeyMap();
const wchar_t* const* UiConstTextFiles(uint32_t language);
// The skill's icon and alternative icon (0: none); false for no skill.
bool        UiConstSkillIcons(uint32_t skill, uint32_t* icon, uint32_t* iconAlt);
// The mission row's type (map kind); false for no mission.
bool        UiConstMissionType(uint32_t mission, uint32_t* type);
