// Skill texts and rules on doubles of their neighbours. The type labels come
// from testdata/gen_sklabel_cases.py (written out from the rules); the
// descriptions are compared with coded texts put together here from their
// pieces.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charstat.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/gmskhelpers.h"
#include "ov/ui/game/gmwindows.h"

namespace {
// Runs the GmSk text and rule functions against doubles that replace the constants, mission,
// preference, character, agent view and chat functions they call. The doubles keep their answers
// in one shared State, which a test fills before the call under test; those that act or need
// tracing also append a line of text to its call list. The fixture resets that state and makes a
// property context current before each test, then releases both text scratch and context
// afterwards. Expected descriptions are built from small coded-text helpers and compared by
// content.
struct State {
  std::map<uint32_t, ConstSkill>   skills;
  std::map<uint32_t, ConstMission> missions;
  uint32_t mission = MISSION_NONE;
  bool     chapter5 = false, buildChange = false, pvp = false, announce = false;
  uint32_t chapterMask = 0, pvpChapterMask = 0;
  uint32_t concise = 0, seed = 0;
  std::set<uint32_t>               allSkills{721, 722, 723, 724, 725}, sealedMissions;
  // The key is three decimal numbers joined by spaces, with elite as 0 or 1, so "401 3 1" is skill
  // 401, profession 3, elite. A key written in another form simply never matches.
  std::set<std::string>            deck;  // "skill profession elite"
  // Agent 7 with attribute 9 has the key 7 * 256 + 9 = 1801. Attributes must stay below 256, or
  // they would run into the agent's bits.
  std::map<uint32_t, int32_t>      attrib;  // rank by agent << 8 | attribute
  std::set<uint32_t>               heroes;
  uint32_t controlled = 0, primary = 0;
  // The order of this map matters, because CharCliEnumTitles walks it by rising title id.
  std::map<uint32_t, std::vector<uint32_t>> titles;  // {tier index, full scale}
  std::map<uint32_t, CharCliTitleTier>      tiers;
  uint32_t hotKeySkill[8] = {};
  uint32_t manual = 0, automatic = 0;
  std::set<uint32_t>               invalid;
  std::map<uint32_t, std::set<uint32_t>> targetable;  // agents by target kind
  std::vector<std::string>         calls;
};
// Returns the same object for the whole run. Assigning a new State to it destroys the rows, so a
// reference to a skill or mission row must not outlive its test.
State& S() {
  static State s;
  return s;
}
// Formats one record and appends it to the call list. Tests compare the whole string, so changing
// a format here means changing the expected calls too. Text beyond 255 characters is cut off.
void Call(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  S().calls.push_back(text);
}
}  // namespace

// ---- constants ----
const ConstSkill* ConstSkillFind(uint32_t skill) {
  auto it = S().skills.find(skill);
  return it == S().skills.end() ? nullptr : &it->second;
}
// Level 0 and level 15 values, straight between and beyond, rounded to
// nearest, within 0..SKILL_RANK_MAX_VALUE.
int32_t ConstSkillScaleValue(uint32_t rank, uint32_t low, uint32_t high) {
  // Works in double so that a falling scale does not wrap as unsigned: 60 to 0 at rank 12 gives 60
  // - 48 = 12, and at rank 20 gives -20, which the next line turns into 0.
  const double v = (double)low + ((double)high - (double)low) * rank / 15.0;
  // Adding a half before the cast, which drops the fraction, rounds to nearest: 2.4 becomes 2.9
  // and then 2, while 2.6 becomes 3.1 and then 3.
  const double r = v < 0 ? 0 : v + 0.5;
  return r > (double)SKILL_RANK_MAX_VALUE ? (int32_t)SKILL_RANK_MAX_VALUE : (int32_t)r;
}
// Names start at 20000 for attributes and at 30000 for titles, so an expected text shows which
// kind of name was used: attribute 3 gives 20003, title 5 gives 30005.
uint32_t ConstAttribGetName(uint32_t attribute) { return 20000 + attribute; }
const ConstTitle* ConstTitleFind(uint32_t title) {
  // One static row serves all titles, so the next successful lookup overwrites what an earlier
  // pointer shows.
  static ConstTitle s_title;
  if (title >= 48)
    return nullptr;
  s_title = {title, 30000 + title};
  return &s_title;
}
const ConstMission* ConstMissionFind(uint32_t mission) {
  auto it = S().missions.find(mission);
  return it == S().missions.end() ? nullptr : &it->second;
}
bool ConstMissionIsAllSkills(uint32_t mission) { return S().allSkills.count(mission); }
bool ConstSealedDeckIsMission(uint32_t mission) { return S().sealedMissions.count(mission); }
bool ConstSealedDeckHasSkill(uint32_t skill, uint32_t seed, uint32_t profession, bool elite) {
  // Recorded before the answer is worked out, so a test can tell "the deck refused it" from "the
  // deck was never asked".
  Call("HasSkill %u %u %u %u", skill, seed, profession, (uint32_t)elite);
  return seed == S().seed &&
         S().deck.count(std::to_string(skill) + " " + std::to_string(profession) + " " + std::to_string(elite));
}

// ---- mission client, preferences ----
bool     MissionCliIsChapter5Map() { return S().chapter5; }
uint32_t MissionCliGetMissionId() { return S().mission; }
bool     MissionCliAllowsBuildChange() { return S().buildChange; }
uint32_t MissionCliGetChapterMask() { return S().chapterMask; }
uint32_t MissionCliGetPvpChapterMask() { return S().pvpChapterMask; }
// Only the concise flag can be switched on; other flags read as 0. PrefGetValue treats the seed
// the same way.
uint32_t PrefGetFlag(uint32_t pref) { return pref == GM_SK_PREF_CONCISE ? S().concise : 0; }
uint32_t PrefGetValue(uint32_t pref) { return pref == GM_SK_PREF_SEALED_SEED ? S().seed : 0; }

// ---- character client ----
const CharCliAttribRecord* CharCliGetAttrib(uint32_t agent, uint32_t attrib) {
  static CharCliAttribRecord s_rec;
  auto it = S().attrib.find(agent << 8 | attrib);
  if (it == S().attrib.end())
    return nullptr;
  // The rank is put in both fields after the attribute, so the result does not depend on which of
  // the two is read.
  s_rec = {attrib, it->second, it->second, 0, 0};
  return &s_rec;
}
const CharCliActiveHero* CharCliGetActiveHero(uint32_t agent) {
  static CharCliActiveHero s_hero;
  if (!S().heroes.count(agent))
    return nullptr;
  // Only the agent is filled in; what counts for the tests is whether a record is returned at all.
  s_hero       = {};
  s_hero.agent = agent;
  return &s_hero;
}
uint32_t CharCliAgentGetControlled() { return S().controlled; }
uint32_t CharCliGetPrimaryProfession(uint32_t agent) { return agent == S().controlled ? S().primary : 0; }
uint32_t CharCliIsPvpCharacter() { return S().pvp; }
uint32_t CharCliEnumTitles(uint32_t* index) {
  // The index is a cursor. With titles 3 and 12 and a start at 0, the calls return 3 (cursor 4),
  // 12 (cursor 13) and then 0xFFFFFFFF, which leaves the cursor alone.
  auto it = S().titles.lower_bound(*index);
  if (it == S().titles.end())
    return 0xFFFFFFFF;
  *index = it->first + 1;
  return it->first;
}
const uint32_t* CharCliGetTitle(uint32_t id) {
  static uint32_t s_words[8];
  auto it = S().titles.find(id);
  // Words that the test did not give read as 0, and so does a title that is not held: the result
  // is a zeroed record, never null.
  for (uint32_t i = 0; i < 8; ++i)
    s_words[i] = it != S().titles.end() && i < it->second.size() ? it->second[i] : 0;
  return s_words;
}
bool CharCliGetTitleTier(uint32_t index, CharCliTitleTier* out) {
  auto it = S().tiers.find(index);
  if (it == S().tiers.end())
    return false;
  *out = it->second;
  return true;
}
// The hot key indexes an array of eight directly, so tests must use slots 0 to 7. A slot that was
// not set holds skill 0, meaning empty.
void CharCliGetHotKeySkill(uint32_t, uint32_t hotKey, uint32_t* skill, uint32_t* copy) {
  *skill = S().hotKeySkill[hotKey];
  *copy  = 0;
}
// Looking up a target kind that has no entry creates an empty set, so the answer for it is false.
bool CharCliTestTarget(uint32_t targetType, uint32_t agent) { return S().targetable[targetType].count(agent); }
void CharCliUseSkill(uint32_t agent, uint32_t hotKey, uint32_t target, uint32_t flag) {
  Call("UseSkill %u %u %u %u", agent, hotKey, target, flag);
}

// ---- agent view, chat ----
uint32_t AvGetManualTarget() { return S().manual; }
uint32_t AvGetAutoTarget() { return S().automatic; }
// Agent 0 is never valid; another agent is valid unless the test lists it as invalid.
bool     AvValidate(uint32_t agent) { return agent && !S().invalid.count(agent); }
void     AvSelectTarget(uint32_t agent) { Call("SelectTarget %u", agent); }
bool     GmChatIsAnnounceKeyHeld() { return S().announce; }

namespace {

// One row of the generated table, in the order of its fields. The fields before text are the
// input, text is the expected label id, and logged says whether a severity 2 log line must appear.
struct LabelCase {
  uint32_t type, flags, attackCompat, comboState, profession, title, pref, bare, text, logged;
};
const LabelCase kLabels[] = {
#include "sklabel_cases.inc"
};

class GmSkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Done first, so skills, missions and calls of an earlier test cannot change the result of
    // this one.
    S()    = State();
    m_prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_prop);
  }
  void TearDown() override {
    // Scratch text is released while the context is still current, and the context is destroyed
    // only after it has been unset.
    TextFreeScratch();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  PropContext* m_prop = nullptr;
  // Resets the row for this id and returns it for further changes. Calling it again with the same
  // id starts over, which TypeLabels uses for skill 100. Rows of a std::map do not move, so
  // earlier references survive adding more skills.
  static ConstSkill& Skill(uint32_t id, uint32_t type) {
    ConstSkill& row  = S().skills[id];
    row              = {};
    row.id           = id;
    row.type         = type;
    row.attribute    = CHAR_ATTRIB_NONE;
    row.title        = TITLE_NONE;
    row.relatedSkill = SKILLS;
    return row;
  }
};

// Copies the coded text, so comparisons look at content instead of pointers, and a null result
// fails a test with a readable value.
std::wstring W(const wchar_t* s) { return s ? s : L"(null)"; }

// Counts the log lines of severity 2 while registered.
int g_logged;
void CountLog(int severity, const wchar_t*) { g_logged += severity == 2; }
// Counts for the length of a scope: the constructor zeroes the count and the destructor takes the
// sink away again, so each table row starts from 0.
struct LogCounter {
  LogCounter() {
    g_logged = 0;
    LogSinkRegister(CountLog);
  }
  ~LogCounter() { LogSinkUnregister(CountLog); }
};

TEST_F(GmSkTest, TypeLabels) {
  for (const LabelCase& c : kLabels) {
    ConstSkill& row  = Skill(100, c.type);
    row.flags        = c.flags;
    row.attackCompat = c.attackCompat;
    row.comboState   = (uint8_t)c.comboState;
    row.profession   = (uint8_t)c.profession;
    row.title        = (uint8_t)c.title;
    S().concise      = c.pref;
    // Created after the row is set up and just before the call, so the count covers the label
    // lookup alone.
    LogCounter log;
    EXPECT_EQ(GmSkGetTypeText(100, c.bare), c.text)
        << "type " << c.type << " flags " << std::hex << c.flags << std::dec << " attack " << c.attackCompat
        << " combo " << c.comboState << " profession " << c.profession << " title " << c.title << " pref "
        << c.pref << " bare " << c.bare;
    EXPECT_EQ(g_logged > 0, c.logged != 0) << "type " << c.type << " flags " << std::hex << c.flags;
  }
  // Type 29 has no label on chapter-5 maps.
  Skill(100, 29);
  EXPECT_EQ(GmSkGetTypeText(100, false), 51773u);
  S().chapter5 = true;
  EXPECT_EQ(GmSkGetTypeText(100, false), 1u);
  // An unknown skill has the missing text.
  EXPECT_EQ(GmSkGetTypeText(SKILLS, false), 3u);
}

// The coded texts the description is put together from.
const wchar_t* Num(uint32_t n) { return TextEncodeF(4, TEXT_PARAM_NUM1, n, 0); }
const wchar_t* Range(uint32_t a, uint32_t b) { return TextEncodeF(859, TEXT_PARAM_NUM1, a, TEXT_PARAM_NUM1 + 1, b, 0); }
// Puts the inner text between an opening and a closing colour tag, each carried as a plain string
// by text 8. The description uses this for values whose level 0 and level 15 figures differ.
const wchar_t* Scaled(const wchar_t* inner) {
  return TextConcatF(TextConcatCoded(TextEncodeF(8, TEXT_PARAM_STR1, L"<c=#8fff8f>", 0), inner), 8,
                     TEXT_PARAM_STR1, L"</c>", 0);
}
std::wstring Body(uint32_t text, const wchar_t* a, const wchar_t* b, const wchar_t* c) {
  return TextEncodeF(text, TEXT_PARAM_SEG1, a, TEXT_PARAM_SEG1 + 1, b, TEXT_PARAM_SEG1 + 2, c, 0);
}
// Label 1 is the empty text, so there is no label segment then and the two-part text 877 is used;
// otherwise text 876 takes label, body and attribute line in that order.
std::wstring Full(uint32_t label, const std::wstring& body, const wchar_t* attr) {
  if (label == 1)
    return TextEncodeF(877, TEXT_PARAM_SEG1, body.c_str(), TEXT_PARAM_SEG1 + 1, attr, 0);
  return TextEncodeF(876, TEXT_PARAM_SEG1, TextEncode(label), TEXT_PARAM_SEG1 + 1, body.c_str(), TEXT_PARAM_SEG1 + 2,
                     attr, 0);
}

TEST_F(GmSkTest, Descriptions) {
  ConstSkill& row        = Skill(200, 4);
  row.flags              = SKILLFLAG_TOUCH;
  row.attribute          = 3;
  row.scale1Min          = 10, row.scale1Max = 40;  // 10 + 2 per level
  row.scale2Min          = 7, row.scale2Max = 7;    // equal: no markup
  row.scale3Min          = 60, row.scale3Max = 0;   // falling: 60 - 4 per level
  row.description        = 5000;
  row.conciseDescription = 5001;
  // Attribute 3 has the name text 20003, which text 878 wraps into the attribute line.
  const wchar_t* attr    = TextEncodeF(878, TEXT_PARAM_SEG1, TextEncode(20003), 0);

  // Short: levels 0..12; preference 50 off: the full wording, no touch label.
  EXPECT_EQ(W(GmSkDescribeShort(200)),
            Full(948, Body(5000, Scaled(Range(10, 34)), Num(7), Scaled(Range(60, 12))), attr));
  // On: the concise wording and the touch label.
  S().concise = 1;
  // The values are the same as before; only the label goes from 948 to 64891 and the body from
  // 5000 to 5001.
  EXPECT_EQ(W(GmSkDescribeShort(200)),
            Full(64891, Body(5001, Scaled(Range(10, 34)), Num(7), Scaled(Range(60, 12))), attr));
  // One level: equal results, still in the scaling colour.
  EXPECT_EQ(W(GmSkDescribeFull(200, 15)), Full(64891, Body(5001, Scaled(Num(40)), Num(7), Scaled(Num(0))), attr));
  // Low above high is swapped; levels above 15 extrapolate.
  EXPECT_EQ(W(GmSkDescribeRange(200, 20, 5, false)),
            Full(64891, Body(5000, Scaled(Range(20, 50)), Num(7), Scaled(Range(40, 0))), attr));

  // A title skill: levels 0..15, the title's line.
  row.title = 5;
  // The upper level is now 15 instead of 12, so the ranges end at 40 and 0. Attribute 3 is still
  // set, but the title's line takes its place.
  EXPECT_EQ(W(GmSkDescribeShort(200)),
            Full(64891, Body(5001, Scaled(Range(10, 40)), Num(7), Scaled(Range(60, 0))),
                 TextEncodeF(97702, TEXT_PARAM_SEG1, TextEncode(30005), 0)));
  // No label (type 17), no attribute: text 877 with body and an empty line.
  ConstSkill& plain = Skill(201, 17);
  plain.description = 5002;
  S().concise       = 0;
  // The scales were left at 0, so low equals high and the three numbers appear without colour.
  EXPECT_EQ(W(GmSkDescribeFull(201, 3)), Full(1, Body(5002, Num(0), Num(0), Num(0)), TextEncode(1)));
  // Type 8 shows no attribute line even with an attribute.
  ConstSkill& eight = Skill(202, 8);
  eight.attribute   = 4;
  eight.description = 5003;
  EXPECT_EQ(W(GmSkDescribeFull(202, 0)), Full(940, Body(5003, Num(0), Num(0), Num(0)), TextEncode(1)));
  // Unknown skills: the empty text.
  EXPECT_EQ(W(GmSkDescribeShort(SKILLS)), W(TextEncode(1)));
  // The title set above does not matter here: the attribute name still comes from attribute 3.
  EXPECT_EQ(W(GmSkGetAttributeName(200)), W(TextEncode(20003)));
  EXPECT_EQ(W(GmSkGetAttributeName(201)), W(TextEncode(1)));
  // The concise preference is off again, so the touch skill has its plain label 948.
  EXPECT_EQ(W(GmSkGetTypeName(200)), W(TextEncode(948)));
}

TEST_F(GmSkTest, Fractions) {
  // These are the single characters for one quarter, one half and three quarters, each ended by a
  // zero.
  const wchar_t quarter[] = {0xBC, 0}, half[] = {0xBD, 0}, threeQuarters[] = {0xBE, 0};
  // The expected text is the whole number, or the empty text when that is 0, followed by a
  // fraction sign if there is one. 0.01 still shows a quarter, so a small time above zero does not
  // vanish.
  struct {
    float seconds;
    std::wstring expected;
  } cases[] = {
      {0.0f, TextEncode(1)},
      {0.1f, TextConcatF(TextEncode(1), 8, TEXT_PARAM_STR1, quarter, 0)},
      {0.01f, TextConcatF(TextEncode(1), 8, TEXT_PARAM_STR1, quarter, 0)},
      {2.5f, TextConcatF(Num(2), 8, TEXT_PARAM_STR1, half, 0)},
      {3.0f, Num(3)},
      {0.75f, TextConcatF(TextEncode(1), 8, TEXT_PARAM_STR1, threeQuarters, 0)},
      // Negative and unusable times from outside read as 0.
      {-1.0f, TextEncode(1)},
      {__builtin_nanf(""), TextEncode(1)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(W(GmSkFormatFraction(c.seconds)), c.expected) << c.seconds;
}

TEST_F(GmSkTest, AgentLevels) {
  ConstSkill& attr = Skill(300, 5);
  attr.attribute   = 9;
  S().attrib[7 << 8 | 9] = 11;
  S().attrib[8 << 8 | 9] = -2;
  EXPECT_EQ(GmSkGetAgentLevel(300, 7), 11u);
  EXPECT_EQ(GmSkGetAgentLevel(300, 8), 0u);   // negative rank
  EXPECT_EQ(GmSkGetAgentLevel(300, 9), 0u);   // no record
  // Agent 7 still has rank 11 in attribute 9, so the 0 comes from the skill having no attribute.
  attr.attribute = CHAR_ATTRIB_NONE;
  EXPECT_EQ(GmSkGetAgentLevel(300, 7), 0u);

  ConstSkill& title = Skill(301, 5);
  title.title       = 12;
  S().controlled    = 7;
  // A second held title with a lower id, so the search has to pass it before it reaches title 12.
  // Its tier 1 does not exist.
  S().titles[3]     = {1, 100};
  S().titles[12]    = {2, 1000};
  S().tiers[2]      = {0, 400, L""};
  EXPECT_EQ(GmSkGetAgentLevel(301, 7), 12u);  // 30 x 400 / 1000
  // 30 x 900 / 1000 is 27, which is above the limit of 15.
  S().tiers[2].value = 900;
  EXPECT_EQ(GmSkGetAgentLevel(301, 7), 15u);  // capped
  S().tiers[2].flags = 1;
  EXPECT_EQ(GmSkGetAgentLevel(301, 7), 0u);   // tier not valid here
  S().tiers[2].flags = 0;
  // Another player's or a party member's agent: 0, not an assertion.
  EXPECT_EQ(GmSkGetAgentLevel(301, 44), 0u);
  // A full-scale value of 0: 0, not a division by zero.
  S().titles[12] = {2, 0};
  EXPECT_EQ(GmSkGetAgentLevel(301, 7), 0u);
  // No such held title, no tier, an active hero.
  S().titles.erase(12);
  EXPECT_EQ(GmSkGetAgentLevel(301, 7), 0u);
  // The title is held, but no tier with index 9 exists.
  S().titles[12] = {9, 1000};
  EXPECT_EQ(GmSkGetAgentLevel(301, 7), 0u);
  S().titles[12] = {2, 1000};
  // The title and tier would give 15 for this agent, so the 0 is due to the hero record alone.
  S().heroes.insert(7);
  EXPECT_EQ(GmSkGetAgentLevel(301, 7), 0u);
  // A large rank value stays exact.
  S().heroes.clear();
  // The exact result is 30, capped to 15. In 32 bits, 30 x 4294967295 would wrap to 4294967266,
  // and dividing that by 4294967295 would give 0.
  S().tiers[2].value = 0xFFFFFFFF;
  S().titles[12]     = {2, 0xFFFFFFFF};
  EXPECT_EQ(GmSkGetAgentLevel(301, 7), 15u);
  EXPECT_EQ(GmSkGetAgentLevel(SKILLS, 7), 0u);
}

TEST_F(GmSkTest, Allowed) {
  ConstSkill& a = Skill(400, 5);
  a.chapter     = 2;
  ConstSkill& e = Skill(401, 5);
  e.flags       = SKILLFLAG_ELITE;
  e.profession  = 3;
  ConstSkill& c = Skill(402, 5);
  c.flags       = 0x80000;
  ConstSkill& d = Skill(403, 5);
  d.flags       = 0x2000000;
  Skill(404, 5);  // chapter 0
  ConstSkill& r = Skill(405, 5);
  r.flags       = 0x400000;
  // Skill 405 points to the elite 401; the sealed deck check below looks up that one in its place.
  r.relatedSkill = 401;
  EXPECT_TRUE(GmSkIsAllowed(0));
  EXPECT_FALSE(GmSkIsAllowed(SKILLS));

  // Without a mission no map restriction applies; the chapter masks do.
  S().chapterMask = 1u << 2;
  // Only bit 2 is set. Skill 400 passes through its chapter 2, while the others have chapter 0 and
  // pass although bit 0 is clear.
  for (uint32_t s : {400u, 401u, 402u, 403u, 404u})
    EXPECT_TRUE(GmSkIsAllowed(s)) << s;
  S().chapterMask = 0;
  EXPECT_FALSE(GmSkIsAllowed(400));
  // Chapters count modulo 32; the PvP mask with build changes or a PvP
  // character.
  a.chapter          = 34;
  // 34 modulo 32 is 2, so the same bit lets the skill through.
  S().chapterMask    = 1u << 2;
  EXPECT_TRUE(GmSkIsAllowed(400));
  S().pvpChapterMask = 0;
  S().buildChange    = true;
  // The ordinary mask still has bit 2, so the refusal shows that the PvP mask is used in its
  // place.
  EXPECT_FALSE(GmSkIsAllowed(400));
  S().buildChange = false;
  S().pvp         = true;
  EXPECT_FALSE(GmSkIsAllowed(400));
  S().pvpChapterMask = 1u << 2;
  EXPECT_TRUE(GmSkIsAllowed(400));
  S().pvp = false;

  // A mission of type 1 below level 20 refuses elites; the flag 0x40000
  // refuses the two flagged skills.
  ConstMission& m = S().missions[50];
  m               = {};
  m.type          = 1;
  m.maxLevel      = 10;
  m.flags         = 0x40000;
  S().mission     = 50;
  EXPECT_FALSE(GmSkIsAllowed(401));
  EXPECT_FALSE(GmSkIsAllowed(402));
  EXPECT_FALSE(GmSkIsAllowed(403));
  // Skill 404 has none of the flags, so the same mission leaves it alone.
  EXPECT_TRUE(GmSkIsAllowed(404));
  m.maxLevel = 20;
  m.flags    = 0;
  EXPECT_TRUE(GmSkIsAllowed(401));
  EXPECT_TRUE(GmSkIsAllowed(402));

  // Mission 723 allows every skill, whatever its chapter.
  S().missions[723] = {};
  S().mission       = 723;
  S().chapterMask   = 0;
  EXPECT_TRUE(GmSkIsAllowed(400));

  // Sealed decks with a seed.
  S().missions[60] = {};
  S().sealedMissions.insert(60);
  S().mission     = 60;
  S().controlled  = 7;
  S().primary     = 3;
  S().seed        = 0;
  EXPECT_FALSE(GmSkIsAllowed(400));  // no seed: the chapter mask
  S().seed = 99;
  // Skill 404 is listed under profession 0, as a common skill, and 401 under its own profession 3.
  // Skill 400 is missing, so it is refused below.
  S().deck = {"404 0 0", "401 3 1"};
  EXPECT_TRUE(GmSkIsAllowed(404));   // common skills
  EXPECT_FALSE(GmSkIsAllowed(400));
  EXPECT_TRUE(GmSkIsAllowed(401));
  EXPECT_TRUE(GmSkIsAllowed(405));   // checked as its related elite
  S().calls.clear();
  S().primary = 4;
  EXPECT_FALSE(GmSkIsAllowed(401));  // an elite of another profession
  // The profession is compared before the deck is asked, so no HasSkill call is recorded.
  EXPECT_TRUE(S().calls.empty());
}

TEST_F(GmSkTest, HotKeys) {
  S().controlled = 7;
  Skill(500, 5);                     // no target
  ConstSkill& foe = Skill(501, 5);
  foe.targetKind  = 5;
  ConstSkill& any = Skill(502, 5);
  any.targetKind  = 1;
  S().hotKeySkill[0] = 500;
  S().hotKeySkill[1] = 501;
  S().hotKeySkill[2] = 502;
  // Agent 7, the player, is a target for kind 1 but not for kind 5, so only skill 502 can fall
  // back to the user.
  S().targetable[5]  = {20, 21};
  S().targetable[1]  = {7, 20, 21};
  // Expected calls read agent, slot, target and announce flag. The rows fix the choice of target:
  // a valid manual target wins even if it is not targetable, then the user, then the automatic
  // target. The automatic one is selected only after the skill has been used.
  struct {
    const char* what;
    uint32_t slot, manual, automatic;
    bool invalidManual, announce;
    std::vector<std::string> calls;
  } cases[] = {
      {"empty slot", 3, 20, 21, false, false, {}},
      {"no target kind", 0, 20, 21, false, true, {"UseSkill 7 0 0 1"}},
      {"manual target", 1, 20, 21, false, false, {"UseSkill 7 1 20 0"}},
      {"self", 2, 0, 21, false, false, {"UseSkill 7 2 7 0"}},
      {"automatic made manual", 1, 0, 21, false, false, {"UseSkill 7 1 21 0", "SelectTarget 21"}},
      {"invalid manual, automatic", 1, 22, 21, true, false, {"UseSkill 7 1 21 0", "SelectTarget 21"}},
      {"manual not targetable", 1, 30, 31, false, false, {"UseSkill 7 1 30 0"}},
      {"nothing", 1, 0, 0, false, true, {"UseSkill 7 1 0 1"}},
  };
  for (const auto& c : cases) {
    S().calls.clear();
    S().manual    = c.manual;
    S().automatic = c.automatic;
    S().announce  = c.announce;
    // Emptied for each row, so an agent marked invalid in one row is valid again in the next.
    S().invalid.clear();
    if (c.invalidManual)
      S().invalid.insert(c.manual);
    GmSkUseHotkey(7, c.slot);
    EXPECT_EQ(S().calls, c.calls) << c.what;
  }
  // Another agent than the controlled one: nothing used.
  S().calls.clear();
  GmSkUseHotkey(8, 1);
  GmSkUseHotkey(0, 1);
  EXPECT_TRUE(S().calls.empty());
}

}  // namespace
