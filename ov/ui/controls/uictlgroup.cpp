// Small controls of the game windows: the collapsible group header with its
// expand button, the bullet image, the slider's look, and a text that fades
// while the mouse is over a neighbouring frame so that it does not hide it.
#include "base/rtl/err.h"
#include "engine/controls/controls.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/controls/uictlpanel.h"

using namespace UiCtlLooks;

namespace {

// Implements four controls as message procedures that answer their own messages and pass the rest
// on: the header to a CGroupHeader object, the others to the base procedure they name in
// FRAME_MSG_QUERY_BASE. The header keeps no open flag; its check button child holds that state. A
// click on the name is sent to the button, and the button's notification returns through
// OnChildNotify and leaves as UI_GROUP_HEADER_NOTIFY_OPEN. The expand button and the bullet draw
// from image lists shared by their whole class, so class initialisation must precede their use.
// The shy text keeps a ShyText per frame in the message header's param slot.
enum : int32_t { CHILD_CHECK_OPEN = 0, CHILD_NAME = 1 };

// Art: the expand button's four images (32 x 32, images 16 x 16), the
// bullet's two (32 x 16, images 13 x 13), the slider's track grids
// (32 x 16) and thumbs (32 x 32).
enum : uint32_t {
  UI_ART_EXPAND                = 193142,
  UI_ART_BULLET                = 108147,
  UI_ART_SLIDER_TRACK          = 134729,
  UI_ART_SLIDER_TRACK_DISABLED = 205451,
  UI_ART_SLIDER_THUMB          = 134730,
  UI_ART_SLIDER_THUMB_DISABLED = 205452,
};

// Both lists are null except between the initialisation and the shutdown of their class; the
// frames borrow them and do not release them.
HFrameImageList s_imageList;
HFrameImageList s_bulletImageList;

// The class-wide image list of a class: made on the class initialisation,
// released on its shutdown.
struct ClassList {
  // Points at the static handle to fill or clear, so one function can serve both classes.
  HFrameImageList* list;
  const char*      text;
  // Callers fill these by position. For the expand button, 32, 32, 16, 4 means art of 32 x 32 cut
  // into four images; imageSize is used as both width and height.
  uint32_t         art, artWidth, artHeight, imageSize, count, format, op, flags;
};
// Any message other than FRAME_MSG_CLASS_INIT is taken as the shutdown, so callers must pass just
// those two.
void ClassImageList(uint32_t msgId, const ClassList& c) {
  if (msgId == FRAME_MSG_CLASS_INIT) {
    // A second initialisation without a shutdown between would overwrite the handle and lose the
    // first list.
    ASSERTMSG(!*c.list, c.text);
    *c.list = ImageList(c.art, c.artWidth, c.artHeight, c.imageSize, c.imageSize, c.count, c.format, c.op, c.flags);
    return;
  }
  // Shutdown may come with no list made. The handle is cleared afterwards, so a later
  // initialisation passes the assertion above.
  if (*c.list)
    HandleRelease(*c.list);
  *c.list = nullptr;
}

// Small values travel inside the data pointer itself. Only the low 32 bits are kept, so the
// pointer must not be followed.
uint32_t Word(const void* data) { return (uint32_t)reinterpret_cast<uintptr_t>(data); }

// The answer starts at 0, so a button that leaves it unwritten counts as unchecked.
bool Checked(FrameId frameId) {
  uint32_t checked = 0;
  FrameSendMessage(frameId, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  return checked != 0;
}

// ---------------------------------------------------------------------------
// Group header

class CGroupHeader : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    // The creation parameter is the coded name, not a structure; it goes on unchanged as the text
    // child's own parameter.
    const wchar_t* name = reinterpret_cast<const wchar_t*>(create->createParam);
    FrameCreate(m_frame, 0, CHILD_CHECK_OPEN, UiCtlBtnExpandProc, 0, L"CheckOpen");
    FrameId text = FrameCreate(m_frame, 0xA0000, CHILD_NAME, CtlTextBtnProc, reinterpret_cast<uintptr_t>(name),
                               L"TxtName");
    CtlSendValue(text, CTL_TEXTBTN_MSG_SET_COLOR, 0xFFFFEAB8);
    CtlSendValue(text, CTL_TEXTBTN_MSG_SET_HOVER_COLOR, 0xFFFFF5DF);
    CtlTextBtnSetFormat(text, 16);
    FrameSetTextStyle(text, 8);
    if (FrameTestStyles(m_frame, UI_GROUP_HEADER_STYLE_NAME_INERT))
      FrameSetMouseFlags(text, 0, 0x3F);
    FrameApplyForm(m_frame, L"UiCtlGroupHeader");
    // The button is hidden, not destroyed, because the open state lives in it:
    // UI_GROUP_HEADER_MSG_SET_OPEN and GET_OPEN still work on a fixed header.
    if (FrameTestStyles(m_frame, UI_GROUP_HEADER_STYLE_FIXED)) {
      FrameShow(FrameGetChild(m_frame, CHILD_CHECK_OPEN), false);
      FrameEnable(text, false);
    }
  }
  void OnChildNotify(FrameNotifyRecord* notify) override {
    if (notify->childCode == CHILD_CHECK_OPEN) {
      // Both notifications become one, with value 1 for checked and 0 for unchecked. The button's
      // other notifications stop here.
      if (notify->notifyId == CTL_BTN_NOTIFY_CHECKED || notify->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
        FrameNotify(m_frame, UI_GROUP_HEADER_NOTIFY_OPEN, notify->notifyId == CTL_BTN_NOTIFY_CHECKED, nullptr);
      return;
    }
    if (notify->childCode != CHILD_NAME)
      return;
    if (notify->notifyId == FRAME_NOTIFY_CLICK) {
      const FrameMouseMsg* mouse = static_cast<const FrameMouseMsg*>(notify->data);
      // Button 0 alone counts, and a click without mouse data is ignored. The check button gets a
      // click rather than a new state, so it does the toggling and its notification reports the
      // change; notifying here as well would report it twice.
      if (mouse && mouse->button == 0)
        FrameSendMessage(FrameGetChild(m_frame, CHILD_CHECK_OPEN), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    }
    else if (notify->notifyId == CTL_TEXTBTN_NOTIFY_DECODED)
      FrameNotify(m_frame, UI_GROUP_HEADER_NOTIFY_DECODED, notify->value, notify->data);
  }
};

// ---------------------------------------------------------------------------
// Shy text: the child code of the watched sibling, and whether the mouse is
// over it, so that moving between its descendants fades nothing.

struct ShyText {
  // A child code under the text's parent, not a frame id. A negative code watches nothing.
  int32_t watched = -1;
  // The side the last fade went to. It starts false, which goes with full opacity.
  bool    over = false;
};

bool OverWatched(FrameId text, int32_t watched, FrameId under) {
  // Frame 0 means that the mouse is over no frame. This test comes before the parent is needed, so
  // a text that watches nothing passes without one.
  if (watched < 0 || !under)
    return false;
  FrameId parent = FrameGetParent(text);
  ASSERTMSG(parent, "parentFrameId");
  // The code is looked up on each call, so a watched frame that does not exist yet, or no longer
  // does, simply counts as not hovered.
  FrameId target = FrameGetChild(parent, watched);
  return target && FrameIsAncestorOf(target, under);
}

void ShyFade(FrameId text, ShyText* shy, bool over) {
  // Hover messages also arrive for moves inside the watched frame; without this return each of
  // them would restart the fade.
  if (over == shy->over)
    return;
  shy->over = over;
  // Fades from 1.0 to 0.2 in 0.2 seconds on entering, and back more slowly, in 0.6 seconds, on
  // leaving.
  if (over)
    FrameFadeOpacity(text, 1.0f, 0.2f, 0.2f, 0);
  else
    FrameFadeOpacity(text, 0.2f, 1.0f, 0.6f, 0);
}

}  // namespace

int UiCtlGroupHeaderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case UI_GROUP_HEADER_MSG_GET_OPEN:
      ASSERTMSG(result, "isOpen");
      *static_cast<uint32_t*>(result) = Checked(FrameGetChild(frameId, CHILD_CHECK_OPEN));
      return 1;
    case UI_GROUP_HEADER_MSG_GET_NAME: {
      CArray<wchar_t>* name = static_cast<CArray<wchar_t>*>(result);
      ASSERTMSG(name, "decodedName");
      FrameId  text   = FrameGetChild(frameId, CHILD_NAME);
      uint32_t length = 0;
      // The length comes back through the data argument, not the result. It leaves out the
      // terminator, hence the + 1: "Renamed" gives 7 and needs 8 characters.
      FrameSendMessage(text, CTL_TEXTBTN_MSG_GET_TEXT_LENGTH, &length, nullptr);
      name->SetCount(length + 1);
      CtlTextBtnGetText(text, name->Ptr(), length + 1);
      return 1;
    }
    case UI_GROUP_HEADER_MSG_SET_OPEN:
      // Any non-zero value opens the group; 2 is passed on as 1.
      CtlSendValue(FrameGetChild(frameId, CHILD_CHECK_OPEN), CTL_BTN_MSG_SET_CHECKED, Word(data) != 0);
      return 1;
    case UI_GROUP_HEADER_MSG_SET_NAME:
      ASSERTMSG(data, "codedName");
      CtlTextBtnSetCodedText(FrameGetChild(frameId, CHILD_NAME), static_cast<const wchar_t*>(data));
      return 1;
    default:
      break;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CGroupHeader>);
}

int UiCtlBtnExpandProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      // The styles are added with an or, so those already in the query are kept.
      FrameBaseQuery* query = static_cast<FrameBaseQuery*>(data);
      *query->baseProc = UiCtlBtnProc;
      *query->styles |= CTL_BTN_STYLE_CHECK | CTL_BTN_STYLE_CLICK_ON_PRESS;
      return 1;
    }
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      ClassImageList(hdr->msgId, {&s_imageList, "!s_imageList", UI_ART_EXPAND, 32, 32, 16, 4, 17, 7, 26});
      return 0;
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* request = static_cast<const FrameAddRectRecord*>(data);
      // Other rectangle kinds are answered with 1 but draw nothing, which keeps the base button
      // from drawing its own look for them.
      if (request->force == 0) {
        // Images 0 and 1 are unchecked, 2 and 3 checked, the odd one of each pair being hovered:
        // checked with the mouse over gives 2 + 1 = 3.
        uint32_t image = (Checked(frameId) ? 2 : 0) + (FrameIsMouseOver(frameId) ? 1 : 0);
        FrameAddImageListImage(frameId, request->rect, s_imageList, image, request->layer, request->outModel);
      }
      return 1;
    }
    case FRAME_MSG_GET_INSETS:
      SetInsets(result, 0, 0, 0, 0);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlBulletProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlImageListProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      ClassImageList(hdr->msgId, {&s_bulletImageList, "!s_bulletImageList", UI_ART_BULLET, 32, 16, 13, 2, 2, 7, 18});
      return 0;
    case FRAME_MSG_CREATED: {
      // Reads the shared list, so the class initialisation has to have run. Image 0 is also the
      // one a non-zero state selects.
      CtlImageListImage image = {s_bulletImageList, 0};
      FrameSendMessage(frameId, CTL_IMAGELIST_MSG_SET_IMAGE, &image, nullptr);
      break;
    }
    case FRAME_MSG_GET_INSETS:
      SetInsets(result, 0, 0, 2, 0);
      break;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      // The size is fixed at 10 x 10, whatever else the record holds.
      measure->size[0] = 10;
      measure->size[1] = 10;
      return 1;
    }
    case UI_BULLET_MSG_SET_STATE:
      // The order is reversed: a non-zero state shows image 0, and zero shows image 1.
      CtlSendValue(frameId, CTL_IMAGELIST_MSG_SET_INDEX, Word(data) ? 0 : 1);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlSliderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlSliderProc;
      return 1;
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* request = static_cast<const FrameAddRectRecord*>(data);
      // The enabled state is read at drawing time, so a change shows only after a redraw; the
      // FRAME_MSG_ENABLE case below asks for one.
      bool                      enabled = FrameIsEnabled(frameId);
      if (request->force == CTL_SLIDER_RECT_TRACK) {
        ArtGrid(frameId, request->rect, enabled ? UI_ART_SLIDER_TRACK : UI_ART_SLIDER_TRACK_DISABLED, 32, 16, 7, 0,
                request->layer, request->outModel);
        return 1;
      }
      if (request->force == CTL_SLIDER_RECT_THUMB) {
        Art(frameId, request->rect, enabled ? UI_ART_SLIDER_THUMB : UI_ART_SLIDER_THUMB_DISABLED,
            FramePoint{32, 32}, FramePoint{0, 0}, FramePoint{32, 32}, 7, 0, request->layer, request->outModel);
        return 1;
      }
      break;
    }
    case FRAME_MSG_ENABLE:
      FrameInvalidate(frameId);
      break;
    case CTL_SLIDER_MSG_GET_LOOK: {
      // The art's sizes: track thickness 16, thumb 32 x 32.
      float* look = static_cast<float*>(data);
      look[0] = 16;
      look[1] = 32;
      look[2] = 32;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlTextShyProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlTextProc;
      return 1;
    case FRAME_MSG_CREATE:
      // The slot must be empty, or the object already in it would be overwritten and lost.
      ASSERTMSG(hdr->param && !*hdr->param, "!obj");
      *hdr->param = reinterpret_cast<uintptr_t>(new ShyText);
      // The hover change is broadcast to registered frames; without this the text would not hear
      // of moves over its sibling.
      FrameRegisterMessage(frameId, FRAME_MSG_HOVER_CHANGED);
      break;
    case FRAME_MSG_DESTROY: {
      // Destruction may come without a slot. Clearing the slot after the delete keeps a stale
      // pointer out of it.
      if (!hdr->param)
        break;
      delete reinterpret_cast<ShyText*>(*hdr->param);
      *hdr->param = 0;
      break;
    }
    case FRAME_MSG_HOVER_CHANGED: {
      ShyText* shy = reinterpret_cast<ShyText*>(*hdr->param);
      ASSERTMSG(shy, "obj");
      const FrameHoverChangedMsg* hover = static_cast<const FrameHoverChangedMsg*>(data);
      ShyFade(frameId, shy, OverWatched(frameId, shy->watched, hover->newHover));
      return 0;
    }
    case UI_TEXT_SHY_MSG_SET_WATCHED: {
      ShyText* shy = reinterpret_cast<ShyText*>(*hdr->param);
      ASSERTMSG(shy, "obj");
      // The unsigned word is turned back into a signed code, so 0xFFFFFFFF becomes -1 and ends the
      // watching.
      shy->watched = (int32_t)Word(data);
      // Tests the current mouse position at once instead of waiting for the next hover change: the
      // text fades if the mouse is already over the new frame, and comes back if it was over the
      // old one alone.
      ShyFade(frameId, shy, OverWatched(frameId, shy->watched, FrameGetMouseOver()));
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
