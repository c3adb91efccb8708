// The core action menu (GmCoreActionProc) on an agent's status bar, and the
// game view's default action and world action runs. The agent view drops
// agents at the server's pace, while the menu is open or between the game
// view's calls: an agent it no longer knows is no target, logged, and
// nothing is run.
#include <cstring>
#include <cwchar>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/gr/gr.h"
#include "engine/map/path.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charequip.h"
#include "ov/char/cli/charrequest.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmcoreaction.h"
#include "ov/ui/game/gmwalk.h"

namespace {

constexpr uint32_t kClassHenchman = 0x10;  // class record flag: can join a party as henchman
constexpr uint32_t kAnnounceDead  = 0;
constexpr uint32_t kAnnounceAgent = 10;
constexpr uint32_t kAnnounceGoTo  = 3;
constexpr int32_t  kChildMenu     = 0;
constexpr int32_t  kMenuList      = 1;  // the drop menu's list while open
constexpr uint32_t kFaceColours[] = {0xFF404040, 0xFF808080, 0x80FFFFFF, 0x808080FF, 0x8080FF80};

// At most one of the four fields is set at a time: SetAgent, SetName and SetWord each replace the
// whole record. A target given by name or word therefore has agentId 0.
struct CoreActionTarget {
  uint32_t agentId;
  wchar_t  decodedName[GM_CORE_ACTION_NAME_CHARS];
  uint32_t word1, word2;
};

struct CCoreActionFrame {
  FrameId          m_frameId;
  CoreActionTarget m_target;
};

// The frame's param slot holds the object pointer. It is null before the create message and after
// the destroy message, so the other handlers test the result before using it.
CCoreActionFrame* Obj(const FrameMsgHdr* hdr) { return reinterpret_cast<CCoreActionFrame*>(*hdr->param); }

bool Recruitable(uint32_t agent) {
  const CharCliClassRecord* r = CharCliGetClassRecord(agent);
  return r && (r->flags & kClassHenchman);
}

// Each item lookup runs only when the one before it gave something, so a missing inventory agent,
// item or data record all end as "no data" with flags 0. Whether the controlled agent holds an
// item is worked out separately and passed along as its own fact.
bool CanAttack() {
  const uint32_t inventory = ItemCliGetInventoryAgent();
  uint32_t       visible   = 0;
  const uint32_t item      = inventory ? ItemCliGetEquippedItem(inventory, 0, &visible) : 0;
  const ItemCliData* data  = item ? ItemCliGetData(item) : nullptr;
  const uint32_t controlled = CharCliAgentGetControlled();
  return GmCoreActionCanAttackOf(data != nullptr, data ? data->flags : 0,
                                 controlled && CharCliGetHeldItem(controlled) != 0);
}

// The kind is tested first, so the character flags are read only for agents that are characters.
bool LivingCharacter(uint32_t agent) {
  return AvGetKind(agent) == GM_CORE_ACTION_KIND_CHAR && !(AvGetCharFlags(agent) & GM_CORE_ACTION_DEAD);
}

void Announce(uint32_t agent) {
  CharCliAnnounce((AvGetCharFlags(agent) & GM_CORE_ACTION_DEAD) ? kAnnounceDead : kAnnounceAgent, agent);
}

// Takes a zero-based world action and does no checks of its own. Run and GmCoreActionRunWorld have
// already tested the range and that the agent view knows the agent; a number above 4 would
// otherwise land in the default case.
void RunWorld(uint32_t action, uint32_t agent, bool announce) {
  const uint32_t call = announce ? 1 : 0;
  switch (action) {
    case 0:
      // On any other kind of map this action does nothing at all, not even an announcement.
      if (MissionCliGetMap() != MISSION_MAP_GAME)
        return;
      // An agent that is only the automatic target is made the selected one before the action
      // starts.
      if (AvGetAutoTarget() == agent)
        AvSelectTarget(agent);
      CharCliWorldAction0(agent, call);
      return;
    case 1:
      if (LivingCharacter(agent)) {
        CharCliWorldAction1(agent);
      } else {
        // Anything but a living character, a corpse included, is reached as a place rather than as
        // an agent: its position is read once, here, and the walk goes to that point.
        PathPoint p{};
        AgentGetPosition(&p, agent);
        WalkMoveToPoint(WalkPoint{p.x, p.y, static_cast<int32_t>(p.map), p.trapezoid});
      }
      // Announced separately because neither way of going there takes the call flag that the other
      // CharCliWorldAction calls receive.
      if (announce)
        CharCliAnnounce(kAnnounceGoTo, agent);
      return;
    case 2:
      CharCliWorldAction2(agent, call);
      return;
    case 3:
      CharCliWorldAction3(agent, call);
      return;
    // The announce flag has no effect on this action; the agent id just goes out to the frames as
    // a broadcast.
    case 4: {
      uint32_t word = agent;
      FrameBroadcastMessage(UI_MSG_TRADE_WITH_AGENT, &word, nullptr);
      return;
    }
    default:
      CharCliWorldAction5(agent, call);
      return;
  }
}

FrameId Menu(const CCoreActionFrame* obj) { return FrameGetChild(obj->m_frameId, kChildMenu); }

void Refresh(const CCoreActionFrame* obj) {
  // Clearing is all that is needed: the menu answers with its opened notification, and
  // GmCoreActionProc then calls FillMenu, which reads the target afresh. The new target must
  // therefore be stored before this is called.
  if (FrameId menu = Menu(obj))
    FrameSendMessage(menu, UI_DROPMENU_MSG_CLEAR, nullptr, nullptr);
}

void FillMenu(const CCoreActionFrame* obj) {
  // The drop menu asks again when cleared, open or not; entries go only
  // into an open list.
  const FrameId menu = Menu(obj);
  if (!menu || !FrameGetChild(menu, kMenuList))
    return;
  uint32_t       list[GM_CORE_ACTIONS];
  const uint32_t agent = obj->m_target.agentId;
  // Without an agent the count is 0, so a target set by name or word shows just the disabled entry
  // below.
  const uint32_t count = agent ? GmCoreActionBuildList(GmCoreActionFactsOf(agent), list) : 0;
  const bool     living = count && LivingCharacter(agent);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t text = GmCoreActionText(list[i], living);
    ASSERTMSG(text, "No valid case for switch variable '\"\"'");
    const UiDropMenuEntry e = {list[i], {nullptr, nullptr, 0, TextEncode(text)}};
    FrameSendMessage(menu, UI_DROPMENU_MSG_ADD, const_cast<UiDropMenuEntry*>(&e), nullptr);
  }
  if (!count) {
    const UiDropMenuEntry e = {GM_CORE_ACTION_EMPTY, {nullptr, nullptr, 0, TextEncode(GM_CORE_ACTION_TEXT_EMPTY)}};
    FrameSendMessage(menu, UI_DROPMENU_MSG_ADD_DISABLED, const_cast<UiDropMenuEntry*>(&e), nullptr);
  }
}

void Run(const CCoreActionFrame* obj, uint32_t action) {
  ASSERTMSG(action < GM_CORE_ACTIONS, "action < CORE_ACTIONS");
  const uint32_t agent = obj->m_target.agentId;
  // Accepts the announce action or the half-open range from WORLD_FIRST to WORLD_TERM. This also
  // keeps the subtraction further down from wrapping below zero.
  if (action != GM_CORE_ACTION_ANNOUNCE &&
      (action < GM_CORE_ACTION_WORLD_FIRST || action >= GM_CORE_ACTION_WORLD_TERM)) {
    LogMsg(1, "Core action menu: action %u is no entry of the menu; nothing run", action);
    return;
  }
  if (!AvValidate(agent)) {
    LogMsg(1, "Core action menu: agent %u is gone; action %u not run", agent, action);
    return;
  }
  if (action == GM_CORE_ACTION_ANNOUNCE)
    Announce(agent);
  else
    RunWorld(action - GM_CORE_ACTION_WORLD_FIRST, agent, GmChatIsAnnounceKeyHeld());
}

// An id the agent view does not know is stored as 0, which clears the target. Unlike SetName and
// SetWord there is no test for an unchanged value, so setting the same agent again refreshes the
// menu, whose entries depend on the agent's current state.
void SetAgent(CCoreActionFrame* obj, uint32_t agent) {
  if (agent && !AvValidate(agent)) {
    LogMsg(1, "Core action menu: agent %u unknown to the agent view; no target", agent);
    agent = 0;
  }
  obj->m_target = CoreActionTarget{agent, {}, 0, 0};
  if (agent)
    Refresh(obj);
}

void SetName(CCoreActionFrame* obj, const wchar_t* name) {
  // The zeroed buffer and the copy of at most one character less than its size keep the result
  // terminated. Cutting comes before the comparison, so an overlong name sent twice matches the
  // stored cut one and changes nothing. A null name counts as empty.
  wchar_t cut[GM_CORE_ACTION_NAME_CHARS] = {};
  if (name) {
    const size_t length = wcslen(name);
    if (length >= GM_CORE_ACTION_NAME_CHARS)
      LogMsg(1, "Core action menu: a name of %u characters cut to %u", static_cast<unsigned>(length),
             GM_CORE_ACTION_NAME_CHARS - 1);
    wcsncpy(cut, name, GM_CORE_ACTION_NAME_CHARS - 1);
  }
  if (!wcscmp(cut, obj->m_target.decodedName))
    return;
  obj->m_target = CoreActionTarget{};
  memcpy(obj->m_target.decodedName, cut, sizeof(cut));
  if (cut[0])
    Refresh(obj);
}

// Serves both words. An unchanged word leaves the target alone; a new one wipes agent, name and
// the other word first, and 0 clears without a refresh.
void SetWord(CCoreActionFrame* obj, bool second, uint32_t word) {
  if ((second ? obj->m_target.word2 : obj->m_target.word1) == word)
    return;
  obj->m_target = CoreActionTarget{};
  (second ? obj->m_target.word2 : obj->m_target.word1) = word;
  if (word)
    Refresh(obj);
}

void AddQuad(FrameId frame, const FrameAddRectRecord* r) {
  // force is a one-based index into the five colours: 1 picks 0xFF404040 and 5 picks 0x8080FF80.
  // Any other value draws nothing.
  if (r->force < 1 || r->force > 5)
    return;
  HGrTexture texture = GrTextureCreateSolidColor(kFaceColours[r->force - 1], 0);
  if (!texture)
    return;
  const unsigned op       = 0;
  HGrMaterial    material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0x3E0, 0);
  // Released before the material is tested, so the texture handle is given up on the failure path
  // too.
  HandleRelease(texture);
  if (!material)
    return;
  FrameAddMaterial(frame, r->rect, material, FramePoint{1, 1}, FramePoint{0, 0}, r->layer, r->outModel);
  HandleRelease(material);
}

// The menu's button: a plain quad per state.
int FaceProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlDropMenuButtonProc;
      return 1;
    // Returns without calling the next procedure, so this quad stands in for whatever the base
    // button would do with the message.
    case FRAME_MSG_ADD_RECT:
      AddQuad(hdr->frameId, static_cast<const FrameAddRectRecord*>(data));
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// These messages carry the number in the data pointer itself, not in memory it points to, so it
// must not be dereferenced.
uint32_t WordOf(const void* data) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)); }

}  // namespace

GmCoreActionFacts GmCoreActionFactsOf(uint32_t agent) {
  GmCoreActionFacts f{};
  f.known    = AvValidate(agent);
  f.observer = MissionCliIsObserver();
  // For an unknown agent only known and observer are filled in; the rest stay zero and the agent
  // is not queried further.
  if (!f.known)
    return f;
  const uint32_t controlled = CharCliAgentGetControlled();
  f.isControlled   = agent == controlled;
  // Having no controlled agent counts as dead.
  f.controlledDead = !controlled || (AvGetCharFlags(controlled) & GM_CORE_ACTION_DEAD);
  f.kind           = AvGetKind(agent);
  f.charFlags      = AvGetCharFlags(agent);
  f.allegiance     = AvGetAllegiance(agent);
  f.playerId       = AvGetPlayerId(agent);
  f.outpost        = MissionCliGetMap() == MISSION_MAP_OUTPOST;
  f.recruitable    = f.kind == GM_CORE_ACTION_KIND_CHAR && Recruitable(agent);
  f.canAttack      = CanAttack();
  return f;
}

uint32_t GmCoreActionGetDefault(uint32_t agent) {
  if (!AvValidate(agent)) {
    LogMsg(1, "Core actions: agent %u unknown to the agent view; no default", agent);
    return GM_CORE_ACTION_NONE;
  }
  return GmCoreActionDefaultOf(GmCoreActionFactsOf(agent));
}

void GmCoreActionRunWorld(uint32_t action, uint32_t agent, bool suppressAnnounce) {
  // The test keeps an out-of-range number from falling into RunWorld's default case and being run
  // as a real action.
  if (action >= GM_WORLD_ACTIONS) {
    LogMsg(1, "Core actions: world action %u refused", action);
    return;
  }
  if (!AvValidate(agent)) {
    LogMsg(1, "Core actions: agent %u unknown to the agent view; world action %u not run", agent, action);
    return;
  }
  // suppressAnnounce wins over a held announce key; without the key nothing is announced either
  // way.
  RunWorld(action, agent, GmChatIsAnnounceKeyHeld() && !suppressAnnounce);
}

int GmCoreActionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!*hdr->param, "!*hdr.param");
      auto* obj   = new CCoreActionFrame{hdr->frameId, {}};
      *hdr->param = reinterpret_cast<uintptr_t>(obj);
      const UiDropMenuParam face = {FaceProc, 0};
      FrameCreate(hdr->frameId, FRAME_STYLE_FILL_PARENT, kChildMenu, UiCtlDropMenuProc,
                  reinterpret_cast<uintptr_t>(&face), nullptr);
      // Creation and destruction both go on to the next procedure, while the messages handled
      // fully here return 1.
      break;
    }
    case FRAME_MSG_DESTROY:
      // The slot is zeroed after the delete so that a later message finds no object and is
      // skipped.
      delete Obj(hdr);
      *hdr->param = 0;
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto*       n   = static_cast<const FrameNotifyRecord*>(data);
      CCoreActionFrame* obj = Obj(hdr);
      // Notifications from other children, or without a record or object, are left to the next
      // procedure.
      if (!n || !obj || n->childCode != kChildMenu)
        break;
      if (n->notifyId == UI_DROPMENU_NOTIFY_OPENED)
        FillMenu(obj);
      else if (n->notifyId == UI_DROPMENU_NOTIFY_CHOSEN)
        Run(obj, n->value);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      auto* m = static_cast<FrameMeasureRecord*>(data);
      // The frame is as large as its menu, measured within the same available space. Without a
      // menu the record's size is left as it came.
      if (FrameId menu = FrameGetChild(hdr->frameId, kChildMenu)) {
        FramePoint size = {0, 0};
        FrameMeasure(&size, menu, FramePoint{m->availWidth, m->availHeight});
        m->size[0] = size.x;
        m->size[1] = size.y;
      }
      return 1;
    }
    case GM_CORE_ACTION_MSG_AGENT:
      if (CCoreActionFrame* obj = Obj(hdr))
        SetAgent(obj, WordOf(data));
      return 1;
    case GM_CORE_ACTION_MSG_NAME:
      if (CCoreActionFrame* obj = Obj(hdr))
        SetName(obj, static_cast<const wchar_t*>(data));
      return 1;
    case GM_CORE_ACTION_MSG_WORD1:
    case GM_CORE_ACTION_MSG_WORD2:
      if (CCoreActionFrame* obj = Obj(hdr))
        SetWord(obj, hdr->msgId == GM_CORE_ACTION_MSG_WORD2, WordOf(data));
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
