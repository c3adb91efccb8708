// The template rules: codes from the code layout's script through the
// account's converters, the checks' table, the requests of the apply
// operations, stored and shown skill forms, the attribute line order and
// the chat link.
#include "ov/ui/game/templates/templatesapply.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/rtl/propctx.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/game/templates/testing/templates_doubles.h"
#include "template_codes.inc"

namespace {
using namespace tpldouble;

// Coded texts live in a property context.
class TextContext : public ::testing::Environment {
 public:
  // Runs once before the first test, so a context is already current when the tests and the
  // fixture begin to encode texts.
  void SetUp() override {
    m_prop = PropContextCreate(0);
    PropContextSet(m_prop);
  }
  // The context is taken out of use before it is destroyed, so that no destroyed context is left
  // as the current one.
  void TearDown() override {
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  PropContext* m_prop = nullptr;
};
// Registration has to happen before the tests run, and initialising this constant does it during
// static initialisation. Googletest owns the environment and deletes it, so the pointer must not
// be deleted here.
const auto* const kTextContext = ::testing::AddGlobalTestEnvironment(new TextContext);

// Widens byte by byte without any decoding, which is right for plain ASCII such as the template
// codes.
std::wstring Wide(const char* s) { return std::wstring(s, s + strlen(s)); }

// Copies the table's words over the record as raw memory. The words must follow the record's
// layout and cover its full size, because sizeof(r) bytes are read whatever the case needs.
AccountTemplateDataSkill SkillOf(const uint32_t* w) {
  AccountTemplateDataSkill r;
  memcpy(&r, w, sizeof(r));
  return r;
}
AccountTemplateDataEquip EquipOf(const uint32_t* w) {
  AccountTemplateDataEquip r;
  memcpy(&r, w, sizeof(r));
  return r;
}

// Each code goes both ways: decoded it must equal the expected words, and those words encoded must
// give the same code again. Encoding starts from the table's words and not from the decoded
// record, so a decoder error cannot hide an encoder error.
TEST(TemplatesCodes, RecordsComeFromTheirCodesAndGoBack) {
  for (const TemplateCodeCase& c : kTemplateCodes) {
    SCOPED_TRACE(c.code);
    uint32_t error = 99;
    CArray<wchar_t> code;
    if (c.equip) {
      AccountTemplateDataEquip r;
      ASSERT_TRUE(AcctTemplateEquipFromCode(Wide(c.code).c_str(), &r, &error));
      // Compares the record's whole memory, so the entries beyond its counts have to match the
      // table as well.
      EXPECT_EQ(0, memcmp(&r, c.words, sizeof(r)));
      ASSERT_TRUE(AcctTemplateEquipToCode(EquipOf(c.words), &code));
    } else {
      AccountTemplateDataSkill r;
      ASSERT_TRUE(AcctTemplateSkillsFromCode(Wide(c.code).c_str(), &r, &error));
      EXPECT_EQ(0, memcmp(&r, c.words, sizeof(r)));
      // The window links the skills in their stored form: the records hold no variants.
      AccountTemplateDataSkill linked = SkillOf(c.words);
      // Passing the skills through the stored form must leave them as they are, because the
      // comparison below still expects the original code.
      for (uint32_t& s : linked.skill)
        s = TemplatesSkillStoredForm(s);
      ASSERT_TRUE(AcctTemplateSkillsToCode(linked, &code));
    }
    EXPECT_EQ(Wide(c.code), std::wstring(code.Ptr()));
  }
}

// An older code and its current counterpart must decode to the same record, byte for byte. The
// expected value comes from the decoder itself, whose results for current codes are checked
// against fixed words in the test above.
TEST(TemplatesCodes, OlderCodesDecodeAsTheirKind) {
  for (const TemplateOldCase& c : kTemplateOldCodes) {
    SCOPED_TRACE(c.code);
    uint32_t error;
    AccountTemplateDataSkill s, s2;
    AccountTemplateDataEquip e, e2;
    if (c.equip) {
      ASSERT_TRUE(AcctTemplateEquipFromCode(Wide(c.code).c_str(), &e, &error));
      ASSERT_TRUE(AcctTemplateEquipFromCode(Wide(c.current).c_str(), &e2, &error));
      EXPECT_EQ(0, memcmp(&e, &e2, sizeof(e)));
    } else {
      ASSERT_TRUE(AcctTemplateSkillsFromCode(Wide(c.code).c_str(), &s, &error));
      ASSERT_TRUE(AcctTemplateSkillsFromCode(Wide(c.current).c_str(), &s2, &error));
      EXPECT_EQ(0, memcmp(&s, &s2, sizeof(s)));
    }
  }
}

// Every invalid code is given to both decoders, so each is refused as a skill template and as an
// equipment template alike.
TEST(TemplatesCodes, InvalidCodesAreRefusedWithAZeroRecord) {
  LogCapture log;
  const AccountTemplateDataSkill zeroSkill = {};
  const AccountTemplateDataEquip zeroEquip = {};
  for (const TemplateInvalidCase& c : kTemplateInvalidCodes) {
    SCOPED_TRACE(std::string(c.what) + " " + c.code);
    AccountTemplateDataSkill s;
    AccountTemplateDataEquip e;
    // The records start filled with 0xAB and the error with 99, so the zeros expected afterwards
    // must have been written by the decoder and cannot be left over from the start.
    memset(&s, 0xAB, sizeof(s));
    memset(&e, 0xAB, sizeof(e));
    uint32_t error = 99;
    EXPECT_FALSE(AcctTemplateSkillsFromCode(Wide(c.code).c_str(), &s, &error));
    EXPECT_EQ(0u, error);
    EXPECT_EQ(0, memcmp(&s, &zeroSkill, sizeof(s)));
    // Seeded again, since the skill decoder has already set it to 0 and an equipment decoder that
    // wrote nothing would pass unnoticed.
    error = 99;
    EXPECT_FALSE(AcctTemplateEquipFromCode(Wide(c.code).c_str(), &e, &error));
    EXPECT_EQ(0u, error);
    EXPECT_EQ(0, memcmp(&e, &zeroEquip, sizeof(e)));
  }
}

TEST(TemplatesForms, StoredAndShownFormsOfEverySkill) {
  for (const TemplateSkillForm& f : kTemplateSkillForms) {
    SCOPED_TRACE(f.skill);
    EXPECT_EQ(f.stored, TemplatesSkillStoredForm(f.skill));
    EXPECT_EQ(f.shown, TemplatesSkillShownForm(f.skill, true, false));
    EXPECT_EQ(f.shownSealed, TemplatesSkillShownForm(f.skill, true, true));
    // Without a map that shows variants the skill must come back unchanged, even with the
    // sealed-deck argument set: that argument has no effect by itself.
    EXPECT_EQ(f.skill, TemplatesSkillShownForm(f.skill, false, true));
  }
  // The one pair handled by number, checked here in both directions and independently of the
  // table.
  EXPECT_EQ(411u, TemplatesSkillStoredForm(3068));
  EXPECT_EQ(3068u, TemplatesSkillShownForm(411, true, true));
}

TEST(TemplatesForms, MapsThatShowVariants) {
  Reset();
  EXPECT_FALSE(TemplatesMapShowsVariants());
  g_missionFlags = 0x40000;
  EXPECT_TRUE(TemplatesMapShowsVariants());
  // All the bits below the variant bit are set, so this fails if the code tests for any non-zero
  // flags instead of that one bit.
  g_missionFlags = 0x3FFFF;
  EXPECT_FALSE(TemplatesMapShowsVariants());
  // The flags still lack the variant bit here, so the mission kind alone has to give the answer.
  g_missionKind = 4;
  EXPECT_TRUE(TemplatesMapShowsVariants());
  // Two neighbouring mission ids, one on the sealed-deck list and one not.
  g_missionId = 796;
  EXPECT_TRUE(TemplatesMapIsSealedDeck());
  g_missionId = 797;
  EXPECT_FALSE(TemplatesMapIsSealedDeck());
}

TEST(TemplatesForms, AttributeLinesBySortedPoints) {
  for (const TemplateAttribOrder& c : kTemplateAttribOrders) {
    AccountTemplateDataSkill r = {};
    r.attribCount = c.count;
    // All twelve places are filled even when the case counts fewer, so values beyond the count
    // would disturb the order if the sort read them. The attribute ids rise steadily from 40,
    // which keeps them from standing in for the points.
    for (uint32_t i = 0; i < 12; ++i) {
      r.attrib[i] = 40 + i;
      r.attribValue[i] = c.values[i];
    }
    uint32_t order[12] = {};
    // An assertion and not an expectation, because the loop below compares as many entries as the
    // count says.
    ASSERT_EQ(c.count, TemplatesAttribLineOrder(r, order));
    for (uint32_t i = 0; i < c.count; ++i)
      EXPECT_EQ(c.order[i], order[i]) << "line " << i << " of " << c.count;
  }
}

TEST(TemplatesForms, TheLinkLeavesTheTagsCharactersOutOfTheName) {
  // The name loses just the tag's characters and keeps spaces and accented letters. A name made up
  // entirely of those characters, an empty one and a null one all give the same link with nothing
  // before the semicolon.
  const struct {
    const wchar_t* name;
    const wchar_t* link;
  } cases[] = {
      {L"Build", L"[Build;OwVC]"},
      {L"a;b[c]d", L"[abcd;OwVC]"},
      {L";[]", L"[;OwVC]"},
      {L"", L"[;OwVC]"},
      {nullptr, L"[;OwVC]"},
      {L"Fire \u00e9l\u00e8ve", L"[Fire \u00e9l\u00e8ve;OwVC]"},
  };
  for (const auto& c : cases) {
    CArray<wchar_t> link;
    TemplatesLinkText(c.name, L"OwVC", &link);
    // Building a string from the bare pointer depends on the terminator that TemplatesLinkText
    // adds to the array.
    EXPECT_EQ(std::wstring(c.link), std::wstring(link.Ptr()));
  }
}

// ---- checks

constexpr uint32_t kPlayer = 10, kHero = 20;

// Mesmer (5) primary with a secondary (Elementalist, 6) whose attribute 8
// makes the template use it.
AccountTemplateDataSkill SkillTemplate(uint32_t secondary, bool usesSecondary) {
  AccountTemplateDataSkill r = {};
  r.profPrimary = 5;
  r.profSecondary = secondary;
  // The second attribute is filled in below in either case, and the count decides whether it
  // belongs to the template. With a count of 1 the secondary is named but not used.
  r.attribCount = usesSecondary ? 2 : 1;
  r.attrib[0] = 1;
  r.attribValue[0] = 12;
  r.attrib[1] = 8;
  r.attribValue[1] = 9;
  return r;
}

class TemplatesChecks : public ::testing::Test {
 protected:
  // Builds a state in which the skill template fits both agents, so that each test changes just
  // what it is about. The table test also calls it directly between its rows.
  void SetUp() override {
    Reset();
    g_controlled = kPlayer;
    Agent player;
    player.primary = 5;
    player.professions = {5, 6};
    player.bag = 100;
    // The agent keeps a bare pointer to its name, so the string must outlive this function. It is
    // static for that reason, and the pointer is taken anew after each assignment.
    static std::wstring s_name;
    s_name = TextEncodeF(8, TEXT_PARAM_STR1, L"Me", 0);
    player.name = s_name.c_str();
    g_agents[kPlayer] = player;
    // The hero has no name and does not have profession 6. The tests use this for the text of a
    // nameless target and to show that the secondary is not checked for heroes.
    Agent hero;
    hero.primary = 5;
    hero.professions = {5};
    hero.bag = 200;
    g_agents[kHero] = hero;
    // The chapter of profession 6 starts open for both kinds of play. The bit is derived from the
    // const table in the same way as the check does it.
    const uint32_t bit = 1u << ConstCharGetProfessionChapter(6);
    g_chapterMask = bit;
    g_pvpChapterMask = bit;
  }
};

TEST_F(TemplatesChecks, SkillTable) {
  const uint32_t bit = 1u << ConstCharGetProfessionChapter(6);
  // In each row a map value of 0 is an outpost, while 1 and 2 are not. The flags column is the
  // exact set of reasons, and the text column is the single id chosen from them. The last row
  // collects all four reasons a player can have with a fitting primary, 0x1 + 0x2 + 0x4 + 0x8 =
  // 0xF, and the chapter text wins.
  const struct {
    const char* what;
    uint32_t target;
    bool observer;
    uint32_t map;
    bool pvp;
    uint32_t chapterMask, pvpChapterMask;
    uint32_t heroPrimary;
    uint32_t secondary;
    bool usesSecondary;
    bool hasSecondary;
    uint32_t flags;
    uint32_t text;
  } cases[] = {
      {"fits", kPlayer, false, 0, false, bit, bit, 5, 6, true, true, 0, 0},
      {"observing: location only", kPlayer, true, 1, false, 0, 0, 5, 6, true, false, 0x1, 0},
      {"not an outpost", kPlayer, false, 1, false, bit, bit, 5, 6, true, true, 0x1, 0},
      {"no map", kPlayer, false, 2, false, bit, bit, 5, 6, true, true, 0x1, 0},
      {"secondary not taken", kPlayer, false, 0, false, bit, bit, 5, 6, true, false, 0x2, 47352},
      {"roleplay lacks the chapter, pvp has it", kPlayer, false, 0, false, 0, bit, 5, 6, true, true, 0x4, 47354},
      {"roleplay lacks both", kPlayer, false, 0, false, 0, 0, 5, 6, true, true, 0xC, 47353},
      {"pvp lacks the chapter", kPlayer, false, 0, true, bit, 0, 5, 6, true, true, 0x8, 47355},
      {"pvp lacks both", kPlayer, false, 0, true, 0, 0, 5, 6, true, true, 0xC, 47353},
      {"pvp with its chapter, roleplay lacking", kPlayer, false, 0, true, 0, bit, 5, 6, true, true, 0, 0},
      {"secondary unused: no chapter check", kPlayer, false, 0, false, 0, 0, 5, 6, false, false, 0, 0},
      {"no secondary", kPlayer, false, 0, false, 0, 0, 5, 0, false, false, 0, 0},
      {"hero: location and primary only", kHero, false, 0, false, 0, 0, 5, 6, true, false, 0, 0},
      {"hero of another primary", kHero, false, 1, false, 0, 0, 7, 6, true, false, 0x11, 47356},
      {"everything", kPlayer, false, 1, false, 0, 0, 5, 6, true, false, 0xF, 47353},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each row from the fixture's state, since the rows change globals and take professions
    // away from the player.
    SetUp();
    g_observer = c.observer;
    g_map = c.map;
    g_pvpCharacter = c.pvp;
    g_chapterMask = c.chapterMask;
    g_pvpChapterMask = c.pvpChapterMask;
    g_agents[kHero].primary = c.heroPrimary;
    if (!c.hasSecondary)
      g_agents[kPlayer].professions = {5};
    AccountTemplateDataSkill t = SkillTemplate(c.secondary, c.usesSecondary);
    // A value with many bits set, so a check that added its reasons without clearing first would
    // show in the comparison.
    uint32_t flags = 0xDEAD;
    EXPECT_EQ(c.flags == 0, TemplatesSkillsCanApply(c.target, t, &flags));
    EXPECT_EQ(c.flags, flags);
    // The same question without a place for the reasons must get the same answer.
    EXPECT_EQ(c.flags == 0, TemplatesSkillsCanApply(c.target, t, nullptr));
    EXPECT_EQ(c.text, TemplatesErrorTextId(flags));
  }
  // Another primary profession on the player.
  SetUp();
  g_agents[kPlayer].primary = 7;
  uint32_t flags;
  // Everything else fits in the fresh state, so the primary profession is the one reason expected.
  EXPECT_FALSE(TemplatesSkillsCanApply(kPlayer, SkillTemplate(6, true), &flags));
  EXPECT_EQ(0x10u, flags);
}

TEST_F(TemplatesChecks, ErrorTexts) {
  // The texts name the professions, the chapter and the target.
  const wchar_t* t = TemplatesCanApplyErrorText(kPlayer, 0x10, 5, 6);
  ASSERT_NE(nullptr, t);
  EXPECT_TRUE(TextValidateCoded(t));
  // Profession 5 is both the template's primary and the player's own, so this name is expected
  // twice in the profession text below.
  const wchar_t* name = TextEncode(ConstCharGetProfessionName(5));
  const wchar_t* chapter = TextEncode(ConstChapterGetName(ConstCharGetProfessionChapter(6)));
  EXPECT_EQ(std::wstring(TextEncodeF(47354, TEXT_PARAM_SEG1, TextEncode(ConstCharGetProfessionName(6)),
                                     TEXT_PARAM_SEG1 + 1, chapter, 0)),
            std::wstring(TemplatesCanApplyErrorText(kPlayer, 0x4, 5, 6)));
  EXPECT_EQ(std::wstring(TextEncodeF(47352, TEXT_PARAM_SEG1, TextEncode(ConstCharGetProfessionName(6)), 0)),
            std::wstring(TemplatesCanApplyErrorText(kPlayer, 0x2, 5, 6)));
  // The text t was made before several others were encoded, so this comparison also relies on
  // earlier coded texts staying valid while new ones are made.
  EXPECT_EQ(std::wstring(TextEncodeF(47356, TEXT_PARAM_SEG1, name, TEXT_PARAM_SEG1 + 1, name, TEXT_PARAM_SEG1 + 2,
                                     g_agents[kPlayer].name, 0)),
            std::wstring(t));
  EXPECT_EQ(nullptr, TemplatesCanApplyErrorText(kPlayer, 0x1, 5, 6));
  EXPECT_EQ(nullptr, TemplatesCanApplyErrorText(kPlayer, 0, 5, 6));
  // The secondary's reasons concern the controlled agent with a secondary only.
  EXPECT_EQ(nullptr, TemplatesCanApplyErrorText(kHero, 0x4, 5, 6));
  // A template without a secondary has no profession to name, so the locked flag gives no text.
  EXPECT_EQ(nullptr, TemplatesCanApplyErrorText(kPlayer, 0x2, 5, 0));
  // A hero without a name yet still gets its text.
  EXPECT_NE(nullptr, TemplatesCanApplyErrorText(kHero, 0x10, 5, 0));
  LogCapture log;
  // Profession 11 is outside the table's range, so null is returned although the flag 0x10 does
  // have a text.
  EXPECT_EQ(nullptr, TemplatesCanApplyErrorText(kPlayer, 0x10, 11, 0));
  EXPECT_EQ(std::wstring(TextEncode(54246)), std::wstring(TemplatesTypeText(0, 0)));
  EXPECT_EQ(std::wstring(TextEncode(54245)), std::wstring(TemplatesTypeText(0, 1)));
  // The death tests run the call in a child process and match the assertion's message there, so
  // this test goes on afterwards.
  EXPECT_DEATH(TemplatesTypeText(0, 2), "No valid case for switch variable");
  EXPECT_DEATH(TemplatesTypeText(1, 0), "store == ACCOUNT_TEMPLATE_STORE_LOCAL");
}

// An armour row and an upgrade row of each profession, and one for all.
uint32_t PvpItemOf(uint32_t profession) {
  // The search starts at 1 because an index of 0 means "no item" in a template entry. That also
  // makes 0 free to report that nothing was found, which the callers can assert on.
  for (uint32_t i = 1; i < ITEM_PVP_ITEM_COUNT; ++i) {
    const ConstItemPvpItem* row = ConstItemPvpFindItem(i);
    // Rows without an item are passed over, so the index found names something that can be
    // created.
    if (row && row->item && row->profession == profession)
      return i;
  }
  return 0;
}
uint32_t UnlockOf(uint32_t profession) {
  // Same search and same meaning of 0 as for the items, over the upgrade table.
  for (uint32_t i = 1; i < ITEM_PVP_UNLOCK_COUNT; ++i) {
    const ConstItemPvpUnlock* row = ConstItemPvpFindUnlock(i);
    if (row && row->item && row->profession == profession)
      return i;
  }
  return 0;
}

AccountTemplateEquipItem Entry(uint32_t slot, uint32_t item, std::initializer_list<uint32_t> unlocks = {},
                               uint32_t dye = 0) {
  // The entry starts zeroed and its upgrade count grows as the ids are stored. The ids are not
  // checked against the array's size, so a caller must not pass more than unlockId holds.
  AccountTemplateEquipItem e = {};
  e.slot = slot;
  e.pvpItemIndex = item;
  for (uint32_t u : unlocks)
    e.unlockId[e.unlockCount++] = u;
  e.dyeColor = dye;
  return e;
}

TEST_F(TemplatesChecks, EquipmentTable) {
  const uint32_t mine = PvpItemOf(5), other = PvpItemOf(7), any = PvpItemOf(11);
  const uint32_t upMine = UnlockOf(5), upOther = UnlockOf(7), upAny = UnlockOf(11);
  // If the tables lacked one of these rows, its index would be 0 and the cases would quietly test
  // entries without an item, so the test stops here instead.
  ASSERT_TRUE(mine && other && any && upMine && upOther && upAny);
  // The player's cases need this: for a roleplaying character the check returns before it looks at
  // any entry.
  g_pvpCharacter = true;
  // The flags and the profession are expected separately because they can differ. With the
  // upgrades {5, 7} the walk meets 7 first, which sets 0x10, and then 5, which is the profession
  // left at the end.
  const struct {
    const char* what;
    uint32_t target;
    std::vector<AccountTemplateEquipItem> entries;
    uint32_t flags;
    uint32_t profession;  // 0xBAD: untouched
  } cases[] = {
      {"empty", kPlayer, {}, 0, 11},
      {"own armour", kPlayer, {Entry(2, mine)}, 0, 5},
      {"armour of all", kPlayer, {Entry(3, any)}, 0, 11},
      {"another's armour", kPlayer, {Entry(4, other)}, 0x10, 7},
      {"weapons never count", kPlayer, {Entry(0, other), Entry(1, other, {upOther})}, 0, 11},
      {"the last profession met", kPlayer, {Entry(2, other), Entry(3, mine)}, 0x10, 5},
      {"upgrades from the last to the first", kPlayer, {Entry(5, 0, {upMine, upOther})}, 0x10, 5},
      {"upgrades of all", kPlayer, {Entry(6, 0, {upAny})}, 0, 11},
      {"the item wins over its upgrades", kPlayer, {Entry(7, mine, {upOther})}, 0, 5},
      {"a hero", kHero, {Entry(8, other)}, 0x10, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AccountTemplateDataEquip t = {};
    t.itemCount = (uint32_t)c.entries.size();
    for (size_t i = 0; i < c.entries.size(); ++i)
      t.item[i] = c.entries[i];
    // Both outputs start with values the check does not produce, so an output that was cleared can
    // be told from one that was not touched.
    uint32_t flags = 0xDEAD, profession = 0xBAD;
    EXPECT_EQ(c.flags == 0, TemplatesEquipmentCanApply(c.target, t, &flags, &profession));
    EXPECT_EQ(c.flags, flags);
    EXPECT_EQ(c.profession, profession);
  }
  // Outside an outpost; observing leaves the profession untouched; a
  // roleplaying character gets no flag and no profession.
  AccountTemplateDataEquip t = {};
  t.itemCount = 1;
  t.item[0] = Entry(2, other);
  uint32_t flags, profession = 0xBAD;
  g_map = 1;
  EXPECT_FALSE(TemplatesEquipmentCanApply(kHero, t, &flags, &profession));
  // The hero is outside an outpost (0x1) and the armour is for profession 7 (0x10). Both reasons
  // are reported together.
  EXPECT_EQ(0x11u, flags);
  g_observer = true;
  profession = 0xBAD;
  EXPECT_FALSE(TemplatesEquipmentCanApply(kHero, t, &flags, &profession));
  // The same armour and map as before, yet observing gives the location reason alone, because the
  // check returns before it reaches the entries.
  EXPECT_EQ(0x1u, flags);
  EXPECT_EQ(0xBADu, profession);
  g_observer = false;
  g_map = 0;
  // The profession still holds 0xBAD from the observing case, so the expectation below shows that
  // this early return leaves it alone too.
  g_pvpCharacter = false;
  EXPECT_FALSE(TemplatesEquipmentCanApply(kPlayer, t, &flags, &profession));
  EXPECT_EQ(0u, flags);
  EXPECT_EQ(0xBADu, profession);
  // The controlled character is still a roleplaying one here, and that does not keep a hero from
  // taking an equipment template.
  EXPECT_TRUE(TemplatesEquipmentCanApply(kHero, AccountTemplateDataEquip{}, &flags, nullptr));
}

TEST_F(TemplatesChecks, NoAgentYetIsRefusedNotAsserted) {
  LogCapture log;
  uint32_t flags = 0xDEAD;
  // A refusal with no flags at all: the cleared value shows that the output was written even
  // though no reason is given.
  EXPECT_FALSE(TemplatesSkillsCanApply(0, SkillTemplate(0, false), &flags));
  EXPECT_EQ(0u, flags);
  EXPECT_FALSE(TemplatesEquipmentCanApply(0, AccountTemplateDataEquip{}, &flags, nullptr));
  EXPECT_FALSE(TemplatesSkillsApply(0, SkillTemplate(0, false)));
  EXPECT_TRUE(g_calls.empty());
}

// ---- operations

TEST_F(TemplatesChecks, SkillApplyRequests) {
  // The player has profession 6 and the template uses it, so all three requests are due: the
  // secondary, then the attributes, then the skill bar. The recorded calls are compared as a list,
  // so a change in their order fails as well.
  AccountTemplateDataSkill t = SkillTemplate(6, true);
  for (uint32_t k = 0; k < 8; ++k)
    t.skill[k] = 100 + k;
  EXPECT_TRUE(TemplatesSkillsApply(kPlayer, t));
  EXPECT_EQ((std::vector<std::string>{"Msg63 10 6", "Msg14 10 2 [1,8] [12,9]",
                                      "Msg91 10 8 [100,101,102,103,104,105,106,107]"}),
            g_calls);
  // An unused secondary profession is left as it is.
  g_calls.clear();
  // The hero's template names profession 6 without using it, so the list starts with the
  // attributes. The unset skills are still sent as eight zeros.
  EXPECT_TRUE(TemplatesSkillsApply(kHero, SkillTemplate(6, false)));
  EXPECT_EQ((std::vector<std::string>{"Msg14 20 1 [1] [12]", "Msg91 20 8 [0,0,0,0,0,0,0,0]"}), g_calls);
}

TEST_F(TemplatesChecks, ApplyChecksAgainAndSendsNothingWhenTheCheckFails) {
  LogCapture log;
  AccountTemplateDataSkill t = SkillTemplate(6, true);
  // Shows that the template fits at first, so the refusals below come from the changes made after
  // it.
  ASSERT_TRUE(TemplatesSkillsCanApply(kPlayer, t, nullptr));
  // The window's button was enabled; then the profession, the map or the hero changed.
  g_agents[kPlayer].primary = 7;
  EXPECT_FALSE(TemplatesSkillsApply(kPlayer, t));
  // Each change is undone before the next, so every refusal has a single cause.
  g_agents[kPlayer].primary = 5;
  g_map = 1;
  EXPECT_FALSE(TemplatesSkillsApply(kPlayer, t));
  g_map = 0;
  g_pvpCharacter = true;
  AccountTemplateDataEquip e = {};
  e.itemCount = 1;
  e.item[0] = Entry(2, PvpItemOf(7));
  // The hero's primary is 5 and the armour is for 7, so the repeated check refuses it.
  EXPECT_FALSE(TemplatesEquipmentApply(kHero, e));
  g_pvpCharacter = false;
  // An empty template has no entry to object to. It is refused because the controlled character is
  // no longer a PvP one.
  EXPECT_FALSE(TemplatesEquipmentApply(kPlayer, AccountTemplateDataEquip{}));
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(log.Has("nothing sent"));
}

TEST_F(TemplatesChecks, EquipmentApplyRequests) {
  g_pvpCharacter = true;
  const uint32_t any = PvpItemOf(11);
  g_items[500] = {ITEM_FLAG_PVP, 77};     // created PvP item in slot 2
  g_items[501] = {0, 0};                  // ordinary item in slot 3
  g_items[502] = {ITEM_FLAG_PVP, 0};      // PvP item without an index in slot 4
  // The worn items by inventory (100 the player's, 200 the hero's), unlike
  // the agents' ids; the hero's agent id as an inventory would wear an
  // ordinary item in slot 5 (asked by the agent, the hero's slot 5 stays).
  g_equipped[{100, 2}] = 500;
  g_equipped[{100, 3}] = 501;
  g_equipped[{100, 4}] = 502;
  g_equipped[{200, 2}] = 500;
  g_equipped[{200, 3}] = 501;
  g_equipped[{kHero, 5}] = 501;
  AccountTemplateDataEquip t = {};
  t.itemCount = 6;
  t.item[0] = Entry(2, 0, {UnlockOf(11)}, 5);  // re-creates item 77 with the upgrades and dye
  t.item[1] = Entry(3, any);                   // ordinary equipment stays
  t.item[2] = Entry(4, 0);                     // nothing to re-create
  t.item[3] = Entry(5, 0);                     // empty slot: skipped
  t.item[4] = Entry(6, any, {}, 3);            // empty slot with an item: created
  t.item[5] = Entry(0, any, {1, 2, 3}, 9);     // weapon
  ASSERT_TRUE(TemplatesEquipmentApply(kPlayer, t));
  // Three of the six entries lead to a request. In each string the numbers are the inventory, the
  // item index, the upgrade count and ids, the dye, the slot and the fixed 255. The first one
  // carries 77, taken from the worn item because the entry itself has no index.
  const std::string up = std::to_string(UnlockOf(11)), a = std::to_string(any);
  EXPECT_EQ((std::vector<std::string>{"Msg132 100 77 1 [" + up + "] 5 2 255", "Msg132 100 " + a + " 0 [] 3 6 255",
                                      "Msg132 100 " + a + " 3 [1,2,3] 9 0 255"}),
            g_calls);
  // A hero: index 0 is sent as it is, in a slot with a PvP item or empty;
  // its inventory's ordinary item (slot 3) stays.
  g_calls.clear();
  // The record is used again, and its older entries from the fourth on stay in place behind the
  // smaller count.
  t.itemCount = 3;
  t.item[0] = Entry(2, 0, {}, 0);
  t.item[1] = Entry(5, 0);
  t.item[2] = Entry(3, 0);
  // The same kind of entry that was skipped for the player, index 0 in an empty slot, is sent for
  // the hero. The requests name inventory 200 and not the agent's id 20.
  ASSERT_TRUE(TemplatesEquipmentApply(kHero, t));
  EXPECT_EQ((std::vector<std::string>{"Msg132 200 0 0 [] 0 2 255", "Msg132 200 0 0 [] 0 5 255"}), g_calls);
  // An agent without an inventory: refused and logged, nothing sent.
  LogCapture log;
  g_calls.clear();
  // The template still fits the hero and the check passes, so the missing inventory alone stops
  // the operation.
  g_agents[kHero].bag = 0;
  EXPECT_FALSE(TemplatesEquipmentApply(kHero, t));
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(log.Has("has no inventory"));
}

TEST_F(TemplatesChecks, BuildFromAnAgent) {
  Agent& a = g_agents[kPlayer];
  a.primary = 5;
  a.secondary = 6;
  // Twelve ranked attributes and one at 0: a code holds eleven.
  for (uint32_t i = 0; i < 13; ++i)
    a.attribs.push_back({i, 0, i == 4 ? 0 : (int32_t)(i % 12 + 1), 0, 0});
  // The set mixes the sealed-deck skill, an empty slot and the variant 1232 with skills that need
  // no conversion.
  const uint32_t skills[8] = {3068, 0, 1232, 5, 6, 7, 8, 9};
  memcpy(a.skills, skills, sizeof(skills));
  LogCapture log;
  AccountTemplateDataSkill t;
  TemplatesSkillsFromAgent(kPlayer, &t);
  EXPECT_EQ(5u, t.profPrimary);
  ASSERT_EQ(11u, t.attribCount);
  // Attribute 4 is missing because its rank is 0, and 12 because it is the twelfth ranked one when
  // eleven places are taken. An unranked attribute must therefore not use up a place.
  const uint32_t ids[11] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11};
  for (uint32_t i = 0; i < 11; ++i) {
    EXPECT_EQ(ids[i], t.attrib[i]);
    EXPECT_EQ(ids[i] % 12 + 1, t.attribValue[i]);
  }
  EXPECT_TRUE(log.Has("left out"));
  EXPECT_EQ(411u, t.skill[0]);
  EXPECT_EQ(TemplatesSkillStoredForm(1232), t.skill[2]);
  EXPECT_NE(1232u, t.skill[2]);
  // Attribute 8 is the secondary's: it stays. And the build makes a code.
  EXPECT_EQ(6u, t.profSecondary);
  CArray<wchar_t> code;
  // The encoder refuses a record it cannot express, so its success shows that the limits applied
  // while reading the agent are sufficient.
  EXPECT_TRUE(AcctTemplateSkillsToCode(t, &code));
  // Server values a code cannot hold: a rank above 12 is kept at 12, an
  // attribute or skill id beyond the tables is left out; the build still
  // makes a code.
  a.attribs = {{1, 0, 16, 0, 0}, {60, 0, 5, 0, 0}, {8, 0, 4, 0, 0}};
  // The first id beyond the skill table would be SKILLS itself, so this one is clearly outside and
  // has to be stored as 0.
  a.skills[1] = SKILLS + 5;
  TemplatesSkillsFromAgent(kPlayer, &t);
  // Attribute 60 is left out and attribute 8 moves up into its place, so the stored list has no
  // gap. The record from the first call is reused, and nothing of its eleven attributes may remain
  // counted.
  ASSERT_EQ(2u, t.attribCount);
  EXPECT_EQ(1u, t.attrib[0]);
  EXPECT_EQ(12u, t.attribValue[0]);
  EXPECT_EQ(8u, t.attrib[1]);
  EXPECT_EQ(0u, t.skill[1]);
  EXPECT_TRUE(AcctTemplateSkillsToCode(t, &code));
  // Without any use of it the secondary profession is cleared.
  a.attribs = {{1, 0, 3, 0, 0}};
  TemplatesSkillsFromAgent(kPlayer, &t);
  // The agent still has 6 as its secondary and still has skills in its bar. The record drops the
  // profession because neither the remaining attribute nor those skills use it.
  EXPECT_EQ(0u, t.profSecondary);
}
}  // namespace
