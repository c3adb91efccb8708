// The name page: a caption over the name creator. Each edit tells the
// creation context whether the name is valid; the window reads the name
// through the page.
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/ui/game/charcreate/charcreate.h"
#include "ov/ui/game/charcreate/crcontext.h"
#include "ov/ui/ui.h"
#include "ov/ui/uiart.h"
#include "ov/ui/uinamecreator.h"

namespace {

// Keeps a small state block in the frame's parameter slot, from the create message until destroy.
// The creator child reports each change, the page asks it whether the name is valid and passes the
// answer to the creation context. Arrange and Measure describe the same stack of caption, gap and
// creator, so a change to one needs the same change in the other. Most messages, handled or not,
// then go on to the next procedure.
constexpr uint32_t CHILD_STYLES = 768, CAPTION_TEXT = 359, CAPTION_TEXT_STYLE = 7, CAPTION_COLOR = 0xFFFFEAB8;
constexpr uint32_t EDIT_SOUND_FILE = 175324;
constexpr int32_t  CHILD_CAPTION = 0, CHILD_CREATOR = 1;
constexpr float    GAP           = 4;

// The page does not own the context: deleting the page leaves it alone, so it has to outlive the
// frame.
struct CrNamePage {
  CrContext* context;
  FrameId    frame;
};

// Null before the create message has stored a page and after destroy has cleared it, so callers
// must check.
CrNamePage* Page(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<CrNamePage*>(*hdr->param) : nullptr;
}

void Build(const FrameMsgHdr* hdr, uintptr_t createParam) {
  ASSERTMSG(createParam, "msg.createParam");
  CrNamePage* page = new CrNamePage{reinterpret_cast<CrContext*>(createParam), hdr->frameId};
  *hdr->param      = reinterpret_cast<uintptr_t>(page);
  FrameSubclass(page->frame, CtlDefProc, 0);
  FrameId caption =
      FrameCreate(page->frame, CHILD_STYLES, CHILD_CAPTION, CtlTextProc, (uintptr_t)TextEncode(CAPTION_TEXT), nullptr);
  FrameSetTextStyle(caption, CAPTION_TEXT_STYLE);
  const uint32_t color = CAPTION_COLOR;
  CtlTextSetColor(caption, &color);
  FrameId creator =
      FrameCreate(page->frame, CHILD_STYLES, CHILD_CREATOR, UiNameCreatorProc, NAME_CREATOR_CHARACTER, nullptr);
  FrameSetFocus(creator);
}

void OnEdited(const CrNamePage* page) {
  wchar_t sound[3];
  FileIdToName(EDIT_SOUND_FILE, sound);
  UiPlaySound(sound, false);
  // Starts at 0, so a name counts as invalid unless the creator answers otherwise.
  uint32_t valid = 0;
  FrameSendMessage(FrameGetChild(page->frame, CHILD_CREATOR), UI_NAME_MSG_IS_VALID, nullptr, &valid);
  CrContextSetNameValid(page->context, valid != 0);
}

// Placing the caption consumes its height from rect, so the creator is placed in what is left
// below the caption and the gap. The order of these calls is therefore the order on screen.
void Arrange(FrameId frame, const FrameArrangeRecord* arrange) {
  MathRect rect = {0, 0, arrange->clientWidth, arrange->clientHeight};
  if (FrameId caption = FrameGetChild(frame, CHILD_CAPTION))
    FrameMarginsPlace(caption, TOP | LEFT | MARGINS_CONSUME_V, &rect, nullptr);
  FrameMarginsInset(GAP, TOP, &rect);
  if (FrameId creator = FrameGetChild(frame, CHILD_CREATOR))
    FrameMarginsPlace(creator, TOP | FILL_H | MARGINS_CONSUME_V, &rect, nullptr);
}

void Measure(FrameId frame, const FrameMeasureRecord* measure) {
  FramePoint caption = {0, 0}, creator = {0, 0};
  const FramePoint available = {measure->availWidth, measure->availHeight};
  if (FrameId f = FrameGetChild(frame, CHILD_CAPTION))
    FrameMeasure(&caption, f, available);
  if (FrameId f = FrameGetChild(frame, CHILD_CREATOR))
    FrameMeasure(&creator, f, available);
  // Width is the wider child and height the sum with the gap: a caption of 100 x 20 over a creator
  // of 200 x 30 gives 200 x 54.
  measure->size[0] = caption.x > creator.x ? caption.x : creator.x;
  measure->size[1] = caption.y + GAP + creator.y;
}

}  // namespace

int CrNameProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      FrameBaseQuery* query = static_cast<FrameBaseQuery*>(data);
      *query->styles        = 0;
      *query->baseProc      = UiArtPanelProc;
      return 1;
    }
    case FRAME_MSG_CREATE: Build(hdr, static_cast<FrameCreateRecord*>(data)->createParam); break;
    case FRAME_MSG_DESTROY:
      delete Page(hdr);
      // Cleared so that a message arriving after the delete finds no page instead of a dangling
      // pointer.
      if (hdr->param)
        *hdr->param = 0;
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* notify = static_cast<const FrameNotifyRecord*>(data);
      if (const CrNamePage* page = Page(hdr))
        if (notify->childCode == CHILD_CREATOR && notify->notifyId == UI_NAME_NOTIFY_CHANGED)
          OnEdited(page);
      break;
    }
    case FRAME_MSG_ARRANGE: Arrange(hdr->frameId, static_cast<const FrameArrangeRecord*>(data)); break;
    case FRAME_MSG_MEASURE: Measure(hdr->frameId, static_cast<const FrameMeasureRecord*>(data)); break;
    case UI_NAME_MSG_GET_TEXT:
      // The caller's own buffers are handed through, so the creator writes its answer straight to
      // whoever asked the page.
      if (hdr->param && *hdr->param)
        FrameSendMessage(FrameGetChild(hdr->frameId, CHILD_CREATOR), UI_NAME_MSG_GET_TEXT, data, result);
      break;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
