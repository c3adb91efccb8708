// The target pane (GmTargetProc, the view's "Target"): the manually
// selected target's status pane over a tinted background, with a button
// that clears the selection.
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "ov/agentview/avapi.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// Shows the current target's status with a coloured backing and a clear button, but only while
// both a target and a manual target exist. Update does all the refreshing: it runs once at
// creation and again on each AV_MSG_TARGET, passing the target to the status child, colouring the
// back and showing or hiding the three children together. The clear button turns a completed click
// into notification 6, which the pane answers with AvSelectTarget(0). That path does not touch the
// children itself; they change when AV_MSG_TARGET arrives.
enum : int32_t { kChildStatus = 0, kChildBack = 1, kChildClear = 2 };
enum : uint32_t {
  kStatusStyles  = 0x20100,
  kArtClear      = 293019,
  kKindCharacter = 219,
  kAllegianceEnemy = 3,
};

// The clear button's images: released, hovered, pushed.
HFrameImageList s_clearImages;
// Counts the live clear buttons, which share s_clearImages: the first one created loads the images
// and the last one destroyed releases them.
uint32_t        s_clearUsers;

// pushed is true from a press of button 0 until its release, and selects the pushed image
// meanwhile.
struct ButtonRecord {
  FrameId frame;
  bool    pushed;
};

void* Word(uint32_t v) { return reinterpret_cast<void*>(uintptr_t(v)); }

// The colour behind the target: its name colour, half transparent, for a
// character with a team in a game map (only enemies in missions with flag
// 0x20000); else none.
uint32_t BackColour(uint32_t target) {
  // The tests run left to right, so the kind and team are read only for a target that AvValidate
  // accepts.
  if (MissionCliGetMap() == MISSION_MAP_OUTPOST || !AvValidate(target) || AvGetKind(target) != kKindCharacter ||
      ConstCharIsNoneCode(AgentGetTeamToken(target)))
    return 0;
  if ((MissionCliGetMissionFlags() & 0x20000) && AvGetAllegiance(target) != kAllegianceEnemy)
    return 0;
  // The top byte of the name colour is replaced by 0x80, about half of 255: 0xFF3366CC becomes
  // 0x803366CC.
  return (AvGetNameColor(target) & 0x00FFFFFF) | 0x80000000;
}

void Update(FrameId pane) {
  const uint32_t target = AvGetTarget(), manual = AvGetManualTarget();
  const FrameId  status = FrameGetChild(pane, kChildStatus);
  // The status child is told of the target even when it is 0 or the pane is about to be hidden, so
  // it does not keep the previous one.
  if (status)
    FrameSendMessage(status, 70, Word(target), nullptr);
  const bool both = target && manual;
  if (both && status) {
    // This has to come before the FrameShow loop below, because it asks whether the status was
    // already visible. A visible one flashes on every update, even for the same target; one about
    // to appear starts at full opacity.
    if (FrameIsShown(status))
      FrameFadeOpacity(status, 0.65f, 1, 0.25f, FRAME_FADE_FROM_SOURCE);  // a flash
    else
      FrameSetOpacity(status, 1);
  }
  if (FrameId back = FrameGetChild(pane, kChildBack)) {
    const uint32_t colour = both ? BackColour(target) : 0;
    // The message carries the address of a local, so the receiver has to copy the colour and not
    // keep the pointer.
    FrameSendMessage(back, UI_CTL_MSG_SET_COLOR, const_cast<uint32_t*>(&colour), nullptr);
  }
  for (int32_t code : {kChildStatus, kChildBack, kChildClear})
    if (FrameId c = FrameGetChild(pane, code))
      FrameShow(c, both);
}

// For a pane of 200 by 40 the button sits at 177, 12 and the status at 7, 9 with a size of 170 by
// 22, ending where the button begins. Without a button the status runs to x1. Sizes are held at 0
// or more for panes smaller than the margins, and the back fills the whole pane.
void Arrange(FrameId pane, float w, float h) {
  const float x0 = 7, y0 = 9, x1 = w - 7, y1 = h - 9;
  float       right = x1;
  if (FrameId clear = FrameGetChild(pane, kChildClear)) {
    FrameSetRectOrigin(clear, FramePoint{x1 - 16, (h - 16) / 2}, FramePoint{16, 16});
    right = x1 - 16;
  }
  if (FrameId status = FrameGetChild(pane, kChildStatus))
    FrameSetRectOrigin(status, FramePoint{x0, y0}, FramePoint{right > x0 ? right - x0 : 0, y1 > y0 ? y1 - y0 : 0});
  if (FrameId back = FrameGetChild(pane, kChildBack))
    FrameSetRectOrigin(back, FramePoint{0, 0}, FramePoint{w, h});
}

int ClearButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      // The images live while a button does.
      if (s_clearUsers++ == 0) {
        wchar_t name[3];
        FileIdToName(kArtClear, name);
        s_clearImages = FrameImageListCreateFromArt(0, 7, 18, GrDims{16, 16}, GrDims{64, 16}, name, 3);
      }
      *hdr->param = reinterpret_cast<uintptr_t>(new ButtonRecord{hdr->frameId, false});
      FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
      break;
    case FRAME_MSG_DESTROY:
      delete reinterpret_cast<ButtonRecord*>(*hdr->param);
      *hdr->param = 0;
      // The count is unsigned, so it is tested before the decrement to keep it from wrapping below
      // 0.
      if (s_clearUsers && --s_clearUsers == 0) {
        HandleRelease(s_clearImages);
        s_clearImages = nullptr;
      }
      break;
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* m   = static_cast<const FrameMouseMsg*>(data);
      ButtonRecord*        rec = reinterpret_cast<ButtonRecord*>(*hdr->param);
      if (rec && m && m->button == 0) {
        rec->pushed = true;
        FrameInvalidate(hdr->frameId);
      }
      return 1;
    }
    case FRAME_MSG_MOUSE_UP: {
      const FrameMouseMsg* m   = static_cast<const FrameMouseMsg*>(data);
      ButtonRecord*        rec = reinterpret_cast<ButtonRecord*>(*hdr->param);
      // A release counts only if the press began on this button. The pushed state is dropped
      // wherever the mouse is, but the notification goes out only when it is still inside, so
      // dragging off cancels the click.
      if (rec && m && m->button == 0 && rec->pushed) {
        rec->pushed = false;
        FrameInvalidate(hdr->frameId);
        if (m->inside)
          FrameNotify(hdr->frameId, 6, 0, nullptr);
      }
      return 1;
    }
    case FRAME_MSG_MOUSE_HOVER:
      // The image depends on FrameIsMouseOver, so a hover change needs a redraw.
      FrameInvalidate(hdr->frameId);
      break;
    case FRAME_MSG_BUILD_CONTENT: {
      const ButtonRecord*     rec   = reinterpret_cast<const ButtonRecord*>(*hdr->param);
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      if (rec && s_clearImages && (build->layers & 1u)) {
        // Pushed wins over hovered: a held button shows image 2 even with the mouse over it.
        const uint32_t image = rec->pushed ? 2 : FrameIsMouseOver(hdr->frameId) ? 1 : 0;
        FrameAddImageListImage(hdr->frameId, MathRect{0, 0, build->clientWidth, build->clientHeight}, s_clearImages,
                               image, 0, nullptr);
      }
      break;
    }
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      if (m && m->size) {
        m->size[0] = 16;
        m->size[1] = 16;
      }
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

}  // namespace

int GmTargetProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const FrameId pane = hdr->frameId;
      FrameSetMouseFlags(pane, 0, ~0u);
      FrameCreate(pane, kStatusStyles, kChildStatus, GmStatProc, 0, nullptr);
      // The back covers the whole pane, so it goes on a lower layer than the status, and the clear
      // button on a higher one.
      if (FrameId back = FrameCreate(pane, 128, kChildBack, UiCtlTipProc, 0, nullptr))
        FrameSetLayer(back, -1);
      if (FrameId clear = FrameCreate(pane, 256, kChildClear, ClearButtonProc, 0, nullptr))
        FrameSetLayer(clear, 1);
      // Called once the children exist, so a target selected before the pane was created appears
      // without waiting for a message.
      Update(pane);
      FrameRegisterMessage(pane, AV_MSG_TARGET);
      break;
    }
    case FRAME_MSG_GET_INSETS:
      if (result)
        *static_cast<MathRect*>(result) = MathRect{0, 1, 0, 2};
      return 1;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      // 6 is the id ClearButtonProc sends for a click. Notifications from the other children are
      // swallowed here too, as the case returns 1 for all of them.
      if (n && n->childCode == kChildClear && n->notifyId == 6)
        AvSelectTarget(0);
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      Arrange(hdr->frameId, a->clientWidth, a->clientHeight);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      if (!m || !m->size)
        break;
      // The height is a fifth of the width, capped by the room available: 200 wide gives 40, or 30
      // if only 30 is available.
      const float h = 0.2f * m->availWidth;
      m->size[0]    = m->availWidth;
      m->size[1]    = h < m->availHeight ? h : m->availHeight;
      return 1;
    }
    case AV_MSG_TARGET:
      Update(hdr->frameId);
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
