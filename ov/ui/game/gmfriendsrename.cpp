// The friends list's rename dialog (gmfriends.h): a new name for a friend
// entry, checked as it is typed, sent to the friend list.
#include <cstring>
#include <initializer_list>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "net/gamelib/gamelib.h"
#include "ov/chat/chatcli.h"
#include "ov/comm/commcli.h"
#include "ov/friend/friendcli.h"
#include "ov/net/cli/gcsession.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmfriends.h"

namespace {

// OnCreate gives the children these codes. The rest of the dialog finds a child again by its code,
// and notifications name their sender by it in childCode.
enum : int32_t { CHILD_OK, CHILD_CANCEL, CHILD_LABEL_OLD, CHILD_OLD, CHILD_LABEL_NEW, CHILD_NEW, CHILD_WARNING };
enum : uint32_t {
  TEXT_OK = 445, TEXT_CANCEL = 444, TEXT_PRESENT = 87531, TEXT_NEW = 87532,
  WARNING_COLOR = 0xFFFC423B,
  // One slot more than a name's characters, so index FRIEND_NAME_CHARS can be forced to zero after
  // a read and the text is terminated even at full length.
  NAME_BUFFER   = FRIEND_NAME_CHARS + 1,
  COLUMN_WIDTH = 250, BUTTON_WIDTH = 110, GAP = 10, WARNING_GAP = 4, NO_WARNING_GAP = 15,
};

// The dialog's state. OnCreate allocates it and stores the pointer in *hdr->param;
// FRAME_MSG_DESTROY deletes it.
struct Rename {
  FrameId  frame;
  wchar_t  name[FRIEND_NAME_CHARS];
  // Copied from the friend's record so that OK can look the entry up afresh instead of holding a
  // record pointer.
  uint8_t  key[16];
  uint32_t warning;  // the warning shown (its text), 0 none
};

Rename* RenameOf(const FrameMsgHdr* hdr) { return reinterpret_cast<Rename*>(*hdr->param); }

// A null text hides the warning. The size is invalidated in both cases because Layout counts the
// warning row only while it is visible, so the dialog's height changes with it.
void ShowWarning(Rename* r, const wchar_t* coded) {
  if (FrameId w = FrameGetChild(r->frame, CHILD_WARNING)) {
    if (coded)
      CtlTextSetCodedText(w, coded);
    FrameShow(w, coded != nullptr);
  }
  FrameInvalidateSize(r->frame);
}

// Runs on every change notification of the new name's edit: reads the text, checks it, then brings
// the highlights, the warning and the OK button in line with the result.
void OnTyped(Rename* r) {
  const FrameId edit = FrameGetChild(r->frame, CHILD_NEW);
  if (!edit)
    return;
  wchar_t typed[NAME_BUFFER] = {};
  // The buffer's size travels as a number in the data pointer; the text comes back through the
  // result pointer.
  FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)NAME_BUFFER, typed);
  typed[FRIEND_NAME_CHARS] = 0;
  CArray<uint32_t> marks;
  const uint32_t   reason = GmFriendsRenameCheck(typed, GcApiGetTerritory(), PrefGetChatFilterLevel(), &marks);
  // A name that passes sends a count of 0 and a null pointer. The marks belong to this call's
  // local array, so the pointer is good only until the function returns.
  const CtlEditHighlights highlights = {reason ? marks.Count() : 0, reason ? marks.Ptr() : nullptr};
  FrameSendMessage(edit, CTL_EDIT_MSG_SET_HIGHLIGHTS, (void*)&highlights, nullptr);
  if (reason == FRIENDS_RENAME_OK) {
    if (r->warning) {
      r->warning = 0;
      ShowWarning(r, nullptr);
    }
  } else if (reason != r->warning) {
    // Remembering the reason keeps the text from being encoded and the dialog from being measured
    // again while the same reason persists.
    r->warning = reason;
    ShowWarning(r, TextEncodeF(reason, TEXT_PARAM_STR1, TextCleanLiteral(typed), 0));
  }
  // An empty name has no characters for the check to mark, so emptiness is tested separately here.
  if (FrameId ok = FrameGetChild(r->frame, CHILD_OK))
    FrameEnable(ok, reason == FRIENDS_RENAME_OK && typed[0]);
}

// The create parameter is the friend's id. If the friend is gone the dialog is still built, with
// an empty old name.
void OnCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  Rename* r   = new Rename{hdr->frameId, {}, {}, 0};
  *hdr->param = reinterpret_cast<uintptr_t>(r);
  const FriendEntry* f = FriendGet(create ? (uint32_t)create->createParam : 0);
  if (f) {
    memcpy(r->name, f->friendName, sizeof(r->name));
    // The copy takes the whole array, so the last slot is forced to zero before the name is handed
    // on as a string.
    r->name[FRIEND_NAME_CHARS - 1] = 0;
    memcpy(r->key, f->key, sizeof(r->key));
  } else {
    LogMsg(1, "Friends: rename of a friend that is gone");
  }
  const FrameId frame = hdr->frameId;
  // OK starts disabled; OnTyped enables it once a usable name has been typed.
  if (FrameId ok = FrameCreate(frame, 0x224000, CHILD_OK, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_OK), nullptr))
    FrameEnable(ok, false);
  FrameCreate(frame, 0x222000, CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), nullptr);
  FrameCreate(frame, 0, CHILD_LABEL_OLD, CtlTextProc, (uintptr_t)TextEncode(TEXT_PRESENT), nullptr);
  if (FrameId old = FrameCreate(frame, 0x200000, CHILD_OLD, UiCtlEditProc, 0, nullptr)) {
    FrameSendMessage(old, CTL_EDIT_MSG_SET_TEXT, (void*)r->name, nullptr);
    FrameSendMessage(old, CTL_EDIT_MSG_SET_READONLY, (void*)(uintptr_t)1, nullptr);
  }
  FrameCreate(frame, 0, CHILD_LABEL_NEW, CtlTextProc, (uintptr_t)TextEncode(TEXT_NEW), nullptr);
  if (FrameId edit = FrameCreate(frame, 0x220000, CHILD_NEW, UiCtlEditProc, 0, nullptr)) {
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)NAME_BUFFER, nullptr);
    FrameSetFocus(edit);
  }
  if (FrameId warning = FrameCreate(frame, 0x300, CHILD_WARNING, CtlTextProc, 0, nullptr)) {
    const uint32_t color = WARNING_COLOR;
    CtlTextSetColor(warning, &color);
    // Hidden from the start, so Layout leaves its row out until ShowWarning shows it.
    FrameShow(warning, false);
  }
  FrameRegisterMessage(frame, UI_MSG_FRIEND_RENAMED);
}

// One walk serves both measuring and placing, so the two cannot disagree. Rows run from the top
// while y grows upwards: with height 200, a label 16 high lands at y 184, then an edit 24 high at
// y 160, and with its gap of 10 used is 50.
float Layout(const Rename* r, float height, bool place) {
  float used = 0;
  auto  row  = [&](int32_t code, float gapAfter) {
    const FrameId c = FrameGetChild(r->frame, code);
    if (!c || !FrameIsVisible(c))
      return;
    FramePoint s = {};
    // The huge height leaves the row's height practically unbounded; only the width is fixed.
    FrameMeasure(&s, c, FramePoint{(float)COLUMN_WIDTH, 1e6f});
    if (place)
      FrameSetRectOrigin(c, FramePoint{0, height - used - s.y}, FramePoint{(float)COLUMN_WIDTH, s.y});
    used += s.y + gapAfter;
  };
  row(CHILD_LABEL_OLD, 0);
  row(CHILD_OLD, GAP);
  row(CHILD_LABEL_NEW, 0);
  const FrameId warning = FrameGetChild(r->frame, CHILD_WARNING);
  const bool    warned  = warning && FrameIsVisible(warning);
  // A visible warning sits 4 below the edit and brings the gap of 15 after itself, so the buttons
  // keep the same distance from the last row either way.
  row(CHILD_NEW, warned ? WARNING_GAP : NO_WARNING_GAP);
  if (warned)
    row(CHILD_WARNING, NO_WARNING_GAP);
  float buttons = 0, x = 0;
  for (int32_t code : {(int32_t)CHILD_OK, (int32_t)CHILD_CANCEL})
    if (FrameId b = FrameGetChild(r->frame, code)) {
      FramePoint s = {};
      FrameMeasureUnbounded(&s, b);
      if (place)
        FrameSetRectOrigin(b, FramePoint{x, height - used - s.y}, FramePoint{(float)BUTTON_WIDTH, s.y});
      // The step is the fixed button width: OK stands at x 0 and Cancel at 110, or Cancel at 0 if
      // OK was not created.
      x += BUTTON_WIDTH;
      buttons = s.y > buttons ? s.y : buttons;
    }
  return used + buttons;
}

}  // namespace

// Normalises the typed name, runs the chat filter over the result and compares that with what was
// typed. marks receives one entry per typed character, 1 where it would not survive; a null name
// counts as empty.
uint32_t GmFriendsRenameCheck(const wchar_t* typed, uint32_t territory, uint32_t filterLevel, CArray<uint32_t>* marks) {
  wchar_t  normal[NAME_BUFFER] = {};
  uint32_t failures            = 0;
  GmChatTextValidate(normal, typed ? typed : L"", NAME_BUFFER, territory, false, &failures);
  normal[FRIEND_NAME_CHARS] = 0;
  wchar_t filtered[NAME_BUFFER];
  memcpy(filtered, normal, sizeof(filtered));
  ChatFilterApply(filtered, filterLevel);
  filtered[FRIEND_NAME_CHARS] = 0;
  // The typed text may be longer than the buffers. Positions from FRIEND_NAME_CHARS on are marked
  // before filtered is indexed, so the comparison stays inside the array.
  const uint32_t length = typed ? StrLen(typed) : 0;
  bool           differs = false;
  marks->SetCount(0);
  for (uint32_t i = 0; i < length; ++i) {
    // The last test marks what follows the filtered text's end. Typed "Bobby" against filtered
    // "Bob" gives 0, 0, 0, 1, 1: the fourth character meets the terminator, the fifth has it just
    // before.
    const bool off = i >= FRIEND_NAME_CHARS || filtered[i] != typed[i] || (i && !filtered[i - 1]);
    marks->Add(off ? 1u : 0u);
    differs |= off;
  }
  if (!differs && filtered[length < FRIEND_NAME_CHARS ? length : FRIEND_NAME_CHARS])
    differs = true;  // the filter lengthened it
  if (!differs && !failures)
    return FRIENDS_RENAME_OK;
  // Validation failures take precedence. A name that was merely altered, by either step, is
  // reported as filtered.
  return failures ? FRIENDS_RENAME_INVALID : FRIENDS_RENAME_FILTERED;
}

// Create and destroy come first because they set up and free the state that the second switch
// relies on.
int GmFriendRenameProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlDlgProc;
      return 1;
    case FRAME_MSG_CREATE:
      OnCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      return 0;
    case FRAME_MSG_DESTROY:
      FrameUnregisterMessage(hdr->frameId, UI_MSG_FRIEND_RENAMED);
      // With the parameter cleared afterwards, a later message finds no state and goes to the next
      // proc.
      delete RenameOf(hdr);
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  Rename* r = hdr->param ? RenameOf(hdr) : nullptr;
  if (!r)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      if (n->childCode == CHILD_NEW && n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
        OnTyped(r);
      } else if (n->childCode == CHILD_OK && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
        // The entry by its key: it may have gone or changed meanwhile.
        const FriendEntry* f = FriendFindByKey(r->key);
        if (!f) {
          LogMsg(1, "Friends: the renamed friend is gone");
          return 1;
        }
        wchar_t typed[NAME_BUFFER] = {};
        FrameSendMessage(FrameGetChild(r->frame, CHILD_NEW), CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)NAME_BUFFER, typed);
        typed[FRIEND_NAME_CHARS] = 0;
        // The controls stay disabled until UI_MSG_FRIEND_RENAMED arrives, so a second click cannot
        // send another request meanwhile.
        for (int32_t code : {(int32_t)CHILD_NEW, (int32_t)CHILD_OK, (int32_t)CHILD_CANCEL})
          if (FrameId c = FrameGetChild(r->frame, code))
            FrameEnable(c, false);
        FriendRename(f->friendId, typed);
      } else if (n->childCode == CHILD_CANCEL && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
        FrameDestroy(r->frame);
      }
      return 1;
    }
    case UI_MSG_FRIEND_RENAMED: {
      const FriendRenameMsg* m = static_cast<const FriendRenameMsg*>(data);
      if (!m)
        return 1;
      // Result 0 means the rename went through and closes the dialog; other values are errors
      // shown as the warning.
      if (!m->result) {
        FrameDestroy(r->frame);
        return 1;
      }
      // OK is left disabled: the refused name must be edited first, and OnTyped then decides.
      for (int32_t code : {(int32_t)CHILD_NEW, (int32_t)CHILD_CANCEL})
        if (FrameId c = FrameGetChild(r->frame, code))
          FrameEnable(c, true);
      // The error shown is not one of the check's reasons, so none is recorded and the next failed
      // check replaces the text.
      r->warning = 0;
      ShowWarning(r, TextEncodeF(CommCliGetErrorText(m->result), TEXT_PARAM_STR1, TextCleanLiteral(m->name ? m->name : L""), 0));
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
      Layout(r, a->clientHeight, true);
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      // The base proc measures first; both sizes are then overwritten with the column's.
      FrameCallNextProc(hdr, data, result);
      FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
      m->size[0]            = COLUMN_WIDTH;
      m->size[1]            = Layout(r, m->availHeight, false);
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}
