// The panel handler's dispatcher and the panel class procedure pattern.
#include "ov/ui/controls/uictlinstance.h"

#include "base/rtl/err.h"

namespace {

// Routes frame messages to a handler object whose address sits in the frame's class word.
// UiCtlInstanceProc makes and stores the object on create, hands each message to
// UiHandlerDispatch, and frees the object once the destroy message has been dispatched. The
// dispatcher runs the matching operation first and the lower procedures second, so an operation
// can prepare the data they will see. Word serves the messages whose data pointer is itself a
// number, keeping its low 32 bits.
uint32_t Word(const void* data) { return (uint32_t)reinterpret_cast<uintptr_t>(data); }

}  // namespace

// Operations return nothing, so they cannot stop a message; they act only through the data and
// result they are given. A message without a case goes straight to the lower procedures.
int UiHandlerDispatch(CUiCtlInstance* handler, const FrameMsgHdr* hdr, void* data, void* result) {
  ASSERTMSG(handler, "handler");
  switch (hdr->msgId) {
    case FRAME_MSG_TICK: handler->OnFrameTick(static_cast<FrameTickRecord*>(data)); break;
    case FRAME_MSG_TIME_ELAPSED: handler->OnTimeElapsed(static_cast<FrameElapsedRecord*>(data)); break;
    case FRAME_MSG_ADD_RECT: handler->OnBuildContent(static_cast<FrameAddRectRecord*>(data)); break;
    case FRAME_MSG_CHAR: handler->OnChar(static_cast<FrameCharRecord*>(data)); break;
    // The answer is written to the result, not the data; the insets message works the same way.
    case FRAME_MSG_QUERY_CLOSE: handler->OnQueryClose(static_cast<uint32_t*>(result)); break;
    case FRAME_MSG_BUILD_CONTENT: handler->OnContent(static_cast<FrameBuildRecord*>(data)); break;
    case FRAME_MSG_CREATE: handler->OnCreate(static_cast<FrameCreateRecord*>(data)); break;
    case FRAME_MSG_DESTROY: handler->OnDestroy(); break;
    // Here the pointer is the value: a data word of 1 arrives as enabled = 1 and is not
    // dereferenced.
    case FRAME_MSG_ENABLE: handler->OnEnableChanged(Word(data)); break;
    case FRAME_MSG_GET_INSETS: handler->OnGetInsets(static_cast<MathRect*>(result)); break;
    case FRAME_MSG_KEY_DOWN: handler->OnKey(static_cast<FrameKeyRecord*>(data)); break;
    case FRAME_MSG_KEY_REMAP: handler->OnKeyRemapChanged(); break;
    case FRAME_MSG_SCALE_CHANGED: handler->OnScaleChanged(static_cast<FrameScaleChangedRecord*>(data)); break;
    case FRAME_MSG_MOUSE_DOWN: handler->OnMouseDown(static_cast<FrameMouseMsg*>(data)); break;
    case FRAME_MSG_MOUSE_HOVER: handler->OnMouseHover(Word(data)); break;
    case FRAME_MSG_MOUSE_MOVE: handler->OnMouseMove(static_cast<FrameMouseMsg*>(data)); break;
    case FRAME_MSG_MOUSE_UP: handler->OnMouseUp(static_cast<FrameMouseMsg*>(data)); break;
    case FRAME_MSG_APP: handler->OnAppRecord(static_cast<FrameAppRecord*>(data)); break;
    case FRAME_MSG_CHILD_NOTIFY: handler->OnChildNotify(static_cast<FrameNotifyRecord*>(data)); break;
    case FRAME_MSG_NOTIFY_SELF:
      handler->OnOwnNotify(static_cast<FrameNotifyRecord*>(data), static_cast<uint32_t*>(result));
      break;
    case FRAME_MSG_MOVED: handler->OnPlaced(static_cast<FrameMovedRecord*>(data)); break;
    case FRAME_MSG_RENDER: handler->OnRender(static_cast<FrameRenderRecord*>(data)); break;
    case FRAME_MSG_RENDER_CLIENT: handler->OnCustomDraw(data); break;
    case FRAME_MSG_SHOW: handler->OnShowChanged(Word(data)); break;
    case FRAME_MSG_ARRANGE: handler->OnArrange(static_cast<FrameArrangeRecord*>(data)); break;
    case FRAME_MSG_MEASURE: handler->OnMeasure(static_cast<FrameMeasureRecord*>(data)); break;
    case FRAME_MSG_DECODED_TEXT: handler->OnText(static_cast<FrameDecodedText*>(data)); break;
    case FRAME_MSG_TIMER: handler->OnTimer(static_cast<FrameTimerMsg*>(data)); break;
    default: break;
  }
  // The header is the caller's copy: it outlives the handler, and a frame
  // that died meanwhile has no lower procedure to reach.
  return FrameCallNextProc(hdr, data, result);
}

CUiCtlInstance* UiCtlInstanceGet(const FrameMsgHdr* hdr) {
  ASSERTMSG(hdr->param, "hdr.param");
  CUiCtlInstance* ptr = reinterpret_cast<CUiCtlInstance*>(*hdr->param);
  ASSERTMSG(ptr, "ptr");
  return ptr;
}

int UiCtlInstanceProc(const FrameMsgHdr* hdr, void* data, void* result, CUiCtlInstance* (*create)()) {
  if (!hdr->param)
    return 0;
  if (hdr->msgId == FRAME_MSG_CREATE) {
    // A word already set would be overwritten below, and the handler it names would be lost.
    ASSERTMSG(!*hdr->param, "!*hdr.param");
    CUiCtlInstance* made = create();
    *hdr->param = reinterpret_cast<uintptr_t>(made);
    // Set after construction but before the dispatch, so a constructor sees 0 while OnCreate can
    // already use the frame.
    UiCtlInstanceGet(hdr)->m_frame = hdr->frameId;
  }
  CUiCtlInstance* handler = reinterpret_cast<CUiCtlInstance*>(*hdr->param);
  // The word is zero before create and after destroy; such messages return 0 without reaching the
  // lower procedures.
  if (!handler)
    return 0;
  // If the operation destroys the frame, a nested destroy message deletes the handler and clears
  // the word. The outer call then reads only the header's message number, so it does not delete a
  // second time.
  int rc = UiHandlerDispatch(handler, hdr, data, result);
  if (hdr->msgId == FRAME_MSG_DESTROY) {
    // The class entry lives until every class of the frame has seen the
    // destroy message, and no class may be added meanwhile.
    delete UiCtlInstanceGet(hdr);
    *hdr->param = 0;
  }
  return rc;
}
