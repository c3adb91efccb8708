/*
 * Creates the download windows and fills their controls. Text and numbers both pass through one
 * setter, which finds the control by id, hands it raw bytes and marks the window for repaint, as
 * clearing the controls does too.
 */
#include "ov/download/dndlg.h"

#include <cstring>

#include "base/rtl/err.h"
#include "ov/download/dnpictures.h"

bool DnDialogCreate(CDnDialog* dialog, const char* title, unsigned width, unsigned height, bool modal) {
  dialog->m_modal = modal;
  return dialog->Create(title, width, height, !modal);
}

void DnDialogSetControlData(CDnDialog* dialog, uint32_t id, const void* data, uint32_t bytes) {
  CAlertCtl* control = dialog->m_controls.Find(id);
  ASSERTMSG(control, "control");
  control->SetData(data, bytes);
  dialog->MarkRepaint();
}

void DnDialogSetControlText(CDnDialog* dialog, uint32_t id, const char* text) {
  // Null text is sent as an empty string; the size counts the closing zero, so it is at least 1.
  DnDialogSetControlData(dialog, id, text ? text : "", (uint32_t)strlen(text ? text : "") + 1);
}

void DnDialogSetControlValue(CDnDialog* dialog, uint32_t id, uint32_t value) {
  DnDialogSetControlData(dialog, id, &value, sizeof(value));
}

void DnDialogClearControls(CDnDialog* dialog) {
  dialog->m_controls.Clear();
  dialog->MarkRepaint();
}

void DnDialogDestroyControls(CDnDialog* dialog) { dialog->Destroy(); }

uint8_t* DnDialogPixelAt(CDnDialog* dialog, int x, int y, int* stride) {
  AlertSurface s = dialog->Surface();
  ASSERTMSG(s.bits, "m_bits");
  *stride = s.stride;
  // Three bytes per pixel; x and y are not checked against the surface.
  return s.bits + (intptr_t)y * s.stride + (intptr_t)x * 3;
}

void DnDialogAddBase(CDnDialog* dialog) {
  // Two dark greys alternating: a fine vertical ribbing.
  static const uint8_t kColours[8] = {0x20, 0x20, 0x20, 0, 0x28, 0x26, 0x24, 0};
  AlertRect logo = DnControlCentre({28, 50, 488, 186}, (int)kDnPictureLogo.width, (int)kDnPictureLogo.height, 512, 360);
  // kColours is static because the pattern is handed its address and outlives this call; the list
  // ends at the null pointer.
  CAlertCtl* controls[] = {new CDnPattern(0, {0, 0, 512, 360}, kColours, 2),
                           new CDnPicture(0, logo, kDnPictureLogo, DN_PICTURE_COPY), nullptr};
  AlertAddControls(dialog, controls);
}
