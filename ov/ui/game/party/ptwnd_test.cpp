// The team agent row and the party entry on the frame system over the
// recording graphics back end, with doubles of their neighbours (in this
// file): the party and character clients, the agent view, the status bar,
// name plate and selection highlight (which record what they are sent) and
// the live tooltip (which builds its text at once). Expected texts are
// encoded here from the rules' text ids.
#include <gtest/gtest.h>

#include <map>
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
bool PartyCliFindHenchman(uint32_t, uint32_t, uint32_t*) { return false; }
bool PartyCliIsPlayerOfLinkedParty2(uint32_t) { return false; }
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
const CharCliClassRecord* CharCliGetClassRecord(uint32_t) { return nullptr; }
const wchar_t* GmAgentProfessionText(uint32_t agent, bool) { return TextEncode(5000 + agent); }
uint32_t AvGetPlayerId(uint32_t agent) {
  auto it = W().playerOfAgent.find(agent);
  return it == W().playerOfAgent.end() ? 0 : it->second;
}
uint32_t       AvGetTarget() { return W().target; }
uint32_t       MissionCliGetMissionId() { return 5; }
uint32_t       MissionCliGetMissionFlags() { return 0; }
uint32_t       MissionCliGetMissionKind() { return 0; }
uint32_t       MissionCliGetMap() { return MISSION_MAP_OUTPOST; }
const wchar_t* MissionCliTeamGetPartyName(uint32_t) { return nullptr; }
uint32_t       MissionCliPartyGetRank(uint32_t) { return 0; }
uint32_t       GcApiGetTerritory() { return 0; }
const ConstMission* ConstMissionFind(uint32_t) { return nullptr; }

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
}  // namespace
