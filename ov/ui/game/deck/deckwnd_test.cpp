// The deck builder's frames on the frame system over the recording graphics
// back end and the coded-text double, with the real game controls (the
// skill list and images, testing/gmctl_doubles.cpp for their neighbours)
// and doubles of the clients, the tables, the preferences and the other
// windows it holds (skill bar, attribute list, template menu, hero roster).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "ov/account/acctcli.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charskill.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/attributes/attributes.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/controls/testing/gmctl_doubles.h"
#include "ov/ui/game/deck/deck.h"
#include "ov/ui/game/deck/deckwnd.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/ui/game/gmskbar.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/testing/gmframes.h"

namespace {

using GmCtlDoubles::S;

// Fakes everything around the deck builder and drives the window through frame messages. The
// replacement client, table, preference and window functions answer from one World reached through
// s_world, and several of them append a text line to World::calls. A test fills the World, creates
// the window with Open, then sends broadcasts or child notifications as the game would. It checks
// the outcome in the frames, in World::calls, in the captured log and in the agents the listener
// heard. s_world must point at a live World whenever a replacement runs, so the fixture sets it
// first and clears it last.
struct World {
  uint32_t                                 map = MISSION_MAP_OUTPOST, mission = 5, flags = 0, kind = 0;
  bool                                     chapter5 = false;
  std::map<uint32_t, uint32_t>             primary, secondary, secondaryBits;
  std::map<uint32_t, std::vector<uint32_t>> bar;  // agent -> 8 slots
  std::map<uint32_t, uint32_t>             skills;  // the character's skill -> copies
  std::map<uint32_t, uint32_t>             heroFlags;  // hero id -> flag field (absent: no data)
  CArray<uint32_t>                         unlocked;
  std::set<uint32_t>                       sealedMissions;
  std::vector<uint32_t>                    deck;
  std::map<uint32_t, uint32_t>             prefFlags, prefValues;
  std::vector<std::string>                 calls;
  uint32_t                                 rosterSelected = 0;
  GmContext                                context;
};
World* s_world;
World& Wd() { return *s_world; }

}  // namespace

// ---- the mission client ----
uint32_t MissionCliGetMap() { return Wd().map; }
bool     MissionCliIsChapter5Map() { return Wd().chapter5; }
uint32_t MissionCliGetMissionFlags() { return Wd().flags; }
uint32_t MissionCliGetMissionKind() { return Wd().kind; }
uint32_t MissionCliGetMissionId() { return Wd().mission; }
// ---- the character and account clients ----
uint32_t CharCliGetPrimaryProfession(uint32_t agent) { return Wd().primary[agent]; }
// Reading through operator[] gives 0 for an agent the test didn't list, so an unset secondary
// profession reads as none.
uint32_t CharCliGetSecondaryProfession(uint32_t agent) { return Wd().secondary[agent]; }
uint32_t CharCliGetSecondaryBits(uint32_t agent) { return Wd().secondaryBits[agent]; }
// Returns null for a hero missing from heroFlags, which is how a test plays a hero whose data
// hasn't arrived. The record is one static object refilled on each call, so a pointer from an
// earlier call shows the latest hero's values.
const CharCliHeroData* CharCliGetHeroData(uint32_t hero) {
  static CharCliHeroData data;
  auto                   it = Wd().heroFlags.find(hero);
  if (it == Wd().heroFlags.end())
    return nullptr;
  data           = CharCliHeroData{};
  data.hero      = hero;
  data.heroFlags = it->second;
  return &data;
}
const wchar_t* CharCliGetCharacterName(uint32_t) { return nullptr; }
int32_t        CharCliGetAttribPointsAvail(uint32_t) { return 3; }
uint32_t       CharCliGetAttribPointsTotal(uint32_t) { return 200; }
// An agent without a bar, or a hot key past the end of its vector, reads as skill 0, the same as
// an empty slot. The copy is 0 in every case.
void           CharCliGetHotKeySkill(uint32_t agent, uint32_t hotKey, uint32_t* skill, uint32_t* copy) {
  auto it = Wd().bar.find(agent);
  *skill  = it != Wd().bar.end() && hotKey < it->second.size() ? it->second[hotKey] : 0;
  *copy   = 0;
}
// The index is a cursor holding the lowest skill id still to be visited. With skills 10 and 12,
// index 0 finds 10 and becomes 11, then 11 finds 12 and becomes 13, and 13 ends the walk. Entries
// with zero copies are reported too, so the caller has to deal with them.
bool CharCliSkillEnum(uint32_t* index, uint32_t* skill, uint32_t* copies) {
  auto it = Wd().skills.lower_bound(*index);
  if (it == Wd().skills.end())
    return false;
  *skill  = it->first;
  *copies = it->second;
  *index  = it->first + 1;
  return true;
}
void CharCliSetSecondaryProfession(uint32_t agent, uint32_t profession) {
  Wd().calls.push_back("secondary " + std::to_string(agent) + " " + std::to_string(profession));
}
// Hands out the address of the World's own array, so bits a test sets later show through a pointer
// already given out. The array has no words until a test calls SetCount, which stands for unlocked
// skills not received yet.
void AccountCliGetUnlockedSkills(const CArray<uint32_t>** bits) { *bits = &Wd().unlocked; }
// ---- the tables ----
bool     ConstSealedDeckIsMission(uint32_t mission) { return Wd().sealedMissions.count(mission) != 0; }
// Records the seed, size and profession asked for, but returns the World's fixed deck whatever
// they are. Zeros in that deck are passed on and counted in the result. Entries beyond the
// capacity are dropped.
unsigned ConstSealedDeckGenerate(uint32_t* skills, unsigned capacity, uint32_t seed, uint32_t size, uint32_t profession,
                                 bool) {
  Wd().calls.push_back("deck " + std::to_string(seed) + " " + std::to_string(size) + " " + std::to_string(profession));
  unsigned n = 0;
  for (uint32_t s : Wd().deck)
    if (n < capacity)
      skills[n++] = s;
  return n;
}
uint32_t ConstCharGetProfessionName(uint32_t profession) { return 1000 + profession; }
void     CommCliPostCoded(uint32_t channel, const wchar_t*) { Wd().calls.push_back("post " + std::to_string(channel)); }
GmContext* GmContextGet() { return &Wd().context; }
// ---- the preferences ----
uint32_t PrefGetFlag(uint32_t pref) { return Wd().prefFlags[pref]; }
uint32_t PrefGetValue(uint32_t pref) { return Wd().prefValues[pref]; }
// Stores the flag before broadcasting, so a window that reads the preference while handling the
// message already sees the new value. PrefSetValue below stores without telling anyone.
void     PrefSetFlag(uint32_t pref, uint32_t value) {
  Wd().prefFlags[pref] = value;
  uint32_t m[2]        = {pref, value};
  FrameBroadcastMessage(UI_MSG_PREF_FLAG, m, nullptr);
}
void PrefSetValue(uint32_t pref, uint32_t value) { Wd().prefValues[pref] = value; }
// ---- the windows it holds ----
int GmSkillBarProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == GM_SKBAR_MSG_AGENT && data) {
    Wd().calls.push_back("bar " + std::to_string(*static_cast<const uint32_t*>(data)));
    return 1;
  }
  // Fixed sizes keep the window's layout independent of the skill bar's own code: icons are 40 by
  // 40, and the measured height below is 48.
  if (hdr->msgId == GM_SKBAR_MSG_ICON_SIZE && result) {
    static_cast<float*>(result)[0] = static_cast<float*>(result)[1] = 40;
    return 1;
  }
  if (hdr->msgId == FRAME_MSG_MEASURE) {
    static_cast<FrameMeasureRecord*>(data)->size[1] = 48;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
// The agent travels in the data pointer's own value and not behind it, unlike the skill bar's
// agent message. The message is still passed on after being recorded.
int AttribListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == ATTRIB_LIST_MSG_SET_AGENT)
    Wd().calls.push_back("attrib " + std::to_string((uint32_t)(uintptr_t)data));
  return FrameCallNextProc(hdr, data, result);
}
int TemplatesStorageMenuProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == 70)
    Wd().calls.push_back("templates " + std::to_string((uint32_t)(uintptr_t)data));
  if (hdr->msgId == 71)
    Wd().calls.push_back("templates type " + std::to_string((uint32_t)(uintptr_t)data));
  return FrameCallNextProc(hdr, data, result);
}
// Keeps the selection in the World, so a test can set it directly and the window reads the same
// value back through POSSE_MSG_GET_SELECTED.
int GmPosseRosterProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == POSSE_MSG_SELECT) {
    Wd().rosterSelected = (uint32_t)(uintptr_t)data;
    return 1;
  }
  if (hdr->msgId == POSSE_MSG_GET_SELECTED && result) {
    *static_cast<uint32_t*>(result) = Wd().rosterSelected;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

namespace {

std::vector<std::string>* s_log;
// Narrows each character with a plain cast, which is exact for ASCII and enough for the texts
// searched here. Lines arriving while s_log is null are dropped.
void Sink(int, const wchar_t* text) {
  if (!s_log)
    return;
  std::string narrow;
  for (const wchar_t* p = text; *p; ++p)
    narrow += (char)*p;
  s_log->push_back(narrow);
}

// Hears the shown agent's broadcast and asks the window then.
std::vector<std::pair<uint32_t, uint32_t>> s_shown;  // {broadcast agent, the query's answer}
int ListenerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == DECK_UI_AGENT && data) {
    // Starts at a value none of the tests' agents has, so a query nobody answered differs from an
    // answer of 0. The query is sent inside the broadcast to catch a window that announces an
    // agent before it can name it.
    uint32_t answer = 0xFFFF;
    FrameBroadcastMessage(DECK_UI_QUERY, nullptr, &answer);
    s_shown.push_back({*static_cast<const uint32_t*>(data), answer});
  }
  return FrameCallNextProc(hdr, data, result);
}

// The hero's agent id and hero id differ on purpose, so mixing up the two shows in a test.
enum : uint32_t { PLAYER = 100, HERO = 200, HERO_ID = 7, STRANGER = 300 };

class DeckWndTest : public testing::Test {
 protected:
  // The World is in place before the frame system starts, because the replacements dereference
  // s_world. The listener is created before the deck window, so it hears the window's first
  // broadcast. Skills 10 to 39 get plain rows with profession 0. The player's primary profession
  // is 2, and the hero has 4 and 6.
  void SetUp() override {
    m_world = new World;
    s_world = m_world;
    GmCtlDoubles::Reset();
    S().controlled = PLAYER;
    m_root         = gmframes::Start(&m_prop);
    m_listener     = FrameCreate(m_root, 0, 90, ListenerProc, 0, nullptr);
    FrameRegisterMessage(m_listener, DECK_UI_AGENT);
    s_shown.clear();
    s_log = &m_log;
    LogSinkRegister(Sink);
    Wd().primary[PLAYER] = 2;
    Wd().primary[HERO]   = 4;
    Wd().secondary[HERO] = 6;
    for (uint32_t s = 10; s < 40; ++s)
      Row(s, 0);
  }
  // The frames stop first, while the World still exists: a closing deck window broadcasts once
  // more and may call the replacements. The sink is unregistered before s_log is cleared, and
  // m_log itself dies with the fixture.
  void TearDown() override {
    gmframes::Stop(m_prop);
    LogSinkUnregister(Sink);
    s_log   = nullptr;
    s_world = nullptr;
    delete m_world;
  }
  // Resets the whole row before filling it, so calling it again for a skill from SetUp leaves
  // nothing of the earlier row. The reference returned lets a test change single fields
  // afterwards.
  static ConstSkill& Row(uint32_t skill, uint32_t profession) {
    ConstSkill& row  = S().skills[skill];
    row              = ConstSkill{};
    row.id           = skill;
    row.profession   = (uint8_t)profession;
    row.title        = 48;
    row.relatedSkill = SKILLS;
    row.name         = 20000 + skill;
    return row;
  }
  // With agent 0 the window shows the controlled agent, which SetUp makes PLAYER. The text and
  // layout are settled before it returns, so a test can check the frames at once.
  void Open(uint32_t agent = 0) {
    m_window = FrameCreate(m_root, 0x20, 28, GmDeckBuilderProc, agent, L"DeckBuilder");
    FrameSetRectOrigin(m_window, FramePoint{0, 0}, FramePoint{500, 480});
    Settle();
  }
  // Repeats the pair three times, so text requested during one layout pass is completed and laid
  // out in the next.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      TextDouble::CompleteAll();
      FrameLayoutPass();
    }
  }
  FrameId Child(int32_t code) const { return FrameGetChild(m_window, code); }
  FrameId Panel() const { return Child(DECK_CHILD_SKILLS); }
  FrameId List() const { return FrameGetChild(Panel(), DECK_PANEL_LIST); }
  // The count starts at 0, so a list that leaves the message unanswered reads as having no copies.
  uint32_t Copies(uint32_t skill) const {
    GmSkEntryParam e     = {skill, 0};
    uint32_t       count = 0;
    FrameSendMessage(List(), GM_SK_LIST_MSG_COPY_COUNT, &e, &count);
    return count;
  }
  bool Empty() const {
    uint32_t empty = 9;
    FrameSendMessage(List(), GM_SK_LIST_MSG_IS_EMPTY, nullptr, &empty);
    return empty != 0;
  }
  // Returns 0 when the list fills in no selection.
  uint32_t Selected() const {
    GmSkEntryParam e = {0, 0};
    FrameSendMessage(List(), GM_SK_LIST_MSG_SELECTION, nullptr, &e);
    return e.skill;
  }
  void Select(uint32_t skill) {
    GmSkEntryParam e = {skill, 0};
    FrameSendMessage(List(), GM_SK_LIST_MSG_SELECT, &e, nullptr);
  }
  // Updates the roster's stored selection before notifying, so the notification and a later
  // question to the roster name the same agent. The notification is sent from the roster child, as
  // if the player had clicked there.
  void ShowAgent(uint32_t agent) {
    Wd().rosterSelected = agent;
    FrameNotify(Child(DECK_CHILD_ROSTER), POSSE_NOTIFY_SELECTED, agent, nullptr);
    Settle();
  }
  // Collects the item data in list order, so comparing with an expected vector checks the order as
  // well as the contents.
  std::vector<uint32_t> ProfessionItems() const {
    std::vector<uint32_t> out;
    FrameId               list  = Child(DECK_CHILD_PROFESSION);
    uint32_t              count = 0;
    FrameSendMessage(list, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
    for (uint32_t i = 0; i < count; ++i)
      out.push_back(CtlDropListGetItemData(list, i));
    return out;
  }
  // Matches a part of a line, since log lines may carry other text around the message. Has, below,
  // compares the whole recorded call, so "deck 77 40 11" matches only that exact seed, size and
  // profession.
  bool Logged(const std::string& part) const {
    for (auto& line : m_log)
      if (line.find(part) != std::string::npos)
        return true;
    return false;
  }
  bool Has(const std::string& call) const {
    for (auto& c : Wd().calls)
      if (c == call)
        return true;
    return false;
  }

  World*                   m_world = nullptr;
  PropContext*             m_prop  = nullptr;
  FrameId                  m_root = 0, m_listener = 0, m_window = 0;
  std::vector<std::string> m_log;
};

// In this map the list comes from the hot keys and not from the character's skills: 12, 14 and 19
// appear, the empty slots add nothing, and the owned skills 21 and 22 stay out.
TEST_F(DeckWndTest, AChapterFiveMapShowsOnlyTheSkillPanelWithTheBarsSkills) {
  Wd().chapter5    = true;
  Wd().map         = MISSION_MAP_GAME;
  Wd().bar[PLAYER] = {12, 0, 14, 0, 0, 0, 0, 19};
  Wd().skills      = {{21, 1}, {22, 1}};
  Open();
  for (int32_t code : {DECK_CHILD_ATTRIB, DECK_CHILD_PROFESSION, DECK_CHILD_TEMPLATES, DECK_CHILD_HINT,
                       DECK_CHILD_TEXT, DECK_CHILD_ROSTER})
    EXPECT_FALSE(FrameIsShown(Child(code))) << code;
  EXPECT_TRUE(FrameIsShown(Panel()));
  for (uint32_t s : {12u, 14u, 19u})
    EXPECT_EQ(Copies(s), 1u) << s;
  for (uint32_t s : {21u, 22u})
    EXPECT_EQ(Copies(s), 0u) << s;
  // The bar changing refills the list.
  Wd().bar[PLAYER][1] = 13;
  uint32_t agent      = PLAYER;
  // Carries only the agent, so the new skill 13 in slot 1 can reach the list only by the bar being
  // read again.
  FrameBroadcastMessage(0x1000005E, &agent, nullptr);
  EXPECT_EQ(Copies(13), 1u);
}

TEST_F(DeckWndTest, TheCharactersSkillsOncePerCopy) {
  // Covers the counts and a missing row: 10 has two copies, 11 has one, 12 is owned zero times,
  // and 5000 has no row in the table, so it's logged instead of listed.
  Wd().skills = {{10, 2}, {11, 1}, {12, 0}, {5000, 1}};
  Open();
  EXPECT_EQ(Copies(10), 2u);
  EXPECT_EQ(Copies(11), 1u);
  EXPECT_EQ(Copies(12), 0u);
  EXPECT_TRUE(Logged("skill 5000 is not in the table"));
  // Both halves name the player: the broadcast's agent, and the answer to a query sent while that
  // broadcast was still running.
  EXPECT_EQ(s_shown.front(), (std::pair<uint32_t, uint32_t>{PLAYER, PLAYER}));
  EXPECT_TRUE(Has("bar " + std::to_string(PLAYER)));
  EXPECT_TRUE(Has("templates " + std::to_string(PLAYER)));
  EXPECT_TRUE(Has("templates type 0"));  // skill templates
  // A skill learned and one removed.
  uint32_t added[3] = {13, 1, 0xFFFFFFFF};
  // The payload starts with skill 13 and its one copy. The World's skills stay unchanged, so the
  // list must take the new entry from the message.
  FrameBroadcastMessage(0x10000051, added, nullptr);
  EXPECT_EQ(Copies(13), 1u);
  uint32_t removed[2] = {11, 0};
  FrameBroadcastMessage(0x10000060, removed, nullptr);
  EXPECT_EQ(Copies(11), 0u);
}

// Selects 11 for the player and 15 for the hero, then switches back and forth. Each agent's
// selection must return, though the list is refilled with other skills in between.
TEST_F(DeckWndTest, EachAgentsListStateComesBack) {
  Wd().skills              = {{10, 1}, {11, 1}, {12, 1}};
  S().activeHeroes[HERO]   = HERO_ID;
  Wd().heroFlags[HERO_ID]  = 0;
  // One word covers skills 0 to 31, with bit n standing for skill n, so the hero gets exactly
  // skills 14 and 15.
  Wd().unlocked.SetCount(1);
  Wd().unlocked[0] = (1u << 14) | (1u << 15);
  Open();
  Select(11);
  ASSERT_EQ(Selected(), 11u);
  ShowAgent(HERO);
  EXPECT_EQ(Copies(14), 1u);
  EXPECT_EQ(Copies(10), 0u);
  Select(15);
  ShowAgent(PLAYER);
  EXPECT_EQ(Selected(), 11u);
  ShowAgent(HERO);
  EXPECT_EQ(Selected(), 15u);
  // The slots: 0 the player, 1 the first hero.
  EXPECT_EQ(Wd().context.firstWord, 11u);
  EXPECT_EQ(Wd().context.reserved[0], 15u);
}

// With mission kind 4 a skill is replaced by its relatedSkill: owning 10 lists 30 and not 10.
// Skill 11 is linked to 31 but has DECK_SKILL_NO_COMPANION, so it's listed as itself.
TEST_F(DeckWndTest, GuildHallsListCompanions) {
  Row(10, 0).relatedSkill = 30;
  ConstSkill& linked      = Row(11, 0);
  linked.relatedSkill     = 31;
  linked.flags            = DECK_SKILL_NO_COMPANION;
  Wd().skills             = {{10, 1}, {11, 1}};
  Wd().kind               = 4;
  Open();
  EXPECT_EQ(Copies(30), 1u);
  EXPECT_EQ(Copies(10), 0u);
  EXPECT_EQ(Copies(11), 1u);  // its flag keeps it itself
}

TEST_F(DeckWndTest, ANewSealedDeckHasTwentySkillsAndEveryOption) {
  // Mission 5 is the World's default, so marking it sealed is enough to switch the window to a
  // sealed deck.
  Wd().sealedMissions = {5};
  Wd().prefValues[DECK_PREF_SEALED_SEED]  = 77;
  Wd().prefValues[DECK_PREF_SEALED_COUNT] = 40;
  // The 0 in the middle must be skipped without ending the deck, so 11 after it is still listed.
  Wd().deck                               = {10, 0, 11};
  Open();
  EXPECT_TRUE(Has("deck 77 40 11"));
  EXPECT_TRUE(Has("post 10"));
  EXPECT_EQ(Copies(10), 1u);
  EXPECT_EQ(Copies(11), 1u);
  uint32_t seed = 4242;
  FrameBroadcastMessage(DECK_UI_NEW_SEALED, &seed, nullptr);
  // The seed comes from the broadcast, but the size is 20 and not the stored preference of 40.
  EXPECT_TRUE(Has("deck 4242 20 11"));
  DeckSealed sealed = {};
  ASSERT_TRUE(GmDeckSkillPanelGetSealed(Panel(), &sealed));
  EXPECT_EQ(sealed.count, 20u);
  for (uint32_t o : sealed.options)
    EXPECT_EQ(o, 1u);
  // The skill list's deck button's choice.
  const GmSkDeckChoice choice = {99, {0, 1, 0, 1, 0}, 30, 1};
  // The choice holds seed 99, five options, size 30 and the all-professions mark. The seed and
  // size show in the generator call, the rest in the panel's sealed state below.
  FrameBroadcastMessage(DECK_UI_SEALED, const_cast<GmSkDeckChoice*>(&choice), nullptr);
  EXPECT_TRUE(Has("deck 99 30 11"));
  ASSERT_TRUE(GmDeckSkillPanelGetSealed(Panel(), &sealed));
  EXPECT_EQ(sealed.options[1], 1u);
  EXPECT_EQ(sealed.options[0], 0u);
  EXPECT_EQ(sealed.allProfessions, 1u);
}

// Starts with no skills, so the list view shows the text child in place of the list. The slot
// descriptions belong to the other view and are hidden.
TEST_F(DeckWndTest, TheEmptyListTextInTheListView) {
  Wd().prefFlags[DECK_PREF_LIST_VIEW] = 1;
  Open();
  FrameId empty = FrameGetChild(Panel(), DECK_PANEL_EMPTY);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(FrameIsShown(empty));
  EXPECT_FALSE(FrameIsShown(List()));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(Panel(), DECK_PANEL_SLOTS)));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(Panel(), DECK_PANEL_BAR)));
  uint32_t added[3] = {13, 1, 0xFFFFFFFF};
  FrameBroadcastMessage(0x10000051, added, nullptr);
  Settle();
  // The text child is gone altogether, not just hidden, once the list has an entry. Code that
  // keeps its frame id would hold a stale one.
  EXPECT_EQ(FrameGetChild(Panel(), DECK_PANEL_EMPTY), 0u);
  EXPECT_TRUE(FrameIsShown(List()));
  // The toggle back to the descriptions.
  FrameNotify(FrameGetChild(Panel(), DECK_PANEL_TOGGLE), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  Settle();
  EXPECT_EQ(Wd().prefFlags[DECK_PREF_LIST_VIEW], 0u);
  EXPECT_TRUE(FrameIsShown(FrameGetChild(Panel(), DECK_PANEL_SLOTS)));
  EXPECT_FALSE(FrameIsShown(List()));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(Panel(), DECK_PANEL_BAR)));
  // The toggle is checked when the descriptions are shown, the opposite of the preference flag,
  // which is 0 by now.
  uint32_t checked = 0;
  FrameSendMessage(FrameGetChild(Panel(), DECK_PANEL_TOGGLE), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  EXPECT_EQ(checked, 1u);
}

TEST_F(DeckWndTest, TheProfessionListIsEnabledOnlyInAnOutpostWithTwoItems) {
  struct Case {
    uint32_t              map, secondary, bits;
    std::vector<uint32_t> items;
    bool                  enabled;
  };
  // Bit n of the third field offers profession n. The player's primary is 2, so bits 3 and 2 give
  // only 3, with item 0 for no secondary in front. With secondary 3 set, that item 0 is absent.
  // The third case has two items but stays disabled because its map isn't an outpost.
  const Case cases[] = {
      {MISSION_MAP_OUTPOST, 0, 0, {0}, false},
      {MISSION_MAP_OUTPOST, 0, (1u << 3) | (1u << 2), {0, 3}, true},
      {MISSION_MAP_GAME, 0, 1u << 3, {0, 3}, false},
      {MISSION_MAP_OUTPOST, 3, (1u << 3) | (1u << 5), {3, 5}, true},
  };
  for (const Case& c : cases) {
    Wd().map                    = c.map;
    Wd().secondary[PLAYER]      = c.secondary;
    Wd().secondaryBits[PLAYER]  = c.bits;
    Open();
    EXPECT_EQ(ProfessionItems(), c.items);
    EXPECT_EQ(FrameIsEnabled(Child(DECK_CHILD_PROFESSION)), c.enabled);
    // Each case opens a new window under the same parent and child code, so the old one has to go
    // first.
    FrameDestroy(m_window);
  }
  // Choosing an item asks for that secondary profession.
  Wd().map = MISSION_MAP_OUTPOST;
  Open();
  // The World still holds the last case, whose items are 3 and 5. Index 0 therefore asks for
  // profession 3 on agent 100.
  FrameNotify(Child(DECK_CHILD_PROFESSION), CTL_DROPLIST_NOTIFY_SELECTED, 0, nullptr);
  EXPECT_TRUE(Has("secondary 100 3"));
}

// Equal primary and secondary professions: no item for it, logged.
TEST_F(DeckWndTest, EqualProfessionsListNoSecondary) {
  // Primary and secondary are both 2. Bit 2 is dropped as the primary, which leaves 5 alone, and
  // the drop list has no item to select for the secondary, hence -1.
  Wd().secondary[PLAYER]     = 2;
  Wd().secondaryBits[PLAYER] = (1u << 2) | (1u << 5);
  Open();
  EXPECT_EQ(ProfessionItems(), std::vector<uint32_t>{5});
  EXPECT_EQ(CtlDropListGetSelection(Child(DECK_CHILD_PROFESSION)), -1);
  EXPECT_TRUE(Logged("profession 2 as primary and secondary"));
}

// A hero without its data: its items lack the hero's note, logged.
TEST_F(DeckWndTest, AHeroWithoutDataIsListedPlainly) {
  // The hero is active but has no entry in heroFlags, so CharCliGetHeroData returns null. Its
  // primary is 4, the one number from 1 to 10 missing from the expected items.
  S().activeHeroes[HERO] = HERO_ID;
  Open(HERO);
  // The secondary and every other profession but the primary.
  EXPECT_EQ(ProfessionItems(), (std::vector<uint32_t>{1, 2, 3, 5, 6, 7, 8, 9, 10}));
  EXPECT_TRUE(Logged("hero 7 has no data"));
}

// Neither the controlled agent nor an active hero: an empty list, logged.
TEST_F(DeckWndTest, AnotherAgentHasAnEmptyList) {
  // The player owns skill 10, so an empty list shows that a stranger isn't given the player's
  // skills.
  Wd().skills = {{10, 1}};
  Open(STRANGER);
  EXPECT_TRUE(Empty());
  EXPECT_TRUE(Logged("agent 300 is neither the controlled agent nor an active hero"));
}

// A hero's list waits for the account's unlocked skills (0x100000C2).
TEST_F(DeckWndTest, AHerosListWaitsForTheUnlockedSkills) {
  S().activeHeroes[HERO]  = HERO_ID;
  Wd().heroFlags[HERO_ID] = 1;
  // The hero's professions are 4 and 6. Skill 16 fails on profession, while 17 has a fitting one
  // and can fail only through its title, and 18 only through its flag.
  Row(16, 9);  // another profession
  Row(17, 6).title = 3;  // title-linked
  Row(18, 0).flags = 0x80000;
  Open(HERO);
  EXPECT_TRUE(Empty());
  EXPECT_TRUE(Logged("unlocked skills are not in yet"));
  // Supplies the missing word with bits 14, 16, 17 and 18 set. Only 14 passes the filters, and the
  // broadcast after it carries no data, so the window has to read the array again.
  Wd().unlocked.SetCount(1);
  Wd().unlocked[0] = (1u << 14) | (1u << 16) | (1u << 17) | (1u << 18);
  FrameBroadcastMessage(0x100000C2, nullptr, nullptr);
  EXPECT_EQ(Copies(14), 1u);
  for (uint32_t s : {16u, 17u, 18u})
    EXPECT_EQ(Copies(s), 0u) << s;
  // One more unlocked.
  uint32_t unlocked = 19;
  // Bit 19 is never set in the World's array, so the skill must come from the message itself.
  FrameBroadcastMessage(0x100000C1, &unlocked, nullptr);
  EXPECT_EQ(Copies(19), 1u);
}

// The window's own closing broadcast asks the window again: a window being
// destroyed answers no agent.
TEST_F(DeckWndTest, AClosingWindowAnswersNoAgent) {
  Open();
  ASSERT_FALSE(s_shown.empty());
  EXPECT_EQ(s_shown.back(), (std::pair<uint32_t, uint32_t>{PLAYER, PLAYER}));
  // The listener outlives the window and sends its query during the closing broadcast, so the pair
  // shows both what was announced and what the closing window answered.
  FrameDestroy(m_window);
  EXPECT_EQ(s_shown.back(), (std::pair<uint32_t, uint32_t>{0, 0}));
}

// A skill dragged off a bar over the window is removed in an outpost.
TEST_F(DeckWndTest, ABarSkillDroppedOnTheWindowInAnOutpost) {
  Open();
  // Tries all four pairs of map and kind. Only the outpost with kind 2 gives 5; kind 8 is refused
  // even there. The drag record is zeroed on each pass, so a result can't carry over.
  for (uint32_t map : {(uint32_t)MISSION_MAP_OUTPOST, (uint32_t)MISSION_MAP_GAME})
    for (uint32_t kind : {2u, 8u}) {
      Wd().map             = map;
      GmSkDragData record  = {10, PLAYER, kind};
      FrameDragMsg d       = {};
      d.userValue          = 8;
      d.data               = &record;
      IFrame::Send(IFrame::Get(m_window), FRAME_MSG_DRAG_OVER, &d, nullptr);
      EXPECT_EQ(d.result, map == MISSION_MAP_OUTPOST && kind != 8 ? 5u : 0u) << map << " " << kind;
    }
}

TEST_F(DeckWndTest, TheSlotDescriptionsFollowTheBar) {
  Wd().bar[PLAYER] = {12, 0, 0, 0, 0, 0, 0, 0};
  // The preference flag was never set, so the window opens with the slot descriptions.
  Open();
  FrameId view = FrameGetChild(Panel(), DECK_PANEL_SLOTS), page = 0;
  // The slots sit on the page inside the scrolling view, so the children are looked up there.
  // Codes 0 to 15 must all exist, though the bar holds just one skill.
  FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  ASSERT_TRUE(page);
  for (int32_t i = 0; i < 16; ++i)
    EXPECT_NE(FrameGetChild(page, i), 0u) << i;
  // A text's link switches to the list view.
  FrameNotify(FrameGetChild(page, DECK_SLOT_TEXT0 + 3), 7, 1, nullptr);
  EXPECT_EQ(Wd().prefFlags[DECK_PREF_LIST_VIEW], 1u);
}

}  // namespace
