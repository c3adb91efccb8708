// The dialog frame: the look and the non-client behaviour of a game window,
// and the game's look of the engine's message dialog and scrolling view.
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlartcore.h"
#include "ov/ui/controls/uictlint.h"

namespace {

// The close box images, shared by all dialogs of the class: made at class initialisation and
// released at class shutdown. Build draws no close box while this is null.
HFrameImageList s_imgList;

// Elements are the codes a hit test answers with, and layers are bit positions: both are shifted
// into masks, as in 1u << LAYER_CLOSE, when the frame system reports or is told what changed.
enum : uint32_t {
  STYLE_FLAGS = 0xFF,
  RESIZE      = UI_DLG_RESIZE_WIDTH | UI_DLG_RESIZE_HEIGHT,
  // Non-client elements.
  ELEMENT_CLOSE       = 2,
  ELEMENT_SIZE_CORNER = 6,
  ELEMENT_SIZE_RIGHT  = 9,
  ELEMENT_SIZE_BOTTOM = 10,
  ELEMENT_CAPTION     = 12,
  // Content layers.
  LAYER_HIGHLIGHT = 0,
  LAYER_BODY      = 1,
  LAYER_CLOSE     = 2,
  LAYER_TITLE     = 3,
};

// The title art is 32 high for a strip of 20, because the art reaches 12 above the frame
// rectangle.
constexpr float kCloseSize = 16, kTitleHeight = 20, kTitleArtHeight = 32;

// A resizable dialog always has a title strip.
uint32_t Effective(uint32_t classFlags) {
  // Hit tests, insets and drawing all take their flags from here, so they agree on whether there
  // is a title strip.
  uint32_t flags = classFlags & STYLE_FLAGS;
  return (flags & RESIZE) ? flags | UI_DLG_TITLE : flags;
}

// Offsets of the close box's upper right corner from the frame's. Without a title the box of a 200
// x 150 frame spans x 174 to 190 and y 136 to 152, so it rises 2 above the frame; with one it
// spans 176 to 192 and 132 to 148.
float CloseDx(uint32_t flags) { return (flags & UI_DLG_TITLE) ? -8.0f : -10.0f; }
float CloseDy(uint32_t flags) { return (flags & UI_DLG_TITLE) ? -2.0f : 2.0f; }

// A caller that passes outModel receives a handle and has to release it.
void AddArtGrid(FrameId frameId, const MathRect& rect, uint32_t art, const FramePoint& dims, uint32_t layer,
                HGrModel* outModel) {
  wchar_t name[3];
  FileIdToName(art, name);
  FrameAddArtGrid(frameId, rect, name, dims, 7, 0, layer, outModel);
}

// The element the point hits, or 0 when the frame system's answer stands.
uint32_t HitTest(uint32_t flags, const FrameHitTestMsg& hit) {
  // The y axis points up, so the resize grip at small y is the lower right corner. The close box
  // is tested before the caption because it lies within the title strip, where the caption would
  // otherwise claim it.
  float x = hit.point.x, y = hit.point.y, w = hit.size.x, h = hit.size.y;
  if ((flags & RESIZE) && w - 28 <= x && x < w && 0 <= y && y < 24) {
    if ((flags & RESIZE) == RESIZE)
      return ELEMENT_SIZE_CORNER;
    return (flags & UI_DLG_RESIZE_WIDTH) ? ELEMENT_SIZE_RIGHT : ELEMENT_SIZE_BOTTOM;
  }
  float right = w + CloseDx(flags), top = h + CloseDy(flags);
  if ((flags & UI_DLG_CLOSE_BOX) && right - kCloseSize <= x && x < right && top - kCloseSize <= y && y < top)
    return ELEMENT_CLOSE;
  if ((flags & UI_DLG_TITLE) && 0 <= x && x < w && h - kTitleHeight <= y && y < h)
    return ELEMENT_CAPTION;
  return 0;
}

MathRect Insets(uint32_t flags) {
  // Without flags the result is 14, 16, 14, 10. A title adds 20 to the top, giving 30. A close box
  // without a title sets the top to 16, whether the dialog is thin or not.
  MathRect insets = {9, 10, 9, 3};  // left, bottom, right, top
  if (!(flags & UI_DLG_THIN))
    insets = {insets.x0 + 5, insets.y0 + 6, insets.x1 + 5, insets.y1 + 7};
  if (flags & UI_DLG_TITLE)
    insets.y1 += kTitleHeight;
  else if (flags & UI_DLG_CLOSE_BOX)
    insets.y1 = 16;
  return insets;
}

uint32_t BodyArt(uint32_t flags, bool highlighted) {
  // The order matters: a fixed body ignores the highlight, and a highlighted one looks the same
  // for every resize direction.
  if (!(flags & RESIZE))
    return UI_ART_DLG_BODY_FIXED;
  if (highlighted)
    return UI_ART_DLG_BODY_RESIZE_HIGHLIGHT;
  if ((flags & RESIZE) == UI_DLG_RESIZE_WIDTH)
    return UI_ART_DLG_BODY_RESIZE_WIDTH;
  if ((flags & RESIZE) == UI_DLG_RESIZE_HEIGHT)
    return UI_ART_DLG_BODY_RESIZE_HEIGHT;
  return UI_ART_DLG_BODY_RESIZE;
}

bool IsHighSurrogate(wchar_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }

// Appends as much of the text as fits; true when some was left out.
bool Append(wchar_t* out, uint32_t* count, const wchar_t* text) {
  // Being full is noticed only when another character is waiting, so a text that exactly fills the
  // buffer does not count as cut. No terminator is written; the caller does that.
  for (; *text; ++text) {
    if (*count == UI_DLG_TITLE_CHARS)
      return true;
    out[(*count)++] = *text;
  }
  return false;
}

void Build(const FrameMsgHdr* hdr, const FrameBuildRecord* build) {
  FrameId         frameId = hdr->frameId;
  uint32_t        flags = Effective(hdr->classFlags);
  // The highlight colour lives in the frame's param, set by UI_DLG_MSG_SET_HIGHLIGHT; a frame
  // without one draws as colour 0.
  uint32_t        highlight = hdr->param ? (uint32_t)*hdr->param : 0;
  const MathRect& fr = build->frameRect;
  // The art overhangs the frame by 3 at the sides, 5 below and 12 above.
  MathRect        art = {fr.x0 - 3, fr.y0 - 5, fr.x1 + 3, fr.y1 + 12};
  if (!(flags & UI_DLG_TITLE)) {
    if (build->layers & (1u << LAYER_BODY)) {
      HGrModel model = nullptr;
      AddArtGrid(frameId, art, UI_ART_DLG_BODY, FramePoint{128, 128}, LAYER_BODY, &model);
      // The model is asked for only to tint it. It may come back null, and the handle is released
      // whether or not a tint was applied.
      if (model) {
        if (flags & UI_DLG_TRANSLUCENT)
          GrModelSetSubmodelColor(model, 0x50FFFFFF);
        HandleRelease(model);
      }
    }
  } else {
    MathRect body = {art.x0, art.y0, art.x1, art.y1 - kTitleArtHeight};
    if (build->layers & (1u << LAYER_BODY))
      AddArtGrid(frameId, MathRect{art.x0, art.y1 - kTitleArtHeight, art.x1, art.y1}, UI_ART_DLG_TITLE,
                 FramePoint{128, 32}, LAYER_BODY, nullptr);
    // The top byte is the alpha: a colour with alpha 0 counts as no highlight, here and in the
    // choice of the body art.
    if ((build->layers & (1u << LAYER_HIGHLIGHT)) && (highlight >> 24)) {
      HGrMaterial sprite = GrBuildSpriteColored(&highlight, 992, 0);
      FrameAddMaterial(frameId, MathRect{body.x0 + 10, body.y0 + 14, body.x1 - 10, body.y1}, sprite,
                       FramePoint{1, 1}, FramePoint{0, 0}, LAYER_HIGHLIGHT, nullptr);
      HandleRelease(sprite);
    }
    if (build->layers & (1u << LAYER_BODY))
      AddArtGrid(frameId, body, BodyArt(flags, (highlight >> 24) != 0), FramePoint{128, 128}, LAYER_BODY, nullptr);
  }
  if ((build->layers & (1u << LAYER_TITLE)) && (flags & UI_DLG_TITLE)) {
    wchar_t text[UI_DLG_TITLE_CHARS + 1];
    UiCtlDlgComposeTitle(FrameGetTitle(frameId), FrameGetHotkey(frameId), text);
    if (text[0]) {
      // The right margin of 28 leaves room for the close box: its offset of 8, its width of 16 and
      // a gap of 4.
      MathRect rect = {fr.x0 + 16, fr.y1 - kTitleHeight, fr.x1 - ((flags & UI_DLG_CLOSE_BOX) ? 28.0f : 16.0f), fr.y1};
      FrameAddText(frameId, text, FRAME_TEXT_LENGTH_ZERO_TERMINATED, rect, FRAME_TEXT_CENTER_V | FRAME_TEXT_SINGLE_LINE,
                   1, 0x40, 0xFFDCDCDC, nullptr, nullptr, LAYER_TITLE);
    }
  }
  if ((build->layers & (1u << LAYER_CLOSE)) && (flags & UI_DLG_CLOSE_BOX) && s_imgList) {
    float    right = fr.x1 + CloseDx(flags), top = fr.y1 + CloseDy(flags);
    // Image 0 is shown while the pointer is elsewhere, even with the button held after a press on
    // the box; 1 when it hovers, and 2 when it is over the box that was pressed.
    uint32_t image = build->nonclientTrack != ELEMENT_CLOSE   ? 0
                     : build->nonclientClick != ELEMENT_CLOSE ? 1
                                                              : 2;
    FrameAddImageListImage(frameId, MathRect{right - kCloseSize, top - kCloseSize, right, top}, s_imgList, image,
                           LAYER_CLOSE, nullptr);
  }
}

}  // namespace

// Joins the title and, in brackets, the hotkey, and always terminates the result. The first piece
// that does not fit ends the text: 62 letters with the key F1 keep two spaces and lose the bracket
// and the key.
void UiCtlDlgComposeTitle(const wchar_t* title, const wchar_t* hotkey, wchar_t (&out)[UI_DLG_TITLE_CHARS + 1]) {
  uint32_t count = 0;
  bool     cut = Append(out, &count, title ? title : L"");
  if (!cut && hotkey && *hotkey)
    cut = Append(out, &count, L"  [") || Append(out, &count, hotkey) || Append(out, &count, L"]");
  // Needed only after a cut, which may have dropped the low half of a pair and left its high half
  // last.
  if (cut && count && IsHighSurrogate(out[count - 1]))
    --count;
  out[count] = 0;
}

// Works out the key's state afresh from all three conditions, so it serves both at creation and
// after each change of the preference.
void UiCtlDlgUpdateCloseKey(FrameId frameId, bool hasCloseBox, bool closeKeyAllowed) {
  if (hasCloseBox && closeKeyAllowed && !PrefGetFlag(UI_PREF_FLAG_NO_CLOSE_KEY))
    FrameRegisterKey(frameId, UI_KEY_CANCEL, 0);
  else
    FrameUnregisterKey(frameId, UI_KEY_CANCEL, 0);
}

int UiCtlDlgProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT: {
      ASSERTMSG(!s_imgList, "!s_imgList");
      wchar_t name[3];
      FileIdToName(UI_ART_DLG_CLOSE_BOX, name);
      s_imgList = FrameImageListCreateFromArt(0, 7, 18, GrDims{16, 16}, GrDims{64, 16}, name, 3);
      break;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      if (s_imgList)
        HandleRelease(s_imgList);
      s_imgList = nullptr;
      break;
    case FRAME_MSG_CREATE:
      // The flags as given: the key follows the close box alone.
      UiCtlDlgUpdateCloseKey(frameId, hdr->classFlags & UI_DLG_CLOSE_BOX, !(hdr->classFlags & UI_DLG_NO_CLOSE_KEY));
      FrameRegisterMessage(frameId, UI_MSG_PREF_FLAG);
      break;
    case UI_MSG_PREF_FLAG:
      // Every dialog hears every preference flag, but only this one affects the key.
      if (data && static_cast<const PrefFlagMsg*>(data)->id == UI_PREF_FLAG_NO_CLOSE_KEY)
        UiCtlDlgUpdateCloseKey(frameId, hdr->classFlags & UI_DLG_CLOSE_BOX,
                               !(hdr->classFlags & UI_DLG_NO_CLOSE_KEY));
      break;
    case FRAME_MSG_KEY_DOWN:
      if (static_cast<const FrameKeyRecord*>(data)->key == UI_KEY_CANCEL) {
        // Closing may destroy the frame, and the message must then not go on to the next
        // procedure. A frame that refused to close passes the key on.
        FrameClose(frameId);
        if (!FrameIsValid(frameId))
          return 1;
      }
      break;
    case FRAME_MSG_HIT_TEST: {
      const FrameHitTestMsg* hit = static_cast<const FrameHitTestMsg*>(data);
      // Without an element of its own the dialog leaves the answer to the next procedure.
      if (uint32_t element = HitTest(Effective(hdr->classFlags), *hit)) {
        *hit->code = element;
        return 1;
      }
      break;
    }
    case FRAME_MSG_GET_INSETS:
      if (result)
        *static_cast<MathRect*>(result) = Insets(Effective(hdr->classFlags));
      return 1;
    case FRAME_MSG_BUILD_CONTENT:
      Build(hdr, static_cast<const FrameBuildRecord*>(data));
      break;
    case FRAME_MSG_NONCLIENT:
      // Only the close box depends on the pointer, so its layer alone is rebuilt.
      if (static_cast<const FrameNonclientMsg*>(data)->changed & (1u << ELEMENT_CLOSE))
        FrameInvalidateLayers(frameId, 1u << LAYER_CLOSE);
      break;
    case FRAME_MSG_MOVE_END:
    case FRAME_MSG_SIZE_END:
      if (!(hdr->classFlags & UI_DLG_NO_MOVE_REPORT)) {
        // The message's data is the frame id itself, cast to a pointer, and must not be
        // dereferenced. A listener may destroy the dialog, hence the check that follows.
        FrameBroadcastMessage(UI_MSG_DLG_MOVED, reinterpret_cast<void*>(uintptr_t{frameId}), nullptr);
        if (!FrameIsValid(frameId))
          return 1;
      }
      break;
    case UI_DLG_MSG_SET_HIGHLIGHT: {
      // Null data clears the highlight, just as colour 0 does.
      uint32_t color = data ? *static_cast<const uint32_t*>(data) : 0;
      // Sending the same colour again costs no rebuild.
      if (hdr->param && color != *hdr->param) {
        *hdr->param = color;
        FrameInvalidate(frameId);
      }
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlMsgDlgProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    // Names the engine's message dialog as the base, so whatever is not answered here gets the
    // engine's behaviour.
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = DlgMsgProc;
      return 1;
    case DLG_MSG_MSG_HOOK: {
      // Gives the engine's dialog the game's procedures for its buttons and view. The view then
      // asks through UiCtlViewProc for the game's scroll bar.
      DlgMsgHook* hook = static_cast<DlgMsgHook*>(data);
      hook->buttonProc = UiCtlBtnProc;
      hook->viewProc = UiCtlViewProc;
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

int UiCtlViewProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlViewProc;
      return 1;
    // Answered without calling on, so the engine's own choice of bar does not replace this one.
    case CTL_VIEW_MSG_GET_BAR_PROC:
      *static_cast<FrameProc*>(result) = UiCtlScrollProc;
      return 1;
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}
