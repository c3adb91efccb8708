// The team agent row and the party entry on the frame system over the
// recording graphics back end, with doubles of their neighbours (in this
// file): the party and character clients, the agent view, the status bar,
// name plate and selection highlight (which record what they are sent) and
// the live tooltip (which builds its text at once). Expected texts are
// encoded here from the rules' text ids.
#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcsession.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/ui/game/gmselect.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/party/ptrules.h"
#include "ov/ui/game/party/ptutil.h"
#include "ov/ui/game/party/ptwnd.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/testing/gmframes.h"
#include "ov/ui/uitip.h"

namespace {
struct Party {
  std::vector<PartyPlayer>   players;
  std::vector<PartyHero>     heroes;
  std::vector<PartyHenchman> henchmen;
  uint32_t                   extra = 0;
};
struct World {
  std::map<uint32_t, Party>          parties;
  std::vector<uint32_t>              pets;  // the player's pets in enumeration order
  std::map<uint32_t, CharCliPetInfo> petInfo;
  uint32_t                           activeHeroes = 0, target = 0;
  std::map<uint32_t, uint32_t>       playerOfAgent;
  std::vector<std::string>           broadcasts;
  // What the recording doubles were sent: frame -> message -> data word.
  std::map<FrameId, std::map<uint32_t, uintptr_t>> sent;
  std::wstring                       tip;
  bool                               commanderOpen = false;
  std::map<uint32_t, std::vector<uint32_t>> minions;
  std::vector<uint32_t>              invitesIn, invitesOut;
  std::map<uint32_t, CharCliClassRecord> classes;
  uint32_t                           ownPlayer = 21, map = MISSION_MAP_OUTPOST;
  bool                               locked = false;
  std::map<uint32_t, bool>           ready;
  std::vector<std::string>           calls;
  uint32_t                           latestCaller = 0, latestTarget = 0;
  std::vector<CharCliPoolHero>       pool;
  uint32_t                           maxHeroes = 7, missionLimit = 8;
  uint32_t                           rank = 0, territory = 0, missionKind = 0, missionFlags = 0;
  std::vector<uint32_t>              listedPlayers;
};
World& W() {
  static World w;
  return w;
}
Party* P(uint32_t party) {
  auto it = W().parties.find(party);
  return it == W().parties.end() ? nullptr : &it->second;
}
std::wstring Coded(const wchar_t* s) { return s ? std::wstring(s) : std::wstring(); }
}  // namespace

// ---- the party client ----
uint32_t PartyCliGetPlayerCount(uint32_t party) { return P(party) ? (uint32_t)P(party)->players.size() : 0; }
const PartyPlayer* PartyCliGetPlayerEntry(uint32_t party, uint32_t i) {
  return P(party) && i < P(party)->players.size() ? &P(party)->players[i] : nullptr;
}
uint32_t PartyCliGetHeroCount(uint32_t party) { return P(party) ? (uint32_t)P(party)->heroes.size() : 0; }
const PartyHero* PartyCliGetHeroEntry(uint32_t party, uint32_t i) {
  return P(party) && i < P(party)->heroes.size() ? &P(party)->heroes[i] : nullptr;
}
uint32_t PartyCliGetHenchmanCount(uint32_t party) { return P(party) ? (uint32_t)P(party)->henchmen.size() : 0; }
const PartyHenchman* PartyCliGetHenchmanEntry(uint32_t party, uint32_t i) {
  return P(party) && i < P(party)->henchmen.size() ? &P(party)->henchmen[i] : nullptr;
}
uint32_t PartyCliGetBattleValue(uint32_t party) { return P(party) ? P(party)->extra : 0; }
bool     PartyCliFindPlayer(uint32_t party, uint32_t player, uint32_t* index) {
  if (P(party))
    for (size_t i = 0; i < P(party)->players.size(); ++i)
      if (P(party)->players[i].playerId == player) {
        if (index)
          *index = (uint32_t)i;
        return true;
      }
  return false;
}
bool PartyCliFindHenchman(uint32_t party, uint32_t agent, uint32_t* index) {
  if (P(party))
    for (size_t i = 0; i < P(party)->henchmen.size(); ++i)
      if (P(party)->henchmen[i].agentId == agent) {
        if (index)
          *index = (uint32_t)i;
        return true;
      }
  return false;
}
uint32_t PartyCliGetMinionCount(uint32_t party) { return (uint32_t)W().minions[party].size(); }
const uint32_t* PartyCliGetMinionEntry(uint32_t party, uint32_t i) {
  return i < W().minions[party].size() ? &W().minions[party][i] : nullptr;
}
void PartyCliGetLinkedParties1(CArray<uint32_t>* out) {
  for (uint32_t p : W().invitesIn)
    out->Add(p);
}
void PartyCliGetLinkedParties2(CArray<uint32_t>* out) {
  for (uint32_t p : W().invitesOut)
    out->Add(p);
}
bool PartyCliIsEnterLocked() { return W().locked; }
bool PartyCliIsPlayerReady(uint32_t, uint32_t player) { return W().ready[player]; }
void PartyCliSetReady(uint32_t ready) { W().calls.push_back("SetReady " + std::to_string(ready)); }
bool PartyCliGetAssistEntry(uint32_t n, uint32_t* player, uint32_t* agent) {
  *player = n == 0 ? W().latestCaller : 0;
  *agent  = n == 0 ? W().latestTarget : 0;
  return n == 0 && W().latestCaller;
}
bool PartyCliIsPlayerOfLinkedParty2(uint32_t player) {
  for (uint32_t p : W().listedPlayers)
    if (p == player)
      return true;
  return false;
}
// ---- the character client, agent view and mission client ----
bool CharCliGetPetInfo(uint32_t agent, CharCliPetInfo* out) {
  auto it = W().petInfo.find(agent);
  if (it == W().petInfo.end())
    return false;
  *out = it->second;
  return true;
}
uint32_t CharCliEnumPets(uint32_t* index) { return *index < W().pets.size() ? W().pets[(*index)++] : 0; }
uint32_t CharCliGetActiveHeroCount() { return W().activeHeroes; }
uint32_t CharCliGetPlayerAgent(uint32_t player) { return player + 1000; }
const wchar_t* CharCliGetPlayerName(uint32_t player) { return player == 77 ? nullptr : TextEncode(3000 + player); }
const wchar_t* CharCliGetCharacterName(uint32_t agent) { return TextEncode(4000 + agent); }
const CharCliClassRecord* CharCliGetClassRecord(uint32_t agent) {
  auto it = W().classes.find(agent);
  return it == W().classes.end() ? nullptr : &it->second;
}
uint32_t CharCliAgentGetControlled() { return W().ownPlayer + 1000; }
uint32_t CharCliIsHeroDisabled(uint32_t hero) { return hero == 13; }
const CharCliHeroData* CharCliGetHeroData(uint32_t) { return nullptr; }
const CharCliPoolHero* CharCliHeroEnumPool(uint32_t* cursor) {
  return *cursor < W().pool.size() ? &W().pool[(*cursor)++] : nullptr;
}
uint32_t CharCliGetMaxActiveHeroes() { return W().maxHeroes; }
void     CharCliAddHero(uint32_t hero) { W().calls.push_back("AddHero " + std::to_string(hero)); }
const wchar_t* GmProfessionText(uint32_t primary, uint32_t secondary, int32_t) {
  return TextEncode(6000 + primary * 100 + secondary);
}
bool AvValidate(uint32_t agent) { return agent != 0; }
void AvSelectTarget(uint32_t agent) { W().calls.push_back("SelectTarget " + std::to_string(agent)); }
uint32_t MissionCliGetPlayerId() { return W().ownPlayer; }
bool     MissionCliIsObserver() { return false; }
const wchar_t* GmAgentProfessionText(uint32_t agent, bool) { return TextEncode(5000 + agent); }
uint32_t AvGetPlayerId(uint32_t agent) {
  auto it = W().playerOfAgent.find(agent);
  return it == W().playerOfAgent.end() ? 0 : it->second;
}
uint32_t       AvGetTarget() { return W().target; }
uint32_t       MissionCliGetMissionId() { return 5; }
uint32_t       MissionCliGetMissionFlags() { return W().missionFlags; }
uint32_t       MissionCliGetMissionKind() { return W().missionKind; }
uint32_t       MissionCliGetMap() { return W().map; }
const wchar_t* MissionCliTeamGetPartyName(uint32_t party) { return party ? TextEncode(8000 + party) : nullptr; }
uint32_t       MissionCliPartyGetRank(uint32_t) { return W().rank; }
uint32_t       GcApiGetTerritory() { return W().territory; }
const ConstMission* ConstMissionFind(uint32_t) {
  static ConstMission row;
  row              = ConstMission{};
  row.maxPartySize = W().missionLimit;
  return &row;
}
const ConstHero* ConstHeroFind(uint32_t hero) {
  static ConstHero row;
  row = ConstHero{hero, 0, 0, 7000 + hero, 0, 0};
  return hero && hero < 38 ? &row : nullptr;
}

// ---- recording doubles of the neighbouring frames ----
namespace {
int Record(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId >= 70 && hdr->msgId < 90)
    W().sent[hdr->frameId][hdr->msgId] = reinterpret_cast<uintptr_t>(data);
  return FrameCallNextProc(hdr, data, result);
}
}  // namespace
int GmStatProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_MEASURE) {
    auto* m = static_cast<FrameMeasureRecord*>(data);
    if (m && m->size) {
      m->size[0] = m->availWidth;
      m->size[1] = 22;
    }
    return 1;
  }
  return Record(hdr, data, result);
}
int GmAgentNamePlateProc(const FrameMsgHdr* hdr, void* data, void* result) { return Record(hdr, data, result); }
int GmCtlSelectionProc(const FrameMsgHdr* hdr, void* data, void* result) { return Record(hdr, data, result); }
int UiTipSourceProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE) {
    const auto* param = reinterpret_cast<const UiTipSourceParam*>(static_cast<const FrameCreateRecord*>(data)->createParam);
    CUiTipSource* source = param->factory(param);
    W().tip              = Coded(source->GetText());
    delete source;
  }
  return FrameCallNextProc(hdr, data, result);
}

namespace {
// The parent: records its children's notifications.
struct Note {
  uint32_t       id, value;
  PartySelection sel;
};
std::vector<Note> s_notes;
int ParentProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const auto* n = static_cast<const FrameNotifyRecord*>(data);
    if (n->notifyId < FRAME_NOTIFY_EX)
      return 1;  // the frame system's own
    Note        note{n->notifyId, n->value, {}};
    if (n->notifyId == PT_NOTIFY_SELECT && n->data)
      note.sel = *static_cast<const PartySelection*>(n->data);
    s_notes.push_back(note);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
// Broadcast listeners.
uint32_t s_openedAgent, s_closedAgent;
uint32_t s_selectFlags, s_selectPlayer;
int ListenerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case PT_MSG_PET_COMMANDER_OPEN: s_openedAgent = *static_cast<const uint32_t*>(data); return 1;
    case PT_MSG_PET_COMMANDER_CLOSE: s_closedAgent = *static_cast<const uint32_t*>(data); return 1;
    case PT_MSG_PET_COMMANDER_QUERY:
      if (W().commanderOpen)
        static_cast<uint32_t*>(data)[1] = 1;
      return 1;
    case UI_MSG_GAME_SELECT_PLAYER: {
      const auto* m = static_cast<const UiMsgGameSelect*>(data);
      s_selectFlags  = m->flags;
      s_selectPlayer = m->agent;
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
// The UI messages a frame heard.
std::vector<uint32_t> s_heard;
int HearProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId >= 0x10000000)
    s_heard.push_back(hdr->msgId);
  return FrameCallNextProc(hdr, data, result);
}
// Captions set on the commander button (subclassed by the test).
std::wstring s_caption;
int CaptionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == CTL_BTN_MSG_SET_CODED)
    s_caption = Coded(static_cast<const wchar_t*>(data));
  return FrameCallNextProc(hdr, data, result);
}

class PartyFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    W()      = World();
    s_notes.clear();
    s_openedAgent = s_closedAgent = s_selectFlags = s_selectPlayer = 0;
    s_caption.clear();
    m_root   = gmframes::Start(&m_prop);
    m_parent = FrameCreate(m_root, 0x1000, 1, ParentProc, 0, nullptr);
    m_listen = FrameCreate(m_root, 0, 2, ListenerProc, 0, nullptr);
    for (uint32_t m : {(uint32_t)PT_MSG_PET_COMMANDER_OPEN, (uint32_t)PT_MSG_PET_COMMANDER_CLOSE,
                       (uint32_t)PT_MSG_PET_COMMANDER_QUERY, (uint32_t)UI_MSG_GAME_SELECT_PLAYER})
      FrameRegisterMessage(m_listen, m);
  }
  void TearDown() override { gmframes::Stop(m_prop); }

  FrameId Row(uint32_t agent) {
    m_agent = agent;
    PartyMsgMinion msg{0, &m_agent};
    return FrameCreate(m_parent, 0x300, (int32_t)agent, PtTeamAgentProc, reinterpret_cast<uintptr_t>(&msg), nullptr);
  }
  PropContext* m_prop = nullptr;
  FrameId      m_root = 0, m_parent = 0, m_listen = 0;
  uint32_t     m_agent = 0;
};

TEST_F(PartyFrames, TeamAgentRowShowsPetsNumberedAfterHeroes) {
  // Not a pet: only its bar, styled from the row's frame (0x1000 of the
  // parent does not count; the row's own styles do).
  const FrameId plain = Row(50);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(FrameIsShown(FrameGetChild(plain, 1)));
  EXPECT_EQ(FrameTestStyles(FrameGetChild(plain, 0), 0xFFFFFFFF) & 0x7FF000, 0x468000u);
  uint32_t query[2] = {50, 99};
  FrameBroadcastMessage(PT_MSG_PET_NUMBER_QUERY, query, nullptr);
  EXPECT_EQ(query[1], 99u);  // a row of no pet does not answer

  // Two active heroes: the first pet reads 3, the second 4; a pet the
  // enumeration misses counts after the others.
  W().activeHeroes = 2;
  W().pets         = {61, 62};
  for (uint32_t a : {61u, 62u, 63u})
    W().petInfo[a] = CharCliPetInfo{a, 1, nullptr, 0, 0};
  W().commanderOpen = true;
  const FrameId first = Row(61), second = Row(62), lost = Row(63);
  EXPECT_TRUE(FrameIsShown(FrameGetChild(first, 1)));
  uint32_t checked = 0;
  FrameSendMessage(FrameGetChild(first, 1), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  EXPECT_EQ(checked, 1u);  // the commander answered "open"
  for (auto [agent, number] : {std::pair{61u, 3u}, std::pair{62u, 4u}, std::pair{63u, 5u}}) {
    uint32_t q[2] = {agent, 0};
    FrameBroadcastMessage(PT_MSG_PET_NUMBER_QUERY, q, nullptr);
    EXPECT_EQ(q[1], number) << agent;
  }
  (void)second;
  (void)lost;

  // Opening and closing elsewhere checks and unchecks; the button's own
  // check opens and closes the commander.
  const FrameId button = FrameGetChild(first, 1);
  FrameBroadcastMessage(PT_MSG_PET_COMMANDER_CLOSED, reinterpret_cast<void*>(uintptr_t(61)), nullptr);
  FrameSendMessage(button, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  EXPECT_EQ(checked, 0u);
  FrameBroadcastMessage(PT_MSG_PET_COMMANDER_OPENED, reinterpret_cast<void*>(uintptr_t(61)), nullptr);
  FrameSendMessage(button, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  EXPECT_EQ(checked, 1u);
  FrameNotify(button, CTL_BTN_NOTIFY_UNCHECKED, 0, nullptr);
  EXPECT_EQ(s_closedAgent, 61u);
  FrameNotify(button, CTL_BTN_NOTIFY_CHECKED, 0, nullptr);
  EXPECT_EQ(s_openedAgent, 61u);
}

TEST_F(PartyFrames, TeamAgentBecomingAPetIsFiledAgainWithItsCaption) {
  const FrameId row = Row(70);
  ASSERT_TRUE(row);
  FrameSubclass(FrameGetChild(row, 1), CaptionProc, 0);
  s_notes.clear();
  CharCliPetMsg other{71, 0};
  FrameBroadcastMessage(CHAR_UI_PET_ADDED, &other, nullptr);  // another agent
  EXPECT_TRUE(s_notes.empty());
  W().activeHeroes = 1;
  W().pets         = {70};
  W().petInfo[70]  = CharCliPetInfo{70, 1, nullptr, 0, 0};
  CharCliPetMsg added{70, 0};
  FrameBroadcastMessage(CHAR_UI_PET_ADDED, &added, nullptr);
  ASSERT_EQ(s_notes.size(), 1u);
  EXPECT_EQ(s_notes[0].id, (uint32_t)PT_NOTIFY_REFILE);
  EXPECT_EQ(s_notes[0].value, 70u);
  EXPECT_TRUE(FrameIsShown(FrameGetChild(row, 1)));
  EXPECT_EQ(s_caption, Coded(TextEncodeF(4, TEXT_PARAM_NUM1, 2, 0)));
}

TEST_F(PartyFrames, TeamAgentBarStylesFollowTheRow) {
  for (auto [styles, bar] : {std::pair{0x1000u, 0x469000u}, std::pair{0x2000u, 0x568000u},
                             std::pair{0x5000u, 0x669000u}}) {
    m_agent = 80;
    PartyMsgMinion msg{0, &m_agent};
    const FrameId  row = FrameCreate(m_parent, 0x300 | styles, 80, PtTeamAgentProc, reinterpret_cast<uintptr_t>(&msg),
                                     nullptr);
    ASSERT_TRUE(row);
    EXPECT_EQ(FrameTestStyles(FrameGetChild(row, 0), 0x7FF000), bar) << std::hex << styles;
    FrameDestroy(row);
  }
  // Above UI scale 1 the bar is 4 taller than the status bar measures (22).
  const FrameId row = Row(82);
  FramePoint    size = {0, 0};
  FrameMeasure(&size, FrameGetChild(row, 0), FramePoint{200, 100});
  EXPECT_FLOAT_EQ(size.y, 22.0f);
  FrameSetUiScale(-2);
  ASSERT_GT(FrameGetUiScale(), 1.0f);
  FrameMeasure(&size, FrameGetChild(row, 0), FramePoint{200, 100});
  EXPECT_FLOAT_EQ(size.y, FrameSnapToPixel(26.0f));
  FrameMeasure(&size, row, FramePoint{200, 100});
  EXPECT_FLOAT_EQ(size.y, FrameSnapToPixel(26.0f));  // the row: the taller of bar and button
  FrameSetUiScale(0);
  // A row without its agent record still stands (agent 0), logged.
  EXPECT_TRUE(FrameCreate(m_parent, 0x300, 81, PtTeamAgentProc, 0, nullptr));
}


TEST_F(PartyFrames, UtilitiesInTheClientsTerms) {
  W().parties[3].players  = {{5, 0, 1}, {6, 0, 1}};
  W().parties[3].heroes   = {{31, 5, 4, {0, 0}, 0}};
  W().parties[3].henchmen = {{41, {}, 0, 0}};
  W().parties[3].extra    = 2;
  EXPECT_EQ(PtGetPartySize(3), 6u);
  EXPECT_EQ(PtGetPartySizeNoHenchmen(3), 5u);
  EXPECT_EQ(PtGetMissionPartySize(), 8u);
  EXPECT_EQ(Coded(PtGetLeaderName(3)), Coded(TextEncode(3005)));
  EXPECT_EQ(Coded(PtGetLeaderName(4)), Coded(TextEncode(3)));  // no players: text 3
  W().parties[5].players = {{77, 0, 1}};                       // a leader without a name
  EXPECT_EQ(Coded(PtGetLeaderName(5)), Coded(TextEncode(3)));
  EXPECT_EQ(Coded(PtGetTeamPartyName(3)), Coded(TextEncode(8003)));
  W().rank = 4;
  const std::wstring name = Coded(TextEncode(8003));
  EXPECT_EQ(Coded(PtGetTeamPartyName(3)),
            Coded(TextEncodeF(2655, TEXT_PARAM_NUM1, 4, TEXT_PARAM_SEG1, name.c_str(), 0)));
  // Invitations: a player outside the own party and the listed ones; a
  // recruitable agent not yet a henchman.
  W().parties[0].players  = {{21, 0, 1}};
  W().parties[0].henchmen = {{42, {}, 0, 0}};
  W().playerOfAgent       = {{1021, 21}, {1030, 30}, {1031, 31}};
  W().listedPlayers       = {31};
  W().classes[50]         = CharCliClassRecord{0x10, 0, 0, 0, 0, 0, 0};
  W().classes[42]         = CharCliClassRecord{0x10, 0, 0, 0, 0, 0, 0};
  W().classes[51]         = CharCliClassRecord{0x4, 0, 0, 0, 0, 0, 0};
  for (auto [agent, can, player] : {std::tuple{1021u, false, 21u}, std::tuple{1030u, true, 30u},
                                    std::tuple{1031u, false, 31u}, std::tuple{50u, true, 0u},
                                    std::tuple{42u, false, 0u}, std::tuple{51u, false, 0u}, std::tuple{52u, false, 0u}}) {
    uint32_t out = 99;
    EXPECT_EQ(PtAgentCanInvite(agent, &out), can) << agent;
    EXPECT_EQ(out, player) << agent;
  }
  // The mission tests read the mission client.
  W().missionKind = 15;
  EXPECT_TRUE(PtInGuildHallOutpost());
  EXPECT_TRUE(PtIsFormationMission());
  W().missionFlags = 0x1080000;
  EXPECT_FALSE(PtIsFormationMission());
  EXPECT_FALSE(PtCanFormParty());
  W().map = MISSION_MAP_GAME;
  EXPECT_FALSE(PtInGuildHallOutpost());
  W().territory = 2;
  EXPECT_TRUE(PtIsTerritory2());
  // Registering: a frame hears the eight party change messages.
  s_heard.clear();
  PtRegisterPartyUiMsgs(FrameCreate(m_root, 0, 9, HearProc, 0, nullptr));
  uint32_t word[2] = {0, 0};
  for (uint32_t m = 0x10000110; m < 0x10000140; ++m)
    FrameBroadcastMessage(m, word, nullptr);
  EXPECT_EQ(s_heard, (std::vector<uint32_t>{0x10000119, 0x1000011A, 0x1000011B, 0x1000011C, 0x1000011D, 0x10000121,
                                            0x10000126, 0x10000130}));
}

// ---- the party entry ----
class PartyEntryFrames : public PartyFrames {
 protected:
  FrameId Entry(uint32_t party, uint32_t styles) {
    return FrameCreate(m_parent, styles, (int32_t)party, PtPartyEntryProc, party, nullptr);
  }
  std::wstring CountText(FrameId entry) {
    CArray<wchar_t> coded;
    CtlTextGetCodedText(FrameGetChild(entry, 2), &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
};

TEST_F(PartyEntryFrames, CountAndTipFromTwoMembers) {
  W().parties[9].players = {{21, 1021, 0}};
  const FrameId entry    = Entry(9, 0);
  ASSERT_TRUE(entry);
  EXPECT_FALSE(FrameIsShown(FrameGetChild(entry, 2)));
  EXPECT_FALSE(FrameHasTip(entry));
  EXPECT_EQ(W().sent[FrameGetChild(entry, 0)][NAME_PLATE_MSG_PLAYER], 21u);  // the leader
  // A second member: the count reads text 1221 with 2, and the tip lists
  // both players, the hero after its owner, then the henchman.
  W().parties[9].players.push_back({22, 1022, 0});
  PartyPlayer    p{22, 1022, 0};
  PartyMsgPlayer add{9, &p};
  FrameBroadcastMessage(UI_MSG_PARTY_PLAYER_ADD, &add, nullptr);
  EXPECT_TRUE(FrameIsShown(FrameGetChild(entry, 2)));
  EXPECT_EQ(CountText(entry), Coded(TextEncodeF(1221, TEXT_PARAM_NUM1, 2, 0)));
  EXPECT_TRUE(FrameHasTip(entry));
  // Another party's change leaves this entry alone.
  W().parties[9].heroes   = {{31, 21, 5, {0, 0}, 0}};
  W().parties[9].henchmen = {{41, {}, 0, 0}};
  PartyMsgIds other{8, 1};
  FrameBroadcastMessage(UI_MSG_PARTY_HENCHMAN_REMOVE, &other, nullptr);
  EXPECT_EQ(CountText(entry), Coded(TextEncodeF(1221, TEXT_PARAM_NUM1, 2, 0)));
  uint32_t self = 9;
  FrameBroadcastMessage(UI_MSG_PARTY_HENCHMEN_CLEAR, &self, nullptr);
  EXPECT_EQ(CountText(entry), Coded(TextEncodeF(1221, TEXT_PARAM_NUM1, 4, 0)));

  FrameSetActiveTip(entry);
  FrameLayoutPass();
  std::wstring want = Coded(TextEncode(1));
  auto line = [](uint32_t text, uint32_t profession, uint32_t name) {
    const std::wstring prof = Coded(TextEncode(profession)), n = Coded(TextEncode(name));
    return Coded(TextEncodeF(text, TEXT_PARAM_SEG1, prof.c_str(), TEXT_PARAM_SEG1 + 1, n.c_str(), 0));
  };
  const std::wstring br = Coded(TextEncode(2));
  want += line(1222, 5000 + 1021, 3021) + br + line(50540, 5000 + 31, 4031) + br + line(1222, 5000 + 1022, 3022) +
          br + line(1222, 5000 + 41, 4041);
  EXPECT_EQ(W().tip, want);
}

TEST_F(PartyEntryFrames, SelectionClicksTargetsAndTheLeaderLeaving) {
  W().parties[9].players = {{21, 1021, 0}, {22, 1022, 0}};
  const FrameId in       = Entry(9, PT_PARTY_ENTRY_INCOMING);
  ASSERT_TRUE(in);
  // A click asks the game to select the leader, then the roster to select this entry.
  s_notes.clear();
  FrameMouseMsg click{0, 0, 1, 1, 1, 1, 0};
  IFrame::Send(IFrame::Get(in), FRAME_MSG_MOUSE_DOWN, &click, nullptr);
  EXPECT_EQ(s_selectFlags, 6u);
  EXPECT_EQ(s_selectPlayer, 21u);
  ASSERT_EQ(s_notes.size(), 1u);
  EXPECT_EQ(s_notes[0].sel.memberType, (uint32_t)MEMBER_TYPE_INVITE_IN);
  EXPECT_EQ(s_notes[0].sel.selected, 1u);
  EXPECT_EQ(s_notes[0].sel.id, 9u);
  click.doubleClick = 1;
  IFrame::Send(IFrame::Get(in), FRAME_MSG_MOUSE_DOWN, &click, nullptr);
  EXPECT_EQ(s_selectFlags, 3u);
  // The roster's record shows the selection; one for another kind or party does not.
  PartySelection mine{MEMBER_TYPE_INVITE_IN, 1, 9}, out{MEMBER_TYPE_INVITE_OUT, 1, 9};
  FrameSendMessage(in, PT_MSG_SELECTION, &out, nullptr);
  EXPECT_EQ(W().sent[FrameGetChild(in, 1)].count(GM_SELECTION_MSG_SET), 0u);
  FrameSendMessage(in, PT_MSG_SELECTION, &mine, nullptr);
  EXPECT_EQ(W().sent[FrameGetChild(in, 1)][GM_SELECTION_MSG_SET], 1u);
  EXPECT_EQ(W().sent[FrameGetChild(in, 0)][NAME_PLATE_MSG_COLOR], (uintptr_t)PT_COLOR_SELECTED);
  uint32_t colour = 0;
  FrameSendMessage(FrameGetChild(in, 2), CTLTEXT_MSG_GET_COLOR, nullptr, &colour);
  EXPECT_EQ(colour, (uint32_t)PT_COLOR_SELECTED);
  mine.selected = 0;
  FrameSendMessage(in, PT_MSG_SELECTION, &mine, nullptr);
  EXPECT_EQ(W().sent[FrameGetChild(in, 1)][GM_SELECTION_MSG_SET], 0u);
  EXPECT_EQ(W().sent[FrameGetChild(in, 0)][NAME_PLATE_MSG_COLOR], (uintptr_t)PT_COLOR_TEXT);
  // Targeting a player of the party selects it; another agent does not.
  W().playerOfAgent[1022] = 22;
  s_notes.clear();
  uint32_t target[6] = {555, 1, 0, 0, 0, 0};
  FrameBroadcastMessage(AV_MSG_TARGET, target, nullptr);
  EXPECT_TRUE(s_notes.empty());
  target[0] = 1022;
  FrameBroadcastMessage(AV_MSG_TARGET, target, nullptr);
  ASSERT_EQ(s_notes.size(), 1u);
  EXPECT_EQ(s_notes[0].sel.id, 9u);
  // The leader leaves: the name plate shows the new first player, and the
  // party of one loses its count.
  W().parties[9].players.erase(W().parties[9].players.begin());
  PartyMsgIds gone{9, 21};
  FrameBroadcastMessage(UI_MSG_PARTY_PLAYER_REMOVE, &gone, nullptr);
  EXPECT_EQ(W().sent[FrameGetChild(in, 0)][NAME_PLATE_MSG_PLAYER], 22u);
  EXPECT_FALSE(FrameIsShown(FrameGetChild(in, 2)));
  EXPECT_FALSE(FrameHasTip(in));
  // Created while one of its players is the target: selected at once.
  W().parties[12].players = {{23, 1023, 0}};
  W().playerOfAgent[1023] = 23;
  W().target              = 1023;
  s_notes.clear();
  const FrameId outgoing = Entry(12, 0);
  ASSERT_TRUE(outgoing);
  ASSERT_EQ(s_notes.size(), 1u);
  EXPECT_EQ(s_notes[0].sel.memberType, (uint32_t)MEMBER_TYPE_INVITE_OUT);
  EXPECT_EQ(s_notes[0].sel.id, 12u);
}

// ---- the roster and its member entries ----
class RosterFrames : public PartyFrames {
 protected:
  // The realm's kind of party: the local player 21 with heroes 31 and 32,
  // player 22 with hero 33, henchman 41, pet 61, minion 62; an outgoing
  // invitation to party 12.
  void Fill() {
    Party& own   = W().parties[0];
    own.players  = {{21, 0, 1}, {22, 0, 1}};
    own.heroes   = {{31, 21, 4, {0, 0}, 0}, {32, 21, 5, {0, 0}, 0}, {33, 22, 6, {0, 0}, 0}};
    own.henchmen = {{41, {}, 0, 0}};
    W().minions[0] = {61, 62};
    W().petInfo[61] = CharCliPetInfo{61, 21, nullptr, 0, 0};
    W().pets        = {61};
    W().invitesOut  = {12};
    W().parties[12].players = {{23, 1023, 0}};
  }
  FrameId Roster(uint32_t styles, uint32_t party = 0) {
    return FrameCreate(m_parent, styles, 40, PtRosterProc, party, nullptr);
  }
  static FrameId Item(FrameId roster, uint32_t list, uint32_t code) {
    const FrameId l = FrameGetChild(roster, (int32_t)list);
    return l ? FrameGetChild(l, (int32_t)code) : 0;
  }
  static uint32_t Count(FrameId roster, uint32_t list) {
    uint32_t      n = 0;
    const FrameId l = FrameGetChild(roster, (int32_t)list);
    for (uint32_t code = 1; l && code < 200; ++code)
      n += FrameGetChild(l, (int32_t)code) != 0;
    return n;
  }
  static PartySelection Selection(FrameId roster) {
    PartySelection sel = {};
    FrameSendMessage(roster, PT_ROSTER_MSG_SELECTION, nullptr, &sel);
    return sel;
  }
  static uintptr_t Sent(FrameId frame, uint32_t msg) {
    auto it = W().sent[frame].find(msg);
    return it == W().sent[frame].end() ? 0xDEAD : it->second;
  }
  std::vector<Note> Notes(uint32_t id) {
    std::vector<Note> out;
    for (const Note& n : s_notes)
      if (n.id == id)
        out.push_back(n);
    return out;
  }
};

TEST_F(RosterFrames, OwnPartyInAnOutpost) {
  Fill();
  const FrameId roster = Roster(0x300);
  ASSERT_TRUE(roster);
  EXPECT_EQ(Count(roster, PT_LIST_PLAYERS), 2u);
  EXPECT_EQ(Count(roster, PT_LIST_HENCHMEN), 1u);
  EXPECT_TRUE(Item(roster, PT_LIST_PETS, 61));
  EXPECT_TRUE(Item(roster, PT_LIST_AGENTS, 62));
  EXPECT_TRUE(Item(roster, PT_LIST_INVITES_OUT, 12));
  EXPECT_FALSE(FrameGetChild(roster, PT_LIST_INVITES_IN));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(roster, 7)));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(roster, 8)));
  ASSERT_EQ(Notes(PT_ROSTER_NOTIFY_COUNT).size(), 1u);  // the first counted member, once
  EXPECT_EQ(Notes(PT_ROSTER_NOTIFY_COUNT)[0].value, 1u);
  uint32_t dirty = 0;
  FrameSendMessage(roster, PT_ROSTER_MSG_DIRTY, nullptr, &dirty);
  EXPECT_EQ(dirty, 1u);
  FrameSendMessage(roster, PT_ROSTER_MSG_DIRTY, nullptr, &dirty);
  EXPECT_EQ(dirty, 0u);
  // Heroes hang under their owners' entries (child code agent + 4).
  const FrameId p21 = Item(roster, PT_LIST_PLAYERS, 21), p22 = Item(roster, PT_LIST_PLAYERS, 22);
  EXPECT_TRUE(FrameGetChild(p21, 31 + 4));
  EXPECT_TRUE(FrameGetChild(p21, 32 + 4));
  EXPECT_TRUE(FrameGetChild(p22, 33 + 4));
  EXPECT_FALSE(FrameGetChild(p21, 33 + 4));
  // No called targets: no assist buttons.
  EXPECT_FALSE(FrameIsShown(FrameGetChild(p21, 2)));
  // The local player's entry has the ready menu; the other player's not.
  EXPECT_TRUE(FrameGetChild(p21, 1));
  EXPECT_FALSE(FrameGetChild(p22, 1));
  // Its status bar shows the player.
  EXPECT_EQ(Sent(FrameGetChild(p21, 0), 72), 21u);

  // A click on player 22's bar selects it; the henchman's then moves the selection.
  s_notes.clear();
  FrameNotify(FrameGetChild(p22, 0), 6, 1, nullptr);
  EXPECT_EQ(Selection(roster).memberType, (uint32_t)MEMBER_TYPE_PLAYER);
  EXPECT_EQ(Selection(roster).id, 22u);
  ASSERT_EQ(Notes(PT_NOTIFY_SELECT).size(), 1u);
  EXPECT_EQ(Notes(PT_NOTIFY_SELECT)[0].sel.id, 22u);
  EXPECT_EQ(Sent(FrameGetChild(p22, 0), 73), 1u);
  FrameNotify(FrameGetChild(Item(roster, PT_LIST_HENCHMEN, 41), 0), 6, 1, nullptr);
  EXPECT_EQ(Sent(FrameGetChild(p22, 0), 73), 0u);
  EXPECT_EQ(Selection(roster).memberType, (uint32_t)MEMBER_TYPE_HENCHMAN);
  // A hero's bar: the key of its owner and agent, delivered through the owner.
  const FrameId hero33 = FrameGetChild(p22, 33 + 4);
  FrameNotify(FrameGetChild(hero33, 0), 6, 1, nullptr);
  EXPECT_EQ(Selection(roster).memberType, (uint32_t)MEMBER_TYPE_HERO);
  EXPECT_EQ(Selection(roster).id, (22u << 16) | 33u);
  EXPECT_EQ(Sent(FrameGetChild(hero33, 0), 73), 1u);
  // The outgoing invitation's entry asks to be selected by a click.
  FrameMouseMsg click{0, 0, 1, 1, 1, 1, 0};
  IFrame::Send(IFrame::Get(Item(roster, PT_LIST_INVITES_OUT, 12)), FRAME_MSG_MOUSE_DOWN, &click, nullptr);
  EXPECT_EQ(Selection(roster).memberType, (uint32_t)MEMBER_TYPE_INVITE_OUT);
  EXPECT_EQ(Sent(FrameGetChild(hero33, 0), 73), 0u);

  // Messages of another party change nothing; the own party's do.
  PartyPlayer    p{24, 1024, 1};
  PartyMsgPlayer other{5, &p}, own{0, &p};
  FrameBroadcastMessage(UI_MSG_PARTY_PLAYER_ADD, &other, nullptr);
  EXPECT_FALSE(Item(roster, PT_LIST_PLAYERS, 24));
  FrameBroadcastMessage(UI_MSG_PARTY_PLAYER_ADD, &own, nullptr);
  EXPECT_TRUE(Item(roster, PT_LIST_PLAYERS, 24));
  FrameBroadcastMessage(UI_MSG_PARTY_PLAYER_ADD, &own, nullptr);  // twice: one entry
  EXPECT_EQ(Count(roster, PT_LIST_PLAYERS), 3u);
  // The invitation withdrawn (kind 1): its selection is cleared.
  s_notes.clear();
  PartyMsgIds gone{12, 1};
  FrameBroadcastMessage(UI_MSG_PARTY_UNLINKED, &gone, nullptr);
  EXPECT_FALSE(Item(roster, PT_LIST_INVITES_OUT, 12));
  EXPECT_EQ(Selection(roster).memberType, 0u);
  EXPECT_EQ(Notes(PT_NOTIFY_SELECT).size(), 1u);
  // Kinds above 3 are not the roster's.
  W().invitesOut = {};
  uint32_t again = 14;
  FrameBroadcastMessage(UI_MSG_PARTY_LINKED2, &again, nullptr);
  PartyMsgIds odd{14, 5};
  FrameBroadcastMessage(UI_MSG_PARTY_UNLINKED, &odd, nullptr);
  EXPECT_TRUE(Item(roster, PT_LIST_INVITES_OUT, 14));
}

TEST_F(RosterFrames, CountsFallOnlyForListedMembers) {
  Fill();
  W().invitesOut = {};
  const FrameId roster = Roster(0x300, 0);
  s_notes.clear();
  PartyMsgIds never{0, 99};
  FrameBroadcastMessage(UI_MSG_PARTY_HENCHMAN_REMOVE, &never, nullptr);
  FrameBroadcastMessage(UI_MSG_PARTY_PLAYER_REMOVE, &never, nullptr);
  EXPECT_TRUE(Notes(PT_ROSTER_NOTIFY_COUNT).empty());
  for (uint32_t player : {21u, 22u}) {
    PartyMsgIds m{0, player};
    FrameBroadcastMessage(UI_MSG_PARTY_PLAYER_REMOVE, &m, nullptr);
  }
  EXPECT_TRUE(Notes(PT_ROSTER_NOTIFY_COUNT).empty());  // the henchman still counts
  uint32_t party = 0;
  FrameBroadcastMessage(UI_MSG_PARTY_HENCHMEN_CLEAR, &party, nullptr);
  ASSERT_EQ(Notes(PT_ROSTER_NOTIFY_COUNT).size(), 1u);
  EXPECT_EQ(Notes(PT_ROSTER_NOTIFY_COUNT)[0].value, 0u);
  EXPECT_EQ(Count(roster, PT_LIST_HENCHMEN), 0u);
  PartyHenchman    h{42, {}, 0, 0};
  PartyMsgHenchman add{0, &h};
  FrameBroadcastMessage(UI_MSG_PARTY_HENCHMAN_ADD, &add, nullptr);
  FrameBroadcastMessage(UI_MSG_PARTY_HENCHMAN_ADD, &add, nullptr);
  ASSERT_EQ(Notes(PT_ROSTER_NOTIFY_COUNT).size(), 2u);
  EXPECT_EQ(Notes(PT_ROSTER_NOTIFY_COUNT)[1].value, 1u);
  // Team agents: the last one gone hides its header; one turning into a
  // pet moves to the pets' list.
  PartyMsgIds minion{0, 62};
  FrameBroadcastMessage(UI_MSG_PARTY_MINION_REMOVE, &minion, nullptr);
  EXPECT_FALSE(FrameIsShown(FrameGetChild(roster, 7)));
  uint32_t       agent = 63;
  PartyMsgMinion m{0, &agent};
  FrameBroadcastMessage(UI_MSG_PARTY_MINION_ADD, &m, nullptr);
  EXPECT_TRUE(Item(roster, PT_LIST_AGENTS, 63));
  FrameBroadcastMessage(UI_MSG_PARTY_MINION_ADD, &m, nullptr);  // twice: ignored
  W().petInfo[63] = CharCliPetInfo{63, 21, nullptr, 0, 0};
  W().pets        = {61, 63};
  CharCliPetMsg pet{63, 0};
  FrameBroadcastMessage(CHAR_UI_PET_ADDED, &pet, nullptr);
  EXPECT_FALSE(Item(roster, PT_LIST_AGENTS, 63));
  EXPECT_TRUE(Item(roster, PT_LIST_PETS, 63));
  // Hidden kinds of agents are not listed; the flagged roster lists only
  // agents with flag 0x400.
  W().classes[64] = CharCliClassRecord{0x4000, 0, 0, 0, 0, 0, 0};
  agent           = 64;
  FrameBroadcastMessage(UI_MSG_PARTY_MINION_ADD, &m, nullptr);
  EXPECT_FALSE(Item(roster, PT_LIST_AGENTS, 64));
  const FrameId flagged = Roster(0x1300, 0);
  EXPECT_FALSE(Item(flagged, PT_LIST_PETS, 61));
  EXPECT_FALSE(Item(flagged, PT_LIST_AGENTS, 63));
}

TEST_F(RosterFrames, IncomingInvitationsOnly) {
  W().invitesIn = {15, 16, 17};
  for (uint32_t p : {15u, 16u, 17u})
    W().parties[p].players = {{p + 100, p + 1100, 0}};
  const FrameId roster = Roster(0x300 | ROSTER_STYLE_INCOMING_INVITES_ONLY);
  EXPECT_FALSE(FrameGetChild(roster, PT_LIST_PLAYERS));
  EXPECT_EQ(Selection(roster).id, 15u);
  EXPECT_EQ(Selection(roster).memberType, (uint32_t)MEMBER_TYPE_INVITE_IN);
  // The selected one withdrawn (kind 0): the next is selected; the last
  // withdrawn, the previous.
  PartyMsgIds w{15, 0};
  FrameBroadcastMessage(UI_MSG_PARTY_UNLINKED, &w, nullptr);
  EXPECT_EQ(Selection(roster).id, 16u);
  PartyMsgIds sel{17, 0};
  FrameMouseMsg click{0, 0, 1, 1, 1, 1, 0};
  IFrame::Send(IFrame::Get(Item(roster, PT_LIST_INVITES_IN, 17)), FRAME_MSG_MOUSE_DOWN, &click, nullptr);
  EXPECT_EQ(Selection(roster).id, 17u);
  FrameBroadcastMessage(UI_MSG_PARTY_UNLINKED, &sel, nullptr);
  EXPECT_EQ(Selection(roster).id, 16u);
  PartyMsgIds last{16, 2};
  FrameBroadcastMessage(UI_MSG_PARTY_UNLINKED, &last, nullptr);
  EXPECT_EQ(Selection(roster).selected, 0u);
  // The first to arrive again is selected.
  uint32_t party = 18;
  W().parties[18].players = {{118, 1118, 0}};
  FrameBroadcastMessage(UI_MSG_PARTY_LINKED1, &party, nullptr);
  EXPECT_EQ(Selection(roster).id, 18u);
  // One arriving while a player of it is the target asks for the selection
  // as it is made, and shows it.
  party                   = 19;
  W().parties[19].players = {{119, 1119, 0}};
  W().playerOfAgent[1119] = 119;
  W().target              = 1119;
  FrameBroadcastMessage(UI_MSG_PARTY_LINKED1, &party, nullptr);
  EXPECT_EQ(Selection(roster).id, 19u);
  EXPECT_EQ(Sent(FrameGetChild(Item(roster, PT_LIST_INVITES_IN, 19), 1), GM_SELECTION_MSG_SET), 1u);
  EXPECT_EQ(Sent(FrameGetChild(Item(roster, PT_LIST_INVITES_IN, 18), 1), GM_SELECTION_MSG_SET), 0u);
}

TEST_F(RosterFrames, HeroesRenumberAndTheirCommanders) {
  Fill();
  W().parties[0].heroes.push_back({34, 21, 7, {0, 0}, 0});
  const FrameId roster = Roster(0x300);
  const FrameId p21    = Item(roster, PT_LIST_PLAYERS, 21);
  const FrameId hero34 = FrameGetChild(p21, 34 + 4);
  ASSERT_TRUE(hero34);
  ASSERT_TRUE(FrameGetChild(hero34, 1));   // the local player's hero has its commander button
  EXPECT_FALSE(FrameGetChild(FrameGetChild(Item(roster, PT_LIST_PLAYERS, 22), 33 + 4), 1));
  FrameSubclass(FrameGetChild(hero34, 1), CaptionProc, 0);
  // Selected, then removed: deselected first; the third hero becomes index 1, caption 2.
  FrameNotify(FrameGetChild(FrameGetChild(p21, 32 + 4), 0), 6, 1, nullptr);
  EXPECT_EQ(Selection(roster).id, (21u << 16) | 32u);
  PartyMsgHeroRemoved gone{0, 32, 21, 5};
  FrameBroadcastMessage(UI_MSG_PARTY_HERO_REMOVE, &gone, nullptr);
  EXPECT_FALSE(FrameGetChild(p21, 32 + 4));
  EXPECT_EQ(Selection(roster).selected, 0u);
  EXPECT_EQ(s_caption, Coded(TextEncodeF(4, TEXT_PARAM_NUM1, 2, 0)));
  // A removal naming no hero, a hero added twice, an agent wrapping onto
  // the entry's own children: ignored.
  PartyMsgHeroRemoved none{0, 99, 21, 5};
  FrameBroadcastMessage(UI_MSG_PARTY_HERO_REMOVE, &none, nullptr);
  PartyHero    again{31, 21, 4, {0, 0}, 0}, wrap{0xFFFFFFFD, 21, 8, {0, 0}, 0};
  PartyMsgHero add{0, &again}, bad{0, &wrap};
  FrameBroadcastMessage(UI_MSG_PARTY_HERO_ADD, &add, nullptr);
  FrameBroadcastMessage(UI_MSG_PARTY_HERO_ADD, &bad, nullptr);
  EXPECT_TRUE(FrameGetChild(p21, 0));
  EXPECT_TRUE(FrameGetChild(p21, 2));
  // The commander button opens the hero's commander by hero id.
  FrameNotify(FrameGetChild(hero34, 1), CTL_BTN_NOTIFY_CHECKED, 0, nullptr);
  FrameBroadcastMessage(0x10000181, reinterpret_cast<void*>(uintptr_t(34)), nullptr);
  uint32_t checked = 1;
  FrameSendMessage(FrameGetChild(hero34, 1), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  EXPECT_EQ(checked, 0u);
}

TEST_F(RosterFrames, ReadyMenuAssistAndAddHero) {
  Fill();
  W().pool = {{12, 0, 3, 1, 20}, {11, 0, 1, 2, 20}, {13, 0, 1, 0, 15}, {14, 1, 1, 0, 20}};
  const FrameId roster = Roster(0x300);
  const FrameId p21    = Item(roster, PT_LIST_PLAYERS, 21);
  // Ready: value 1 while not ready sends 1; value 2 while not ready nothing.
  FrameNotify(FrameGetChild(p21, 1), UI_DROPMENU_NOTIFY_CHOSEN, 1, nullptr);
  FrameNotify(FrameGetChild(p21, 1), UI_DROPMENU_NOTIFY_CHOSEN, 2, nullptr);
  W().ready[21] = true;
  FrameNotify(FrameGetChild(p21, 1), UI_DROPMENU_NOTIFY_CHOSEN, 2, nullptr);
  FrameNotify(FrameGetChild(p21, 1), UI_DROPMENU_NOTIFY_CHOSEN, 9, nullptr);
  EXPECT_EQ(W().calls, (std::vector<std::string>{"SetReady 1", "SetReady 0"}));
  W().calls.clear();
  // A call by player 22 shows and highlights its assist button; player
  // 21's call then removes that highlight but keeps the target; 22's call
  // ending hides it.
  const FrameId a22 = FrameGetChild(Item(roster, PT_LIST_PLAYERS, 22), 2);
  PartyMsgAgentOrder call{22, 500, 0};
  FrameBroadcastMessage(UI_MSG_PARTY_AGENT_ORDER, &call, nullptr);
  EXPECT_TRUE(FrameIsShown(a22));
  uint32_t right = 9;
  FrameSendMessage(a22, PT_MSG_ASSIST_SET_RIGHT, reinterpret_cast<void*>(uintptr_t(1)), nullptr);
  FrameSendMessage(a22, PT_MSG_ASSIST_IS_RIGHT, nullptr, &right);
  EXPECT_EQ(right, 1u);
  FrameNotify(a22, CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_EQ(W().calls, (std::vector<std::string>{"SelectTarget 500"}));
  PartyMsgAgentOrder mine{21, 501, 0}, ended{0, 0, 22};
  FrameBroadcastMessage(UI_MSG_PARTY_AGENT_ORDER, &mine, nullptr);
  EXPECT_TRUE(FrameIsShown(a22));
  FrameBroadcastMessage(UI_MSG_PARTY_AGENT_ORDER, &ended, nullptr);
  EXPECT_FALSE(FrameIsShown(a22));
  // A player whose record names a called target shows it from the start.
  PartyPlayer    caller{25, 700, 1};
  PartyMsgPlayer joins{0, &caller};
  FrameBroadcastMessage(UI_MSG_PARTY_PLAYER_ADD, &joins, nullptr);
  EXPECT_TRUE(FrameIsShown(FrameGetChild(Item(roster, PT_LIST_PLAYERS, 25), 2)));
  // The add-hero list: by primary profession 1 to 10, the active hero
  // left out; choosing one sends the add.
  const FrameId list = FrameGetChild(p21, 3);
  ASSERT_TRUE(list);
  const FrameId drop = FrameGetChild(list, 0);
  uint32_t      n    = 0;
  FrameSendMessage(drop, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &n);
  ASSERT_EQ(n, 4u);  // the first item, then heroes 11, 13 and 12
  EXPECT_EQ(CtlDropListGetItemData(drop, 0), 0u);
  EXPECT_EQ(CtlDropListGetItemData(drop, 1), 11u);
  EXPECT_EQ(CtlDropListGetItemData(drop, 2), 13u);
  EXPECT_EQ(CtlDropListGetItemData(drop, 3), 12u);
  W().calls.clear();
  FrameNotify(drop, CTL_DROPLIST_NOTIFY_SELECTED, 3, nullptr);
  FrameNotify(drop, CTL_DROPLIST_NOTIFY_SELECTED, 0, nullptr);
  EXPECT_EQ(W().calls, (std::vector<std::string>{"AddHero 12"}));
  // A full party hides the list (2 players, 3 heroes and the henchman
  // make 6), and so does the player's limit of active heroes.
  EXPECT_TRUE(FrameIsShown(list));
  W().missionLimit = 6;
  uint32_t own = 0;
  FrameBroadcastMessage(UI_MSG_PARTY_BATTLE_VALUE, &own, nullptr);
  EXPECT_FALSE(FrameIsShown(list));
  W().parties[0].henchmen.clear();
  FrameBroadcastMessage(UI_MSG_PARTY_HENCHMEN_CLEAR, &own, nullptr);
  EXPECT_TRUE(FrameIsShown(list));
  W().activeHeroes = 2;
  W().maxHeroes    = 2;
  FrameBroadcastMessage(UI_MSG_PARTY_BATTLE_VALUE, &own, nullptr);
  EXPECT_FALSE(FrameIsShown(list));
  // Outside an outpost the local player has neither ready menu nor add-hero list.
  W().map = MISSION_MAP_GAME;
  const FrameId game = Roster(0x300);
  EXPECT_FALSE(FrameGetChild(Item(game, PT_LIST_PLAYERS, 21), 1));
  EXPECT_FALSE(FrameGetChild(Item(game, PT_LIST_PLAYERS, 21), 3));
  EXPECT_FALSE(FrameGetChild(game, PT_LIST_INVITES_OUT));
}

TEST_F(RosterFrames, PlayerEntryLayout) {
  Fill();
  const FrameId roster = Roster(0x300);
  FrameSetRectOrigin(roster, FramePoint{100, 50}, FramePoint{300, 400});
  FrameLayoutPass();
  const FrameId p21 = Item(roster, PT_LIST_PLAYERS, 21);
  MathRect      entry, ready, bar, hero31, hero32, assist;
  FrameGetRect(&entry, p21);
  FrameGetRect(&ready, FrameGetChild(p21, 1));
  FrameGetRect(&bar, FrameGetChild(p21, 0));
  FrameGetRect(&hero31, FrameGetChild(p21, 31 + 4));
  FrameGetRect(&hero32, FrameGetChild(p21, 32 + 4));
  FrameGetRect(&assist, FrameGetChild(p21, 2));
  // The ready menu at the top left; the bar across the top right of it, 22
  // high; the heroes below in slot order, as wide as the bar.
  EXPECT_FLOAT_EQ(ready.x0, entry.x0);
  EXPECT_FLOAT_EQ(ready.y1, entry.y1);
  EXPECT_FLOAT_EQ(bar.x0, ready.x1);
  EXPECT_FLOAT_EQ(bar.x1, entry.x1);
  EXPECT_FLOAT_EQ(bar.y1, entry.y1);
  EXPECT_FLOAT_EQ(bar.y1 - bar.y0, 22.0f);
  EXPECT_FLOAT_EQ(hero31.y1, bar.y0);
  EXPECT_FLOAT_EQ(hero32.y1, hero31.y0);
  EXPECT_FLOAT_EQ(hero31.x0, bar.x0);
  EXPECT_FLOAT_EQ(entry.y1 - entry.y0, 3 * 22.0f);  // bar and two heroes (no add-hero list without a pool)
  // The assist button (32 x 16) hangs outside, centred on the bar: at the
  // right edge while the entry's centre is in the screen's left half, else
  // left of the entry by its width and the ready menu's.
  EXPECT_FLOAT_EQ(assist.x1 - assist.x0, 32.0f);
  EXPECT_FLOAT_EQ(assist.x0, entry.x1);
  EXPECT_FLOAT_EQ((assist.y0 + assist.y1) / 2, (bar.y0 + bar.y1) / 2);
  FrameSetRectOrigin(roster, FramePoint{600, 50}, FramePoint{300, 400});
  FrameLayoutPass();
  FrameLayoutPass();  // the side follows the placement, then the entry is laid out again
  FrameGetRect(&entry, p21);
  FrameGetRect(&ready, FrameGetChild(p21, 1));
  FrameGetRect(&assist, FrameGetChild(p21, 2));
  EXPECT_FLOAT_EQ(assist.x0, entry.x0 - 32 - (ready.x1 - ready.x0));
  // A hero entry's bar leaves the commander button (20 wide) and 2 units
  // on its left.
  MathRect heroBar, heroButton;
  FrameGetRect(&hero31, FrameGetChild(p21, 31 + 4));
  FrameGetRect(&heroBar, FrameGetChild(FrameGetChild(p21, 31 + 4), 0));
  FrameGetRect(&heroButton, FrameGetChild(FrameGetChild(p21, 31 + 4), 1));
  EXPECT_FLOAT_EQ(heroButton.x0, hero31.x0);
  EXPECT_FLOAT_EQ(heroBar.x0, heroButton.x1 + 2);
  // The roster stacks its lists from the top: players first.
  MathRect rosterRect, players;
  FrameGetRect(&rosterRect, roster);
  FrameGetRect(&players, FrameGetChild(roster, PT_LIST_PLAYERS));
  EXPECT_FLOAT_EQ(players.y1, rosterRect.y1);
}
}  // namespace
