// The skill list's grouping strategies: for each of the eight sort methods,
// a skill's group key, the group's order key and its title.
#include <cmath>

#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmwindows.h"

namespace {

enum : uint32_t {
  kTextNone         = 1,
  kTitleNoAttribute = 886,
  kTitleChapterNone = 888,
  kTitleNoCost      = 892,
  kTitleAdrenaline  = 58915,
  kTitleEnergy      = 58916,
  kTitleNoRecharge  = 58917,
  kTitleNeverRecharges = 58918,
  kTitleRecharge    = 58919,
  kTitleNoActivation = 58920,
  kTitleActivation  = 58921,
  kTitleElite       = 59869,
  kTitleNotElite    = 59870,
};
// Indexed by the order key of sort method 4: no profession, primary, secondary, another
// profession, and any profession when there is no agent. The ids do not rise with the index, so
// the array must not be sorted.
const uint32_t kProfessionTitles[5] = {57818, 57820, 57822, 57819, 57821};

// Packs the type into one key: b in the low 8 bits, the type from bit 8, d from bit 16 and c from
// bit 28. A type 5 skill gives 0x4000050B. Type 16 shares the group of type 10, and a type 22
// skill of profession 3 gives 0x40001603, one group per profession.
uint32_t TypeKey(const ConstSkill& row) {
  uint32_t t = row.type, b = 11, c = 4, d = 0;
  if (t == 16)
    t = 10;
  else if (t == 6)
    d = (row.flags >> 23) & 1;
  else if (t == 14) {
    c = row.comboState;
    d = row.attackCompat;
  } else if (t == 22)
    b = row.profession;
  return ((t + (c << 20) + d * 256) << 8) + b;
}

}  // namespace

// Attributes keep their own number, CHAR_ATTRIBS stands for neither, and titles start at 52.
// CHAR_ATTRIBS must therefore stay below 52, or two groups would share a value. Other pairs are
// logged and give GM_SK_GROUP_VALUE_NONE.
uint32_t GmSkAttributeGroupValue(uint32_t attribute, uint32_t title) {
  if (attribute < CHAR_ATTRIBS && title == TITLE_NONE)
    return attribute;
  // The skill table has skills with both; they belong to their attribute.
  if (attribute < CHAR_ATTRIBS && title < TITLES) {
    static bool s_logged;
    if (!s_logged)
      LogMsg(1, "Skill list: attribute %u with title %u is grouped by the attribute (logged once)", attribute, title);
    s_logged = true;
    return attribute;
  }
  if (attribute == CHAR_ATTRIB_NONE && title < TITLES)
    return title + 52;
  if (attribute == CHAR_ATTRIB_NONE && title == TITLE_NONE)
    return CHAR_ATTRIBS;
  LogMsg(1, "Skill list: attribute %u with title %u makes no group", attribute, title);
  return GM_SK_GROUP_VALUE_NONE;
}

// Writes to out only when it returns true; on false the caller's value is untouched. Skills with
// equal keys belong together, and the order key ranks the groups.
bool GmSkGroupingOf(uint32_t sortMethod, uint32_t skill, const GmSkListUser& user, GmSkGrouping* out) {
  const ConstSkill* row = ConstSkillFind(skill);
  if (!row || sortMethod >= SKILL_LIST_SORT_METHODS) {
    LogMsg(1, "Skill list: skill %u or sort method %u is beyond the tables; no group", skill, sortMethod);
    return false;
  }
  GmSkGrouping g = {0, 0, kTextNone, GM_SK_TITLE_PLAIN, 0};
  switch (sortMethod) {
    case 0: {
      g.key = GmSkAttributeGroupValue(row->attribute, row->title);
      if (g.key == GM_SK_GROUP_VALUE_NONE)
        return false;
      // The attribute is tested before the title to match GmSkAttributeGroupValue; the other way
      // round, a skill with both would carry an attribute's key under a title's name.
      if (row->attribute < CHAR_ATTRIBS) {
        g.order     = 0;
        g.titleText = ConstAttribGetName(row->attribute);
      } else if (row->title < TITLES) {
        const ConstTitle* t = ConstTitleFind(row->title);
        g.order             = 1;
        g.titleText         = t ? t->name : kTextNone;
      } else {
        g.order     = 2;
        g.titleText = kTitleNoAttribute;
      }
      break;
    }
    case 1:
      if (row->chapter >= CHAPTER_GROUPING_CHAPTER_TERM) {
        LogMsg(1, "Skill list: skill %u of chapter %u has no chapter group", skill, row->chapter);
        return false;
      }
      g.key = g.order = row->chapter;
      g.titleText     = row->chapter ? ConstChapterGetName(row->chapter) : kTitleChapterNone;
      break;
    case 2: {
      // The row holds an index into the energy table, not the cost; an index past the table counts
      // as no energy.
      const int32_t energy = row->energy < SKILL_ENERGY_ENTRIES ? *ConstSkillGetEnergy(row->energy) : 0;
      if (energy) {
        // The offsets keep the kinds of cost apart: free is 0, adrenaline starts at 0x10000 and
        // energy at 0x20000. A cost of 5 energy gives 0x20005, and energy wins when a skill has
        // both.
        g.key = (uint32_t)energy + 0x20000;
        g     = {g.key, g.key, kTitleEnergy, GM_SK_TITLE_NUMBER, (uint32_t)energy};
      } else if (row->adrenaline) {
        // Rounds up to whole strikes of 25: 100 gives 4 and 101 gives 5.
        const uint32_t strikes = (row->adrenaline + 24u) / 25u;
        g                      = {strikes + 0x10000, strikes + 0x10000, kTitleAdrenaline, GM_SK_TITLE_NUMBER, strikes};
      } else {
        g = {0, 0, kTitleNoCost, GM_SK_TITLE_PLAIN, 0};
      }
      break;
    }
    case 3:
      g.key = g.order = (row->flags & SKILLFLAG_ELITE) ? 0 : 1;
      g.titleText     = g.key ? kTitleNotElite : kTitleElite;
      break;
    case 4: {
      // The key is the profession itself, because several professions can share order 3 and must
      // remain separate groups.
      g.key = row->profession;
      if (!row->profession)
        g.order = 0;
      else if (!user.agent)
        g.order = 4;
      else if (row->profession == user.primary)
        g.order = 1;
      else if (row->profession == user.secondary)
        g.order = 2;
      else
        g.order = 3;
      g.titleText = kProfessionTitles[g.order];
      if (g.order) {
        g.titleKind  = GM_SK_TITLE_TEXT;
        // This is a text id, which GmSkGroupingTitle encodes before inserting it into the title.
        g.titleParam = ConstCharGetProfessionName(row->profession);
      }
      break;
    }
    case 5:
      g.key = g.order = row->recharge;
      if (row->recharge == 0)
        g.titleText = kTitleNoRecharge;
      else if (row->recharge == 0x7FFFFFFF)
        g = {g.key, g.order, kTitleNeverRecharges, GM_SK_TITLE_NUMBER, 0};
      else
        g = {g.key, g.order, kTitleRecharge, GM_SK_TITLE_NUMBER, row->recharge};
      break;
    case 6:
      // The order is 0 for every type, so the key alone tells these groups apart, and the title
      // comes from the skill.
      g = {TypeKey(*row), 0, 0, GM_SK_TITLE_TYPE, 0};
      break;
    case 7: {
      const float ms = std::floor(row->activation * 1000.f);
      // Casting a float outside the range of uint32_t is undefined, so the value is bounded first;
      // 4294967040 is the largest float below 2^32. Negative, huge and NaN times become 0 and
      // count as no activation. 0.75 s gives 750.
      g.key = g.order = ms > 0 && ms < 4294967040.f ? (uint32_t)ms : 0;
      if (g.key)
        g = {g.key, g.order, kTitleActivation, GM_SK_TITLE_TIME, g.key};
      else
        g.titleText = kTitleNoActivation;
      break;
    }
    default:
      return false;
  }
  *out = g;
  return true;
}

// The skill matters only for GM_SK_TITLE_TYPE; the other kinds are built from the grouping alone.
const wchar_t* GmSkGroupingTitle(const GmSkGrouping& g, uint32_t skill) {
  switch (g.titleKind) {
    case GM_SK_TITLE_NUMBER:
      return TextEncodeF(g.titleText, TEXT_PARAM_NUM1, g.titleParam, 0);
    case GM_SK_TITLE_TEXT:
      return TextEncodeF(g.titleText, TEXT_PARAM_SEG1, TextEncode(g.titleParam), 0);
    case GM_SK_TITLE_TYPE:
      return GmSkGetTypeName(skill);
    case GM_SK_TITLE_TIME:
      // The parameter is in milliseconds, so 750 is formatted as 0.75.
      return TextEncodeF(g.titleText, TEXT_PARAM_SEG1, GmSkFormatFraction((float)g.titleParam / 1000.f), 0);
    default:
      return TextEncode(g.titleText);
  }
}
