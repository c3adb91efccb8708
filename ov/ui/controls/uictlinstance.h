#pragma once
// The panel handler: the object that keeps the behaviour of a game window,
// page or pane for exactly as long as its frame lives. Its class procedure
// creates it on the create message, turns the frame messages below into
// calls of one virtual operation each through UiHandlerDispatch, and deletes
// it after the destroy message.
#include <cstdint>

#include "engine/frame/frame.h"

class CUiCtlInstance {
 public:
  CUiCtlInstance() = default;
  CUiCtlInstance(const CUiCtlInstance&) = delete;
  CUiCtlInstance& operator=(const CUiCtlInstance&) = delete;
  // Deleting a handler through its base frees the derived object whole.
  virtual ~CUiCtlInstance() = default;

  // In the order of the message table; each runs before the lower class
  // procedures see its message.
  virtual void OnFrameTick(FrameTickRecord* tick) { (void)tick; }                 // 60
  virtual void OnTimeElapsed(FrameElapsedRecord* elapsed) { (void)elapsed; }     // 61
  virtual void OnBuildContent(FrameAddRectRecord* request) { (void)request; }    // 1
  virtual void OnChar(FrameCharRecord* ch) { (void)ch; }                         // 3
  virtual void OnQueryClose(uint32_t* breakClose) { (void)breakClose; }          // 7, the veto word
  virtual void OnContent(FrameBuildRecord* build) { (void)build; }               // 8
  virtual void OnCreate(FrameCreateRecord* create) { (void)create; }             // 9
  virtual void Reserved7() {}
  virtual void OnDestroy() {}                                                    // 11
  virtual void OnEnableChanged(uint32_t enabled) { (void)enabled; }              // 12
  virtual void OnGetInsets(MathRect* insets) { (void)insets; }                   // 19, the result
  virtual void Reserved11(void* word) { (void)word; }
  virtual void Reserved12(void* word) { (void)word; }
  virtual void OnKey(FrameKeyRecord* key) { (void)key; }                         // 30
  virtual void OnKeyRemapChanged() {}                                            // 63
  virtual void OnScaleChanged(FrameScaleChangedRecord* scale) { (void)scale; }   // 64
  virtual void OnMouseDown(FrameMouseMsg* mouse) { (void)mouse; }                // 34
  virtual void OnMouseHover(uint32_t entered) { (void)entered; }                 // 35
  virtual void OnMouseMove(FrameMouseMsg* mouse) { (void)mouse; }                // 42
  virtual void OnMouseUp(FrameMouseMsg* mouse) { (void)mouse; }                  // 44
  virtual void OnAppRecord(FrameAppRecord* record) { (void)record; }             // 66
  virtual void OnChildNotify(FrameNotifyRecord* notify) { (void)notify; }        // 46
  virtual void OnOwnNotify(FrameNotifyRecord* notify, uint32_t* handled) {       // 47
    (void)notify;
    (void)handled;
  }
  virtual void OnPlaced(FrameMovedRecord* placed) { (void)placed; }              // 48
  virtual void OnRender(FrameRenderRecord* render) { (void)render; }             // 67
  virtual void OnCustomDraw(void* draw) { (void)draw; }                          // 49 {elapsed, rectangle}
  virtual void OnShowChanged(uint32_t shown) { (void)shown; }                    // 50
  virtual void OnArrange(FrameArrangeRecord* arrange) { (void)arrange; }         // 51
  virtual void OnMeasure(FrameMeasureRecord* measure) { (void)measure; }         // 52
  virtual void OnText(FrameDecodedText* text) { (void)text; }                    // 54
  virtual void OnTimer(FrameTimerMsg* timer) { (void)timer; }                    // 55

  // The frame that owns the handler; 0 while it is being constructed.
  FrameId m_frame = 0;
};

// Calls the handler's operation for a covered message, then passes every
// message on to the next lower class procedure and returns its result. The
// operation may destroy the frame, and with it the handler: nothing of the
// handler is touched after it.
int UiHandlerDispatch(CUiCtlInstance* handler, const FrameMsgHdr* hdr, void* data, void* result);

// The handler stored for the header's class; asserts there is one.
CUiCtlInstance* UiCtlInstanceGet(const FrameMsgHdr* hdr);

// The pattern of every panel class procedure, for the messages the class
// does not handle itself: the handler made by `create` is bound on the
// create message, every message goes through UiHandlerDispatch, and the
// handler is deleted after the destroy message. Class-level messages (no
// class parameter) are neither handled nor passed on.
int UiCtlInstanceProc(const FrameMsgHdr* hdr, void* data, void* result, CUiCtlInstance* (*create)());

template <class T>
CUiCtlInstance* UiCtlInstanceNew() {
  return new T;
}

// The class procedure of a panel class with no messages of its own.
template <class T>
int UiCtlPanelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<T>);
}
