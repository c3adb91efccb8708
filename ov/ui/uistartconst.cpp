/*
 * Copies rows of the constant tables into plain records, so that callers need not include the
 * tables' header. Strings and arrays are handed out as pointers, not duplicated. Font and style
 * indices are passed on unchecked, while skill and mission ids may be unknown and are reported by
 * the return value.
 */
#include "ov/ui/uistartconst.h"

#include "ov/const/const.h"

// UiConstFontRanges walks the tables' ranges by the UI's own count, so the two must agree.
static_assert((uint32_t)UI_FONT_RANGES == (uint32_t)CONST_FONT_RANGES);

const char* UiConstTxtEmb(unsigned textEmb) { return ConstTxtEmbGet(textEmb); }

uint32_t UiConstFontCount() { return CONST_FONTS; }

void UiConstFont(uint32_t index, UiFontRow* out) {
  const ConstFont* f = ConstFontGet(index);
  *out = {f->face, f->variant, f->sizeStep, f->flag, f->height, f->heightAlt, f->files};
}

void UiConstFontRanges(uint32_t first[UI_FONT_RANGES], uint32_t last[UI_FONT_RANGES]) {
  const ConstFontRange* ranges = ConstFontGetRanges();
  for (uint32_t i = 0; i < UI_FONT_RANGES; ++i) {
    first[i] = ranges[i].first;
    // The table's end is exclusive and the caller's last inclusive: an end of 256 gives 255.
    last[i] = ranges[i].end - 1;
  }
}

uint32_t UiConstTextStyleCount() { return CONST_TEXT_STYLES; }

void UiConstTextStyle(uint32_t index, UiTextStyleRow* out) {
  const ConstTextStyle* s = ConstTxtStyleGet(index);
  *out = {s->font, s->flags, s->red, s->green, s->blue, s->name};
}

uint32_t        UiConstKeyCount() { return CONST_KEYS; }
const uint32_t* UiConstKeyMap() { return ConstKeyGetDefaultMap(); }

const wchar_t* const* UiConstTextFiles(uint32_t language) { return ConstTextGetFileIds(language); }

// Skill ids come from the server: one beyond the table has no icons.
bool UiConstSkillIcons(uint32_t skill, uint32_t* icon, uint32_t* iconAlt) {
  const ConstSkill* row = ConstSkillFind(skill);
  if (!row)
    return false;
  *icon = row->icon;
  *iconAlt = row->iconAlt;
  return true;
}

bool UiConstMissionType(uint32_t mission, uint32_t* type) {
  const ConstMission* row = ConstMissionFind(mission);
  // On false, type is left unwritten.
  if (!row)
    return false;
  *type = row->type;
  return true;
}
