// uihost_run's controlled character case ("char-requests"), against the
// realm in the test's process with its agents on: the test account logs in,
// character select plays Bram into the outpost and the player's agent (100)
// becomes the controlled character. The case then makes the requests the
// attribute window, the skill bar and walking make, and logs:
//   char controlled A points P            the controlled agent, its points
//   char raise T base B points P          the attribute raised, at once
//   char ui ID W1 W2                      each attribute, skill bar and
//                                         server position UI message
//   char attrib T base B value V points P the attribute after the answers
//   char hotkey K skill S copy C          the hot key after the answer
//   char walk X Y                         the point walked to
//   char server X Y                       the server position after 102
// "char-prefs-send" changes character flag preference 11 once the character
// is controlled and sends the character's block (67); "char-prefs-back",
// run next against the same realm, reads it before Play and once the
// controlled character's block (180) is in:
//   char prefs before F / sent F / back F
// "char-skill", against the realm's explorable world (a game map whose bar
// holds a skill on hot key 0), uses the hot key's skill as the skill bar
// does, tries it again while it recharges, and waits for it to be ready:
//   char skill map M hotkey 0 skill S copy C    before the use
//   char use pending P recharge R               at once after the use
//   char ui ID agent skill copy V1 [V2]         pending and recharge UI
//   char recharging R pending P                 first seen recharging
//   char again pending P recharge R             the use while recharging
//   char ready pending P                        the recharge ended
// "char-skirmish", once the character is controlled, sends the chat line
// "!skirmish", on which the realm runs its scripted skirmish of agents 100
// and 101 (net/realm/realmchar.h). From then on it logs each broadcast of
// the effects, chat, dialogue, hint and agent text windows, and each call
// of the character views' operations (a stand-in of their table that
// records only then), in order; after the NPC's text, the model:
//   char play ID W1 [W2 [W3]]                   a broadcast's words
//   char view NAME ARGS                         a character view call
//   char model pools H/HM E/EM slot3 I buffs N sounds S
// "char-progress", once the character is controlled, sends the chat lines
// "!quest", "!explore" and "!scores" (net/realm/realmprogress.h), asks the
// merchant for a quote of item 900 and buys it; it logs each broadcast of
// the quest log, markers, missions, map, scores and merchant in order, and
// after the purchase's answer the model:
//   char progress ID W1 [W2 ...]                a broadcast's words
//   char progress model finished F active A map W H same S marker M
//     mission T team1 V1 V2 team2 V3 partner P
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/agent/avcharops.h"

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/charbuff.h"
#include "ov/char/cli/charchat.h"
#include "ov/char/cli/charequip.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charquest.h"
#include "ov/char/cli/charscore.h"
#include "ov/char/cli/chartrade.h"
#include "ov/char/cli/charskill.h"
#include "ov/char/cli/charvalue.h"
#include "ov/comm/commcli.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/char/charselect.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"

#include "explore_world.inc"

namespace {

// The price the purchase offers (the realm's quote for one item).
constexpr uint32_t kRealmMerchantGoldAsked = 100;

enum : uint32_t { TICKS_MAX = 80, PLAYER = 100, HOT_KEY = 2, HOT_KEY_SKILL = 5, PREF_FLAG = 11, SKILL_KEY = 0 };

bool     s_loggedIn;
unsigned s_shownAt, s_playAt, s_requestsAt;
uint32_t s_attrib = ~0u;
uint8_t  s_loginRecord[GC_LOGIN_RESULT_BYTES];

bool     s_recharging;
bool     s_playing;   // the skirmish's broadcasts and view calls are logged
bool     s_playDone;  // the NPC's text, the skirmish's last message, came

// While the skirmish plays, the character views' table is wrapped: each
// call is logged and passed on to the program's own row (kept in s_views).
// Only this case installs it, and it takes it away when the skirmish ends.
std::string ViewArg(uint32_t v) { return std::to_string(v); }
std::string ViewArg(float v) {
  char text[32];
  snprintf(text, sizeof(text), "%g", (double)v);
  return text;
}
std::string ViewArg(const PathPoint& p) { return "(" + ViewArg(p.x) + "," + ViewArg(p.y) + ")"; }
std::string ViewArg(const void* p) { return p ? "p" : "null"; }
struct ViewCall {
  const char* name;
  template <class... A>
  void operator()(const A&... args) const {
    if (!s_playing)
      return;
    std::string text = name;
    ((text += " " + ViewArg(args)), ...);
    LogMsg(1, "uihost: char view %s", text.c_str());
  }
};
AvCharViewOps s_views;
bool          s_wrapped;
#define UIHOST_VIEW_OP(name, params, args) \
  [] params {                              \
    ViewCall{#name} args;                  \
    s_views.name args;                     \
  },
const AvCharViewOps kViewOps = {AV_CHAR_VIEW_OPS(UIHOST_VIEW_OP)};
#undef UIHOST_VIEW_OP

void WrapViews() {
  s_views             = *AvCharViewOpsFill();
  *AvCharViewOpsFill() = kViewOps;
  s_wrapped            = true;
}
void UnwrapViews() {
  if (s_wrapped)
    *AvCharViewOpsFill() = s_views;
  s_wrapped = false;
}

const uint32_t kPlayWatched[] = {CHAR_UI_BUFF_TARGET_ADDED, CHAR_UI_BUFF_TARGET_EXTENDED, CHAR_UI_BUFF_TARGET_REMOVED,
                                 CHAR_UI_BUFF_SOURCE_ADDED, CHAR_UI_BUFF_SOURCE_REMOVED,  CHAR_UI_CHAT_LOCAL,
                                 CHAR_UI_CHAT_NAMED,        CHAR_UI_CHAT_WHISPER,         CHAR_UI_CHAT_PLAYER,
                                 CHAR_UI_DIALOG_TEXT,       CHAR_UI_HINT,                 CHAR_UI_HINT_REMOVE,
                                 CHAR_UI_AGENT_TEXT,        CHAR_UI_BUNDLE_HELD,          CHAR_UI_BUNDLE_DROPPED};

void LogPlay(uint32_t id, const void* data) {
  switch (id) {
    case CHAR_UI_BUFF_TARGET_ADDED: {
      auto m = static_cast<const CharCliBuffTargetMsg*>(data);
      LogMsg(1, "uihost: char play %#x %u %u", id, m->agent, m->target->buffId);
      break;
    }
    case CHAR_UI_BUFF_TARGET_EXTENDED: {
      auto m = static_cast<const CharCliBuffExtendMsg*>(data);
      LogMsg(1, "uihost: char play %#x %u %u %g", id, m->buffId, m->value, (double)m->duration);
      break;
    }
    case CHAR_UI_BUFF_TARGET_REMOVED: LogMsg(1, "uihost: char play %#x %u", id, (uint32_t)(uintptr_t)data); break;
    case CHAR_UI_BUFF_SOURCE_ADDED: {
      auto m = static_cast<const CharCliBuffSourceMsg*>(data);
      LogMsg(1, "uihost: char play %#x %u %u", id, m->agent, m->source->buffId);
      break;
    }
    case CHAR_UI_BUFF_SOURCE_REMOVED: {
      auto m = static_cast<const CharCliBuffRemovedMsg*>(data);
      LogMsg(1, "uihost: char play %#x %u %u", id, m->agent, m->buffId);
      break;
    }
    case CHAR_UI_CHAT_LOCAL: {
      auto m = static_cast<const CharCliChatLocalMsg*>(data);
      LogMsg(1, "uihost: char play %#x %u %u", id, m->channel, m->text ? 1u : 0u);
      break;
    }
    case CHAR_UI_CHAT_NAMED: {
      auto m = static_cast<const CharCliChatNamedMsg*>(data);
      LogMsg(1, "uihost: char play %#x %u %u %u", id, m->channel, m->agent, m->text ? 1u : 0u);
      break;
    }
    case CHAR_UI_CHAT_PLAYER: {
      auto m = static_cast<const CharCliChatPlayerMsg*>(data);
      LogMsg(1, "uihost: char play %#x %u %u %u", id, m->channel, m->playerId, m->text ? 1u : 0u);
      break;
    }
    case CHAR_UI_DIALOG_TEXT: {
      auto m = static_cast<const CharCliDialogTextMsg*>(data);
      LogMsg(1, "uihost: char play %#x %u %u", id, m->agent, m->text ? 1u : 0u);
      break;
    }
    case CHAR_UI_HINT: LogMsg(1, "uihost: char play %#x %u", id, static_cast<const CharCliHintMsg*>(data)->hintId); break;
    case CHAR_UI_HINT_REMOVE:
      LogMsg(1, "uihost: char play %#x %u", id, static_cast<const CharCliAgentMsg*>(data)->agent);
      break;
    case CHAR_UI_AGENT_TEXT: {
      auto m = static_cast<const CharCliAgentTextMsg*>(data);
      LogMsg(1, "uihost: char play %#x %u %u", id, m->agent, m->text ? 1u : 0u);
      s_playDone = true;
      break;
    }
    default: LogMsg(1, "uihost: char play %#x", id); break;
  }
}

// The progress case's broadcasts, logged in order.
bool s_progress;      // logging them
bool s_progressDone;  // the purchase's answer came
const uint32_t kProgressWatched[] = {CHAR_UI_QUEST_UPDATED, CHAR_UI_QUEST_ACTIVE, CHAR_UI_QUEST_MOVED,
                                     CHAR_UI_QUEST_REMOVED, CHAR_UI_MARKER,       CHAR_UI_MISSIONS,
                                     CHAR_UI_MISSION_UNLOCKED, CHAR_UI_MAP_EXPLORED, CHAR_UI_SCORES,
                                     CHAR_UI_SCORE_SLICE,   CHAR_UI_TRANSACT,     CHAR_UI_ACCUM_DONE};
void LogProgress(uint32_t id, const void* data) {
  switch (id) {
    case CHAR_UI_QUEST_UPDATED:
    case CHAR_UI_QUEST_ACTIVE:
    case CHAR_UI_QUEST_MOVED: {
      auto n = static_cast<const CharCliQuestNote*>(data);
      LogMsg(1, "uihost: char progress %#x %u %g %g %u %u", id, n->questId, (double)n->marker.x,
             (double)n->marker.y, n->mapId, n->flags);
      break;
    }
    case CHAR_UI_QUEST_REMOVED:
    case CHAR_UI_SCORE_SLICE: LogMsg(1, "uihost: char progress %#x %u", id, *static_cast<const uint32_t*>(data)); break;
    case CHAR_UI_MARKER: LogMsg(1, "uihost: char progress %#x %u", id, (uint32_t)(uintptr_t)data); break;
    case CHAR_UI_MISSION_UNLOCKED: {
      auto m = static_cast<const CharCliPairMsg*>(data);
      LogMsg(1, "uihost: char progress %#x %u %u", id, m->a, m->b);
      break;
    }
    case CHAR_UI_TRANSACT: {
      auto m = static_cast<const CharCliTransactItemsMsg*>(data);
      LogMsg(1, "uihost: char progress %#x %u %u %u %u %u %u", id, m->head.kind, m->head.partnerAgent, m->head.value,
             m->head.partnerSet, m->count, m->count ? m->items[0] : 0);
      break;
    }
    case CHAR_UI_ACCUM_DONE: {
      auto m = static_cast<const CharCliAccumListMsg*>(data);
      LogMsg(1, "uihost: char progress %#x %u %u %u", id, m->v, m->count, m->count ? m->values[0] : 0);
      s_progressDone = true;
      break;
    }
    default: LogMsg(1, "uihost: char progress %#x", id); break;
  }
}

// The explored map: the encoder's words with the block the realm's 139
// marks (cell (127, 0)).
bool MapAsExplored() {
  const CArray<uint32_t>& bits = CharCliGetMapBits();
  if (bits.Count() != sizeof(kExploreWords) / 4)
    return false;
  uint32_t expect[sizeof(kExploreWords) / 4];
  memcpy(expect, kExploreWords, sizeof(expect));
  for (uint32_t y = 0; y < 2; ++y)
    expect[(y * kExploreWidth + 126) / 32] |= 3u << 30;
  return !memcmp(expect, bits.Ptr(), sizeof(expect));
}

void ProgressModel() {
  CharCliMarkerInfo marker;
  CArray<uint32_t>  team1, team2;
  CharCliGetScoreColumn(1, 0, &team1);
  CharCliGetScoreColumn(2, 0, &team2);
  LogMsg(1, "uihost: char progress model finished %u active %u map %u %u same %u marker %u mission %u team1 %u %u team2 %u partner %u",
         (uint32_t)CharCliGetFinishedQuests().Get(5), CharCliGetActiveQuestId(), CharCliGetMapDims().width,
         CharCliGetMapDims().height, (uint32_t)MapAsExplored(), (uint32_t)CharCliGetMarker(7, &marker),
         CharCliTestMission(3), team1.Count() > 0 ? team1[0] : 0, team1.Count() > 1 ? team1[1] : 0,
         team2.Count() > 0 ? team2[0] : 0, CharCliGetTransactPartner());
}

const uint32_t kWatched[] = {CHAR_UI_ATTRIB_CHANGED, CHAR_UI_ATTRIB_POINTS, CHAR_UI_SKILL_BAR,
                             CHAR_UI_SERVER_POSITION, CHAR_UI_SKILL_PENDING, CHAR_UI_RECHARGE};

int WatchProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (s_progress)
    for (uint32_t id : kProgressWatched)
      if (hdr->msgId == id && (data || id == CHAR_UI_MARKER || id == CHAR_UI_MISSIONS || id == CHAR_UI_MAP_EXPLORED ||
                               id == CHAR_UI_SCORES))
        LogProgress(id, data);
  if (s_playing && data)
    for (uint32_t id : kPlayWatched)
      if (hdr->msgId == id)
        LogPlay(id, data);
  if (hdr->msgId == FRAME_MSG_APP && data) {
    const FrameAppRecord* r     = static_cast<const FrameAppRecord*>(data);
    uint32_t              word0 = 0xFFFFFFFF;
    if (r->data && r->bytes >= 4)
      memcpy(&word0, r->data, 4);
    if (r->code == GC_RECORD_LOGIN && !word0 && r->bytes >= GC_LOGIN_RESULT_BYTES) {
      memcpy(s_loginRecord, r->data, GC_LOGIN_RESULT_BYTES);
      s_loggedIn = true;
    }
  }
  if (s_requestsAt) {
    if (hdr->msgId == CHAR_UI_ATTRIB_CHANGED && data) {
      const CharCliAttribMsg* m = static_cast<const CharCliAttribMsg*>(data);
      LogMsg(1, "uihost: char ui %#x %u %u", hdr->msgId, m->agent, m->record->attrib);
    } else if (hdr->msgId == CHAR_UI_ATTRIB_POINTS && data) {
      const CharCliAttribPairMsg* m = static_cast<const CharCliAttribPairMsg*>(data);
      LogMsg(1, "uihost: char ui %#x %u %u", hdr->msgId, m->agent, m->value);
    } else if (hdr->msgId == CHAR_UI_SKILL_BAR && data) {
      uint32_t agent;
      memcpy(&agent, data, 4);
      LogMsg(1, "uihost: char ui %#x %u", hdr->msgId, agent);
    } else if (hdr->msgId == CHAR_UI_SKILL_PENDING && data) {
      uint32_t w[4];
      memcpy(w, data, sizeof(w));
      LogMsg(1, "uihost: char ui %#x %u %u %u %u", hdr->msgId, w[0], w[1], w[2], w[3]);
    } else if (hdr->msgId == CHAR_UI_RECHARGE && data) {
      uint32_t w[3];
      float    f[2];
      memcpy(w, data, sizeof(w));
      memcpy(f, static_cast<const uint8_t*>(data) + sizeof(w), sizeof(f));
      LogMsg(1, "uihost: char ui %#x %u %u %u %g %g", hdr->msgId, w[0], w[1], w[2], (double)f[0], (double)f[1]);
    } else if (hdr->msgId == CHAR_UI_SERVER_POSITION) {
      LogMsg(1, "uihost: char ui %#x", hdr->msgId);
    }
  }
  return FrameCallNextProc(hdr, data, result);
}

FrameId Game() { return FrameGetChild(FrameGetChild(0, 0), UI_ROOT_CHILD_GAME); }
FrameId Screen() {
  FrameId game    = Game();
  FrameId pregame = game ? FrameGetChild(game, UI_GAME_CHILD_PREGAME) : 0;
  return pregame ? FrameGetChild(pregame, 1) : 0;
}

// The first listed attribute that can be raised.
uint32_t RaisableAttrib() {
  uint32_t index = 0;
  while (const CharCliAttribRecord* r = CharCliAttribEnum(PLAYER, &index))
    if (r->pointsCost > 0)
      return r->attrib;
  return ~0u;
}

void Requests() {
  LogMsg(1, "uihost: char controlled %u points %d", CharCliAgentGetControlled(), CharCliAttribGetPointsAvail(PLAYER));
  s_attrib = RaisableAttrib();
  if (s_attrib != ~0u) {
    CharCliAttribRaise(PLAYER, s_attrib);
    const CharCliAttribRecord* r = CharCliAttribGet(PLAYER, s_attrib);
    LogMsg(1, "uihost: char raise %u base %d points %d", s_attrib, r ? r->baseValue : -1,
           CharCliAttribGetPointsAvail(PLAYER));
  }
  CharCliSkillBarSetHotKey(PLAYER, HOT_KEY, HOT_KEY_SKILL, 0);
  PathPoint at;
  AgentGetPosition(&at, PLAYER);
  const PathPoint to = {at.x + 40.0f, at.y, at.map, 0};
  LogMsg(1, "uihost: char walk %.1f %.1f", (double)to.x, (double)to.y);
  CharCliWalkToPoint(to);
}

// The hot key's skill, used as the skill bar uses it (no target).
void UseSkill() {
  uint32_t skill, copy;
  CharCliHotKeyGetSkill(PLAYER, SKILL_KEY, &skill, &copy);
  LogMsg(1, "uihost: char skill map %u hotkey %u skill %u copy %u", MissionCliGetMap(), SKILL_KEY, skill, copy);
  CharCliUseSkill(PLAYER, SKILL_KEY, 0, 0);
  LogMsg(1, "uihost: char use pending %u recharge %u", (uint32_t)CharCliHotKeyIsPending(PLAYER, SKILL_KEY),
         CharCliHotKeyGetRecharge(PLAYER, SKILL_KEY));
}

// Once recharging: a second use; once ready again: done.
bool SkillStep() {
  const uint32_t recharge = CharCliHotKeyGetRecharge(PLAYER, SKILL_KEY);
  const uint32_t pending  = CharCliHotKeyIsPending(PLAYER, SKILL_KEY);
  if (!s_recharging && recharge) {
    s_recharging = true;
    LogMsg(1, "uihost: char recharging %u pending %u", recharge, pending);
    CharCliUseSkill(PLAYER, SKILL_KEY, 0, 0);
    LogMsg(1, "uihost: char again pending %u recharge %u", (uint32_t)CharCliHotKeyIsPending(PLAYER, SKILL_KEY),
           CharCliHotKeyGetRecharge(PLAYER, SKILL_KEY) ? 1u : 0u);
    return false;
  }
  if (s_recharging && !recharge) {
    LogMsg(1, "uihost: char ready pending %u", pending);
    return true;
  }
  return false;
}

void Results() {
  if (const CharCliAttribRecord* r = s_attrib != ~0u ? CharCliAttribGet(PLAYER, s_attrib) : nullptr)
    LogMsg(1, "uihost: char attrib %u base %d value %d points %d", s_attrib, r->baseValue, r->value,
           CharCliAttribGetPointsAvail(PLAYER));
  uint32_t skill, copy;
  CharCliHotKeyGetSkill(PLAYER, HOT_KEY, &skill, &copy);
  LogMsg(1, "uihost: char hotkey %u skill %u copy %u", HOT_KEY, skill, copy);
  PathPoint server;
  CharCliGetServerPosition(&server);
  LogMsg(1, "uihost: char server %.1f %.1f", (double)server.x, (double)server.y);
}

// The skirmish's outcome in the model.
void PlayModel() {
  const CharCliAgentPools* p     = CharCliAgentPoolsFind(PLAYER);
  uint32_t                 index = 0, buffs = 0;
  while (CharCliEnumBuffTargets(PLAYER + 1, &index))
    ++buffs;
  LogMsg(1, "uihost: char model pools %.0f/%.0f %.0f/%.0f slot3 %u buffs %u sounds %u", p ? (double)p->pool[0].value : -1.0,
         p ? (double)p->pool[0].max : -1.0, p ? (double)p->pool[2].value : -1.0, p ? (double)p->pool[2].max : -1.0,
         CharCliGetEquippedItem(PLAYER + 1, 3), buffs, CharCliPointSoundCount());
}

}  // namespace

UiHostCaseStep UiHostCharCase(const char* name, unsigned tick) {
  const bool requests = !strcmp(name, "char-requests"), prefsSend = !strcmp(name, "char-prefs-send"),
             prefsBack = !strcmp(name, "char-prefs-back"), skill = !strcmp(name, "char-skill"),
             play = !strcmp(name, "char-skirmish"), progress = !strcmp(name, "char-progress");
  if (!requests && !prefsSend && !prefsBack && !skill && !play && !progress)
    return UIHOST_CASE_NOT_MINE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    if (FrameId watch = FrameCreate(FrameGetChild(0, 0), 0, 104, WatchProc, 0, L"UiHostChar")) {
      FrameRegisterMessage(watch, FRAME_MSG_APP);
      for (uint32_t id : kWatched)
        FrameRegisterMessage(watch, id);
      for (uint32_t id : kPlayWatched)
        FrameRegisterMessage(watch, id);
      for (uint32_t id : kProgressWatched)
        FrameRegisterMessage(watch, id);
    }
    GcApiLogin(L"tester", L"secret", nullptr);
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= TICKS_MAX) {
    UnwrapViews();
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  if (!s_loggedIn)
    return UIHOST_CASE_GOES_ON;
  if (!s_shownAt) {
    if (!Screen())
      UiGameOnLoginComplete(Game(), s_loginRecord);
    s_shownAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (tick == s_shownAt + 2) {
    LogMsg(1, "uihost: char prefs before %u", PrefGetFlag(PREF_FLAG));
    FrameSendMessage(Screen(), UI_CHAR_SELECT_MSG_PLAY, (void*)L"Bram", nullptr);
    s_playAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (!s_playAt)
    return UIHOST_CASE_GOES_ON;
  // The controlled character with its attributes listed: the requests.
  if (!s_requestsAt) {
    uint32_t first = 0;
    if (CharCliAgentGetControlled() != PLAYER || !AgentIsValid(PLAYER) || !CharCliAttribEnum(PLAYER, &first))
      return UIHOST_CASE_GOES_ON;
    uint32_t key, copy;
    CharCliHotKeyGetSkill(PLAYER, SKILL_KEY, &key, &copy);
    if (skill && !key)
      return UIHOST_CASE_GOES_ON;
    s_requestsAt = tick;
    if (skill)
      UseSkill();
    if (requests)
      Requests();
    if (play) {
      s_playing = true;
      WrapViews();
      CommCliSendChat(L"!skirmish", 0);
    }
    if (progress) {
      s_progress = true;
      CommCliSendChat(L"!quest", 0);
      CommCliSendChat(L"!explore", 0);
      CommCliSendChat(L"!scores", 0);
      const uint32_t item = 900;
      // The quote's item list comes back in a form the buy pane does not
      // read (its record carries the factor): asked for an item unlock.
      CharCliTransactRequestQuote(CHAR_TRANSACTION_UNLOCK_ITEM, 0, 0, 0, nullptr, 0, 1, &item);
      CharCliTransact(CHAR_TRANSACTION_BUY, kRealmMerchantGoldAsked, 0, nullptr, nullptr, 0, 1, &item, nullptr);
    }
    if (prefsSend) {
      PrefSetFlag(PREF_FLAG, !PrefGetFlag(PREF_FLAG));
      PrefSendServer(PREF_LOCATION_CHAR);
      LogMsg(1, "uihost: char prefs sent %u", PrefGetFlag(PREF_FLAG));
    }
    return UIHOST_CASE_GOES_ON;
  }
  if (progress) {
    if (!s_progressDone)
      return UIHOST_CASE_GOES_ON;
    s_progress = false;
    ProgressModel();
    LogMsg(1, "uihost: char case done");
    return UIHOST_CASE_DONE;
  }
  if (play) {
    if (!s_playDone)
      return UIHOST_CASE_GOES_ON;
    s_playing = false;
    UnwrapViews();
    PlayModel();
    LogMsg(1, "uihost: char case done");
    return UIHOST_CASE_DONE;
  }
  if (skill) {
    if (!SkillStep())
      return UIHOST_CASE_GOES_ON;
    LogMsg(1, "uihost: char case done");
    return UIHOST_CASE_DONE;
  }
  // A second for the answers.
  if (tick == s_requestsAt + 2) {
    if (requests)
      Results();
    if (prefsBack)
      LogMsg(1, "uihost: char prefs back %u", PrefGetFlag(PREF_FLAG));
    LogMsg(1, "uihost: char case done");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}
