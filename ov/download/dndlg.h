#pragma once
// The download windows (update, install, repair, disc and error pages): a
// launcher window whose controls are replaced page by page.

#include <cstdint>

#include "ov/alert/alert.h"
#include "ov/download/dnctl.h"

class CDnDialog : public CAlertWindow {
 public:
  ~CDnDialog() override = default;
  // Update windows: take the file client's state and progress; nonzero to go on.
  virtual int Update(uint32_t state, const void* progress) {
    (void)state;
    (void)progress;
    return 1;
  }
  // Update windows: nonzero when the program may be installed now.
  virtual int CanInstall() { return 0; }

  bool m_modal = false;
  int32_t m_page = -1;  // -1 while the install choice has no answer
  uint32_t m_lastProgress = 0;
  uint32_t m_times[2] = {};
};

bool  DnDialogCreate(CDnDialog* dialog, const char* title, unsigned width, unsigned height, bool modal);
// Copies the data into the control with that id (one must exist).
void  DnDialogSetControlData(CDnDialog* dialog, uint32_t id, const void* data, uint32_t bytes);
void  DnDialogSetControlText(CDnDialog* dialog, uint32_t id, const char* text);
void  DnDialogSetControlValue(CDnDialog* dialog, uint32_t id, uint32_t value);
// Deletes every control, last first (a page change).
void  DnDialogClearControls(CDnDialog* dialog);
// Deletes the controls and destroys the platform window.
void  DnDialogDestroyControls(CDnDialog* dialog);
// The page every download window starts with: the background pattern over
// the whole window and the logo centred in (28, 50)-(488, 186).
void  DnDialogAddBase(CDnDialog* dialog);
// A pixel of the surface while painting, with the row stride.
uint8_t* DnDialogPixelAt(CDnDialog* dialog, int x, int y, int* stride);
