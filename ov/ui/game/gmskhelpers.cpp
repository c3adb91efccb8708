// Skill texts and rules (gmskhelpers.h).
#include "ov/ui/game/gmskhelpers.h"

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/charskill.h"
#include "ov/char/cli/charstat.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// Turns rows of the skill table into coded texts, judges whether a skill may be used here, and
// sends hot-key use to the character client. GmSkDescribeShort and GmSkDescribeFull both end in
// GmSkDescribeRange, which joins the numbers from ValueText, the line from AttributeLine and the
// label from GmSkGetTypeText. That label comes from one of three sources, chosen by the row's
// type. Preferences, mission and character state are read anew on each call, so the same skill can
// give different results later. Unknown skills are logged and get a neutral result.
enum : uint32_t {
  // Also the signal from GmSkGetTypeText that a type has no label; GmSkDescribeRange compares
  // against it to choose its template.
  kTextEmpty    = 1,
  kTextMissing  = 3,
  kTextNumber   = 4,
  kTextLiteral  = 8,
  kTextRange    = 859,
  kTextWithLabel = 876,
  kTextNoLabel  = 877,
  kTextAttribute = 878,
  kTextTitle    = 97702,
  kFlagNoLevelCap   = 0x80000,
  kFlagNoLevelCap2  = 0x2000000,
  kMissionNoCapped  = 0x40000,
  kFlagSealedRelated = 0x400000,
  kFlagSecondPair   = 0x800000,
  kE = SKILLFLAG_ELITE,
  kT = SKILLFLAG_TOUCH,
  kH = SKILLFLAG_HALF_RANGE,
  kLabelFlags = kE | kT | kH,
};

// Indexed by the quarters left over, 1 to 3; entry 0 is a placeholder, since whole numbers append
// no glyph.
const wchar_t kFractionGlyphs[4] = {0, 0x00BC, 0x00BD, 0x00BE};

// Callers must handle null. The what text only tells the log which request failed.
const ConstSkill* FindSkill(uint32_t skill, const char* what) {
  const ConstSkill* row = ConstSkillFind(skill);
  if (!row)
    LogMsg(2, "Skill texts: %s of unknown skill %u", what, skill);
  return row;
}

// A label for flags the skill table never gives the type: rows from another
// data set. Logged; the plain label of the type stands in.
bool Unexpected(uint32_t flags, uint32_t never, uint32_t skill, uint32_t type) {
  // The top bit of never is a rule of its own: touch and half range may each appear alone, but not
  // together.
  const bool both = (never & 0x80000000u) && (flags & kT) && (flags & kH);
  if (!(flags & never & kLabelFlags) && !both)
    return false;
  LogMsg(2, "Skill texts: skill %u of type %u has no label for flags 0x%x; the type's plain label", skill, type,
         flags & kLabelFlags);
  return true;
}
// Must stay equal to the literal that Unexpected tests.
constexpr uint32_t kHwithT = 0x80000000u;

// A 0 marks a label that does not exist. The never mask has to rule out elite where elite is 0, or
// Pick would return 0 as a text id. Touch is not ruled out for type 6, which has no touch pair, so
// such a skill gets the ordinary pair. Types 14 and 22 are absent because GmSkGetTypeText sends
// them elsewhere.
struct TypeLabel {
  uint32_t type, plain, elite, halfPlain, halfElite, touchPlain, touchElite, never;
};
// Types with a single label never carry E; types without touch and
// half-range variants never carry those.
const TypeLabel kTypeLabels[] = {
    {1, 34036, 0, 0, 0, 0, 0, kE | kH | kT},
    {2, 931, 0, 0, 0, 0, 0, kE | kH | kT},
    {3, 956, 957, 0, 0, 0, 0, kH | kT},
    {4, 948, 949, 64890, 71977, 64891, 64889, kHwithT},
    {5, 946, 947, 64887, 71976, 64888, 64886, kHwithT},
    {6, 950, 951, 0, 0, 0, 0, kH},
    {7, 936, 937, 82819, 82818, 64885, 64884, kHwithT},
    {8, 940, 941, 0, 0, 0, 0, kH | kT},
    {9, 32224, 32225, 0, 0, 0, 0, kH | kT},
    {10, 960, 961, 71979, 71978, 64895, 64894, kHwithT},
    {11, 32222, 32223, 0, 0, 0, 0, kH | kT},
    {12, 952, 953, 0, 0, 0, 0, kH | kT},
    {13, 52243, 0, 0, 0, 0, 0, kE | kH | kT},
    {15, 944, 945, 0, 0, 0, 0, kH | kT},
    {16, 942, 943, 0, 0, 0, 0, kH | kT},
    {19, 923, 924, 0, 0, 0, 0, kH | kT},
    {20, 938, 939, 0, 0, 0, 0, kH | kT},
    {21, 958, 959, 0, 0, 0, 0, kH | kT},
    {23, 32219, 0, 0, 0, 0, 0, kE | kH | kT},
    {24, 32220, 32221, 0, 0, 0, 0, kH | kT},
    {25, 954, 955, 0, 0, 0, 0, kH | kT},
    {26, 38863, 39729, 0, 0, 0, 0, kH | kT},
    {27, 36382, 36383, 0, 0, 0, 0, kH | kT},
    {28, 18450, 18451, 0, 0, 0, 0, kH | kT},
    {29, 51773, 0, 0, 0, 0, 0, kE | kH | kT},
};

uint32_t Pick(uint32_t flags, uint32_t plain, uint32_t elite) { return (flags & kE) ? elite : plain; }

// The global skills' label (type 22).
uint32_t GlobalTypeText(const ConstSkill& row, uint32_t flags) {
  uint32_t plain = 0, elite = 0;
  // The title is tested first, so a row with title 40 and profession 2 gets 73526 or 73527, not
  // the profession's pair.
  if (row.title == 40) {
    plain = 73526, elite = 73527;
  } else if (row.profession == 2) {
    plain = 932, elite = 933;
  } else if (row.profession == 8) {
    plain = 934, elite = 935;
  } else {
    LogMsg(2, "There is no string to describe a global skill that is associated with profession %u and title %u. (skill %u)",
           (uint32_t)row.profession, (uint32_t)row.title, row.id);
    return kTextMissing;
  }
  // Clearing all flags drops elite as well, so the fallback is the plain label even for an elite
  // skill.
  if (Unexpected(flags, kH | kT, row.id, 22))
    flags = 0;
  return Pick(flags, plain, elite);
}

// A value pair of the skill row for the levels lo..hi; a scaling pair is
// shown in the scaling colour.
const wchar_t* ValueText(uint32_t lo, uint32_t hi, uint32_t value0, uint32_t value15) {
  const uint32_t a = (uint32_t)ConstSkillScaleValue(lo, value0, value15);
  const uint32_t b = (uint32_t)ConstSkillScaleValue(hi, value0, value15);
  const wchar_t* number = a == b ? TextEncodeF(kTextNumber, TEXT_PARAM_NUM1, a, 0)
                                 : TextEncodeF(kTextRange, TEXT_PARAM_NUM1, a, TEXT_PARAM_NUM1 + 1, b, 0);
  // The colour depends on the row's pair, not on the two results: a scaling pair shown at a single
  // level is one number, still coloured.
  if (value0 == value15)
    return number;
  const wchar_t* text = TextEncodeF(kTextLiteral, TEXT_PARAM_STR1, L"<c=#8fff8f>", 0);
  text                = TextConcatCoded(text, number);
  return TextConcatF(text, kTextLiteral, TEXT_PARAM_STR1, L"</c>", 0);
}

const wchar_t* AttributeLine(const ConstSkill& row) {
  // A title takes precedence: the attribute is looked at only for rows without one.
  if (row.title == TITLE_NONE) {
    if (row.attribute == CHAR_ATTRIB_NONE || row.type == 8)
      return TextEncode(kTextEmpty);
    return TextEncodeF(kTextAttribute, TEXT_PARAM_SEG1, TextEncode(ConstAttribGetName(row.attribute)), 0);
  }
  const ConstTitle* title = ConstTitleFind(row.title);
  if (!title) {
    LogMsg(2, "Skill texts: skill %u names unknown title %u", row.id, (uint32_t)row.title);
    return TextEncode(kTextEmpty);
  }
  return TextEncodeF(kTextTitle, TEXT_PARAM_SEG1, TextEncode(title->name), 0);
}

bool ConciseWanted() { return PrefGetFlag(GM_SK_PREF_CONCISE) != 0; }

// The target test of a skill's target kind; kinds the character client has
// no test for accept no agent.
bool CanTarget(uint32_t kind, uint32_t agent) {
  // Agent 0 is turned down before the kind is looked at, so a missing target logs nothing.
  if (!agent)
    return false;
  if (kind == 17 || kind > 19) {
    LogMsg(2, "Skill texts: no target test for target kind %u", kind);
    return false;
  }
  return CharCliTestTarget(kind, agent);
}

}  // namespace

uint32_t GmSkDescribe(uint32_t type, uint32_t flags, uint32_t skill) {
  // The order of the tests decides the label. Flags the type must not have are cleared first, then
  // come the second pair of type 6, half range, touch and the ordinary pair. Type 4 with half
  // range and elite gives 71977; with half range and touch together it is logged and gives 948.
  for (const TypeLabel& l : kTypeLabels) {
    if (l.type != type)
      continue;
    if (Unexpected(flags, l.never, skill, type))
      flags = 0;
    if (type == 6 && (flags & kFlagSecondPair))
      return Pick(flags, 92313, 92312);
    if (l.halfPlain && (flags & kH))
      return Pick(flags, l.halfPlain, l.halfElite);
    if (l.touchPlain && (flags & kT))
      return Pick(flags, l.touchPlain, l.touchElite);
    return Pick(flags, l.plain, l.elite);
  }
  LogMsg(2, "There is no string to describe skill %u's type.", skill);
  return kTextMissing;
}

uint32_t GmSkGetAttackTypeText(uint32_t attackCompat, uint32_t comboState, uint32_t flags, uint32_t skill) {
  uint32_t plain = 0, elite = 0, variantPlain = 0, variantElite = 0, variantFlag = 0;
  // Without a combo state the label follows attackCompat alone. States 1 to 3 are accepted only
  // with attackCompat 8, which has a label for each state, or 185, which keeps the label it has
  // without a state.
  if (comboState == 0) {
    switch (attackCompat) {
      case 255: plain = 911, elite = 912; break;
      case 1: plain = 913, elite = 914; break;
      case 2: plain = 915, elite = 916, variantPlain = 64883, variantElite = 71973, variantFlag = kH; break;
      case 16: plain = 917, elite = 918; break;
      case 185: plain = 919, elite = 920; break;
      case 128: plain = 921, elite = 922; break;
      case 32: plain = 36630, elite = 36631; break;
      case 64: plain = 36632, elite = 36633, variantPlain = 71975, variantElite = 71974, variantFlag = kT; break;
      case 70: plain = 40705, elite = 40706; break;
      default:
        LogMsg(2, "There is no string to describe an attack skill with attackCompat flags of 0x%04x. (skill %u)",
               attackCompat, skill);
        return kTextMissing;
    }
  } else if (comboState <= 3 && attackCompat == 8) {
    // Row 0 only keeps the index equal to the combo state; state 0 was handled above.
    static const uint32_t kCombo[4][2] = {{0, 0}, {927, 928}, {929, 930}, {925, 926}};
    plain = kCombo[comboState][0], elite = kCombo[comboState][1];
  } else if (comboState <= 3 && attackCompat == 185) {
    plain = 919, elite = 920;
  } else {
    LogMsg(2,
           "There is no string to describe an attack skill that provides combo state %u and has attackCompat flags of "
           "0x%04x. (skill %u)",
           comboState, attackCompat, skill);
    return kTextMissing;
  }
  // Only the variant this attack has is tolerated. For attackCompat 2, half range with elite gives
  // 71973, while touch with elite is logged and gives the plain 915.
  if (Unexpected(flags, (kH | kT) & ~variantFlag, skill, 14))
    flags = 0;
  if (variantFlag && (flags & variantFlag))
    return Pick(flags, variantPlain, variantElite);
  return Pick(flags, plain, elite);
}

uint32_t GmSkGetTypeText(uint32_t skill, bool bare) {
  const ConstSkill* row = FindSkill(skill, "type label");
  if (!row)
    return kTextMissing;
  if (row->type == 17 || row->type == 18 || (row->type == 29 && MissionCliIsChapter5Map()))
    return kTextEmpty;
  uint32_t flags = row->flags;
  if (bare)
    flags &= ~kLabelFlags;
  // Touch and half-range wording belongs to the concise preference. Removing the bits here, before
  // the label functions run, also keeps them from logging such flags as unexpected.
  if (!ConciseWanted())
    flags &= ~(kT | kH);
  if (row->type == 14)
    return GmSkGetAttackTypeText(row->attackCompat, row->comboState, flags, skill);
  if (row->type == 22)
    return GlobalTypeText(*row, flags);
  return GmSkDescribe(row->type, flags, skill);
}

const wchar_t* GmSkGetTypeName(uint32_t skill) { return TextEncode(GmSkGetTypeText(skill, true)); }

const wchar_t* GmSkGetAttributeName(uint32_t skill) {
  const ConstSkill* row = FindSkill(skill, "attribute name");
  // Unlike AttributeLine, this ignores the title, so a title skill that has an attribute still
  // returns its name.
  if (!row || row->attribute == CHAR_ATTRIB_NONE)
    return TextEncode(kTextEmpty);
  return TextEncode(ConstAttribGetName(row->attribute));
}

float GmSkGetActivation(uint32_t skill) {
  const ConstSkill* row = FindSkill(skill, "activation");
  return row ? row->activation : 0.0f;
}

const wchar_t* GmSkDescribeRange(uint32_t skill, uint32_t low, uint32_t high, bool concise) {
  const ConstSkill* row = FindSkill(skill, "description");
  if (!row)
    return TextEncode(kTextEmpty);
  // ValueText prints its ends in the order given, so swapping here keeps a range from reading high
  // to low.
  if (low > high) {
    const uint32_t t = low;
    low = high, high = t;
  }
  const wchar_t* a    = ValueText(low, high, row->scale1Min, row->scale1Max);
  const wchar_t* b    = ValueText(low, high, row->scale2Min, row->scale2Max);
  const wchar_t* c    = ValueText(low, high, row->scale3Min, row->scale3Max);
  const wchar_t* attr = AttributeLine(*row);
  const wchar_t* body = TextEncodeF(concise ? row->conciseDescription : row->description, TEXT_PARAM_SEG1, a,
                                    TEXT_PARAM_SEG1 + 1, b, TEXT_PARAM_SEG1 + 2, c, 0);
  // The label follows the concise preference, not this function's concise argument, which selects
  // only the wording of the body.
  const uint32_t label = GmSkGetTypeText(skill, false);
  if (label == kTextEmpty)
    return TextEncodeF(kTextNoLabel, TEXT_PARAM_SEG1, body, TEXT_PARAM_SEG1 + 1, attr, 0);
  return TextEncodeF(kTextWithLabel, TEXT_PARAM_SEG1, TextEncode(label), TEXT_PARAM_SEG1 + 1, body,
                     TEXT_PARAM_SEG1 + 2, attr, 0);
}

const wchar_t* GmSkDescribeShort(uint32_t skill) {
  const ConstSkill* row = FindSkill(skill, "short description");
  // The row is needed here to choose the upper level. Leaving now also avoids a second log entry
  // from GmSkDescribeRange.
  if (!row)
    return TextEncode(kTextEmpty);
  return GmSkDescribeRange(skill, 0, row->title == TITLE_NONE ? 12 : 15, ConciseWanted());
}

const wchar_t* GmSkDescribeFull(uint32_t skill, uint32_t level) {
  // Equal ends make ValueText print one number instead of a range.
  return GmSkDescribeRange(skill, level, level, ConciseWanted());
}

uint32_t GmSkGetAgentLevel(uint32_t skill, uint32_t agent) {
  const ConstSkill* row = FindSkill(skill, "level");
  if (!row || !agent)
    return 0;
  if (row->title == TITLE_NONE) {
    if (row->attribute == CHAR_ATTRIB_NONE)
      return 0;
    const CharCliAttribRecord* rec = CharCliGetAttrib(agent, row->attribute);
    // A missing record or a value of 0 or less gives level 0. Higher values are returned as they
    // are; the cap of 15 below applies to titles only.
    return rec && rec->value > 0 ? (uint32_t)rec->value : 0;
  }
  if (CharCliGetActiveHero(agent))
    return 0;
  // Tips of other players' and party members' skills ask too: their titles
  // are not known here.
  if (agent != CharCliAgentGetControlled())
    return 0;
  uint32_t index = 0, title = 0;
  // The loop ends at the wanted title or at the end mark 0xFFFFFFFF, so title alone tells
  // afterwards whether it was found.
  while ((title = CharCliEnumTitles(&index)) != 0xFFFFFFFF && title != row->title) {
  }
  if (title == 0xFFFFFFFF)
    return 0;
  const uint32_t* words = CharCliGetTitle(title);
  if (!words)
    return 0;
  CharCliTitleTier tier = {};
  // words[0] selects the tier whose value enters the level, and words[1] is the full-scale value
  // it is measured against.
  if (!CharCliGetTitleTier(words[0], &tier) || (tier.flags & 1))
    return 0;
  // A title without a full-scale value has no level.
  if (!words[1])
    return 0;
  // A tier at half the full-scale value already reaches 15: 4000 of 10000 gives 12, 5000 gives 15,
  // and more is capped. The 64-bit factor keeps the product from overflowing 32 bits, and the zero
  // test above protects the division.
  const uint64_t level = 30ull * tier.value / words[1];
  return level > 15 ? 15 : (uint32_t)level;
}

bool GmSkIsAllowed(uint32_t skill) {
  // Skill 0 is an empty slot, which no map forbids.
  if (!skill)
    return true;
  const ConstSkill* row = FindSkill(skill, "use on this map");
  if (!row)
    return false;
  // Without a mission no map restriction applies.
  const uint32_t      mission = MissionCliGetMissionId();
  const ConstMission* m       = mission == MISSION_NONE ? nullptr : ConstMissionFind(mission);
  if (m) {
    // The mission's bans come first because the all-skills and sealed-deck branches below return
    // at once; moved after them, the bans would be skipped there.
    if ((row->flags & (kFlagNoLevelCap | kFlagNoLevelCap2)) && (m->flags & kMissionNoCapped))
      return false;
    if ((row->flags & kE) && m->type == 1 && m->maxLevel != 20)
      return false;
    // This bypasses the chapter test at the end as well.
    if (ConstMissionIsAllSkills(mission))
      return true;
    // A seed of 0 means no deck is consulted, and the skill falls through to the chapter test.
    const uint32_t seed = PrefGetValue(GM_SK_PREF_SEALED_SEED);
    if (ConstSealedDeckIsMission(mission) && seed) {
      uint32_t          id   = skill;
      const ConstSkill* deck = row;
      if ((row->flags & kFlagSealedRelated) && row->relatedSkill != SKILLS) {
        // The id and the row change together, so the elite and profession tests below describe the
        // skill that is looked up. If the related row is unknown, the skill's own row stays in
        // use.
        if (const ConstSkill* related = FindSkill(row->relatedSkill, "sealed deck's related skill"))
          id = row->relatedSkill, deck = related;
      }
      const bool elite = deck->flags & kE;
      if (elite && deck->profession != CharCliGetPrimaryProfession(CharCliAgentGetControlled()))
        return false;
      // The deck is asked twice, for the row's profession and for profession 0; a hit in either is
      // enough.
      return ConstSealedDeckHasSkill(id, seed, deck->profession, elite) || ConstSealedDeckHasSkill(id, seed, 0, elite);
    }
  }
  if (!row->chapter)
    return true;
  const uint32_t mask = MissionCliAllowsBuildChange() || CharCliIsPvpCharacter() ? MissionCliGetPvpChapterMask()
                                                                                 : MissionCliGetChapterMask();
  // The remainder keeps the shift below 32. Chapter 3 reads bit 3, so a mask of 8 allows it.
  return (mask >> (row->chapter % 32)) & 1;
}

void GmSkUseHotkey(uint32_t agent, uint32_t slot) {
  ASSERTMSG(slot < CHAR_SKILL_HOTKEYS, "hotKey < CHAR_SKILL_HOTKEYS");
  if (!agent || agent != CharCliAgentGetControlled()) {
    LogMsg(2, "Skill texts: hot key %u of agent %u, not the controlled one: not used", slot, agent);
    return;
  }
  uint32_t skill = 0, copy = 0;
  CharCliGetHotKeySkill(agent, slot, &skill, &copy);
  if (!skill)
    return;
  const ConstSkill* row = FindSkill(skill, "hot key");
  if (!row)
    return;
  const uint32_t announce = GmChatIsAnnounceKeyHeld() ? 1 : 0;
  // A skill without a target kind is sent with target 0, whatever is selected.
  if (!row->targetKind) {
    CharCliUseSkill(agent, slot, 0, announce);
    return;
  }
  uint32_t manual = AvGetManualTarget();
  // A selection that no longer validates counts as none, here and in the last call below.
  if (manual && !AvValidate(manual))
    manual = 0;
  if (manual && CanTarget(row->targetKind, manual)) {
    CharCliUseSkill(agent, slot, manual, announce);
    return;
  }
  // The user comes before the automatic target: a skill that accepts both is used on oneself
  // unless a fitting target was selected by hand.
  if (CanTarget(row->targetKind, agent)) {
    CharCliUseSkill(agent, slot, agent, announce);
    return;
  }
  const uint32_t automatic = AvGetAutoTarget();
  if (automatic && AvValidate(automatic) && CanTarget(row->targetKind, automatic)) {
    CharCliUseSkill(agent, slot, automatic, announce);
    // Only this branch changes the selection, so that it shows the agent the skill was used on.
    AvSelectTarget(automatic);
    return;
  }
  // No candidate passed. The request still goes out, with the selected agent that failed the test
  // or with 0.
  CharCliUseSkill(agent, slot, manual, announce);
}

const wchar_t* GmSkFormatFraction(float seconds) {
  // Times come from the skill table and the servers: a negative or unusable
  // value reads as 0, a huge one as the largest the rounding takes.
  if (!(seconds >= 0.0f)) {
    LogMsg(2, "Skill texts: fraction of a negative time: 0");
    seconds = 0.0f;
  }
  if (seconds > 1000000.0f)
    seconds = 1000000.0f;
  // From here on the time is a count of quarters: 1.75 seconds becomes 7, shown as 1 followed by
  // the three-quarters glyph.
  uint32_t q = MathFloatToFixed22(seconds * 4.0f);
  // A positive time too short to count shows as one quarter, so that it does not look like no time
  // at all.
  if (!q && seconds > 0.0f)
    q = 1;
  // Below one second the whole number is left out, so 0.5 shows only the half glyph and exactly 0
  // gives the empty text.
  const wchar_t* text = q < 4 ? TextEncode(kTextEmpty) : TextEncodeF(kTextNumber, TEXT_PARAM_NUM1, q / 4, 0);
  if (q % 4) {
    const wchar_t glyph[2] = {kFractionGlyphs[q % 4], 0};
    text                   = TextConcatF(text, kTextLiteral, TEXT_PARAM_STR1, glyph, 0);
  }
  return text;
}
