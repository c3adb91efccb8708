// The pet commander bar (GmPetCommanderProc, the view's "PetCommanderPlayer"
// and "PetCommanderHero0".."6"): one pet's health and effects with three
// buttons that set its AI mode; the first also locks the pet onto the
// current target.
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uitip.h"

namespace {

// The buttons keep only their frame and mode and ask the bar for the rest through the kNotify ids,
// so pet, mode and lock have one home, in BarRecord. kModeNone is one past the last mode and so
// matches no button.
enum : uint32_t {
  kModes          = 3,  // AI modes 0 (aggressive), 1 and 2
  kModeNone       = kModes,
  kMsgPetNumber   = 0x100001A4,  // {pet, out number}, answered by the party windows
  kMsgPetClosed   = 0x100001AB,  // the pet
  kMsgPetQuery    = 0x100001AC,  // {pet, out 1 when open}
  kMsgPetOpened   = 0x100001AE,  // the pet
  kNotifyPet      = 6,
  kNotifyMode     = 7,
  kNotifyLocked   = 8,
  kNotifySetLocked = 9,
  kTimerClose     = 1,
  kArtButtons     = 283999,
  kArtHighlight   = 152636,
  kKindCharacter  = 219,
  kTipModes       = 58774,  // + mode
  kTipLocked      = 56286,  // {10 pet, 11 target}
  kTipAttack      = 56285,  // {10 pet, 11 target}
  kTipNoTarget    = 56287,  // {10 pet}
  kTextNoName     = 704,
  kMsgPortraitAgent    = 84,
  kMsgPortraitControls = 88,  // {rotation, rotate cursor, framing kind}
  kMsgPortraitFraming  = 90,  // {framing kind, immediate}
};
// Codes 0 to 2 are the mode buttons, whose child code equals their mode. The other children start
// above them, so a comparison with kModes tells the two groups apart.
enum : int32_t { kChildPortrait = 4, kChildEffects = 5, kChildStatus = 6, kChildEffects2 = 7 };

// One per bar, held in the frame's parameter and deleted with the frame. While locked is not 0,
// reports of a new mode are passed over, so mode still holds what the pet goes back to on release.
struct BarRecord {
  FrameId  frame;
  uint32_t pet;
  uint32_t mode;  // kModeNone: none known
  uint32_t locked;
};

struct ButtonRecord {
  FrameId  frame;
  uint32_t mode;
};

// Shared by the buttons of all bars: the first button made loads both lists and the last one
// destroyed releases them, counted in s_buttonUsers.
HFrameImageList s_buttonImages, s_highlightImages;
uint32_t        s_buttonUsers;

// Some messages carry a 32-bit value in the data pointer itself. Such data must not be
// dereferenced, and the value 0 arrives as a null pointer.
void* Word(uint32_t v) { return reinterpret_cast<void*>(uintptr_t(v)); }
uint32_t WordOf(const void* data) { return (uint32_t)reinterpret_cast<uintptr_t>(data); }

// A mode from the character client; one beyond the three is drawn as none.
uint32_t CheckedMode(uint32_t mode, uint32_t pet) {
  // A reported 7 becomes kModeNone, so the bar's mode stays within 0 to 3 and Choose needs one
  // comparison to see that there is nothing to restore.
  if (mode < kModes)
    return mode;
  LogMsg(2, "Pet commander: pet %u has AI mode %u; shown as none", pet, mode);
  return kModeNone;
}

// The pet's number comes back in query[1] during the broadcast. A pet without a record, or with a
// name that fails TextValidateCoded, is titled with text 704.
void SetTitle(BarRecord* bar) {
  uint32_t query[2] = {bar->pet, 0};  // nobody answering leaves number 0
  FrameBroadcastMessage(kMsgPetNumber, query, nullptr);
  CharCliPetInfo info = {};
  const wchar_t* name = CharCliGetPetInfo(bar->pet, &info) && info.name && TextValidateCoded(info.name)
                            ? info.name
                            : TextEncode(704);
  FrameSetTitle(bar->frame, TextEncodeF(63271, TEXT_PARAM_NUM1, query[1], TEXT_PARAM_SEG1, name, 0));
}

// Needed after a change of mode or lock: the buttons hold no copy and ask the bar again while they
// build their content.
void RedrawButtons(const BarRecord* bar) {
  for (int32_t code = 0; code < (int32_t)kModes; ++code)
    if (FrameId b = FrameGetChild(bar->frame, code))
      FrameInvalidate(b);
}

// Relies on the bar writing through the pointer before FrameNotify returns. An unanswered question
// gives 0, which reads as no pet or no lock, but for kNotifyMode as mode 0.
uint32_t Ask(FrameId button, uint32_t notifyId, uint32_t value) {
  uint32_t out = 0;
  FrameNotify(button, notifyId, value, &out);
  return out;
}

// The order matters: agent 0 and agents that fail validation are turned away before their kind and
// allegiance are read.
bool Attackable(uint32_t agent) {
  if (!agent || !AvValidate(agent) || AvGetKind(agent) != kKindCharacter)
    return false;
  const uint32_t allegiance = AvGetAllegiance(agent);
  return allegiance == 2 || allegiance == 3;
}

// Enabled when the pet has a record and there is either a lock to release or an attackable target.
// The lock counts by itself, so the button stays usable for a release after the target is cleared.
void UpdateAggressive(FrameId button) {
  const uint32_t pet = Ask(button, kNotifyPet, 0);
  CharCliPetInfo info = {};
  const bool     enable =
      pet && CharCliGetPetInfo(pet, &info) && (Ask(button, kNotifyLocked, 0) || Attackable(AvGetTarget()));
  FrameEnable(button, enable);
}

// A valid character's name, else text 704.
const wchar_t* AgentName(uint32_t agent) {
  if (agent && AvValidate(agent) && AvGetKind(agent) == kKindCharacter)
    if (const wchar_t* name = CharCliGetCharacterName(agent); name && TextValidateCoded(name))
      return name;
  return TextEncode(kTextNoName);
}

// Modes 1 and 2 name their mode; the aggressive button its lock, the target
// it would lock onto or none. No pet, no tip.
void UpdateTip(const ButtonRecord* rec) {
  // Runs from the button's content build, so each redraw that gets that far also refreshes the
  // tip.
  const uint32_t pet = Ask(rec->frame, kNotifyPet, 0);
  if (!pet) {
    FrameClearTip(rec->frame);
    return;
  }
  const wchar_t* tip;
  if (rec->mode != 0) {
    // Mode 1 gives text 58775 and mode 2 gives 58776.
    tip = TextEncode(kTipModes + rec->mode);
  } else {
    // A lock wins over the current target: with the pet locked onto one agent while the player
    // targets another, the tip names the locked one.
    const wchar_t* name   = AgentName(pet);
    const uint32_t locked = Ask(rec->frame, kNotifyLocked, 0), current = AvGetTarget();
    if (locked)
      tip = TextEncodeF(kTipLocked, TEXT_PARAM_SEG1, name, TEXT_PARAM_SEG1 + 1, AgentName(locked), 0);
    else if (Attackable(current))
      tip = TextEncodeF(kTipAttack, TEXT_PARAM_SEG1, name, TEXT_PARAM_SEG1 + 1, AgentName(current), 0);
    else
      tip = TextEncodeF(kTipNoTarget, TEXT_PARAM_SEG1, name, 0);
  }
  FrameSetTip(rec->frame, 0, UiTipTextProc, tip, TextCodedLength(tip) * (uint32_t)sizeof(wchar_t));
}

// Example for button 0 with stored mode 1, no lock and target 50: the pet is locked onto 50 and
// set to mode 0. A second press with 50 still targeted finds current equal to locked, so target
// stays 0 and mode 1 returns. Buttons 1 and 2 leave target at 0, so choosing them also ends a
// lock.
void Choose(const ButtonRecord* rec) {
  const uint32_t pet = Ask(rec->frame, kNotifyPet, 0);
  if (!pet)
    return;
  uint32_t mode = rec->mode, target = 0;
  if (rec->mode == 0) {
    const uint32_t current = AvGetTarget(), locked = Ask(rec->frame, kNotifyLocked, 0);
    if (!current || current == locked) {
      // Released: the pet keeps the mode it shows.
      mode = Ask(rec->frame, kNotifyMode, 0);
      if (mode >= kModes) {
        LogMsg(2, "Pet commander: pet %u has no mode to keep; aggressive", pet);
        mode = 0;
      }
    } else {
      target = current;
    }
  }
  // The bar must know the lock before the client is called, because its mode handler goes by it:
  // mode 0 sent along with a lock is then not stored, while after a release the new mode is.
  FrameNotify(rec->frame, kNotifySetLocked, target, nullptr);
  CharCliHeroLockTarget(pet, target);
  CharCliHeroSetAiMode(pet, mode);
}

int ButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  ButtonRecord* rec = hdr->param ? reinterpret_cast<ButtonRecord*>(*hdr->param) : nullptr;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      // The mode also picks the image pair, so a value above 2 would ask for an image beyond the
      // six in the list.
      const uint32_t mode = (uint32_t)static_cast<const FrameCreateRecord*>(data)->createParam;
      ASSERTMSG(mode < kModes, "m_aiMode < CHAR_AI_MODES");
      *hdr->param = reinterpret_cast<uintptr_t>(new ButtonRecord{hdr->frameId, mode});
      if (s_buttonUsers++ == 0) {
        wchar_t name[3];
        FileIdToName(kArtButtons, name);
        s_buttonImages = FrameImageListCreateFromArt(2, 7, 18, GrDims{32, 32}, GrDims{128, 64}, name, 6);
        FileIdToName(kArtHighlight, name);
        s_highlightImages = FrameImageListCreateFromArt(21, 14, 0x100000, GrDims{32, 32}, GrDims{32, 32}, name, 1);
      }
      FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
      // Only this button's state depends on the current target, so only it listens for target
      // changes.
      if (mode == 0)
        FrameRegisterMessage(hdr->frameId, AV_MSG_TARGET);
      break;
    }
    case FRAME_MSG_DESTROY:
      delete rec;
      *hdr->param = 0;
      // Clearing the handles lets a content build without images stop at its null test.
      if (s_buttonUsers && --s_buttonUsers == 0) {
        HandleRelease(s_buttonImages);
        HandleRelease(s_highlightImages);
        s_buttonImages = s_highlightImages = nullptr;
      }
      break;
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* m = static_cast<const FrameMouseMsg*>(data);
      // Other mouse buttons choose nothing, yet the message still counts as handled.
      if (rec && m && m->button == 0)
        Choose(rec);
      return 1;
    }
    // Presses the button without the mouse, on the same path as a left click.
    case 70:
      if (rec)
        Choose(rec);
      return 1;
    case FRAME_MSG_MOUSE_HOVER:
      // The highlight is decided by FrameIsMouseOver at build time, so a hover change needs a
      // redraw.
      FrameInvalidate(hdr->frameId);
      break;
    case AV_MSG_TARGET:
      if (rec && rec->mode == 0)
        UpdateAggressive(hdr->frameId);
      break;
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      if (!rec || !s_buttonImages)
        break;
      // A locked target shows the aggressive button as chosen.
      const uint32_t shown = Ask(hdr->frameId, kNotifyMode, 1);
      // Centres the 32 by 32 image: a client width of 40 gives 4 to 36.
      const MathRect box   = {(build->clientWidth - 32) / 2, (build->clientHeight - 32) / 2,
                              (build->clientWidth + 32) / 2, (build->clientHeight + 32) / 2};
      // The images lie in pairs, plain then chosen: mode 2 uses image 4, or 5 when it is the mode
      // shown.
      if (build->layers & 1u)
        FrameAddImageListImage(hdr->frameId, box, s_buttonImages, 2 * rec->mode + (shown == rec->mode ? 1 : 0), 0,
                               nullptr);
      if ((build->layers & (1u << 5)) && FrameIsMouseOver(hdr->frameId) && s_highlightImages)
        FrameAddImageListImage(hdr->frameId, box, s_highlightImages, 0, 0, nullptr);
      UpdateTip(rec);
      break;
    }
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      if (m && m->size) {
        m->size[0] = 32;
        m->size[1] = 32;
      }
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The record goes into the frame's parameter before the children are made, because the bar cannot
// answer a button's question without it.
void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* c) {
  BarRecord* bar = new BarRecord{hdr->frameId, c ? (uint32_t)c->createParam : 0, kModeNone, 0};
  *hdr->param    = reinterpret_cast<uintptr_t>(bar);
  for (uint32_t mode = 0; mode < kModes; ++mode)
    FrameCreate(hdr->frameId, 256, (int32_t)mode, ButtonProc, mode, nullptr);
  if (FrameId portrait = FrameCreate(hdr->frameId, 0x2000, kChildPortrait, GmAgentDollProc, 0, nullptr)) {
    uint32_t controls[3] = {0, 0, 14}, framing[2] = {3, 1};
    FrameSendMessage(portrait, kMsgPortraitControls, controls, nullptr);
    FrameSendMessage(portrait, kMsgPortraitAgent, Word(bar->pet), nullptr);
    FrameSendMessage(portrait, kMsgPortraitFraming, framing, nullptr);
  }
  const FrameId effects = FrameCreate(hdr->frameId, 0x4100, kChildEffects, GmEffectsProc, 0, nullptr);
  const FrameId status  = FrameCreate(hdr->frameId, 0xA0100, kChildStatus, GmStatProc, 0, nullptr);
  const FrameId effects2 = FrameCreate(hdr->frameId, 0x6100, kChildEffects2, GmEffectsProc, 0, nullptr);
  for (FrameId child : {effects, status, effects2})
    if (child)
      FrameSendMessage(child, 70, Word(bar->pet), nullptr);
  SetTitle(bar);
  CharCliPetInfo info = {};
  if (!CharCliGetPetInfo(bar->pet, &info)) {
    // The pet's record went between the request and the bar: it closes.
    LogMsg(2, "Pet commander: pet %u has no record; the bar closes", bar->pet);
    // The timer puts the close off until after creation; FRAME_MSG_TIMER then carries it out.
    FrameSetTimer(hdr->frameId, kTimerClose, 0);
  } else {
    bar->mode   = CheckedMode(info.aiMode, bar->pet);
    bar->locked = info.targetAgent;
  }
  for (uint32_t m : {(uint32_t)CHAR_UI_PET_REMOVED, (uint32_t)CHAR_UI_PET_AI_MODE, (uint32_t)CHAR_UI_PET_TARGET,
                     (uint32_t)CHAR_UI_PET_RENAMED, (uint32_t)kMsgPetQuery})
    FrameRegisterMessage(hdr->frameId, m);
  // Sent last, when record, children and registrations stand, so a receiver that asks back gets an
  // answer.
  FrameBroadcastMessage(kMsgPetOpened, Word(bar->pet), nullptr);
}

}  // namespace

// Several bars can be open and the pet messages are broadcast, so each of those cases compares the
// pet before it acts.
int GmPetCommanderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  BarRecord* bar = hdr->param ? reinterpret_cast<BarRecord*>(*hdr->param) : nullptr;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      break;
    case FRAME_MSG_DESTROY:
      delete bar;
      *hdr->param = 0;
      break;
    case FRAME_MSG_TIMER:
      // Stopped first, so that it does not fire again once the close has begun.
      FrameKillTimer(hdr->frameId, kTimerClose);
      FrameClose(hdr->frameId);
      return 1;
    case FRAME_MSG_QUERY_CLOSE:
      // Sent while the record still exists, since the pet is known only from there.
      if (bar)
        FrameBroadcastMessage(kMsgPetClosed, Word(bar->pet), nullptr);
      break;
    case 70:
      // Here message 70 asks which pet the bar belongs to; the answer goes through data, not
      // result.
      if (bar && data)
        *static_cast<uint32_t*>(data) = bar->pet;
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      // Notifications from the portrait, status and effects end here, so their ids are not
      // mistaken for the buttons' questions.
      if (!bar || !n || n->childCode < 0 || n->childCode >= (int32_t)kModes)
        return 1;
      uint32_t* out = static_cast<uint32_t*>(n->data);
      switch (n->notifyId) {
        case kNotifyPet:
          if (out)
            *out = bar->pet;
          break;
        case kNotifyMode:
          // The value picks the view: 1 asks for the mode to draw, 0 for the stored one. With mode
          // 2 and a lock, a button draws mode 0 while Choose gets 2 to restore.
          if (out)
            *out = n->value && bar->locked ? 0 : bar->mode;
          break;
        case kNotifyLocked:
          if (out)
            *out = bar->locked;
          break;
        case kNotifySetLocked:
          // Changes only the bar's copy; Choose itself passes the lock to the client.
          bar->locked = n->value;
          RedrawButtons(bar);
          break;
        default:
          break;
      }
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      // The portrait a square at the left, the buttons along the right, the
      // status and effect rows between them (coordinates grow upward: the
      // status along the top, the effects below it).
      const float h = a->clientHeight, side = h < 32 ? h : 32;
      // With a client of 200 by 40, side is 32 and the buttons stand at x 104, 136 and 168, all at
      // y 8.
      for (int32_t code = 0; code < (int32_t)kModes; ++code)
        if (FrameId b = FrameGetChild(hdr->frameId, code))
          FrameSetRectOrigin(b, FramePoint{a->clientWidth - side * (float)(kModes - code), h - side}, FramePoint{side, side});
      float       left  = 0;
      // Held at 0 so that a bar narrower than its buttons gives no negative sizes.
      const float right = a->clientWidth - side * kModes > 0 ? a->clientWidth - side * kModes : 0;
      if (FrameId p = FrameGetChild(hdr->frameId, kChildPortrait)) {
        // At 200 by 40 the portrait is 40 square and left becomes 42, a gap of 2, which leaves w
        // at 62. Capping left at right keeps w from going below 0.
        const float square = a->clientHeight < right ? a->clientHeight : right;
        FrameSetRectOrigin(p, FramePoint{0, h - square}, FramePoint{square, square});
        left = square + 2 < right ? square + 2 : right;
      }
      const float w = right - left;
      // A height of 40 gives the status 16 and the effects 24; a height of 10 gives the status all
      // 10 and the effects none.
      const float below = h > 16 ? h - 16 : 0;
      if (FrameId s = FrameGetChild(hdr->frameId, kChildStatus))
        FrameSetRectOrigin(s, FramePoint{left, below}, FramePoint{w, h < 16 ? h : 16});
      if (FrameId e = FrameGetChild(hdr->frameId, kChildEffects))
        FrameSetRectOrigin(e, FramePoint{left, 0}, FramePoint{w, below});
      if (FrameId e = FrameGetChild(hdr->frameId, kChildEffects2))
        FrameSetRectOrigin(e, FramePoint{left, 0}, FramePoint{w, below});
      return 1;
    }
    case CHAR_UI_PET_REMOVED:
      // Closed through the timer, not while the message is still being delivered.
      if (bar && WordOf(data) == bar->pet)
        FrameSetTimer(hdr->frameId, kTimerClose, 0);
      break;
    case CHAR_UI_PET_AI_MODE: {
      const uint32_t* m = static_cast<const uint32_t*>(data);
      if (bar && m && m[0] == bar->pet) {
        // Storing the mode during a lock would lose the one to return to.
        if (!bar->locked)
          bar->mode = CheckedMode(m[1], bar->pet);
        RedrawButtons(bar);
      }
      break;
    }
    case CHAR_UI_PET_TARGET: {
      const uint32_t* m = static_cast<const uint32_t*>(data);
      if (bar && m && m[0] == bar->pet) {
        // A target of 0 ends the lock, and mode reports are stored again from then on.
        bar->locked = m[1];
        RedrawButtons(bar);
      }
      break;
    }
    case CHAR_UI_PET_RENAMED:
      if (bar && WordOf(data) == bar->pet)
        SetTitle(bar);
      break;
    case kMsgPetQuery: {
      uint32_t* q = static_cast<uint32_t*>(data);
      // Left untouched for another pet, so the asker's preset value stands when no bar shows it.
      if (bar && q && q[0] == bar->pet)
        q[1] = 1;
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
