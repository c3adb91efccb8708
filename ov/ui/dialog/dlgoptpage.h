#pragma once
// What the option pages share: the page object kept in the class parameter
// word, the class procedure around it, and the helpers that make and read
// their controls with every value kept inside the control's range.
#include <cstdint>

#include "engine/controls/ctllayout.h"
#include "ov/ui/dialog/dlgoptpages.h"

class CDlgOptPage : public CCtlInstance {
 public:
  // labelLimit: a child up to this code reporting a rectangle change starts
  // the relayout timer; -1: none is watched.
  CDlgOptPage(FrameId frameId, int32_t labelLimit) : CCtlInstance(frameId), m_labelLimit(labelLimit) {}

  virtual void Create(uintptr_t createParam) = 0;
  virtual void Notify(const FrameNotifyRecord& notify) = 0;
  // What the page renews when the font or UI scale changed (before the
  // relayout that follows).
  virtual void Refresh() {}
  // Messages of the page's own beside the pattern's; true when handled (the
  // message is passed on all the same unless *passOn is cleared).
  virtual bool Message(const FrameMsgHdr* hdr, void* data, void* result, bool* passOn) {
    (void)hdr, (void)data, (void)result, (void)passOn;
    return false;
  }

  // Asks for a relayout (and the refresh when refresh is set) from a timer
  // of no delay, outside whatever notification is on the stack.
  void RequestRelayout(bool refresh);

  int32_t  m_labelLimit;
  uint32_t m_relayoutPending = 0;
  bool     m_refreshPending = false;
};

// The class procedure of a page: `make` builds the page object on the
// create message.
int DlgOptPageProc(const FrameMsgHdr* hdr, void* data, void* result, CDlgOptPage* (*make)(FrameId));

template <class T>
CDlgOptPage* DlgOptPageNew(FrameId frameId) {
  return new T(frameId);
}

// Controls, with their frame names (keys of the UI forms). Texts take a
// string id; 0 leaves them empty.
FrameId DlgOptText(FrameId page, int32_t code, uint32_t styles, uint32_t stringId, const wchar_t* name = nullptr);
FrameId DlgOptCheck(FrameId page, int32_t code, uint32_t styles, uint32_t stringId, bool checked,
                    const wchar_t* name = nullptr);
FrameId DlgOptButton(FrameId page, int32_t code, uint32_t styles, uint32_t stringId, const wchar_t* name = nullptr);
FrameId DlgOptDropList(FrameId page, int32_t code, const wchar_t* name = nullptr);
FrameId DlgOptSlider(FrameId page, int32_t code, uint32_t styles, int32_t min, int32_t max, int64_t value,
                     const wchar_t* name = nullptr);
// Sets a slider to the value clamped to its range {min, max}.
void    DlgOptSetSlider(FrameId slider, int32_t min, int32_t max, int64_t value);
void    DlgOptSetChecked(FrameId check, bool checked);
bool    DlgOptIsChecked(FrameId check);
// The child's frame by code, 0 when absent.
FrameId DlgOptChild(FrameId page, int32_t code);
// A drop list's item count, and the index of its first item with the data
// (-1 for none).
uint32_t DlgOptItemCount(FrameId list);
int32_t  DlgOptIndexOfData(FrameId list, uint32_t data);
// Sets a device metric of the windowed and the full-screen mode.
void     DlgOptSetBothModes(uint32_t metric, uint32_t value);
// The widest unbounded width of the children.
float   DlgOptWidest(FrameId page, const int32_t* codes, uint32_t count);
