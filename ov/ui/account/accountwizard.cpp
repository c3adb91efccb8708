// The children tables of the account wizards and their small helpers.
#include "ov/ui/account/accountwizard.h"

#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/net/cli/gcapi.h"
#include "ov/ui/uiart.h"

namespace {
// The shift binds tighter than the mask, so this reads the state's own bit: states 0x6 shows a row
// in states 1 and 2. State numbers must stay below 32.
bool Wanted(const AccountWizardRow& row, const CUiInterfaceState& state) {
  if (!(row.states >> state.GetState() & 1))
    return false;
  return !(row.flags & ACCOUNT_ROW_NEEDS_PREV) || state.GetPrevState() != CUiInterfaceState::NONE;
}
}  // namespace

// Children are created the first time a state wants them and afterwards only hidden, so one child
// serves every state its row names.
void AccountWizardShow(FrameId frame, const AccountWizardRow* rows, size_t count, const CUiInterfaceState& state,
                       int32_t titleCode, uint32_t title, const wchar_t* form) {
  ASSERTMSG(state.ValidateState(state.GetState()), "m_state.ValidateState(state)");
  const bool hasNext = state.GetNextState() != CUiInterfaceState::NONE;
  for (size_t i = 0; i < count; ++i) {
    const AccountWizardRow& row = rows[i];
    FrameId child = FrameGetChild(frame, row.code);
    if (!Wanted(row, state)) {
      if (child)
        FrameShow(child, false);
      continue;
    }
    if (!child) {
      child = FrameCreate(frame, row.styles, row.code, row.proc, row.text ? (uintptr_t)TextEncode(row.text) : 0,
                          row.name);
      // A failed creation skips this row alone; the rest of the page is still built.
      if (!child)
        continue;
      // The subclass and layer are set only at creation, so showing the page again does not add
      // the subclass a second time.
      if (row.flags & ACCOUNT_ROW_PANEL)
        FrameSubclass(child, UiArtPanelProc, 0);
      FrameSetLayer(child, row.layer);
    }
    FrameShow(child, true);
    if (row.flags & ACCOUNT_ROW_FOCUS) {
      FrameId focus = FrameGetFocus();
      // Focus already on the child or inside it stays put, so a refresh does not pull the user out
      // of a box. With several focus rows the last one wins.
      if (focus != child && !FrameIsAncestorOf(child, focus))
        FrameSetFocus(child);
    }
    if (row.flags & ACCOUNT_ROW_NEEDS_NEXT)
      FrameEnable(child, hasNext);
  }
  // This follows the loop because the title may be a row that was created there; the form is
  // applied last, once the children exist.
  if (FrameId caption = FrameGetChild(frame, titleCode))
    FrameSendMessage(caption, CTLTEXT_MSG_SET_CODED, (void*)TextEncode(title), nullptr);
  FrameApplyForm(frame, form);
}

// The current state's row bits are not consulted, so hidden children are switched too; rows
// without a child yet are skipped.
void AccountWizardEnable(FrameId frame, const AccountWizardRow* rows, size_t count, const CUiInterfaceState& state,
                         bool enabled) {
  const bool hasNext = state.GetNextState() != CUiInterfaceState::NONE;
  for (size_t i = 0; i < count; ++i)
    if (FrameId child = FrameGetChild(frame, rows[i].code))
      FrameEnable(child, enabled && (!(rows[i].flags & ACCOUNT_ROW_NEEDS_NEXT) || hasNext));
}

void AccountWizardFadeOut(FrameId frame, uint32_t notifyId) {
  FrameFadeOpacity(frame, 1, 0, 0.25f, 0);
  FrameNotify(frame, notifyId, 0, nullptr);
}

void AccountWizardCancelWait(const FrameNotifyRecord* n, uint32_t kind) {
  if (n->notifyId != 7)
    return;
  FrameEnable(n->childId, false);
  GcApiCancel(kind);
}

int AccountBottomBarProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE)
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
  if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
    const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
    if (build->layers & 2)
      UiArtAddBanner(hdr->frameId, FramePoint{build->clientWidth, build->clientHeight}, 1);
  }
  return FrameCallNextProc(hdr, data, result);
}

// Clearing the first unit makes a missing box read as empty, and the last unit is forced to zero
// whatever the box wrote. The count must be at least 1.
void AccountReadEdit(FrameId edit, wchar_t* out, uint32_t chars) {
  out[0] = 0;
  if (edit)
    FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)chars, out);
  out[chars - 1] = 0;
}

void AccountWipe(wchar_t* text, uint32_t chars) {
  // Volatile writes keep the compiler from dropping the clearing of a buffer that is not read
  // again.
  volatile wchar_t* v = text;
  for (uint32_t i = 0; i < chars; ++i)
    v[i] = 0;
}

uint32_t AccountRecordResult(const FrameAppRecord* r) {
  const uint8_t* p = static_cast<const uint8_t*>(r->data);
  // The word is read byte by byte, lowest first, so the data needs no alignment: 01 02 00 00 gives
  // 0x201. The top byte is widened to unsigned before its shift to stay clear of signed overflow.
  // A record holding four FF bytes looks the same as a short one.
  return p && r->bytes >= 4 ? (uint32_t)(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24) : 0xFFFFFFFFu;
}
