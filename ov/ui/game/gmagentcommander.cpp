// The agent commander bar (GmAgentCommanderProc, the view's
// "AgentCommander0".."6"): one agent of the player's side, usually a hero,
// with its bars, effects and skill bar, three AI-mode buttons and a button
// that locks the hero onto the current target or drops its bundle.
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charrequest.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uitip.h"

namespace {

// Runs a commander bar as a frame with child controls. GmAgentCommanderProc creates the children;
// control message 70 then gives the bar its agent, and SetAgent hands it on to them. The buttons
// keep their own copy of the agent id, look the hero up in the character client whenever they draw
// or are pressed, and listen to the game messages themselves. A click only sends a request, and
// the hero's changed entry comes back as a message that redraws the button. All buttons share
// three image lists, counted by Acquire and Release.
enum : uint32_t {
  kModes            = 3,
  // One past the last mode, so it equals no button's mode and no button is drawn as chosen.
  kModeNone         = kModes,
  kMsgClosed        = 0x10000181,
  kMsgIsOpen        = 0x10000182,  // payload the agent, result a flag
  kMsgOpened        = 0x10000183,
  kMsgRenumbered    = 0x10000184,
  kMsgLevel         = 0x10000014,
  kMsgProfessions   = 0x1000001D,
  kMsgName          = 0x1000001E,
  kMsgHeroAiMode    = 0x1000003A,  // the active-hero entry
  kMsgBundleTaken   = 0x10000031,  // {agent, item}
  kMsgBundleDropped = 0x10000032,  // {agent}
  kMsgHeroTarget    = 0x1000003F,  // the active-hero entry
  kArtModes         = 265563,
  kArtTarget        = 265564,
  kArtHighlight     = 152636,
  kKindCharacter    = 219,
  kTipModes         = 44156,  // + mode
  kTipBundle        = 57912,  // {10 hero, 11 item}
  kTipLocked        = 56286,  // {10 hero, 11 target}
  kTipAttack        = 56285,  // {10 hero, 11 target}
  kTipNoTarget      = 56287,  // {10 hero}
  kTipOutpost       = 56288,  // {10 hero}
  kTextNoName       = 704,
  kMsgPortraitAgent    = 84,
  kMsgPortraitControls = 88,  // {rotation, rotate cursor, framing kind}
  kMsgPortraitFraming  = 90,  // {framing kind, immediate}
};
// Codes 0 to 2 are the mode buttons, whose child code is the mode itself.
enum : int32_t {
  kChildPortrait = 3, kChildEffects = 4, kChildSkillBar = 5, kChildEnergy = 6, kChildHealth = 7, kChildTarget = 8, kChildEffects2 = 9
};

// Allocated on create, held in the frame's param and deleted on destroy. Agent 0 means that none
// has been set yet.
struct BarRecord {
  FrameId  frame;
  uint32_t agent;
};
// Owned by its button's frame in the same way as BarRecord; both kinds of button use it.
struct ButtonRecord {
  FrameId  frame;
  uint32_t agent;
  uint32_t mode;  // AI-mode buttons
};

// Shared by the buttons of every bar; null while s_users is 0.
HFrameImageList s_modeImages, s_targetImages, s_highlight;
uint32_t        s_users;

// Agents and modes travel in the data pointer itself, not behind it. The receiver must unpack them
// with WordOf and never dereference them.
void*    Word(uint32_t v) { return reinterpret_cast<void*>(uintptr_t(v)); }
uint32_t WordOf(const void* data) { return (uint32_t)reinterpret_cast<uintptr_t>(data); }
// Payloads whose first word is the agent.
uint32_t FirstWord(const void* data) { return data ? *static_cast<const uint32_t*>(data) : 0; }

void Acquire() {
  // Only the first button loads the art; later ones just raise the count.
  if (s_users++)
    return;
  wchar_t name[3];
  FileIdToName(kArtModes, name);
  // Six images, two for each mode: plain, then chosen. ModeButtonProc relies on this order.
  s_modeImages = FrameImageListCreateFromArt(2, 7, 18, GrDims{32, 32}, GrDims{128, 64}, name, 6);
  FileIdToName(kArtTarget, name);
  // Four images; TargetButtonProc picks one by the state of the button.
  s_targetImages = FrameImageListCreateFromArt(2, 7, 18, GrDims{32, 32}, GrDims{128, 32}, name, 4);
  FileIdToName(kArtHighlight, name);
  s_highlight = FrameImageListCreateFromArt(21, 14, 0x100000, GrDims{32, 32}, GrDims{32, 32}, name, 1);
}
void Release() {
  // The zero test keeps a surplus call from wrapping the unsigned count. Otherwise only the last
  // user gets past this line.
  if (!s_users || --s_users)
    return;
  HandleRelease(s_modeImages);
  HandleRelease(s_targetImages);
  HandleRelease(s_highlight);
  // AddImage tests for null, so nothing is drawn from a released list.
  s_modeImages = s_targetImages = s_highlight = nullptr;
}

// The number of the hero's commander; false without one (a hero that left).
bool CommanderNumber(uint32_t hero, uint32_t* number) {
  const GmContext* context = GmContextGet();
  if (!context)
    return false;
  for (const GmHeroCommander& c : context->heroCommanders)
    if (c.hero == hero) {
      *number = c.slotIndex;
      return true;
    }
  return false;
}

void SetTitle(const BarRecord* bar) {
  const wchar_t* name = CharCliGetCharacterName(bar->agent);
  // A missing name or one that is not valid coded text must not go into the title, so text 1
  // stands in.
  if (!name || !TextValidateCoded(name))
    name = TextEncode(1);
  const wchar_t*           profession = GmPosseProfessionText(bar->agent, true);
  const CharCliActiveHero* hero       = CharCliGetActiveHero(bar->agent);
  uint32_t                 number     = 0;
  // An active hero may have no commander entry in the context; the title then goes without a
  // number.
  if (hero && CommanderNumber(hero->hero, &number)) {
    // Slots count from 0 and the title from 1: slotIndex 0 is shown as 1.
    FrameSetTitle(bar->frame, TextEncodeF(50497, TEXT_PARAM_NUM1, number + 1, TEXT_PARAM_SEG1, profession,
                                          TEXT_PARAM_SEG1 + 1, name, 0));
    return;
  }
  // Not a hero, or a hero whose commander went with it: no number.
  FrameSetTitle(bar->frame,
                TextEncodeF(44155, TEXT_PARAM_SEG1, profession, TEXT_PARAM_SEG1 + 1, name, 0));
}

// A hero's AI mode; one beyond the three from the character client is none.
uint32_t HeroMode(const CharCliActiveHero* hero) {
  if (!hero)
    return kModeNone;
  // The mode is compared with the buttons' modes, so a value out of range is turned into none
  // here, and logged, rather than passed on.
  if (hero->aiMode < kModes)
    return hero->aiMode;
  LogMsg(2, "Agent commander: hero agent %u has AI mode %u; shown as none", hero->agent, hero->aiMode);
  return kModeNone;
}

bool Attackable(uint32_t agent) {
  // The id is checked before its kind and allegiance are asked for, so agent 0 or one that has
  // gone ends here.
  if (!agent || !AgentIsValid(agent) || !AvValidate(agent) || AvGetKind(agent) != kKindCharacter)
    return false;
  const uint32_t a = AvGetAllegiance(agent);
  return a == 2 || a == 3;
}

void SetTip(FrameId frame, const wchar_t* coded) {
  // The coded length counts wide characters, while the tip's data size is passed in bytes.
  FrameSetTip(frame, 0, UiTipTextProc, coded, TextCodedLength(coded) * (uint32_t)sizeof(wchar_t));
}

// An agent's name for the tips: a valid character's name, else text 704.
const wchar_t* AgentName(uint32_t agent) {
  if (agent && AvValidate(agent) && AvGetKind(agent) == kKindCharacter)
    if (const wchar_t* name = CharCliGetCharacterName(agent); name && TextValidateCoded(name))
      return name;
  return TextEncode(kTextNoName);
}

// Unlike AgentName this does not ask the agent view, so a hero is named even when the view does
// not hold its agent.
const wchar_t* HeroName(uint32_t agent) {
  const wchar_t* name = CharCliGetCharacterName(agent);
  return name && TextValidateCoded(name) ? name : TextEncode(kTextNoName);
}

// The target button's tip: the bundle, the locked target, the target it
// would lock onto, or why there is none.
void TargetTip(const ButtonRecord* rec) {
  const CharCliActiveHero* hero   = CharCliGetActiveHero(rec->agent);
  const wchar_t*           name   = HeroName(rec->agent);
  const uint32_t           bundle = CharCliAgentGetBundleItem(rec->agent);
  const wchar_t*           tip;
  // The bundle comes first, as in PressTarget, where a click drops it whatever the target is.
  if (bundle) {
    const wchar_t* item = ItemCliComposeName(bundle, 0, 0);
    if (!item || !TextValidateCoded(item))
      item = TextEncode(kTextNoName);
    tip = TextEncodeF(kTipBundle, TEXT_PARAM_SEG1, name, TEXT_PARAM_SEG1 + 1, item, 0);
  } else if (MissionCliGetMap() != MISSION_MAP_GAME) {
    tip = TextEncodeF(kTipOutpost, TEXT_PARAM_SEG1, name, 0);
  } else if (hero && hero->targetAgent) {
    // The target may be unknown to the agent view and then shows as text 704; TargetButtonProc
    // sets the tip again once that agent is created.
    tip = TextEncodeF(kTipLocked, TEXT_PARAM_SEG1, name, TEXT_PARAM_SEG1 + 1, AgentName(hero->targetAgent), 0);
  } else if (Attackable(AvGetTarget())) {
    // The text is fixed when the tip is set, so each change of target has to come through here
    // again.
    tip = TextEncodeF(kTipAttack, TEXT_PARAM_SEG1, name, TEXT_PARAM_SEG1 + 1, AgentName(AvGetTarget()), 0);
  } else {
    tip = TextEncodeF(kTipNoTarget, TEXT_PARAM_SEG1, name, 0);
  }
  SetTip(rec->frame, tip);
}

void RefreshTarget(const ButtonRecord* rec) {
  const CharCliActiveHero* hero = CharCliGetActiveHero(rec->agent);
  // Outside a game map, or for an agent that is no active hero, the button is off. Otherwise it
  // needs something to act on: a bundle, a lock to lift or a target to attack.
  const bool enable = MissionCliGetMap() == MISSION_MAP_GAME && hero &&
                      (CharCliAgentGetBundleItem(rec->agent) || hero->targetAgent || Attackable(AvGetTarget()));
  FrameEnable(rec->frame, enable);
  // Set for a disabled button too, since the tip then gives the reason.
  TargetTip(rec);
  FrameInvalidate(rec->frame);
}

void PressTarget(const ButtonRecord* rec) {
  if (CharCliAgentGetBundleItem(rec->agent)) {
    // The controlled agent drops its own bundle by a call that takes no agent; a hero's drop has
    // to name the hero.
    if (rec->agent == CharCliAgentGetControlled())
      CharCliDropHeldBundle();
    else
      CharCliHeroDropBundle(rec->agent);
    return;
  }
  // The hero may have left between the bar's last message and the click.
  const CharCliActiveHero* hero = CharCliGetActiveHero(rec->agent);
  if (!hero) {
    LogMsg(2, "Agent commander: agent %u is no active hero; the press is ignored", rec->agent);
    return;
  }
  // A press toggles: a hero with a locked target is sent 0, for no target, and one without is sent
  // the player's current target.
  CharCliHeroLockTarget(rec->agent, hero->targetAgent ? 0 : AvGetTarget());
}

void AddImage(FrameId frame, const FrameBuildRecord* build, HFrameImageList list, uint32_t image) {
  // A 32 by 32 box in the middle of the client area: a width of 40 gives 4 to 36.
  const MathRect box = {(build->clientWidth - 32) / 2, (build->clientHeight - 32) / 2,
                        (build->clientWidth + 32) / 2, (build->clientHeight + 32) / 2};
  // Each layer is filled only when the build asks for it: bit 0 for the picture, bit 5 for the
  // highlight over it.
  if (list && (build->layers & 1u))
    FrameAddImageListImage(frame, box, list, image, 0, nullptr);
  if (s_highlight && (build->layers & (1u << 5)) && FrameIsMouseOver(frame))
    FrameAddImageListImage(frame, box, s_highlight, 0, 0, nullptr);
}

// Does what both kinds of button share. It returns 1 only when the message is finished; after 0
// the caller goes on with its own cases and the next proc, which create and destroy rely on.
int ButtonCommon(const FrameMsgHdr* hdr, void* data, bool target) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      // The mode button's mode; the target button is created with 0 here and does not use it.
      const uint32_t mode = (uint32_t)static_cast<const FrameCreateRecord*>(data)->createParam;
      *hdr->param         = reinterpret_cast<uintptr_t>(new ButtonRecord{hdr->frameId, 0, mode});
      // One use for each button, given back on destroy.
      Acquire();
      FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
      // The target button depends on the target, bundles and the hero's lock; a mode button only
      // on the hero's AI mode.
      if (target)
        for (uint32_t m : {(uint32_t)AV_MSG_CHAR_CREATED, (uint32_t)AV_MSG_TARGET, (uint32_t)kMsgBundleTaken,
                           (uint32_t)kMsgBundleDropped, (uint32_t)kMsgHeroTarget})
          FrameRegisterMessage(hdr->frameId, m);
      else
        FrameRegisterMessage(hdr->frameId, kMsgHeroAiMode);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      delete reinterpret_cast<ButtonRecord*>(*hdr->param);
      *hdr->param = 0;
      Release();
      return 0;
    case FRAME_MSG_MOUSE_HOVER:
      // The highlight depends on the mouse being over the frame, so entering and leaving both need
      // a redraw.
      FrameInvalidate(hdr->frameId);
      return 0;
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      if (m && m->size)
        m->size[0] = m->size[1] = 32;
      return 1;
    }
    default:
      return 0;
  }
}

int ModeButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ButtonCommon(hdr, data, false))
    return 1;
  // The param is 0 once ButtonCommon has handled destroy, so the deleted record is not touched
  // below.
  ButtonRecord* rec = hdr->param ? reinterpret_cast<ButtonRecord*>(*hdr->param) : nullptr;
  if (rec) {
    switch (hdr->msgId) {
      case 70:
        if (rec->agent != WordOf(data)) {
          rec->agent = WordOf(data);
          FrameInvalidate(hdr->frameId);
        }
        return 1;
      case 71:
        // Mode 3 would ask for image 6, past the six in the list, and for a tip beyond the three
        // modes.
        if (WordOf(data) >= kModes) {
          LogMsg(2, "Agent commander: button mode %u refused", WordOf(data));
          return 1;
        }
        // The create parameter has already set the mode, so the first message 71 brings no change.
        // Without the tip test the button would never get its tip.
        if (rec->mode != WordOf(data) || !FrameHasTip(hdr->frameId)) {
          rec->mode = WordOf(data);
          SetTip(hdr->frameId, TextEncode(kTipModes + rec->mode));
          FrameInvalidate(hdr->frameId);
        }
        return 1;
      case FRAME_MSG_MOUSE_DOWN: {
        const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
        // Sends the request only and leaves the record alone; the picture changes when
        // kMsgHeroAiMode comes back.
        if (m && m->button == 0 && CharCliGetActiveHero(rec->agent))
          CharCliHeroSetAiMode(rec->agent, rec->mode);
        return 1;
      }
      case kMsgHeroAiMode:
        // The payload is the hero's whole entry. FirstWord guards against null before the entry is
        // read, and other heroes' changes are ignored.
        if (FirstWord(data) && static_cast<const CharCliActiveHero*>(data)->agent == rec->agent)
          FrameInvalidate(hdr->frameId);
        break;
      case FRAME_MSG_BUILD_CONTENT: {
        // Read anew on each build instead of being stored, so it cannot go stale. An agent that is
        // no hero gives kModeNone and leaves all three buttons plain.
        const bool chosen = HeroMode(CharCliGetActiveHero(rec->agent)) == rec->mode;
        // Mode 1 uses image 2 when plain and 3 when chosen.
        AddImage(hdr->frameId, static_cast<const FrameBuildRecord*>(data), s_modeImages, 2 * rec->mode + chosen);
        break;
      }
      default:
        break;
    }
  }
  return FrameCallNextProc(hdr, data, result);
}

int TargetButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ButtonCommon(hdr, data, true))
    return 1;
  ButtonRecord* rec = hdr->param ? reinterpret_cast<ButtonRecord*>(*hdr->param) : nullptr;
  if (rec) {
    switch (hdr->msgId) {
      case 70:
        // Refreshes even for the same agent, as its bundle or target may have changed.
        rec->agent = WordOf(data);
        RefreshTarget(rec);
        return 1;
      case FRAME_MSG_MOUSE_DOWN: {
        const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
        if (m && m->button == 0) {
          PressTarget(rec);
          FrameInvalidate(hdr->frameId);
        }
        return 1;
      }
      case AV_MSG_TARGET:
        // Without a bundle or a lock, the button's state and tip hang on the player's current
        // target.
        RefreshTarget(rec);
        break;
      case AV_MSG_CHAR_CREATED: {
        // The agent view points at its agent; other senders pass the word.
        const uintptr_t v       = reinterpret_cast<uintptr_t>(data);
        // Windows maps nothing in the lowest 64 KB, so a value below 0x10000 can only be the id
        // itself; null reads as agent 0.
        const uint32_t  created = v < 0x10000 ? (uint32_t)v : *static_cast<const uint32_t*>(data);
        // A locked target that has just appeared can now be named. Only the tip depends on that,
        // so state and picture stay.
        if (const CharCliActiveHero* hero = CharCliGetActiveHero(rec->agent);
            hero && hero->targetAgent && hero->targetAgent == created)
          TargetTip(rec);
        break;
      }
      case kMsgBundleTaken:
      case kMsgBundleDropped:
        if (FirstWord(data) == rec->agent)
          RefreshTarget(rec);
        break;
      case kMsgHeroTarget:
        if (data && static_cast<const CharCliActiveHero*>(data)->agent == rec->agent)
          RefreshTarget(rec);
        break;
      case FRAME_MSG_BUILD_CONTENT: {
        const CharCliActiveHero* hero  = CharCliGetActiveHero(rec->agent);
        // The first match wins: disabled 2, bundle 3, locked target 1, else 0. A disabled button
        // shows 2 even if the agent holds a bundle.
        const uint32_t           image = !FrameIsEnabled(hdr->frameId)              ? 2
                                         : CharCliAgentGetBundleItem(rec->agent) ? 3
                                         : hero && hero->targetAgent             ? 1
                                                                                 : 0;
        AddImage(hdr->frameId, static_cast<const FrameBuildRecord*>(data), s_targetImages, image);
        break;
      }
      default:
        break;
    }
  }
  return FrameCallNextProc(hdr, data, result);
}

void SetAgent(BarRecord* bar, uint32_t agent) {
  // Returning here also keeps kMsgOpened from being broadcast twice for one agent.
  if (agent == bar->agent)
    return;
  // Stored first: SetTitle reads it, and so does the answer to kMsgIsOpen if a receiver of the
  // broadcast below asks.
  bar->agent = agent;
  SetTitle(bar);
  for (int32_t code : {kChildEffects, kChildEnergy, kChildHealth, kChildEffects2, kChildTarget})
    if (FrameId c = FrameGetChild(bar->frame, code))
      FrameSendMessage(c, 70, Word(agent), nullptr);
  // The skill bar takes its agent by message 71; to the effects children 71 is the icon size, and
  // to a mode button its mode.
  if (FrameId c = FrameGetChild(bar->frame, kChildSkillBar))
    FrameSendMessage(c, 71, Word(agent), nullptr);
  for (int32_t code = 0; code < (int32_t)kModes; ++code)
    if (FrameId c = FrameGetChild(bar->frame, code))
      FrameSendMessage(c, 70, Word(agent), nullptr);
  if (FrameId portrait = FrameGetChild(bar->frame, kChildPortrait)) {
    uint32_t framing[2] = {3, 1};
    // The agent goes before the framing, which is kind 3, applied at once.
    FrameSendMessage(portrait, kMsgPortraitAgent, Word(agent), nullptr);
    FrameSendMessage(portrait, kMsgPortraitFraming, framing, nullptr);
  }
  // Sent last, when the title and the children already show the new agent.
  FrameBroadcastMessage(kMsgOpened, Word(agent), nullptr);
}

// Frame coordinates grow upward: the bottom row first, the rest above it.
void Arrange(FrameId frame, float w, float h) {
  // At 300 by 100 the skill bar starts at x 34 and is 266 wide, the room above the row is 65 and
  // the mode buttons are 61 square.
  const float row = 32;
  if (FrameId t = FrameGetChild(frame, kChildTarget))
    FrameSetRectOrigin(t, FramePoint{0, 0}, FramePoint{row, row});
  if (FrameId s = FrameGetChild(frame, kChildSkillBar))
    FrameSetRectOrigin(s, FramePoint{row + 2, 0}, FramePoint{w > row + 2 ? w - row - 2 : 0, row});
  // Clamped at 0, as are the sizes derived from it, so a very small bar gives empty children
  // rather than negative ones.
  const float top  = h - row - 3 > 0 ? h - row - 3 : 0;  // the room above the row
  const float side = top > 4 ? top - 4 : 0;
  float       right = w;
  // Placed from the right edge leftward, last mode first, so mode 0 ends up leftmost. At width 300
  // the buttons start at 239, 178 and 117.
  for (int32_t code = (int32_t)kModes - 1; code >= 0; --code)
    if (FrameId b = FrameGetChild(frame, code)) {
      right -= side;
      FrameSetRectOrigin(b, FramePoint{right, h - 2 - side}, FramePoint{side, side});
    }
  // The portrait: a square as tall as the room above the row, 3 in.
  float left = 3;
  if (FrameId p = FrameGetChild(frame, kChildPortrait)) {
    // The square also has to fit left of the mode buttons: with 65 of height and buttons from 117
    // it is 65, and the bars start at 68.
    const float square = top < right - 3 ? top : (right > 3 ? right - 3 : 0);
    FrameSetRectOrigin(p, FramePoint{3, h - square}, FramePoint{square, square});
    left = 3 + square;
  }
  // Energy, then health, then the effects downward.
  const float width = right - left > 0 ? right - left : 0, third = top / 3;
  if (FrameId e = FrameGetChild(frame, kChildEnergy))
    FrameSetRectOrigin(e, FramePoint{left, h - third}, FramePoint{width, third});
  if (FrameId hb = FrameGetChild(frame, kChildHealth))
    FrameSetRectOrigin(hb, FramePoint{left, h - 2 * third}, FramePoint{width, third});
  const float rest = top - 2 * third;
  // Both effects children get the same rectangle and lie over each other; only this one has its
  // icon size capped at 26.
  if (FrameId e = FrameGetChild(frame, kChildEffects2)) {
    const float size = rest < 26 ? rest : 26;  // the icons' size, as the effects bar takes it
    // Points at a local, so the size is good only during the send.
    FrameSendMessage(e, 71, (void*)&size, nullptr);
    FrameSetRectOrigin(e, FramePoint{left, row + 3}, FramePoint{width, rest});
  }
  if (FrameId e = FrameGetChild(frame, kChildEffects)) {
    FrameSendMessage(e, 71, (void*)&rest, nullptr);
    FrameSetRectOrigin(e, FramePoint{left, row + 3}, FramePoint{width, rest});
  }
}

}  // namespace

int GmAgentCommanderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Still null on create, so every later case tests it before use.
  BarRecord* bar = hdr->param ? reinterpret_cast<BarRecord*>(*hdr->param) : nullptr;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const FrameId frame = hdr->frameId;
      *hdr->param         = reinterpret_cast<uintptr_t>(new BarRecord{frame, 0});
      // The mode serves as child code and create parameter alike; message 71 then gives the button
      // its tip.
      for (uint32_t mode = 0; mode < kModes; ++mode)
        if (FrameId b = FrameCreate(frame, 0x100, (int32_t)mode, ModeButtonProc, mode, nullptr))
          FrameSendMessage(b, 71, Word(mode), nullptr);
      if (FrameId portrait = FrameCreate(frame, 0x2000, kChildPortrait, GmAgentDollProc, 0, nullptr)) {
        uint32_t controls[3] = {0, 0, 14};
        FrameSendMessage(portrait, kMsgPortraitControls, controls, nullptr);
      }
      FrameCreate(frame, 0x4100, kChildEffects, GmEffectsProc, 0, nullptr);
      // The map is looked at only here, so the skill bar keeps its style for the life of the
      // frame.
      FrameCreate(frame, MissionCliGetMap() == MISSION_MAP_OUTPOST ? 0x16100 : 0x14100, kChildSkillBar,
                  GmSkillBarProc, 0, nullptr);
      FrameCreate(frame, 0x90100, kChildEnergy, GmStatProc, 0, nullptr);
      FrameCreate(frame, 0xA0100, kChildHealth, GmStatProc, 0, nullptr);
      FrameCreate(frame, 0x100, kChildTarget, TargetButtonProc, 0, nullptr);
      FrameCreate(frame, 0x6100, kChildEffects2, GmEffectsProc, 0, nullptr);
      for (uint32_t m : {(uint32_t)kMsgLevel, (uint32_t)kMsgProfessions, (uint32_t)kMsgName, (uint32_t)kMsgIsOpen,
                         (uint32_t)kMsgRenumbered})
        FrameRegisterMessage(frame, m);
      // Sent when all children exist, so a parent that answers with message 70 reaches each of
      // them.
      FrameNotify(frame, 7, 0, nullptr);
      break;
    }
    case FRAME_MSG_DESTROY:
      delete bar;
      *hdr->param = 0;
      break;
    case 70:
      if (bar)
        SetAgent(bar, WordOf(data));
      return 1;
    case FRAME_MSG_QUERY_CLOSE:
      if (bar) {
        // Names the agent while the record still exists. The bar does not destroy itself here; the
        // message goes on to the next proc.
        FrameBroadcastMessage(kMsgClosed, Word(bar->agent), nullptr);
        FrameNotify(hdr->frameId, 6, 0, nullptr);
      }
      break;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      Arrange(hdr->frameId, a->clientWidth, a->clientHeight);
      return 1;
    }
    case kMsgLevel:
    case kMsgProfessions:
    case kMsgName:
      // These messages point at a payload that begins with the agent, while kMsgRenumbered and
      // kMsgIsOpen carry the agent as the word itself.
      if (bar && bar->agent && FirstWord(data) == bar->agent)
        SetTitle(bar);
      break;
    case kMsgRenumbered:
      if (bar && bar->agent && WordOf(data) == bar->agent)
        SetTitle(bar);
      break;
    case kMsgIsOpen:
      // Writes only on a match, so with several bars one that does not match cannot undo another's
      // yes. The asker has to set the result to 0 first.
      if (bar && bar->agent && WordOf(data) == bar->agent && result)
        *static_cast<uint32_t*>(result) = 1;
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
