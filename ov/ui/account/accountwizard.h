#pragma once
// What the account wizards share: a table of children shown per state, and
// small helpers for their entry boxes and result records.

#include <cstddef>
#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/ui/uiinterfacestate.h"

struct AccountWizardRow {
  int32_t        code;
  const wchar_t* name;
  FrameProc      proc;
  uint32_t       styles;
  uint32_t       text;    // caption text id, 0 for none
  uint32_t       states;  // bit per state
  int32_t        layer;
  uint32_t       flags;
};
enum : uint32_t {
  ACCOUNT_ROW_ALL = 0xFFFFFFFFu,
  ACCOUNT_ROW_FOCUS = 1,
  ACCOUNT_ROW_NEEDS_NEXT = 4,   // enabled only while a next state exists
  ACCOUNT_ROW_PANEL = 8,        // with the panel subclass
  ACCOUNT_ROW_NEEDS_PREV = 16,  // shown only while a previous state exists
};

// Shows the rows of the current state (creating missing ones) and hides
// the others, gives the focus and enables by the next state; then sets the
// title child's text and applies the form.
void AccountWizardShow(FrameId frame, const AccountWizardRow* rows, size_t count, const CUiInterfaceState& state,
                       int32_t titleCode, uint32_t title, const wchar_t* form);
// Enables or disables the rows' children (next-state rows stay disabled
// without a next state).
void AccountWizardEnable(FrameId frame, const AccountWizardRow* rows, size_t count, const CUiInterfaceState& state,
                         bool enabled);
// Fades the wizard out (a quarter second) and notifies its parent.
void AccountWizardFadeOut(FrameId frame, uint32_t notifyId);
// The network-wait dialog's cancel (its notification 7 alone, not its own
// frame notifications) cancels the transactions of the kind.
void AccountWizardCancelWait(const FrameNotifyRecord* notify, uint32_t kind);
// The strip along the bottom, drawn with the banner art; no mouse input.
int AccountBottomBarProc(const FrameMsgHdr* hdr, void* data, void* result);

// An edit box's text, terminated within chars.
void     AccountReadEdit(FrameId edit, wchar_t* out, uint32_t chars);
void     AccountWipe(wchar_t* text, uint32_t chars);
// A result record's first word; 0xFFFFFFFF when it is shorter.
uint32_t AccountRecordResult(const FrameAppRecord* record);
