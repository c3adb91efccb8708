// The deck builder ("DeckBuilder"): the window with the hero roster, the
// template menu, the secondary profession list and the attribute panel over
// the skill panel, which shows the agent's bar as eight described slots or
// as a bar beside the list of the skills the agent may place. Professions,
// skills, heroes and unlocks come from the servers: what the clients lack is
// left out of the lists (logged), never asserted.
#include <cwchar>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/account/acctcli.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charskill.h"
#include "ov/comm/commcli.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/attributes/attributes.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/deck/deck.h"
#include "ov/ui/game/deck/deckwnd.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/ui/game/gmskbar.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/templates/templates.h"

namespace {

// Builds the deck builder from nested frames. The window holds the current agent, hands it to its
// attribute, skill and template children and broadcasts it. The skill panel describes the agent's
// skill source in a DeckFillInput, lets the rules in deck.h pick the skills and sends them to its
// list. Except for the toggle, the procedures keep their state in a heap record hung on the
// frame's parameter from create to destroy. List view and the open attribute list are switched by
// writing a preference; the change takes effect when the preference message comes back.
void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }
// Null before create has stored a record and after destroy has cleared it; the procedures then
// hand the message to the next procedure.
template <typename T>
T* Rec(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<T*>(*hdr->param) : nullptr;
}
// The creators call this before they make children, because a child's notification can come back
// to the same procedure and needs the record. hdr->param must not be null.
template <typename T>
T* NewRec(const FrameMsgHdr* hdr, T value) {
  T* rec      = new T(value);
  *hdr->param = reinterpret_cast<uintptr_t>(rec);
  return rec;
}
// Clearing the parameter makes a later Rec answer null instead of a dangling pointer.
template <typename T>
void FreeRec(const FrameMsgHdr* hdr) {
  delete Rec<T>(hdr);
  *hdr->param = 0;
}

// Text ids, message ids and limits. The UI_ messages lie at 0x10000000 and above, which
// GmDeckSkillPanelProc relies on to send them to PanelOnUi.
enum : uint32_t {
  TEXT_NONE          = 3,
  TEXT_LITERAL       = 8,
  TEXT_HERO_OWNED    = 10,
  TEXT_HERO_FREE     = 11,
  TEXT_PROFESSIONS   = 44162,
  TEXT_TITLE         = 35886,
  TEXT_TITLE_CH5     = 78942,
  TEXT_TITLE_AGENT   = 51772,
  TEXT_PROFESSION_LABEL = 44161,
  TEXT_POINTS        = 57737,
  TEXT_EMPTY_LIST    = 43670,
  TEXT_LABEL         = 43669,
  TEXT_LABEL_CH5     = 78941,
  TEXT_LIST_CAPTION  = 44160,
  TEXT_SEALED_POSTED = 82871,
  TEXT_SLOT          = 58889,
  TEXT_SLOT_EMPTY    = 58888,
  TEXT_SLOT_EMPTY_CH5 = 78940,
  COMM_CHANNEL_SYSTEM = 10,
  DRAG_RECORD_KIND   = 8,
  DROP_ANSWER_OUTPOST = 5,
  UI_SECONDARY_BITS  = 0x1000004D,
  UI_PROFESSIONS     = 0x1000004E,
  UI_SKILL_ADDED     = 0x10000051,
  UI_SKILL_BAR       = 0x1000005E,
  UI_SKILL_BITS      = 0x1000005F,
  UI_SKILL_REMOVED   = 0x10000060,
  UI_UNLOCKED_SKILL  = 0x100000C1,
  UI_UNLOCKED_SKILLS = 0x100000C2,
  UI_ATTRIB_POINTS_A = 0x1000002E,
  UI_ATTRIB_POINTS_B = 0x1000002F,
  UI_ATTRIB_RANKS    = 0x10000030,
  UI_TITLE           = 0x10000065,
  HERO_SLOTS         = 7,
};
constexpr uint32_t kTextColor = 0xFFFFEAB8;

bool Outpost() { return MissionCliGetMap() == MISSION_MAP_OUTPOST; }
bool Chapter5() { return MissionCliIsChapter5Map(); }
bool GameMap() { return MissionCliGetMap() == MISSION_MAP_GAME; }
// Either condition is enough. Fill and the handler for added skills both ask here, so a skill
// added later is listed under the same id as in a full refill.
bool SubstituteOnMap() {
  return (MissionCliGetMissionFlags() & DECK_SUBSTITUTE_FLAG) || MissionCliGetMissionKind() == DECK_SUBSTITUTE_KIND;
}

// Writes up to seven agents in the enumeration's order and answers how many were written. Further
// heroes are walked over but not stored, so the arrays can't overflow. ids, when given, runs
// parallel to heroes.
uint32_t ActiveHeroes(uint32_t heroes[HERO_SLOTS], uint32_t ids[HERO_SLOTS] = nullptr) {
  uint32_t index = 0, n = 0;
  while (const CharCliActiveHero* h = CharCliEnumActiveHeroes(&index)) {
    if (n < HERO_SLOTS) {
      heroes[n] = h->agent;
      if (ids)
        ids[n] = h->hero;
      ++n;
    }
  }
  return n;
}
// Agent 0 matches no hero. heroId is written only on a match, so a caller that reads it regardless
// must preset it.
bool IsActiveHero(uint32_t agent, uint32_t* heroId = nullptr) {
  uint32_t heroes[HERO_SLOTS], ids[HERO_SLOTS];
  const uint32_t n = ActiveHeroes(heroes, ids);
  for (uint32_t i = 0; i < n; ++i)
    if (agent && heroes[i] == agent) {
      if (heroId)
        *heroId = ids[i];
      return true;
    }
  return false;
}

// The DeckSkillLookup given to DeckFillSkills; the table's relatedSkill becomes the row's
// companion. On false the callers leave the skill out.
bool Lookup(uint32_t skill, DeckSkillRow* row) {
  const ConstSkill* s = ConstSkillFind(skill);
  if (!s) {
    LogMsg(2, "Deck builder: skill %u is not in the table; left out", skill);
    return false;
  }
  *row = {s->profession, s->flags, s->relatedSkill, s->title};
  return true;
}

// The remembered list states (the selected skill), one per memory slot.
uint32_t* MemoryWord(uint32_t agent) {
  uint32_t heroes[HERO_SLOTS];
  // The slot follows the hero's place among the active heroes, so a change in their order makes a
  // hero use another word.
  const uint32_t n    = ActiveHeroes(heroes);
  const uint32_t slot = DeckMemorySlot(agent, CharCliAgentGetControlled(), heroes, n);
  // Without a slot there is no memory: SaveState stores nothing and Fill restores nothing.
  if (slot == DECK_NO_SLOT)
    return nullptr;
  // Slots 1 to 7 map to reserved[0] to reserved[6], so the third active hero, slot 3, uses
  // reserved[2].
  GmContext* context = GmContextGet();
  return slot == 0 ? &context->firstWord : &context->reserved[slot - 1];
}

// The answer lives in the caller's buffer and is good as long as that buffer is kept unchanged.
// With no agent or no name it is the encoding of TEXT_NONE.
const wchar_t* AgentName(uint32_t agent, CArray<wchar_t>* buffer) {
  const wchar_t* name = agent ? CharCliGetCharacterName(agent) : nullptr;
  if (!name)
    return TextEncodeTo(buffer, TEXT_NONE);
  // The count includes the terminator, which the loop copies too.
  const uint32_t n = (uint32_t)wcslen(name) + 1;
  buffer->SetCount(n);
  for (uint32_t i = 0; i < n; ++i)
    (*buffer)[i] = name[i];
  return buffer->Ptr();
}

}  // namespace

// ---------------------------------------------------------------------------
// The window.

namespace {

// agent is the one the window shows, 0 for none. SetAgent changes it and destroy resets it.
struct WndRec {
  FrameId  frame;
  uint32_t agent;
};

// Refills the drop list from DeckBuildProfessions. The list is cleared first and gets one item per
// entry in the same order, so items.selected can serve as the list's index.
void RebuildProfessions(WndRec* rec) {
  FrameId list = FrameGetChild(rec->frame, DECK_CHILD_PROFESSION);
  if (!list)
    return;
  FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
  const uint32_t agent = rec->agent;
  // Without an agent the list stays empty and disabled.
  if (!agent) {
    FrameEnable(list, false);
    return;
  }
  uint32_t   heroId = 0;
  const bool hero   = IsActiveHero(agent, &heroId);
  // 0x7FF sets bits 0 to 10, so for a hero each of the eleven professions counts as open; another
  // agent brings its own bits.
  DeckAgentProfessions profs = {CharCliGetPrimaryProfession(agent), CharCliGetSecondaryProfession(agent),
                                hero ? 0x7FFu : CharCliGetSecondaryBits(agent)};
  uint32_t                 fault = DECK_FAULT_NONE;
  const DeckProfessionList items = DeckBuildProfessions(profs, Outpost(), &fault);
  // A fault does not stop the refill: the open professions are still listed, but items.selected is
  // -1 and nothing gets selected.
  if (fault == DECK_FAULT_SAME_PROFESSIONS)
    LogMsg(2, "Deck builder: agent %u has profession %u as primary and secondary; not listed", agent, profs.primary);
  else if (fault == DECK_FAULT_NO_SECONDARY)
    LogMsg(2, "Deck builder: agent %u's secondary profession %u is not listed", agent, profs.secondary);
  // Null for an agent that is no hero and for a hero without data; the items then go without the
  // suffix added below.
  const CharCliHeroData* heroData = hero ? CharCliGetHeroData(heroId) : nullptr;
  if (hero && !heroData)
    LogMsg(2, "Deck builder: hero %u has no data", heroId);
  CArray<wchar_t> primary, other, text;
  TextEncodeTo(&primary, ConstCharGetProfessionName(profs.primary));
  for (uint32_t i = 0; i < items.count; ++i) {
    const uint32_t p = items.professions[i];
    // An item pairs the primary with profession p. Item 0, no secondary, is the primary's name
    // alone.
    if (p) {
      TextEncodeTo(&other, ConstCharGetProfessionName(p));
      const wchar_t* coded = TextEncodeF(TEXT_PROFESSIONS, TEXT_PARAM_SEG1, primary.Ptr(), TEXT_PARAM_SEG1 + 1,
                                         other.Ptr(), 0);
      const uint32_t n = (uint32_t)wcslen(coded) + 1;
      text.SetCount(n);
      for (uint32_t k = 0; k < n; ++k)
        text[k] = coded[k];
    } else {
      TextEncodeTo(&text, profs.primary ? ConstCharGetProfessionName(profs.primary) : (uint32_t)TEXT_NONE);
    }
    // A hero's item says whether the hero is free to change.
    const wchar_t* item =
        heroData ? TextConcat(text.Ptr(), heroData->heroFlags == 0 ? TEXT_HERO_FREE : TEXT_HERO_OWNED) : text.Ptr();
    // The profession is stored as the item's data, because the index does not tell it: in a list
    // of 2, 3, 5 the item at index 2 is profession 5. The window's notify handler reads the data
    // back.
    CtlDropListAddItem(list, item, p);
  }
  if (items.selected >= 0)
    CtlDropListSetSelection(list, (uint32_t)items.selected);
  FrameEnable(list, items.enabled);
}

// The agent's name joins the title only while the roster is visible, so a chapter-5 window, whose
// roster is hidden, shows the plain title.
void SetTitle(WndRec* rec) {
  const uint32_t title  = Chapter5() ? TEXT_TITLE_CH5 : TEXT_TITLE;
  FrameId        roster = FrameGetChild(rec->frame, DECK_CHILD_ROSTER);
  if (rec->agent && roster && FrameIsShown(roster)) {
    CArray<wchar_t> t, n;
    TextEncodeTo(&t, title);
    AgentName(rec->agent, &n);
    FrameSetTitle(rec->frame, TextEncodeF(TEXT_TITLE_AGENT, TEXT_PARAM_SEG1, t.Ptr(), TEXT_PARAM_SEG1 + 1, n.Ptr(), 0));
  } else {
    FrameSetTitle(rec->frame, TextEncode(title));
  }
}

// Tells the children first, then updates the window's own list and title, and broadcasts last. The
// same agent again is ignored, which ends the round trip when the roster reports a selection the
// window itself asked for.
void SetAgent(WndRec* rec, uint32_t agent) {
  if (agent == rec->agent)
    return;
  // Stored before the children are told, so a DECK_UI_QUERY sent while they update is answered
  // with the new agent.
  rec->agent = agent;
  const FrameId frame = rec->frame;
  for (int32_t code : {DECK_CHILD_ATTRIB, DECK_CHILD_SKILLS, DECK_CHILD_TEMPLATES})
    if (FrameId child = FrameGetChild(frame, code))
      FrameSendMessage(child, DECK_MSG_SET_AGENT, Ptr(agent), nullptr);
  // A handler may have destroyed the window and with it freed rec, so the copied frame id is
  // tested before rec is used again.
  if (!FrameIsValid(frame))
    return;
  RebuildProfessions(rec);
  SetTitle(rec);
  // The broadcast carries a local copy, so a listener can't change rec->agent through the pointer.
  uint32_t shown = agent;
  FrameBroadcastMessage(DECK_UI_AGENT, &shown, nullptr);
}

// Creates the children, subscribes to the messages and then picks the first agent: the roster's
// selection, else the one asked for in the create parameter, else the controlled agent.
void WndCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  const FrameId frame = hdr->frameId;
  WndRec*       rec   = NewRec(hdr, WndRec{frame, 0});
  if (FrameId attrib = FrameCreate(frame, 0x100, DECK_CHILD_ATTRIB, GmDeckAttribPanelProc, 0, nullptr))
    FrameSubclass(attrib, UiCtlAnimSelectionProc, 0);
  FrameCreate(frame, 0x100, DECK_CHILD_PROFESSION, UiCtlDropListProc, 0, nullptr);
  // The deck builder's builds are skill templates (type 0).
  if (FrameId menu = FrameCreate(frame, 0x100, DECK_CHILD_TEMPLATES, TemplatesStorageMenuProc, 0, nullptr))
    FrameSendMessage(menu, TEMPLATES_MENU_MSG_TYPE, Ptr(0), nullptr);
  FrameCreate(frame, 0x300, DECK_CHILD_HINT, UiCtlHintProc, 0, nullptr);
  if (FrameId text = FrameCreate(frame, 0x100, DECK_CHILD_TEXT, CtlTextProc, 0, nullptr)) {
    CtlTextSetColor(text, &kTextColor);
    FrameSendMessage(text, 75, Ptr(16), nullptr);
    FrameSetTextStyle(text, 8);
    CtlTextSetCodedText(text, TextEncode(TEXT_PROFESSION_LABEL));
  }
  FrameCreate(frame, 0x100, DECK_CHILD_ROSTER, GmPosseRosterProc, 0, nullptr);
  FrameCreate(frame, 0x100, DECK_CHILD_SKILLS, GmDeckSkillPanelProc, 0, nullptr);
  // If the window was destroyed while its children were created, rec is gone and nothing below may
  // run.
  if (!FrameIsValid(frame))
    return;
  // A chapter-5 map shows the skill panel alone.
  if (Chapter5())
    for (int32_t code : {DECK_CHILD_ATTRIB, DECK_CHILD_PROFESSION, DECK_CHILD_TEMPLATES, DECK_CHILD_HINT,
                         DECK_CHILD_TEXT, DECK_CHILD_ROSTER})
      if (FrameId child = FrameGetChild(frame, code))
        FrameShow(child, false);
  // Registered before SetAgent broadcasts, so a listener that answers the broadcast with a
  // DECK_UI_QUERY reaches the window.
  for (uint32_t msg : {(uint32_t)UI_SECONDARY_BITS, (uint32_t)UI_PROFESSIONS, (uint32_t)DECK_UI_QUERY})
    FrameRegisterMessage(frame, msg);
  FrameSetMouseFlags(frame, 8, 0);
  FrameId  roster = FrameGetChild(frame, DECK_CHILD_ROSTER);
  uint32_t asked  = (uint32_t)create->createParam;
  // The roster may answer with a notification that already runs SetAgent; the call further down
  // then finds the same agent and returns.
  if (roster && asked)
    FrameSendMessage(roster, POSSE_MSG_SELECT, Ptr(asked), nullptr);
  uint32_t agent = 0;
  if (roster)
    FrameSendMessage(roster, POSSE_MSG_GET_SELECTED, nullptr, &agent);
  if (!agent)
    agent = asked ? asked : CharCliAgentGetControlled();
  SetAgent(rec, agent);
  if (!FrameIsValid(frame))
    return;
  // The flag is cleared only when the attribute panel is visible, so opening the window on a
  // chapter-5 map leaves it as it was.
  if (FrameId attrib = FrameGetChild(frame, DECK_CHILD_ATTRIB); attrib && FrameIsShown(attrib))
    PrefSetFlag(DECK_PREF_ATTRIB_SEEN, 0);
}

// Lays the children out from the top down. y runs up, so m.y1 is the upper edge of the free space
// and sinks with each placed row; the skill panel gets what remains.
void WndArrange(FrameId frame, const FrameArrangeRecord* a) {
  MathRect m = {0, 0, a->clientWidth, a->clientHeight};
  // The roster and the hint at the top, 3 units apart.
  FrameId roster = FrameGetChild(frame, DECK_CHILD_ROSTER), hint = FrameGetChild(frame, DECK_CHILD_HINT);
  const bool rosterShown = roster && FrameIsShown(roster), hintShown = hint && FrameIsShown(hint);
  if (rosterShown)
    FrameMarginsPlace(roster, TOP | FILL_H | MARGINS_CONSUME_V, &m, nullptr);
  // The lower bound keeps the rectangle from turning inside out when the window is too low: y1
  // stops at y0.
  if (rosterShown && hintShown)
    m.y1 = m.y1 - 3 > m.y0 ? m.y1 - 3 : m.y0;
  if (hintShown)
    FrameMarginsPlace(hint, TOP | FILL_H | MARGINS_CONSUME_V, &m, nullptr);
  // The row of the template menu, the label and the profession list.
  FrameId menu = FrameGetChild(frame, DECK_CHILD_TEMPLATES), text = FrameGetChild(frame, DECK_CHILD_TEXT),
          list = FrameGetChild(frame, DECK_CHILD_PROFESSION);
  // The list stands for the whole row. Chapter-5 maps hide menu, label and list together, and the
  // row then takes no height.
  if (list && FrameIsShown(list)) {
    FramePoint ms = {0, 0}, ts = {0, 0}, ls = {0, 0};
    if (menu)
      FrameMeasureUnbounded(&ms, menu);
    if (text)
      FrameMeasureUnbounded(&ts, text);
    FrameMeasureUnbounded(&ls, list);
    // The tallest of the three sets the row and each is centred on its middle. Heights of 20, 14
    // and 24 under an upper edge of 300 give a middle of 288: the list spans 276 to 300, the menu
    // 278 to 298.
    const float rowHeight = ms.y > ts.y ? (ms.y > ls.y ? ms.y : ls.y) : (ts.y > ls.y ? ts.y : ls.y);
    const float middle    = m.y1 - rowHeight / 2;
    float       x         = m.x0 + 1;
    if (menu) {
      FrameSetRectOrigin(menu, FramePoint{x, middle - ms.y / 2}, FramePoint{ms.x, ms.y});
      x += ms.x + 10;
    }
    if (text) {
      FrameSetRectOrigin(text, FramePoint{x, middle - ts.y / 2}, FramePoint{ts.x, ts.y});
      x += ts.x + 5;
    }
    // The list takes the width left over. In 400 units, with a menu of 90 and a label of 60, x
    // goes from 1 to 101 to 166 and the list gets 234. The tiny floor keeps the width above zero
    // in a narrow window.
    const float width = m.x1 - x > 0.000001f ? m.x1 - x : 0.000001f;
    FrameSetRectOrigin(list, FramePoint{x, middle - ls.y / 2}, FramePoint{width, ls.y});
    m.y1 = m.y1 - rowHeight > m.y0 ? m.y1 - rowHeight : m.y0;
  }
  // A hidden or missing attribute panel takes neither height nor the 6-unit gap.
  if (FrameId attrib = FrameGetChild(frame, DECK_CHILD_ATTRIB); attrib && FrameIsShown(attrib)) {
    FrameMarginsPlace(attrib, TOP | FILL_H | MARGINS_CONSUME_V, &m, nullptr);
    m.y1 = m.y1 - 6 > m.y0 ? m.y1 - 6 : m.y0;
  }
  if (FrameId skills = FrameGetChild(frame, DECK_CHILD_SKILLS))
    FrameMarginsPlace(skills, FILL_H | FILL_V, &m, nullptr);
}

}  // namespace

// Create and destroy are handled before the record is fetched, since they make and free it; the
// second switch can then rely on rec.
int GmDeckBuilderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      WndCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return 1;
    case FRAME_MSG_DESTROY: {
      // The skill bar asks the window again while it hears this.
      uint32_t none = 0;
      // The order matters: the agent is zeroed before the broadcast and the record freed after it,
      // because a query during the broadcast still reads rec->agent.
      if (WndRec* rec = Rec<WndRec>(hdr))
        rec->agent = 0;
      FrameBroadcastMessage(DECK_UI_AGENT, &none, nullptr);
      FreeRec<WndRec>(hdr);
      return 1;
    }
    default:
      break;
  }
  WndRec* rec = Rec<WndRec>(hdr);
  if (!rec)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_DRAG_OVER: {
      // A skill dragged off a bar (not off a list) over the window is
      // removed from the bar when dropped in an outpost.
      FrameDragMsg* d = static_cast<FrameDragMsg*>(data);
      // When a condition fails, d->result is left as it came, and the message still counts as
      // handled.
      if (d && d->userValue == DRAG_RECORD_KIND && d->data &&
          static_cast<const GmSkDragData*>(d->data)->kind != DRAG_RECORD_KIND && Outpost())
        d->result = DROP_ANSWER_OUTPOST;
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (!note)
        return 1;
      // The choice goes to the character client and nothing is redrawn here; the list is rebuilt
      // when UI_PROFESSIONS or UI_SECONDARY_BITS names this agent.
      if (note->childCode == DECK_CHILD_PROFESSION && note->notifyId == CTL_DROPLIST_NOTIFY_SELECTED) {
        FrameId list = FrameGetChild(frame, DECK_CHILD_PROFESSION);
        if (rec->agent && list)
          CharCliSetSecondaryProfession(rec->agent, CtlDropListGetItemData(list, note->value));
      } else if (note->childCode == DECK_CHILD_ROSTER && note->notifyId == POSSE_NOTIFY_SELECTED) {
        SetAgent(rec, note->value);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE:
      WndArrange(frame, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case UI_SECONDARY_BITS:
    case UI_PROFESSIONS:
      if (data && *static_cast<const uint32_t*>(data) == rec->agent)
        RebuildProfessions(rec);
      return 1;
    case DECK_UI_QUERY:
      // A window being destroyed shows no agent.
      if (result)
        *static_cast<uint32_t*>(result) = FrameIsDestroying(frame) ? 0 : rec->agent;
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The attribute panel: the agent's attribute list under a header with its
// points, open by preference flag 11.

namespace {

// agent 0 means none; the header then shows TEXT_NONE in place of the points.
struct AttribRec {
  FrameId  frame;
  uint32_t agent;
};

// The text holds the available points first and the total second. It is rebuilt on create, on a
// change of agent and when a points message names the agent.
void AttribHeader(AttribRec* rec) {
  FrameId header = FrameGetChild(rec->frame, DECK_ATTRIB_HEADER);
  if (!header)
    return;
  const wchar_t* coded = rec->agent ? TextEncodeF(TEXT_POINTS, TEXT_PARAM_NUM1, CharCliGetAttribPointsAvail(rec->agent),
                                                  TEXT_PARAM_NUM1 + 1, CharCliGetAttribPointsTotal(rec->agent), 0)
                                    : TextEncode(TEXT_NONE);
  FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_NAME, const_cast<wchar_t*>(coded), nullptr);
}

}  // namespace

// Opening and closing goes through DECK_PREF_ATTRIB_OPEN: a click on the header writes the flag,
// and the preference message then shows or hides the list. A change of the flag made elsewhere
// therefore has the same effect.
int GmDeckAttribPanelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      AttribRec* rec  = NewRec(hdr, AttribRec{frame, 0});
      // The list's creation flags and the header's open state both follow the stored preference,
      // so the two agree from the start.
      const bool open = PrefGetFlag(DECK_PREF_ATTRIB_OPEN) != 0;
      FrameCreate(frame, open ? 0x1300 : 0x1200, DECK_ATTRIB_LIST, AttribListProc, 0, nullptr);
      if (FrameId header = FrameCreate(frame, 0x300, DECK_ATTRIB_HEADER, UiCtlGroupHeaderProc, 0, nullptr))
        FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_OPEN, Ptr(open), nullptr);
      AttribHeader(rec);
      for (uint32_t msg : {(uint32_t)UI_ATTRIB_POINTS_A, (uint32_t)UI_ATTRIB_POINTS_B, (uint32_t)UI_MSG_PREF_FLAG})
        FrameRegisterMessage(frame, msg);
      return 1;
    }
    case FRAME_MSG_DESTROY:
      FreeRec<AttribRec>(hdr);
      return 1;
    default:
      break;
  }
  AttribRec* rec = Rec<AttribRec>(hdr);
  if (!rec)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case DECK_MSG_SET_AGENT:
      // Stored first, because AttribHeader reads it. data is the agent id itself, not a pointer to
      // it, and goes on to the list unchanged.
      rec->agent = (uint32_t)(uintptr_t)data;
      AttribHeader(rec);
      if (FrameId list = FrameGetChild(frame, DECK_ATTRIB_LIST))
        FrameSendMessage(list, ATTRIB_LIST_MSG_SET_AGENT, data, nullptr);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (note && note->childCode == DECK_ATTRIB_HEADER && note->notifyId == UI_GROUP_HEADER_NOTIFY_OPEN)
        PrefSetFlag(DECK_PREF_ATTRIB_OPEN, note->value ? 1 : 0);
      return 1;
    }
    case UI_ATTRIB_POINTS_A:
    case UI_ATTRIB_POINTS_B:
      // Here data points to the agent id, unlike in DECK_MSG_SET_AGENT.
      if (data && *static_cast<const uint32_t*>(data) == rec->agent)
        AttribHeader(rec);
      return 1;
    case UI_MSG_PREF_FLAG: {
      const uint32_t* w = static_cast<const uint32_t*>(data);
      // w[0] is the flag that changed and w[1] its new value; other flags are ignored.
      if (w && w[0] == DECK_PREF_ATTRIB_OPEN) {
        if (FrameId list = FrameGetChild(frame, DECK_ATTRIB_LIST))
          FrameShow(list, w[1] != 0);
        if (FrameId header = FrameGetChild(frame, DECK_ATTRIB_HEADER))
          FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_OPEN, Ptr(w[1] != 0), nullptr);
        // The panel's height depends on whether the list is shown, so it has to be measured again.
        FrameInvalidateSize(frame);
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      MathRect                  m = {0, 0, a->clientWidth, a->clientHeight};
      if (FrameId header = FrameGetChild(frame, DECK_ATTRIB_HEADER))
        FrameMarginsPlace(header, TOP | FILL_H | MARGINS_CONSUME_V, &m, nullptr);
      if (FrameId list = FrameGetChild(frame, DECK_ATTRIB_LIST); list && FrameIsShown(list))
        FrameMarginsPlace(list, FILL_H | FILL_V, &m, nullptr);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      FramePoint          h = {0, 0}, l = {0, 0};
      if (FrameId header = FrameGetChild(frame, DECK_ATTRIB_HEADER))
        FrameMeasure(&h, header, FramePoint{m->availWidth, m->availHeight});
      if (FrameId list = FrameGetChild(frame, DECK_ATTRIB_LIST); list && FrameIsShown(list))
        FrameMeasure(&l, list, FramePoint{m->availWidth, m->availHeight});
      // Takes the full width offered. A closed list counts 0: a header of 20 and a list of 150
      // give 170 when open and 20 when closed.
      m->size[0] = m->availWidth;
      m->size[1] = h.y + l.y;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The skill panel.

namespace {

// sealed.seed doubles as the switch: at 0 there is no sealed deck and Fill takes the character's
// own skills. The settings outlast a change of agent but count only while the controlled agent is
// shown.
struct PanelRec {
  FrameId    frame;
  uint32_t   agent;
  DeckSealed sealed;
  bool       filling;  // the list's own changes while filling are not the player's
};

FrameId PanelList(const PanelRec* rec) { return FrameGetChild(rec->frame, DECK_PANEL_LIST); }

// The preset of 1 makes a missing list, or one that leaves the result untouched, count as empty.
bool ListEmpty(const PanelRec* rec) {
  uint32_t empty = 1;
  if (FrameId list = PanelList(rec))
    FrameSendMessage(list, GM_SK_LIST_MSG_IS_EMPTY, nullptr, &empty);
  return empty != 0;
}

// Shows and hides the children by the view mode. An empty list is recognised by the existence of
// the empty-text child, so after a change to the list UpdateEmptyText has to run, not this alone.
// The toggle is shown in both modes.
void ApplyView(PanelRec* rec) {
  const FrameId  frame = rec->frame;
  const DeckView v     = DeckViewMode(PrefGetFlag(DECK_PREF_LIST_VIEW) != 0,
                                      FrameGetChild(frame, DECK_PANEL_EMPTY) != 0,
                                      FrameGetChild(frame, DECK_PANEL_LABEL) != 0);
  const struct {
    int32_t code;
    bool    shown;
  } children[] = {{DECK_PANEL_SLOTS, v.slots}, {DECK_PANEL_LABEL, v.label}, {DECK_PANEL_BAR, v.bar},
                  {DECK_PANEL_EMPTY, v.emptyText}, {DECK_PANEL_LIST, v.list}, {DECK_PANEL_TOGGLE, true}};
  for (const auto& c : children)
    if (FrameId child = FrameGetChild(frame, c.code))
      FrameShow(child, c.shown);
  FrameInvalidateLayout(frame);
}

// The empty-list text exists exactly while the list is empty.
void UpdateEmptyText(PanelRec* rec) {
  const FrameId frame = rec->frame;
  FrameId       text  = FrameGetChild(frame, DECK_PANEL_EMPTY);
  const bool    empty = ListEmpty(rec);
  // Acts only when the list's state and the child disagree, so repeated calls don't create a
  // second text.
  if (empty && !text) {
    if ((text = FrameCreate(frame, 0x24100, DECK_PANEL_EMPTY, CtlTextProc, 0, nullptr)) != 0) {
      FrameSubclass(text, UiCtlTipProc, 0);
      FrameSetLayer(text, 1);
      CtlTextSetCodedText(text, TextEncode(TEXT_EMPTY_LIST));
    }
  } else if (!empty && text) {
    FrameDestroy(text);
  }
  // Comes last, because it reads whether the text child exists.
  ApplyView(rec);
}

// Lists the id as given; the caller has already put in the companion where one applies.
void AddSkill(PanelRec* rec, uint32_t skill) {
  FrameId list = PanelList(rec);
  if (!list)
    return;
  const GmSkEntryParam entry = {skill, 0};
  FrameSendMessage(list, GM_SK_LIST_MSG_ADD, const_cast<GmSkEntryParam*>(&entry), nullptr);
}

// Remembers the selected skill for the agent. While filling it does nothing: a selection change
// caused by clearing the list could otherwise replace a remembered 152 with 0, and Fill would have
// nothing to restore.
void SaveState(PanelRec* rec) {
  if (rec->filling)
    return;
  FrameId   list = PanelList(rec);
  uint32_t* word = MemoryWord(rec->agent);
  if (!list || !word)
    return;
  // Without a selection the preset 0 is stored, which Fill reads as nothing to restore.
  GmSkEntryParam selection = {0, 0};
  FrameSendMessage(list, GM_SK_LIST_MSG_SELECTION, nullptr, &selection);
  *word = selection.skill;
}

// Rebuilds the list: clear it, describe the source for the agent, let DeckFillSkills choose, add
// the result and restore the remembered selection. The order of the tests sets the precedence: a
// chapter-5 map comes before a sealed deck, and a sealed deck before the character's own skills.
void Fill(PanelRec* rec) {
  FrameId list = PanelList(rec);
  if (!list)
    return;
  rec->filling = true;
  FrameSendMessage(list, GM_SK_LIST_MSG_CLEAR, nullptr, nullptr);
  rec->filling         = false;
  const uint32_t agent = rec->agent;
  DeckFillInput  in    = {};
  in.substitute        = SubstituteOnMap();
  // The bar and the arrays below back the pointers in the input, so they must live until
  // DeckFillSkills returns.
  uint32_t              bar[8] = {};
  CArray<uint32_t>      deck, skills, copies;
  const CArray<uint32_t>* unlocked = nullptr;
  const bool            controlled = agent && agent == CharCliAgentGetControlled();
  const bool            hero       = agent && !controlled && IsActiveHero(agent);
  if (agent) {
    in.primary   = CharCliGetPrimaryProfession(agent);
    in.secondary = CharCliGetSecondaryProfession(agent);
  }
  if (!agent) {
    in.source = DECK_SOURCE_NONE;
  } else if (Chapter5()) {
    in.source = DECK_SOURCE_BAR;
    // Slots are read in order 0 to 7 and DeckFillSkills walks them backwards. A slot left at 0 is
    // empty and gets skipped.
    for (uint32_t slot = 0; slot < 8; ++slot) {
      uint32_t copy = 0;
      CharCliGetHotKeySkill(agent, slot, &bar[slot], &copy);
    }
    in.bar = bar;
  } else if (controlled && rec->sealed.seed) {
    in.source = DECK_SOURCE_SEALED;
    // Room for 3433 entries. The count handed on is capped at this size, even if the generator
    // answers a larger number.
    deck.SetCount(DECK_SKILL_IDS);
    const unsigned n = ConstSealedDeckGenerate(deck.Ptr(), deck.Count(), rec->sealed.seed, rec->sealed.count,
                                               CONST_SEALED_ALL_PROFESSIONS, false);
    in.deck           = deck.Ptr();
    in.deckCount      = n < deck.Count() ? n : deck.Count();
    in.allProfessions = rec->sealed.allProfessions != 0;
  } else if (controlled) {
    in.source = DECK_SOURCE_CHARACTER;
    // skills and copies grow together, so copies[i] belongs to skills[i]; a skill with a count of
    // 3 is listed three times.
    uint32_t index = 0, skill = 0, count = 0;
    while (CharCliSkillEnum(&index, &skill, &count)) {
      skills.Add(skill);
      copies.Add(count);
    }
    in.skills     = skills.Ptr();
    in.copies     = copies.Ptr();
    in.skillCount = skills.Count();
  } else if (hero) {
    in.source = DECK_SOURCE_HERO;
    AccountCliGetUnlockedSkills(&unlocked);
    // Until the account client has them, the list stays empty (0x100000C2
    // refills it).
    if (!unlocked || !unlocked->Count())
      LogMsg(1, "Deck builder: the account's unlocked skills are not in yet");
    // The bits are borrowed from the account client, not copied. Null makes DeckFillSkills list
    // nothing.
    in.unlocked      = unlocked ? unlocked->Ptr() : nullptr;
    in.unlockedWords = unlocked ? unlocked->Count() : 0;
  } else {
    in.source = DECK_SOURCE_OTHER;
    LogMsg(2, "Deck builder: agent %u is neither the controlled agent nor an active hero; no skills", agent);
  }
  CArray<uint32_t> listed;
  DeckFillSkills(in, Lookup, &listed);
  // Raised again for the adds and for the restored selection, so that neither is saved as the
  // player's choice.
  rec->filling = true;
  for (uint32_t skill : listed)
    AddSkill(rec, skill);
  // Must follow the adds, because it asks the list whether it is empty.
  UpdateEmptyText(rec);
  if (uint32_t* word = MemoryWord(agent); word && *word) {
    const GmSkEntryParam selection = {*word, 0};
    FrameSendMessage(list, GM_SK_LIST_MSG_SELECT, const_cast<GmSkEntryParam*>(&selection), nullptr);
  }
  rec->filling = false;
}

// The label exists only on a game map, and its existence is what DeckViewMode gets as labelExists.
// A call that creates or destroys it therefore needs an ApplyView afterwards.
void PanelLabel(PanelRec* rec) {
  const FrameId frame = rec->frame;
  FrameId       label = FrameGetChild(frame, DECK_PANEL_LABEL);
  if (GameMap() && !label) {
    if ((label = FrameCreate(frame, 0x24100, DECK_PANEL_LABEL, UiCtlTextShyProc, 0, nullptr)) != 0) {
      FrameSubclass(label, UiCtlTipProc, 0);
      FrameSetLayer(label, 1);
      // The label is given the bar's child code to watch; PanelArrange lays both over the same
      // rectangle.
      FrameSendMessage(label, UI_TEXT_SHY_MSG_SET_WATCHED, Ptr(DECK_PANEL_BAR), nullptr);
      CtlTextSetCodedText(label, TextEncode(Chapter5() ? TEXT_LABEL_CH5 : TEXT_LABEL));
    }
  } else if (!GameMap() && label) {
    FrameDestroy(label);
  }
}

// The order matters: the old agent's selection is saved while rec->agent still names that agent,
// then the children learn the new one, and Fill comes last.
void PanelSetAgent(PanelRec* rec, uint32_t agent) {
  if (agent == rec->agent)
    return;
  SaveState(rec);
  rec->agent          = agent;
  const FrameId frame = rec->frame;
  // The slot rows are a page inside the view, so the view is asked for its page and the message
  // goes there.
  if (FrameId view = FrameGetChild(frame, DECK_PANEL_SLOTS)) {
    FrameId page = 0;
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    if (page)
      FrameSendMessage(page, DECK_MSG_SET_AGENT, Ptr(agent), nullptr);
  }
  // The bar takes a pointer to the agent id, while the page and the list take the id itself as the
  // data.
  if (FrameId bar = FrameGetChild(frame, DECK_PANEL_BAR))
    FrameSendMessage(bar, GM_SKBAR_MSG_AGENT, &rec->agent, nullptr);
  if (FrameId list = PanelList(rec)) {
    FrameSendMessage(list, GM_SK_LIST_MSG_SET_USER, Ptr(agent), nullptr);
    CArray<wchar_t> name;
    AgentName(agent, &name);
    FrameSendMessage(list, GM_SK_LIST_MSG_SET_CAPTION,
                     const_cast<wchar_t*>(TextEncodeF(TEXT_LIST_CAPTION, TEXT_PARAM_SEG1, name.Ptr(), 0)), nullptr);
  }
  Fill(rec);
}

// Creates the children, reads the sealed-deck settings and fills the list while there is no agent
// yet. The window sends the agent later with DECK_MSG_SET_AGENT.
void PanelCreate(const FrameMsgHdr* hdr) {
  const FrameId frame = hdr->frameId;
  PanelRec*     rec   = NewRec(hdr, PanelRec{frame, 0, {}, false});
  if (FrameId toggle = FrameCreate(frame, 0x100, DECK_PANEL_TOGGLE, GmDeckViewToggleProc, 0, nullptr)) {
    FrameSetLayer(toggle, 1);
    // Checked means the slot descriptions are shown, the opposite of the list-view flag.
    FrameSendMessage(toggle, CTL_BTN_MSG_SET_CHECKED, Ptr(PrefGetFlag(DECK_PREF_LIST_VIEW) == 0), nullptr);
  }
  const CtlViewChildParam page = {0x300, GmDeckSkillSlotsProc, 0};
  FrameCreate(frame, 0x20000, DECK_PANEL_SLOTS, UiCtlViewProc, reinterpret_cast<uintptr_t>(&page), nullptr);
  FrameCreate(frame, 0x11100, DECK_PANEL_BAR, GmSkillBarProc, 0, nullptr);
  if (FrameId list = FrameCreate(frame, 0x1100, DECK_PANEL_LIST, GmCtlSkListProc, 0, nullptr))
    FrameSendMessage(list, GM_SK_LIST_MSG_SET_PREF_TYPE, Ptr(1), nullptr);
  if (!FrameIsValid(frame))
    return;
  // Only a sealed-deck mission loads the stored settings. Elsewhere the record keeps its zeros,
  // and a seed of 0 leaves sealed mode off.
  if (ConstSealedDeckIsMission(MissionCliGetMissionId())) {
    rec->sealed.seed  = PrefGetValue(DECK_PREF_SEALED_SEED);
    rec->sealed.count = PrefGetValue(DECK_PREF_SEALED_COUNT);
    for (uint32_t i = 0; i < DECK_SEALED_OPTIONS; ++i)
      rec->sealed.options[i] = PrefGetFlag(DECK_PREF_SEALED_C0 + i);
  }
  if (rec->sealed.seed)
    CommCliPostCoded(COMM_CHANNEL_SYSTEM, TextEncode(TEXT_SEALED_POSTED));
  // With agent 0 this lists no skills and creates the empty text.
  Fill(rec);
  PanelLabel(rec);
  // Needed although Fill has applied the view already: the label did not exist then.
  ApplyView(rec);
  // Registered last, so these messages start once the list and the settings are in place.
  for (uint32_t msg : {(uint32_t)UI_PROFESSIONS, (uint32_t)UI_SKILL_ADDED, (uint32_t)UI_SKILL_BAR,
                       (uint32_t)UI_SKILL_BITS, (uint32_t)UI_SKILL_REMOVED, (uint32_t)UI_UNLOCKED_SKILL,
                       (uint32_t)UI_UNLOCKED_SKILLS, (uint32_t)UI_MSG_PREF_FLAG, (uint32_t)DECK_UI_NEW_SEALED,
                       (uint32_t)DECK_UI_SEALED})
    FrameRegisterMessage(frame, msg);
}

void PanelOnNotify(PanelRec* rec, const FrameNotifyRecord* note) {
  if (note->childCode == DECK_PANEL_TOGGLE && note->notifyId == CTL_BTN_NOTIFY_CLICK) {
    // Flips the flag and leaves the view alone; the switch happens in PanelOnUi when
    // UI_MSG_PREF_FLAG arrives.
    PrefSetFlag(DECK_PREF_LIST_VIEW, PrefGetFlag(DECK_PREF_LIST_VIEW) ? 0 : 1);
    return;
  }
  if (note->childCode != DECK_PANEL_LIST)
    return;
  switch (note->notifyId) {
    case 3:
    case GM_SK_LIST_NOTIFY_SELECTION:
      // Saving at each change means that destroy needs no save of its own.
      SaveState(rec);
      break;
    // note->data is where the list wants the size. It is passed on as the bar's result pointer, so
    // the bar writes the answer directly.
    case GM_SK_LIST_NOTIFY_DRAG_SIZE:
      // The bar's icon size is the dragged skill's size.
      if (note->data)
        if (FrameId bar = FrameGetChild(rec->frame, DECK_PANEL_BAR))
          FrameSendMessage(bar, GM_SKBAR_MSG_ICON_SIZE, nullptr, note->data);
      break;
    case GM_SK_LIST_NOTIFY_MAY_DRAG:
      // Skills may be dragged off the list in an outpost; elsewhere the list's preset answer
      // stands.
      if (note->data && Outpost())
        *static_cast<uint32_t*>(note->data) = 1;
      break;
    default:
      break;
  }
}

// Handles the registered messages. The panel hears those about other agents as well, so most cases
// first test that the shown agent is meant.
void PanelOnUi(PanelRec* rec, uint32_t msgId, const void* data) {
  const uint32_t* w          = static_cast<const uint32_t*>(data);
  const uint32_t  agent      = rec->agent;
  const bool      controlled = agent && agent == CharCliAgentGetControlled();
  switch (msgId) {
    case UI_SKILL_ADDED:
    case UI_UNLOCKED_SKILL: {
      // A gained skill concerns the controlled agent and an account unlock an active hero,
      // matching the sources Fill uses for the two.
      if (!w || !(msgId == UI_SKILL_ADDED ? controlled : IsActiveHero(agent)))
        return;
      DeckSkillRow row;
      if (w[0] >= DECK_SKILL_IDS || !Lookup(w[0], &row))
        return;
      AddSkill(rec, DeckSubstitute(w[0], row, SubstituteOnMap()));
      UpdateEmptyText(rec);
      return;
    }
    case UI_SKILL_REMOVED:
      if (w && controlled) {
        if (FrameId list = PanelList(rec))
          FrameSendMessage(list, GM_SK_LIST_MSG_REMOVE, Ptr(w[0]), nullptr);
        UpdateEmptyText(rec);
      }
      return;
    // A hero's skills are filtered by primary and secondary profession, so a change needs a full
    // refill.
    case UI_PROFESSIONS:
      if (w && w[0] == agent && IsActiveHero(agent))
        Fill(rec);
      return;
    // On chapter-5 maps the list mirrors the bar and has to follow it; on other maps it does not
    // depend on the bar.
    case UI_SKILL_BAR:
      if (w && w[0] == agent && Chapter5())
        Fill(rec);
      return;
    case UI_SKILL_BITS:
      if (controlled)
        Fill(rec);
      return;
    case UI_UNLOCKED_SKILLS:
      if (IsActiveHero(agent))
        Fill(rec);
      return;
    case DECK_UI_NEW_SEALED:
      if (w) {
        // Only seed, count and options are replaced; allProfessions keeps its earlier value.
        DeckSealedNew(&rec->sealed, w[0]);
        Fill(rec);
      }
      return;
    case DECK_UI_SEALED: {
      const GmSkDeckChoice* c = static_cast<const GmSkDeckChoice*>(data);
      if (!c)
        return;
      // The settings are taken over as a whole before the refill. A seed of 0 turns sealed mode
      // off, and the controlled agent's list returns to the character's skills.
      rec->sealed.seed  = c->value34;
      rec->sealed.count = c->value35;
      for (uint32_t i = 0; i < DECK_SEALED_OPTIONS; ++i)
        rec->sealed.options[i] = c->flags[i];
      rec->sealed.allProfessions = c->choice;
      Fill(rec);
      return;
    }
    case UI_MSG_PREF_FLAG:
      if (w && w[0] == DECK_PREF_LIST_VIEW) {
        // Set here and not on the click, so the toggle follows the flag whoever changed it.
        if (FrameId toggle = FrameGetChild(rec->frame, DECK_PANEL_TOGGLE))
          FrameSendMessage(toggle, CTL_BTN_MSG_SET_CHECKED, Ptr(w[1] == 0), nullptr);
        ApplyView(rec);
        FrameInvalidateSize(rec->frame);
      }
      return;
    default:
      return;
  }
}

// m is the space still free, with y0 its lower and y1 its upper edge. The layout reads the same
// preference as ApplyView, so the shown children are the ones placed.
void PanelArrange(const PanelRec* rec, const FrameArrangeRecord* a) {
  const FrameId frame = rec->frame;
  MathRect      m     = {0, 0, a->clientWidth, a->clientHeight};
  FrameId       toggle = FrameGetChild(frame, DECK_PANEL_TOGGLE);
  if (PrefGetFlag(DECK_PREF_LIST_VIEW)) {
    // The bar (under its label) at the bottom, the toggle centred above it,
    // the list or the empty text above with a 2-unit gap.
    FrameId bar = FrameGetChild(frame, DECK_PANEL_BAR);
    if (bar) {
      FramePoint size = {0, 0};
      FrameMeasure(&size, bar, FramePoint{m.x1 - m.x0, m.y1 - m.y0});
      FrameSetRectOrigin(bar, FramePoint{m.x0, m.y0}, FramePoint{m.x1 - m.x0, size.y});
      if (FrameId label = FrameGetChild(frame, DECK_PANEL_LABEL))
        FrameSetRectOrigin(label, FramePoint{m.x0, m.y0}, FramePoint{m.x1 - m.x0, size.y});
      // A bar of 48 in a panel 400 high raises y0 to 48 and leaves 352 for the toggle, the gap and
      // the list. A bar higher than the panel stops at y1.
      m.y0 = m.y0 + size.y < m.y1 ? m.y0 + size.y : m.y1;
    }
    if (toggle)
      FrameMarginsPlace(toggle, BOTTOM | MARGINS_CENTER | MARGINS_CONSUME_V, &m, nullptr);
    m.y0 = m.y0 + 2 < m.y1 ? m.y0 + 2 : m.y1;
    // Both get the same rectangle, since DeckViewMode shows one or the other.
    for (int32_t code : {DECK_PANEL_LIST, DECK_PANEL_EMPTY})
      if (FrameId child = FrameGetChild(frame, code))
        FrameMarginsPlace(child, FILL_H | FILL_V, &m, nullptr);
  } else {
    if (toggle)
      FrameMarginsPlace(toggle, TOP | MARGINS_CENTER | MARGINS_CONSUME_V, &m, nullptr);
    // Keeps 4 units between the toggle and the slot view, without letting y1 sink below y0.
    m.y1 = m.y1 - 4 > m.y0 ? m.y1 - 4 : m.y0;
    if (FrameId view = FrameGetChild(frame, DECK_PANEL_SLOTS))
      FrameMarginsPlace(view, FILL_H | FILL_V, &m, nullptr);
  }
}

}  // namespace

// The class is tested before sending, because another class may give the same message number a
// different meaning. True means the settings were copied to out; a null out gives false.
bool GmDeckSkillPanelGetSealed(FrameId panel, DeckSealed* out) {
  if (!panel || !FrameIsValid(panel) || !FrameHasClass(panel, GmDeckSkillPanelProc))
    return false;
  return FrameSendMessage(panel, DECK_PANEL_MSG_GET_SEALED, out, nullptr) != 0;
}

int GmDeckSkillPanelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      PanelCreate(hdr);
      return 1;
    case FRAME_MSG_DESTROY:
      FreeRec<PanelRec>(hdr);
      return 1;
    default:
      break;
  }
  PanelRec* rec = Rec<PanelRec>(hdr);
  if (!rec)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case DECK_MSG_SET_AGENT:
      PanelSetAgent(rec, (uint32_t)(uintptr_t)data);
      return 1;
    case DECK_PANEL_MSG_GET_SEALED:
      if (!data)
        return 0;
      *static_cast<DeckSealed*>(data) = rec->sealed;
      return 1;
    case FRAME_MSG_CHILD_NOTIFY:
      if (data)
        PanelOnNotify(rec, static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case FRAME_MSG_ARRANGE:
      PanelArrange(rec, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    default:
      // The messages registered in PanelCreate arrive here. They count as handled even when
      // PanelOnUi ignores them; lower ids go on to the next procedure.
      if (hdr->msgId >= 0x10000000) {
        PanelOnUi(rec, hdr->msgId, data);
        return 1;
      }
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The slot descriptions: eight rows of the bar's skill image and its text.

namespace {

// With agent 0 the eight rows read as empty slots.
struct SlotsRec {
  FrameId  frame;
  uint32_t agent;
};

// A coded text between two literal markup tags.
const wchar_t* Wrapped(const wchar_t* open, const wchar_t* coded, const wchar_t* close) {
  // The tags go in as literal strings around a text that stays coded, so the control receives one
  // coded text with the markup in it.
  const wchar_t* opened = TextConcatCoded(TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, open, 0), coded);
  return TextConcatF(opened, TEXT_LITERAL, TEXT_PARAM_STR1, close, 0);
}

// Rewrites the eight rows from the bar. Slot s uses image child s and text child DECK_SLOT_TEXT0 +
// s. An empty slot has both set as well, so nothing of the former agent remains.
void SlotsFill(SlotsRec* rec) {
  const uint32_t agent = rec->agent;
  for (uint32_t slot = 8; slot-- > 0;) {
    uint32_t skill = 0, copy = 0;
    if (agent)
      CharCliGetHotKeySkill(agent, slot, &skill, &copy);
    if (FrameId image = FrameGetChild(rec->frame, (int32_t)slot)) {
      FrameSendMessage(image, GM_SKILL_IMAGE_MSG_AGENT, Ptr(agent), nullptr);
      FrameSendMessage(image, GM_SKILL_IMAGE_MSG_SKILL, Ptr(skill), nullptr);
    }
    FrameId text = FrameGetChild(rec->frame, DECK_SLOT_TEXT0 + (int32_t)slot);
    if (!text)
      continue;
    const ConstSkill* row = skill ? ConstSkillFind(skill) : nullptr;
    CArray<wchar_t>   inner;
    if (row) {
      CArray<wchar_t> name, description;
      TextEncodeTo(&name, row->name);
      const wchar_t* named = Wrapped(L"<c=@Label>", name.Ptr(), L"</c>");
      CArray<wchar_t> wrapped;
      // Copied before the next text calls, so the name does not depend on the storage behind the
      // returned pointer.
      wrapped.SetCount((uint32_t)wcslen(named) + 1);
      wcscpy(wrapped.Ptr(), named);
      const wchar_t* described = agent ? GmSkDescribeFull(skill, GmSkGetAgentLevel(skill, agent))
                                       : GmSkDescribeShort(skill);
      // A null description becomes an empty string, so the name is still shown.
      description.SetCount((uint32_t)wcslen(described ? described : L"") + 1);
      wcscpy(description.Ptr(), described ? described : L"");
      const wchar_t* coded = TextEncodeF(TEXT_SLOT, TEXT_PARAM_SEG1, wrapped.Ptr(), TEXT_PARAM_SEG1 + 1,
                                         description.Ptr(), 0);
      inner.SetCount((uint32_t)wcslen(coded) + 1);
      wcscpy(inner.Ptr(), coded);
    } else {
      // A skill the table lacks is logged and its row reads like an empty slot; skill 0 is simply
      // empty and not logged.
      if (skill)
        LogMsg(2, "Deck builder: bar skill %u is not in the table", skill);
      TextEncodeTo(&inner, Chapter5() ? TEXT_SLOT_EMPTY_CH5 : TEXT_SLOT_EMPTY);
    }
    // The outer tag colours the row, while the inner tag around the name gives the name its own
    // colour.
    CtlTextMlSetCodedText(text, Wrapped(L"<c=#B0B0B0>", inner.Ptr(), L"</c>"));
  }
  // The rows' heights follow their texts, so new texts call for a new measure.
  FrameInvalidateSize(rec->frame);
}

}  // namespace

int GmDeckSkillSlotsProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      SlotsRec* rec = NewRec(hdr, SlotsRec{frame, 0});
      for (int32_t i = 0; i < 8; ++i)
        FrameCreate(frame, 0x300, i, GmCtlSkillImageProc, 0, nullptr);
      for (int32_t i = 0; i < 8; ++i)
        FrameCreate(frame, 0x300, DECK_SLOT_TEXT0 + i, CtlTextMlProc, 0, nullptr);
      // Runs after the children exist, because it writes into them; with no agent yet it puts the
      // empty-slot text in each row.
      SlotsFill(rec);
      for (uint32_t msg : {(uint32_t)UI_ATTRIB_RANKS, (uint32_t)UI_SKILL_BAR, (uint32_t)UI_TITLE,
                           (uint32_t)UI_MSG_PREF_FLAG})
        FrameRegisterMessage(frame, msg);
      return 1;
    }
    case FRAME_MSG_DESTROY:
      FreeRec<SlotsRec>(hdr);
      return 1;
    default:
      break;
  }
  SlotsRec* rec = Rec<SlotsRec>(hdr);
  if (!rec)
    return FrameCallNextProc(hdr, data, result);
  const uint32_t* w = static_cast<const uint32_t*>(data);
  switch (hdr->msgId) {
    case DECK_MSG_SET_AGENT:
      if ((uint32_t)(uintptr_t)data != rec->agent) {
        rec->agent = (uint32_t)(uintptr_t)data;
        SlotsFill(rec);
      }
      return 1;
    case UI_ATTRIB_RANKS:
    case UI_SKILL_BAR:
      if (w && w[0] == rec->agent)
        SlotsFill(rec);
      return 1;
    // Refills whatever the data says, unlike the two messages above, which must name the shown
    // agent.
    case UI_TITLE:
      SlotsFill(rec);
      return 1;
    case UI_MSG_PREF_FLAG:
      if (w && w[0] == DECK_PREF_CONCISE)
        SlotsFill(rec);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      // Goes to the list view by way of the preference: the panel hears the flag's message, hides
      // the view holding these rows and shows the list.
      if (note && note->childCode >= DECK_SLOT_TEXT0 && note->notifyId == 7 && note->value == 1)
        PrefSetFlag(DECK_PREF_LIST_VIEW, 1);
      return 1;
    }
    // Measure and arrange share the calculation, so for the same width the rows get the heights
    // that were asked for.
    case FRAME_MSG_ARRANGE:
    case FRAME_MSG_MEASURE: {
      // Eight rows a line apart: a square image of 3 lines + 4 at the left,
      // the text a quarter line beside it; each row as tall as the taller.
      const bool   arrange = hdr->msgId == FRAME_MSG_ARRANGE;
      const float  width   = arrange ? static_cast<const FrameArrangeRecord*>(data)->clientWidth
                                     : static_cast<FrameMeasureRecord*>(data)->availWidth;
      const float  line    = FrameGetFontHeight(frame);
      // With a line of 12 the image is 40 wide, the text starts at 43 and a width of 243 leaves it
      // 200. A frame narrower than that start gives the text width 0, not a negative one.
      const float  side    = 3 * line + 4;
      const float  textX   = side + line / 4;
      const float  textW   = width - textX > 0 ? width - textX : 0;
      float        heights[8], total = 0;
      for (int32_t i = 0; i < 8; ++i) {
        FramePoint size = {0, 0};
        if (FrameId text = FrameGetChild(frame, DECK_SLOT_TEXT0 + i))
          FrameMeasure(&size, text, FramePoint{textW, 100000});
        heights[i] = size.y > side ? size.y : side;
        // The first row adds no gap: eight rows of 40 with seven gaps of 12 make 404.
        total += heights[i] + (i ? line : 0);
      }
      if (!arrange) {
        FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
        m->size[0]            = width;
        m->size[1]            = total;
        return 1;
      }
      // Rows are set from the upper edge down. At a height of 404 slot 0's image spans 364 to 404
      // and the next row's upper edge is 352. An image keeps to the top of its row when the text
      // is taller.
      float top = static_cast<const FrameArrangeRecord*>(data)->clientHeight;
      for (int32_t i = 0; i < 8; ++i) {
        if (FrameId image = FrameGetChild(frame, i))
          FrameSetRectOrigin(image, FramePoint{0, top - side}, FramePoint{side, side});
        if (FrameId text = FrameGetChild(frame, DECK_SLOT_TEXT0 + i))
          FrameSetRectOrigin(text, FramePoint{textX, top - heights[i]}, FramePoint{textW, heights[i]});
        top -= heights[i] + line;
      }
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The view toggle: a button drawn from the class's four images.

namespace {
// One image list serves all toggles: class init loads it and class shutdown closes it.
HFrameImageList s_imageList;
}  // namespace

// A layer over UiCtlBtnProc, which it names as its base. It replaces size, insets and drawing, and
// leaves clicks and the checked state to the base.
int GmDeckViewToggleProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      FrameBaseQuery* q = static_cast<FrameBaseQuery*>(data);
      *q->baseProc      = UiCtlBtnProc;
      if (q->styles)
        *q->styles |= 0x18000;
      return 1;
    }
    case FRAME_MSG_CLASS_INIT: {
      // Loads the images once; cells of 64 by 16 cut from a 64 by 64 picture give the four images.
      if (!s_imageList) {
        wchar_t name[3];
        FileIdToName(DECK_ART_TOGGLE, name);
        s_imageList = FrameImageListCreateFromArt(0, 7, 0, GrDims{64, 16}, GrDims{64, 64}, name, 4);
      }
      return 0;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      if (s_imageList)
        HandleClose(s_imageList);
      // Lets a later class init load the images again and keeps the draw code off a closed handle.
      s_imageList = nullptr;
      return 0;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      m->size[0]            = 64;
      m->size[1]            = 12;
      return 1;
    }
    case FRAME_MSG_GET_INSETS:
      if (result)
        *static_cast<MathRect*>(result) = MathRect{0, 0, 0, 0};
      return 1;
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* request = static_cast<const FrameAddRectRecord*>(data);
      // A forced request goes on to the base procedure.
      if (request->force)
        break;
      // Without images nothing is drawn, but the request counts as handled, so it does not reach
      // the base button.
      if (!s_imageList)
        return 1;
      uint32_t checked = 0;
      FrameSendMessage(frame, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
      // Unchecked picks image 0 or 1 and checked 2 or 3, the higher of each pair under the mouse:
      // unchecked with the mouse over it is 3 - 0 - 2 = 1.
      const uint32_t image = 3 - (FrameIsMouseOver(frame) ? 0 : 1) - (checked ? 0 : 2);
      MathRect       r     = request->rect;
      // Lowers the bottom edge, so the image reaches 5 units below the requested rectangle: a
      // request 12 high is drawn 17 high.
      r.y0 -= 5;
      FrameAddImageListImage(frame, r, s_imageList, image, request->layer, request->outModel);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
