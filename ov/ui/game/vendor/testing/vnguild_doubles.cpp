// Doubles of the guild and account services' neighbours (vnguild_doubles.h).
#include "ov/ui/game/vendor/testing/vnguild_doubles.h"

#include <cwchar>

#include "base/rtl/err.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charstat.h"
#include "ov/char/cli/chartrade.h"
#include "ov/chat/chatcli.h"
#include "ov/comm/commcli.h"
#include "ov/guild/guildcli.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmagentdoll.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uitip.h"

namespace VnGuildDoubles {
// These doubles let the guild and account panes run without their clients. Getters answer from
// globals the test sets, requests are copied into vectors, and the control procedures keep what
// they were told, either in globals or as the frame's user data. Names and guild data start out
// absent, so a test supplies what its pane needs after Reset and then reads back what the pane
// sent.
std::vector<Summary>   g_summaries;
const wchar_t*         g_accountName;
const wchar_t*         g_playerName;
std::vector<Named>     g_named;
std::vector<Posted>    g_posted;
std::vector<ErrorText> g_errors;
uint32_t                g_ownGuild;
const wchar_t*          g_guildName;
uint32_t                g_gold;
std::vector<Registered> g_registered;
std::vector<Bought>     g_bought;
std::map<FrameId, std::wstring> g_tips;
std::map<uint32_t, int32_t> g_stats;
uint32_t                    g_allianceFaction, g_alliancePoints;
uint32_t                    g_allianceLeader;
const wchar_t*              g_leaderName;
const wchar_t*              g_playerCoded;
std::vector<Decode>         g_decodes;
std::vector<Adjusted>       g_adjusted;
bool                        g_hasTabard;
ConstTabard                 g_tabard;
uint32_t                    g_rank;
std::vector<SetTabard>      g_setTabards;
uint32_t                    g_dollAgent;
std::vector<ConstTabard>    g_dollTabards;
std::vector<uint32_t>       g_dollViews;
std::vector<uint32_t>       g_swatches;
int32_t                     g_swatchSelected;

void Reset() {
  g_summaries.clear();
  g_accountName = nullptr;
  g_playerName = nullptr;
  g_named.clear();
  g_posted.clear();
  g_errors.clear();
  g_ownGuild = 0;
  g_guildName = nullptr;
  g_gold = 0;
  g_registered.clear();
  g_bought.clear();
  g_tips.clear();
  g_stats.clear();
  // This default, like the swatch selection's, is not zero, so it holds only once Reset has run.
  g_allianceFaction = 4;
  g_alliancePoints = 0;
  g_allianceLeader = 0;
  g_leaderName = nullptr;
  g_playerCoded = nullptr;
  g_decodes.clear();
  g_adjusted.clear();
  g_hasTabard = false;
  g_tabard = {};
  g_rank = 0;
  g_setTabards.clear();
  g_dollAgent = 0;
  g_dollTabards.clear();
  g_dollViews.clear();
  g_swatches.clear();
  // Starting at -2 lets a test tell a fill that selected swatch 0 from no fill at all.
  g_swatchSelected = -2;
}
}  // namespace VnGuildDoubles

using namespace VnGuildDoubles;

namespace {
constexpr uint32_t kPlayerId = 3;
}

// A null result stands for account data that has not arrived, which differs from data with an
// empty name.
const CharCliAccountName* CharCliGetAccountNameData() {
  static CharCliAccountName data;
  if (!g_accountName)
    return nullptr;
  data = {};
  data.displayName = g_accountName;
  return &data;
}
// Either name makes the player known. With only the coded name set the id is 3, yet
// CharCliGetPlayerCharName still returns null.
uint32_t       MissionCliGetPlayerId() { return g_playerName || g_playerCoded ? kPlayerId : 0; }
const wchar_t* CharCliGetPlayerCharName(uint32_t playerId) { return playerId == kPlayerId ? g_playerName : nullptr; }
bool           GcApiGetCharacterSummary(uint32_t index, CharacterInfo* out) {
  *out = {};
  if (index >= g_summaries.size())
    return false;
  out->pendingDeletion = g_summaries[index].firstWord;
  // The login's names fill 20 characters without a terminator.
  const std::wstring& name = g_summaries[index].name;
  // Longer names are cut at 20 characters. A name of 4 leaves zeros after it, because the record
  // was cleared above.
  for (size_t i = 0; i < 20 && i < name.size(); ++i)
    out->characterName[i] = name[i];
  return true;
}
void ChatCopyText(wchar_t* dest, const wchar_t* source, uint32_t destCharCount) {
  // The count includes the terminator: with 5, "abcdef" becomes "abcd". It must be at least 1, as
  // the terminator is written even when nothing is copied.
  uint32_t i = 0;
  for (; i + 1 < destCharCount && source[i]; ++i)
    dest[i] = source[i];
  dest[i] = 0;
}
// A null name is recorded as an empty one, since a wide string cannot be built from null.
void CharCliTransactNamed(uint32_t kind, const wchar_t* name) { g_named.push_back({kind, name ? name : L""}); }
void CommCliPostCoded(uint32_t commType, const wchar_t* codedText) { g_posted.push_back({commType, codedText}); }

FrameId UiErrorCreateText(FrameId parent, int32_t code, const wchar_t* coded, bool, bool) {
  g_errors.push_back({parent, code, coded});
  // The error code is also the child id, so an earlier text of the same code is destroyed before
  // its successor takes the id. g_errors still keeps both.
  if (FrameId old = FrameGetChild(parent, code))
    FrameDestroy(old);
  return FrameCreate(parent, 0, code, CtlTextProc, (uintptr_t)coded, nullptr);
}

int GmCtlSelectionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == GM_SELECTION_MSG_SET) {
    // The state travels in the data pointer itself and is stored on the frame, where a test can
    // read it per frame.
    FrameSetUserData(hdr->frameId, (uint32_t)(uintptr_t)data);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

uint32_t       GuildCliGetOwnGuildIndex() { return g_ownGuild; }
const wchar_t* GuildCliGetGuildName(uint32_t guildIndex) {
  // The leader's name is tried first: if the own guild also leads the alliance, g_leaderName wins
  // over g_guildName when set. Index 0 means no guild and gives null.
  if (guildIndex && guildIndex == g_allianceLeader && g_leaderName)
    return g_leaderName;
  return guildIndex && guildIndex == g_ownGuild ? g_guildName : nullptr;
}
uint32_t       ItemCliGetGold() { return g_gold; }
uint32_t       GcApiGetHomeTerritory() { return 0; }
void           CharCliGuildRegister(uint32_t price, const wchar_t* name, const wchar_t* tag) {
  g_registered.push_back({price, name, tag});
}

// The gold display keeps its amount as user data.
int GmGoldProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == GOLD_MSG_SET_AMOUNT) {
    FrameSetUserData(hdr->frameId, (uint32_t)(uintptr_t)data);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

void CharCliGuildAddService(uint32_t service, uint32_t gold, uint32_t, const uint32_t*) {
  g_bought.push_back({service, gold});
}
// The gold text: the amount as number parameter 1 of text 1.
const wchar_t* ItemCliGetGoldText(uint32_t amount, uint32_t) { return TextEncodeF(1, TEXT_PARAM_NUM1, amount, 0); }

void FrameSetTip(FrameId frameId, uint32_t, FrameProc, const void* createParam, uint32_t createBytes) {
  std::wstring& tip = g_tips[frameId];
  // The size is in bytes, so it is divided to get characters. The creation data is taken as wide
  // text, whatever procedure the tip was given.
  tip.assign(static_cast<const wchar_t*>(createParam), createBytes / sizeof(wchar_t));
  // A terminator counted in the size would become part of the string and spoil comparisons, so
  // trailing zeros are dropped: "ab" sent as three characters is kept as two.
  while (!tip.empty() && tip.back() == 0)
    tip.pop_back();
}
void FrameClearTip(FrameId frameId) { g_tips.erase(frameId); }
int  UiTipTextProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }

int32_t        CharCliGetStat(uint32_t stat) { return g_stats.count(stat) ? g_stats[stat] : 0; }
void           GuildCliGetAllianceFaction(uint32_t* faction, uint32_t* points) {
  *faction = g_allianceFaction;
  *points = g_alliancePoints;
}
uint32_t       GuildCliGetAllianceLeader() { return g_allianceLeader; }
// Any non-zero id gets the coded name, unlike CharCliGetPlayerCharName, which answers only for
// player 3.
const wchar_t* CharCliGetPlayerName(uint32_t playerId) { return playerId ? g_playerCoded : nullptr; }
// As the frame system's: a text that is not coded stops the decoder.
void FrameDecodeText(FrameId frameId, const wchar_t* codedText, uint32_t) {
  // The first character, with its continuation bit masked off, must reach the base value of coded
  // words. A pane that passes null by mistake is thus stopped here.
  ASSERTMSG(codedText && ((uint32_t)codedText[0] & ~(uint32_t)WORD_BIT_MORE) >= WORD_VALUE_BASE,
            "(codedString[0] & ~WORD_BIT_MORE) >= WORD_VALUE_BASE");
  g_decodes.push_back({frameId, codedText ? codedText : L""});
}
void CharCliGuildAdjustFaction(uint32_t a, uint32_t faction, uint32_t points) {
  g_adjusted.push_back({a, faction, points});
}

const ConstTabard* GuildCliGetGuildTabard(uint32_t guildIndex) {
  // The pointer leads to the global itself, so a test's later change to g_tabard shows through a
  // pointer the pane already holds.
  return guildIndex && guildIndex == g_ownGuild && g_hasTabard ? &g_tabard : nullptr;
}
uint32_t GuildCliGetOwnRank() { return g_rank; }
uint32_t CharCliAgentGetControlled() { return kControlledAgent; }
void     CharCliGuildSetTabard(uint32_t price, const uint32_t tabard[7]) {
  SetTabard s = {price, {}};
  // The array parameter is really a pointer, so the words are copied one by one and the caller
  // must supply all seven.
  for (int i = 0; i < 7; ++i)
    s.words[i] = tabard[i];
  g_setTabards.push_back(s);
}

// The agent doll: the agent, designs worn and framings asked for.
int GmAgentDollProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case AGENT_DOLL_MSG_AGENT: g_dollAgent = (uint32_t)(uintptr_t)data; return 1;
    // The design is copied, as the pointer is only known to be good during the message. Null is
    // accepted but leaves no record.
    case AGENT_DOLL_MSG_TABARD:
      if (data)
        g_dollTabards.push_back(*static_cast<const ConstTabard*>(data));
      return 1;
    case AGENT_DOLL_MSG_FRAMING:
      if (data)
        g_dollViews.push_back(static_cast<const uint32_t*>(data)[0]);
      return 1;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The swatch grid: its fills (the tests pick by notifying from it).
int GmCtlColorPickProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const auto* c = static_cast<const FrameCreateRecord*>(data);
      const auto* p = c ? reinterpret_cast<const GmColorPickParam*>(c->createParam) : nullptr;
      if (p) {
        g_swatches.assign(p->colors, p->colors + p->count);
        g_swatchSelected = p->selected;
      }
      // Creation is recorded and then passed on, so the next procedure still sees it; a fill ends
      // here.
      break;
    }
    case GM_COLOR_PICK_MSG_FILL: {
      const auto* fill = static_cast<const GmColorPickFill*>(data);
      if (fill) {
        // A fill is read as exactly 16 colours, while creation brings its own count. Either
        // replaces the previous colours, so with several grids the last one written is what
        // remains.
        g_swatches.assign(fill->colors, fill->colors + 16);
        g_swatchSelected = fill->selected;
      }
      return 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
