// The game button and check box: the engine button keeps the state, this
// procedure gives it the game's look.
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/controls.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlartcore.h"

namespace {

// Puts the game's art, caption colours and sizes on top of the engine's CtlBtnProc, which is named
// as the base and holds the pushed and checked state. The drawing helpers ask the engine for that
// state by message each time and store nothing per button. The one shared object is this image
// list of check marks, made at class init, used by every check box and released at class shutdown.
// Messages not answered here go on to the engine button.
HFrameImageList s_btnCheckImageList;

constexpr FramePoint kArtDims = {32, 32};
enum : uint32_t { LAYER_TEXT = 6, CHECK_MARKS = 6 };

// The engine answers with its own words: any non-zero word means set.
bool Ask(FrameId frameId, uint32_t msgId) {
  uint32_t answer = 0;
  FrameSendMessage(frameId, msgId, nullptr, &answer);
  return answer != 0;
}

// Checked counts as held down, so a checked button shows the pushed art and the shifted caption
// without the mouse.
bool PushedOrChecked(FrameId frameId) {
  return Ask(frameId, CTL_BTN_MSG_GET_PUSHED) || Ask(frameId, CTL_BTN_MSG_GET_CHECKED);
}

// Disabled wins over down, and the compact class flag wins over the prominent style when both are
// set.
uint32_t BackgroundArt(FrameId frameId, uint32_t classFlags) {
  bool enabled = FrameIsEnabled(frameId);
  bool down = enabled && PushedOrChecked(frameId);
  if (classFlags & UI_BTN_COMPACT)
    return !enabled ? UI_ART_BTN_COMPACT_DISABLED : down ? UI_ART_BTN_COMPACT_PUSHED : UI_ART_BTN_COMPACT;
  if (FrameTestStyles(frameId, UI_BTN_STYLE_PROMINENT))
    return !enabled ? UI_ART_BTN_PROMINENT_DISABLED : down ? UI_ART_BTN_PROMINENT_PUSHED : UI_ART_BTN_PROMINENT;
  return !enabled ? UI_ART_BTN_DISABLED : down ? UI_ART_BTN_PUSHED : UI_ART_BTN;
}

// Enabled marks are numbered by two bits, checked worth 2 and pushed worth 1, so checked and
// pushed gives 3. Disabled marks ignore pushed and run the other way round: 4 is checked, 5 is
// unchecked.
uint32_t CheckImage(FrameId frameId) {
  bool checked = Ask(frameId, CTL_BTN_MSG_GET_CHECKED);
  if (!FrameIsEnabled(frameId))
    return checked ? 4 : 5;
  return (checked ? 2 : 0) + (Ask(frameId, CTL_BTN_MSG_GET_PUSHED) ? 1 : 0);
}

void AddBackground(FrameId frameId, uint32_t classFlags, const FrameAddRectRecord* request) {
  if (!FrameTestStyles(frameId, UI_BTN_STYLE_BACKGROUND))
    return;
  wchar_t art[3];
  FileIdToName(BackgroundArt(frameId, classFlags), art);
  FrameAddArtGrid(frameId, request->rect, art, kArtDims, 7, 0, request->layer, request->outModel);
  // The hover art is added after the grid and covers the whole rectangle. The caller's outModel
  // receives the grid alone.
  if (FrameIsMouseOver(frameId)) {
    FileIdToName(UI_ART_BTN_HOVER, art);
    FrameAddArt(frameId, request->rect, art, kArtDims, FramePoint{0, 0}, kArtDims, 14, 0x100000, request->layer,
                nullptr);
  }
}

// Returns false and leaves the insets untouched when the button has no background or the caller
// gave no rectangle.
bool GetInsets(FrameId frameId, uint32_t classFlags, MathRect* insets) {
  if (!FrameTestStyles(frameId, UI_BTN_STYLE_BACKGROUND) || !insets)
    return false;
  bool compact = (classFlags & UI_BTN_COMPACT) != 0;
  // {left, bottom, right, top}; pressed art moves the caption with it.
  *insets = compact ? MathRect{6, 5, 8, 6} : MathRect{10, 11, 10, 9};
  // Opposite sides change by equal amounts, so the caption moves without its area changing size.
  // The ordinary set goes from {10, 11, 10, 9} to {11, 10, 9, 10}; the compact set moves
  // vertically only, to {6, 4, 8, 7}.
  if (PushedOrChecked(frameId)) {
    if (!compact) {
      insets->x0 += 1;
      insets->x1 -= 1;
    }
    insets->y0 -= 1;
    insets->y1 += 1;
  }
  return true;
}

}  // namespace

int UiCtlBtnProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlBtnProc;
      return 1;
    case FRAME_MSG_CLASS_INIT: {
      // The list is shared by the class, so a second init without a shutdown between would lose
      // the first handle.
      ASSERTMSG(!s_btnCheckImageList, "!s_btnCheckImageList");
      wchar_t art[3];
      FileIdToName(UI_ART_BTN_CHECK_MARKS, art);
      // Six marks of 21 take 126 of the art's 128 units of width.
      s_btnCheckImageList = FrameImageListCreateFromArt(17, 7, 18, GrDims{21, 21}, GrDims{128, 32}, art, CHECK_MARKS);
      return 0;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      if (s_btnCheckImageList)
        HandleRelease(s_btnCheckImageList);
      s_btnCheckImageList = nullptr;
      return 0;
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* request = static_cast<const FrameAddRectRecord*>(data);
      // Answers 1 even when the style asks for no background, which keeps the message from
      // reaching the engine button.
      if (request->force == 0) {
        AddBackground(frameId, hdr->classFlags, request);
        return 1;
      }
      if (request->force == CTL_BTN_RECT_CHECK_BOX) {
        FrameAddImageListImage(frameId, request->rect, s_btnCheckImageList, CheckImage(frameId), request->layer,
                               request->outModel);
        return 1;
      }
      break;
    }
    case FRAME_MSG_GET_INSETS:
      return GetInsets(frameId, hdr->classFlags, static_cast<MathRect*>(result)) ? 1 : 0;
    case FRAME_MSG_MEASURE: {
      // The engine measures first; the flags then raise the width alone. With the 120 flag a width
      // of 74 becomes 120 and 130 stays. If both flags are set, 100 applies.
      int rc = FrameCallNextProc(hdr, data, result);
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      float least = (hdr->classFlags & UI_BTN_MIN_WIDTH_100)   ? 100.0f
                    : (hdr->classFlags & UI_BTN_MIN_WIDTH_120) ? 120.0f
                                                               : 0.0f;
      if (measure->size[0] < least)
        measure->size[0] = least;
      return rc;
    }
    case CTL_BTN_MSG_DRAW_TEXT: {
      const FrameTextMessage* text = static_cast<const FrameTextMessage*>(data);
      // Bit 0 of the third word greys the caption of an enabled button too; a blinking caption
      // uses it for its hidden phase.
      uint32_t grey = !FrameIsEnabled(frameId) || (text->words[2] & 1);
      FrameAddText(frameId, text->text, text->length, text->rect, text->words[0], FRAME_TEXT_STYLE_DEFAULT,
                   text->words[1] | 0x40, grey ? 0xFFA0A0A0 : 0xFFFFFFFF,
                   static_cast<const FrameTextParams*>(text->ptrs[0]), static_cast<CArray<HGrModel>*>(text->ptrs[1]),
                   LAYER_TEXT);
      return 1;
    }
    case CTL_BTN_MSG_CHECK_BOX_SIZE: {
      // {mark height, mark width, gap before the caption}
      float* box = static_cast<float*>(result);
      box[0] = 18;
      box[1] = 18;
      box[2] = 4;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
