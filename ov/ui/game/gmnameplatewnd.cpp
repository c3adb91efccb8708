// The agent name plate's frame: an agent's or player's name beside its
// professions' text.
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avview.h"
#include "ov/char/charcli.h"
#include "ov/gadget/gadgetcli.h"
#include "ov/item/itemcli.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// Shows one agent or one player as two text controls side by side. GmAgentNamePlateProc keeps a
// Plate per frame, made on create and freed on destroy. Show picks the subject and fills both
// texts through RefreshName and RefreshProfessions; broadcasts about that subject run the same
// refreshes again, and Concerns filters out the other agents. The frozen flag holds back these
// refreshes but not the messages that set a text directly.
enum : uint32_t {
  PLATE_FROZEN   = 1,
  TEXT_STYLES    = 0x2300,
  TEXT_EFFECTS   = 16,
  ITEM_NAME_FLAGS = 255,
};

// Show sets agent or player and leaves the other 0; both are 0 until the first one is shown.
struct Plate {
  FrameId  frame;
  uint32_t agent, player, flags;
};

Plate* PlateOf(const FrameMsgHdr* hdr) { return reinterpret_cast<Plate*>(*hdr->param); }

// A child that was not created is skipped, which lets the callers ignore the no-name style. Null
// text becomes the encoded empty text.
void SetText(const Plate* p, int32_t child, const wchar_t* coded) {
  if (const FrameId text = FrameGetChild(p->frame, child))
    CtlTextMlSetCodedText(text, coded ? coded : TextEncode(1));
}

// A player counts as a character without asking the agent view, and so does any subject when the
// plate has the character style. The kind is looked up only when neither applies.
bool IsCharacter(const Plate* p) {
  return p->player || FrameTestStyles(p->frame, NAME_PLATE_STYLE_CHARACTER) ||
         (p->agent && AvGetKind(p->agent) == AV_KIND_CHAR);
}

// Looks the name up with the client that knows this kind of subject. A null or empty answer leaves
// the current text standing, so during a refresh the old name stays until a new one is known.
void RefreshName(const Plate* p) {
  if (p->flags & PLATE_FROZEN)
    return;
  const wchar_t* name = nullptr;
  if (p->player)
    name = CharCliGetPlayerName(p->player);
  else if (!p->agent)
    return;
  else if (IsCharacter(p))
    name = CharCliGetCharacterName(p->agent);
  else if (AvGetKind(p->agent) == AV_KIND_GADGET)
    name = GadgetCliGetName(p->agent);
  else if (AvGetKind(p->agent) == AV_KIND_ITEM) {
    // An item agent without an item yields no name and keeps the present text.
    const uint32_t item = AvGetItemAgentItem(p->agent);
    name                = item ? ItemCliComposeName(item, ITEM_NAME_FLAGS, 0) : nullptr;
  }
  if (name && *name)
    SetText(p, NAME_PLATE_CHILD_NAME, name);
}

void RefreshProfessions(const Plate* p) {
  if (p->flags & PLATE_FROZEN)
    return;
  // Professions are kept by agent, so a player is first turned into its agent. This is asked again
  // on each refresh because the plate stores just the player.
  const uint32_t agent = p->player ? CharCliGetPlayerAgent(p->player) : p->agent;
  if (agent && IsCharacter(p))
    SetText(p, NAME_PLATE_CHILD_PROFESSION,
            GmAgentProfessionText(agent, !FrameTestStyles(p->frame, NAME_PLATE_STYLE_NO_LEVEL)));
  else
    SetText(p, NAME_PLATE_CHILD_PROFESSION, TextEncode(1));
}

// Switches the plate to another subject. The flags are cleared first, since both refreshes return
// early on a frozen plate, and the texts are emptied because RefreshName would otherwise leave the
// previous subject's name when the new one has none.
void Show(Plate* p, uint32_t agent, uint32_t player) {
  p->agent = p->player = p->flags = 0;
  SetText(p, NAME_PLATE_CHILD_NAME, TextEncode(1));
  SetText(p, NAME_PLATE_CHILD_PROFESSION, TextEncode(1));
  p->agent  = agent;
  p->player = player;
  RefreshName(p);
  RefreshProfessions(p);
}

// The agent the payload of a followed UI message names.
bool Concerns(const Plate* p, const void* data) {
  if (!data)
    return false;
  const uint32_t agent = *static_cast<const uint32_t*>(data);
  // For a player the agent is resolved at the time of the message, in the same way as in
  // RefreshProfessions.
  const uint32_t shown = p->player ? CharCliGetPlayerAgent(p->player) : p->agent;
  // Agent 0 matches nothing, so a plate without a subject ignores the broadcasts.
  return agent && agent == shown;
}

// A missing control measures as 0 by 0.
FramePoint MeasureText(FrameId text, const FramePoint& available) {
  FramePoint size = {};
  if (text)
    FrameMeasure(&size, text, available);
  return size;
}

void OnCreate(const FrameMsgHdr* hdr) {
  Plate* p    = new Plate{hdr->frameId, 0, 0, 0};
  *hdr->param = reinterpret_cast<uintptr_t>(p);
  for (int32_t child : {NAME_PLATE_CHILD_NAME, NAME_PLATE_CHILD_PROFESSION}) {
    // With the no-name style the child is left out altogether, so later lookups of it return 0.
    if (child == (int32_t)NAME_PLATE_CHILD_NAME && (hdr->styles & NAME_PLATE_STYLE_NO_NAME))
      continue;
    if (const FrameId text = FrameCreate(hdr->frameId, TEXT_STYLES, child, CtlTextMlProc, 0, nullptr)) {
      FrameSendMessage(text, CTL_TEXTML_MSG_SET_EFFECTS, (void*)(uintptr_t)TEXT_EFFECTS, nullptr);
      // Takes the mouse flags off the text, so that it does not catch the mouse in place of the
      // plate.
      FrameSetMouseFlags(text, 0, ~0u);
    }
  }
  if (hdr->styles & NAME_PLATE_STYLE_HALF)
    FrameSetOpacity(hdr->frameId, 0.5f);
  // These are broadcasts, so the plate hears of all agents and has to filter them with Concerns.
  FrameRegisterMessage(hdr->frameId, AV_MSG_CHAR_CREATED);
  FrameRegisterMessage(hdr->frameId, AV_MSG_CHAR_LEVEL);
  FrameRegisterMessage(hdr->frameId, AV_MSG_CHAR_PROFESSIONS);
  if (!(hdr->styles & NAME_PLATE_STYLE_NO_NAME))
    FrameRegisterMessage(hdr->frameId, CHAR_UI_NPC_NAME);
}

}  // namespace

int GmAgentNamePlateProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr);
      return 0;
    case FRAME_MSG_DESTROY:
      FrameUnregisterMessage(hdr->frameId, AV_MSG_CHAR_CREATED);
      FrameUnregisterMessage(hdr->frameId, AV_MSG_CHAR_LEVEL);
      FrameUnregisterMessage(hdr->frameId, AV_MSG_CHAR_PROFESSIONS);
      FrameUnregisterMessage(hdr->frameId, CHAR_UI_NPC_NAME);
      delete PlateOf(hdr);
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  // Messages can arrive while no Plate is attached, before create or after destroy; they go on to
  // the next procedure.
  Plate* p = hdr->param ? PlateOf(hdr) : nullptr;
  if (!p)
    return FrameCallNextProc(hdr, data, result);
  const FrameId name = FrameGetChild(p->frame, NAME_PLATE_CHILD_NAME);
  const FrameId prof = FrameGetChild(p->frame, NAME_PLATE_CHILD_PROFESSION);
  switch (hdr->msgId) {
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a     = static_cast<const FrameArrangeRecord*>(data);
      const FramePoint          avail = {a->clientWidth, a->clientHeight};
      float                     x     = 0;
      // The profession text comes first and decides where the name begins: with a width of 40 and
      // a gap of 6 the name starts at 46. Without it the name starts at 0. Both are centred
      // vertically.
      if (prof) {
        const FramePoint s = MeasureText(prof, avail);
        FrameSetRectOrigin(prof, FramePoint{0, (a->clientHeight - s.y) / 2}, s);
        x = s.x + NAME_PLATE_GAP;
      }
      if (name) {
        const FramePoint s = MeasureText(name, avail);
        FrameSetRectOrigin(name, FramePoint{x, (a->clientHeight - s.y) / 2}, s);
      }
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* m     = static_cast<FrameMeasureRecord*>(data);
      const FramePoint    avail = {m->availWidth, m->availHeight};
      const FramePoint    a = MeasureText(prof, avail), b = MeasureText(name, avail);
      m->size[0] = a.x + NAME_PLATE_GAP + b.x;
      // The height is the larger of the two: 14 and 18 give 18.
      m->size[1] = a.y > b.y ? a.y : b.y;
      return 1;
    }
    case NAME_PLATE_MSG_AGENT:
      Show(p, (uint32_t)(uintptr_t)data, 0);
      return 1;
    case NAME_PLATE_MSG_PLAYER:
      Show(p, 0, (uint32_t)(uintptr_t)data);
      return 1;
    case NAME_PLATE_MSG_UPDATES:
      if (data) {
        // Clearing the flag has to come before the refreshes, which do nothing while it is set.
        // Changes missed in the meantime are picked up because both read the current values.
        p->flags &= ~(uint32_t)PLATE_FROZEN;
        RefreshName(p);
        RefreshProfessions(p);
      } else {
        p->flags |= PLATE_FROZEN;
      }
      return 1;
    // Sets the name without changing the subject, even on a frozen plate. Text that is not valid
    // coded text is ignored, and the next refresh may replace what was set.
    case NAME_PLATE_MSG_NAME:
      if (data && TextValidateCoded(static_cast<const wchar_t*>(data)))
        SetText(p, NAME_PLATE_CHILD_NAME, static_cast<const wchar_t*>(data));
      return 1;
    // The payload is three words: primary, secondary and level, with a negative level for none.
    case NAME_PLATE_MSG_PROFESSIONS:
      if (const uint32_t* w = static_cast<const uint32_t*>(data))
        SetText(p, NAME_PLATE_CHILD_PROFESSION, GmProfessionText(w[0], w[1], (int32_t)w[2]));
      return 1;
    case NAME_PLATE_MSG_COLOR: {
      // The control takes the colour through a pointer, so it needs a variable to point to. The
      // effects below travel in the pointer value itself.
      const uint32_t color = (uint32_t)(uintptr_t)data;
      for (FrameId text : {name, prof})
        if (text)
          FrameSendMessage(text, CTL_TEXTML_MSG_SET_TEXT_COLOR, (void*)&color, nullptr);
      return 1;
    }
    case NAME_PLATE_MSG_EFFECTS:
      for (FrameId text : {name, prof})
        if (text)
          FrameSendMessage(text, CTL_TEXTML_MSG_SET_EFFECTS, data, nullptr);
      return 1;
    // The name is refreshed too, since it may have become available with the same change.
    case AV_MSG_CHAR_CREATED:
    case AV_MSG_CHAR_LEVEL:
    case AV_MSG_CHAR_PROFESSIONS:
      if (Concerns(p, data)) {
        RefreshName(p);
        RefreshProfessions(p);
      }
      return 1;
    case CHAR_UI_NPC_NAME:
      if (Concerns(p, data))
        RefreshName(p);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The names the other game windows call it and its profession text by.
int GmAgentDollNameProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return GmAgentNamePlateProc(hdr, data, result);
}
const wchar_t* GmPosseProfessionText(uint32_t agent, bool withLevel) { return GmAgentProfessionText(agent, withLevel); }
