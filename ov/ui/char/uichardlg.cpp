// Character select's delete, rename and paid rename dialogs.
//
// The rename results come from the server: a record is taken only while
// the dialog waits for it (its network-wait dialog exists), read within its
// byte count, and one whose names are not the request's is not trusted:
// the dialog shows the generic error and may be used again.
#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "net/gamelib/gamelib.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcchar.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/char/charselectrules.h"
#include "ov/ui/char/uicharpanel.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/dialog/uidlg.h"
#include "ov/ui/ui.h"
#include "ov/ui/uierror.h"

namespace {

enum : uint32_t {
  // Room for a full name of 20 units and its terminator, so index CHAR_NAME_CHARS is the last one
  // that may be written in the name buffers of these dialogs.
  NAME_BUFFER = CHAR_NAME_CHARS + 1,
  FEATURE_PAID_RENAMES = 89,
  TRANS_KIND_RENAME = 0x13,  // both renames' transactions
  EDIT_STYLES = 0x2C300,
  TEXT_STYLE_DELETE = 8,
  // The client's code for an answer it cannot use: the generic error text.
  CODE_UNEXPECTED = GC_LOGIN_UNEXPECTED,
  IMAGE_PASSED = 1,
  IMAGE_FAILED = 3,
  STATUS_ART = 157942,
  MARGINS_ROW = 0x114,
  MARGINS_BUTTON = 0x89,
  MARGINS_BESIDE_IMAGE = 20,
};

// Copies a name of at most 20 units (terminated or not) into a buffer of 21.
void CopyName(wchar_t out[NAME_BUFFER], const wchar_t* name) {
  // A null name gives an empty string. The count is tested before name[n] is read, so an
  // unterminated field of exactly 20 units is copied without reading a 21st.
  uint32_t n = 0;
  for (; name && n < CHAR_NAME_CHARS && name[n]; ++n)
    out[n] = name[n];
  out[n] = 0;
}

// The comparison stops after 20 units, the longest name the buffers hold.
bool SameName(const wchar_t* a, const wchar_t* b) { return !StrCmp(a, b, CHAR_NAME_CHARS); }

// The buffer's size travels in the message's data pointer and the text comes back through the
// result pointer. A missing creator leaves the name empty, which CharRenameEnabled refuses.
void ReadNewName(FrameId creator, wchar_t out[NAME_BUFFER]) {
  out[0] = 0;
  if (creator)
    FrameSendMessage(creator, UI_NAME_MSG_GET_TEXT, (void*)(uintptr_t)NAME_BUFFER, out);
  // Ends the text at the last unit whatever the control wrote, since the callers compare and copy
  // it as a string.
  out[CHAR_NAME_CHARS] = 0;
}

// Starts from invalid, so a missing creator or an unanswered message keeps the rename button
// disabled.
bool NewNameValid(FrameId creator) {
  uint32_t valid = 0;
  if (creator)
    FrameSendMessage(creator, UI_NAME_MSG_IS_VALID, nullptr, &valid);
  return valid != 0;
}

FrameId CreateText(FrameId parent, uint32_t styles, int32_t code, const wchar_t* coded) {
  return FrameCreate(parent, styles, code, CtlTextProc, (uintptr_t)coded, nullptr);
}
FrameId CreateButton(FrameId parent, uint32_t styles, int32_t code, uint32_t caption) {
  return FrameCreate(parent, styles, code, UiCtlBtnProc, (uintptr_t)TextEncode(caption), nullptr);
}
FrameId CreateEdit(FrameId parent, int32_t code) {
  FrameId edit = FrameCreate(parent, EDIT_STYLES, code, UiCtlEditProc, 0, nullptr);
  if (edit)
    CtlSendValue(edit, CTL_EDIT_MSG_SET_MAX_CHARS, NAME_BUFFER);
  return edit;
}

// Tells the parent, then closes the dialog unless the parent already did.
void Finish(FrameId dialog, uint32_t notifyId, void* data) {
  // The receiver must copy what it needs from data before the dialog goes: the delete dialog hands
  // over its own name buffer, the rename dialogs a note on the stack.
  FrameNotify(dialog, notifyId, 0, data);
  // The parent may have destroyed the dialog while handling the notification, so the handle is
  // tested before it is used again.
  if (FrameIsValid(dialog) && !FrameIsDestroying(dialog))
    FrameDestroy(dialog);
}

FrameMarginsParams MinWidth(float width) {
  FrameMarginsParams p = {};
  p.inputMask = FrameMarginsParams::INPUT_MIN_WIDTH;
  p.width = width;
  return p;
}

// Zero or a negative width means no limit was given. With most = 450, 0 gives 450, 300 gives 300
// and 600 gives 450.
float Bounded(float available, float most) { return available > 0 && available < most ? available : most; }

// One walk serves arrange and measure: rows from the top, one line apart,
// then the buttons side by side at the bottom.
class CLayout {
 public:
  // m_margins starts as the whole client area and is the space still free. Rows and gaps take from
  // its top, the buttons from its bottom, so the order of calls decides where a child lands.
  CLayout(FrameId frame, float width, float height, bool measuring)
      : m_frame(frame), m_margins{0, 0, width, height}, m_measuring(measuring), m_line(FrameGetFontHeight(frame)) {}
  // A child that does not exist is skipped without an error and takes no space. A minWidth of 0
  // passes no parameters at all, so the child has no lower bound.
  void Row(int32_t code, uint32_t flags = MARGINS_ROW, float minWidth = 0) {
    FrameId child = FrameGetChild(m_frame, code);
    if (!child)
      return;
    FrameMarginsParams p = MinWidth(minWidth);
    if (m_measuring)
      FrameMarginsMeasure(child, flags, &m_margins, &m_used, minWidth ? &p : nullptr);
    else
      FrameMarginsPlace(child, flags, &m_margins, minWidth ? &p : nullptr);
  }
  // An image as a row, with its text 32 units right of and 8 below the
  // image's line; the image's height is taken.
  void ImageRow(int32_t image, int32_t text) {
    // The copy must be made before Row takes the image's height from m_margins; otherwise the text
    // would start below the image instead of beside it.
    MathRect beside = m_margins;
    Row(image);
    FrameId child = FrameGetChild(m_frame, text);
    if (!child)
      return;
    FrameMarginsInset(32, LEFT, &beside);
    FrameMarginsInset(8, TOP, &beside);
    // The text is placed in the copy, so m_margins loses the image's height alone, and a text
    // taller than its image does not push the next row down.
    if (!m_measuring) {
      FrameMarginsPlace(child, MARGINS_BESIDE_IMAGE, &beside, nullptr);
      return;
    }
    // The text's width counts together with its indent: a text 200 wide asks for 232. Its height
    // is left out, to agree with the arranging branch.
    FramePoint size = {0, 0};
    FrameMarginsMeasure(child, MARGINS_BESIDE_IMAGE, &beside, &size, nullptr);
    if (32 + size.x > m_used.x)
      m_used.x = 32 + size.x;
  }
  void Gap(float distance) {
    if (m_measuring)
      FrameMarginsMeasureInset(distance, TOP, &m_margins, &m_used);
    else
      FrameMarginsInset(distance, TOP, &m_margins);
  }
  void Line() { Gap(m_line); }
  // The buttons right to left at the bottom, each at least minWidth wide.
  void Buttons(const int32_t* codes, uint32_t count, float minWidth) {
    // The buttons share one strip, so they are taken from a copy of the margins. The real margins
    // lose the strip's height once, after the loop.
    MathRect   row = m_margins;
    FramePoint sizes = {0, 0};
    for (uint32_t i = 0; i < count; ++i) {
      FrameId child = FrameGetChild(m_frame, codes[i]);
      if (!child)
        continue;
      FrameMarginsParams p = MinWidth(minWidth);
      if (m_measuring)
        FrameMarginsMeasure(child, MARGINS_BUTTON, &row, &sizes, &p);
      else
        FrameMarginsPlace(child, MARGINS_BUTTON, &row, &p);
      // The height comes from a separate unbounded measure, as the strip has to fit the tallest
      // button in both modes.
      FramePoint size = {0, 0};
      FrameMeasureUnbounded(&size, child);
      if (size.y > m_tallest)
        m_tallest = size.y;
    }
    if (m_measuring) {
      // Side by side, the buttons add one height and not their sum: buttons 20 and 24 high add 24.
      // In width, the strip competes with the widest row.
      m_used.y += m_tallest;
      if (sizes.x > m_used.x)
        m_used.x = sizes.x;
    } else {
      // Cuts the strip off the bottom so that rows placed afterwards cannot run into the buttons.
      // When arranging, this method therefore has to be called before the rows.
      FrameMarginsInset(m_tallest, BOTTOM, &m_margins);
    }
  }
  FramePoint Used() const { return m_used; }

 private:
  FrameId    m_frame;
  MathRect   m_margins;
  bool       m_measuring;
  float      m_line;
  FramePoint m_used = {0, 0};
  float      m_tallest = 0;
};

// ---------------------------------------------------------------------------
// Delete dialog

enum : int32_t { DEL_TEXT = 0, DEL_EDIT = 1, DEL_OK = 2, DEL_CANCEL = 3 };
enum : uint32_t { TEXT_DELETE_ASK = 469, TEXT_DELETE = 448, TEXT_CANCEL = 24 };

// The dialog's whole state is one pointer in its frame parameter: the name to delete. It is null
// before creation has stored it and after destruction has freed it.
wchar_t* DeleteName(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<wchar_t*>(*hdr->param) : nullptr; }

void DeleteCreate(const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  ASSERTMSG(create && create->createParam, "msg.createParam");
  FrameId  f = hdr->frameId;
  // The dialog owns this copy, so the creator's text need not outlive the create message.
  // UiCharDeleteProc frees it on the destroy message.
  wchar_t* name = static_cast<wchar_t*>(MemAlloc(NAME_BUFFER * sizeof(wchar_t), 0, __FILE__, __LINE__));
  CopyName(name, reinterpret_cast<const wchar_t*>(create->createParam));
  *hdr->param = reinterpret_cast<uintptr_t>(name);
  FrameSetTextStyle(f, TEXT_STYLE_DELETE);
  CreateText(f, 0x300, DEL_TEXT, TextEncodeF(TEXT_DELETE_ASK, TEXT_PARAM_STR1, name, 0));
  FrameId edit = CreateEdit(f, DEL_EDIT);
  // The edit is still empty, so the button starts disabled. DeleteNotify enables it once the typed
  // name matches.
  if (FrameId ok = CreateButton(f, 0x24300, DEL_OK, TEXT_DELETE))
    FrameEnable(ok, false);
  CreateButton(f, 0x22300, DEL_CANCEL, TEXT_CANCEL);
  if (edit)
    FrameSetFocus(edit);
}

void DeleteNotify(const FrameMsgHdr* hdr, const FrameNotifyRecord* n) {
  FrameId        f = hdr->frameId;
  const wchar_t* name = DeleteName(hdr);
  // Without a stored name there is nothing to compare or report, so the notification is dropped.
  if (!name)
    return;
  if (n->childCode == DEL_EDIT && n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
    wchar_t typed[NAME_BUFFER];
    typed[0] = 0;
    CtlEditGetText(n->childId, NAME_BUFFER, typed);
    // Runs on every change, so the button is disabled again as soon as a further keystroke breaks
    // the match.
    FrameEnable(FrameGetChild(f, DEL_OK), CharDeleteNameMatches(typed, name));
  } else if (n->childCode == DEL_OK && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
    // The typed name is checked again: the button may have been pressed by
    // its message.
    wchar_t typed[NAME_BUFFER];
    typed[0] = 0;
    CtlEditGetText(FrameGetChild(f, DEL_EDIT), NAME_BUFFER, typed);
    // What is reported is the stored name, not the typed text, which matched only after
    // normalising.
    if (CharDeleteNameMatches(typed, name))
      Finish(f, UI_CHAR_DLG_NOTIFY_DONE, const_cast<wchar_t*>(name));
  } else if (n->childCode == DEL_CANCEL && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
    Finish(f, UI_CHAR_DLG_NOTIFY_CANCELLED, nullptr);
  }
}

void DeleteArrange(FrameId f, const FrameArrangeRecord* a) {
  CLayout l(f, a->clientWidth, a->clientHeight, false);
  // The first code lands at the right end, so Cancel is rightmost here, while the rename dialogs
  // put their confirming button there.
  const int32_t buttons[] = {DEL_CANCEL, DEL_OK};
  // The buttons go first because they reserve the bottom strip that the rows below must stay out
  // of.
  l.Buttons(buttons, 2, 120);
  l.Row(DEL_TEXT, 276);
  l.Line();
  l.Row(DEL_EDIT, 304);
  l.Line();
}

void DeleteMeasure(FrameId f, FrameMeasureRecord* m) {
  // The starting height is the two line gaps DeleteArrange makes, and 240 is two buttons of 120.
  // With a line of 16, a text of 32, an edit of 24 and buttons of 26 the height is 32 + 32 + 24 +
  // 26 = 114. A row added to DeleteArrange must be added here too.
  float width = 240, height = 2 * FrameGetFontHeight(f), tallest = 0;
  for (int32_t code : {DEL_TEXT, DEL_EDIT}) {
    FramePoint size = {0, 0};
    if (FrameId child = FrameGetChild(f, code))
      FrameMeasure(&size, child, FramePoint{300, 0});
    width = size.x > width ? size.x : width;
    height += size.y;
  }
  for (int32_t code : {DEL_OK, DEL_CANCEL}) {
    FramePoint size = {0, 0};
    if (FrameId child = FrameGetChild(f, code))
      FrameMeasure(&size, child, FramePoint{120, 0});
    tallest = size.y > tallest ? size.y : tallest;
  }
  m->size[0] = width;
  m->size[1] = height + tallest;
}

// ---------------------------------------------------------------------------
// Rename dialogs

enum : int32_t {
  // Child codes of both rename dialogs. Codes 4 and 5 stand for different children in each, so
  // shared code must find the new name's control through Creator().
  REN_CANCEL = 0,
  REN_OK = 1,
  REN_WAIT = 2,
  REN_ERROR = 3,
  REN_TYPED = 4,       // paid: the current name typed again
  REN_CREATOR = 4,     // required: the new name
  REN_CREATOR_PAID = 5,
  REN_OLD_TEXT = 5,    // required: the explanation with the old name
  PAID_EXPLAIN = 6,
  PAID_TYPE_LABEL = 7,
  PAID_NEW_LABEL = 8,
  PAID_LEFT_IMAGE = 9,
  PAID_LEFT_TEXT = 10,
  PAID_MATCH_IMAGE = 11,
  PAID_MATCH_TEXT = 12,
  PAID_CONFIRM = 13,
};
enum : uint32_t {
  TEXT_RENAME_CANCEL = 444,
  TEXT_RENAME = 445,
  TEXT_RENAME_ASK = 446,
  TEXT_PAID_EXPLAIN = 87530,
  TEXT_PAID_TYPE = 87531,
  TEXT_PAID_NEW = 87532,
  TEXT_PAID_NONE_LEFT = 87733,
  TEXT_PAID_LEFT = 87734,
  TEXT_PAID_MISMATCH = 87735,
  TEXT_PAID_MATCH = 87736,
  TEXT_PAID_CONFIRM = 87755,
  TEXT_YES = 25,
  TEXT_NO = 26,
  CONFIRM_STYLES = 0x254000,
};

// Shared by all paid rename dialogs, created at class init and closed at class shutdown. It may be
// null, and Mark then shows its text without a status image.
HFrameImageList s_statusImages;

// A row of a rename dialog: a child, or an image with the text beside it.
struct LayoutRow {
  int32_t code;
  int32_t beside;  // the text beside an image, -1 none
  float   minWidth;
};

// Shared course of a rename. Start stores the names, disables the dialog, creates the wait dialog
// and sends the request; OnAppRecord ends the wait and checks the answer against the stored names.
// The wait child's existence is the sole sign that a request is pending, so no separate flag has
// to be kept in step.
class CRenameBase : public CUiCtlInstance {
 public:
  explicit CRenameBase(bool paid) : m_paid(paid) {}

  // Start and OnAppRecord switch the dialog itself; the children's states are brought into line
  // here.
  void OnEnableChanged(uint32_t) override { Update(); }
  void OnArrange(FrameArrangeRecord* a) override { Walk(a->clientWidth, a->clientHeight, false); }
  // Within the given width, at most 450.
  void OnMeasure(FrameMeasureRecord* m) override {
    // The height is practically unlimited, so the result is what the rows need at this width.
    FramePoint used = Walk(Bounded(m->availWidth, 450), 1e6f, true);
    m->size[0] = used.x;
    m->size[1] = used.y;
  }

  void OnAppRecord(FrameAppRecord* r) override {
    // The two dialogs have different record codes, so each passes over the other's results.
    if (r->code != (m_paid ? GC_RECORD_CHAR_PAID_RENAME : GC_RECORD_CHAR_RENAME))
      return;
    FrameId wait = FrameGetChild(m_frame, REN_WAIT);
    if (!wait) {
      LogMsg(2, "UiCharRename: rename result %u while no rename waits, ignored", r->code);
      return;
    }
    // The wait ends before the record is examined, so each refusal below leaves an enabled dialog
    // in which the user can try again.
    FrameDestroy(wait);
    FrameEnable(m_frame, true);
    wchar_t        oldName[NAME_BUFFER], newName[NAME_BUFFER];
    const uint8_t* b = static_cast<const uint8_t*>(r->data);
    // The size is tested before any byte is read. The layout is a 4-byte result, the new name at
    // byte 4 and the old name at byte 44, each of 20 two-byte units, so the reads end at byte 84.
    if (!b || r->bytes < GC_RECORD_CHAR_RENAME_BYTES) {
      LogMsg(2, "UiCharRename: rename result of %u bytes refused", r->bytes);
      UiErrorCreateForCode(m_frame, REN_ERROR, CODE_UNEXPECTED);
      return;
    }
    // Assembled byte by byte, lowest first, so neither the data's alignment nor the machine's byte
    // order matters: 2, 1, 0, 0 gives 258.
    const uint32_t result = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
    ReadUnits(b + 4, newName);
    ReadUnits(b + 4 + 2 * CHAR_NAME_CHARS, oldName);
    // m_newName was stored by Start when the request went out, so an answer to some other request
    // is caught here, before its result value is believed.
    if (!SameName(oldName, m_oldName) || !SameName(newName, m_newName)) {
      LogMsg(2, "UiCharRename: rename result names another request, refused");
      UiErrorCreateForCode(m_frame, REN_ERROR, CODE_UNEXPECTED);
      return;
    }
    // A cancelled rename: the dialog stays open and usable, and no error is shown.
    if (result == 1)
      return;
    if (result != 0) {
      UiErrorCreateBox(m_frame, REN_ERROR, r->code, r->data, r->bytes);
      return;
    }
    // Reached only for result 0, so a refused or cancelled rename is not counted as used.
    if (m_paid)
      GcApiAddRenameUsed();
    // The note lives on the stack and is valid only during the notification. Finish may destroy
    // the dialog, so nothing may touch the members after it.
    CharRenameNote note;
    MemCopy(note.oldName, m_oldName, sizeof(note.oldName));
    MemCopy(note.newName, m_newName, sizeof(note.newName));
    Finish(m_frame, UI_CHAR_DLG_NOTIFY_DONE, &note);
  }

 protected:
  void CreateCommon(const FrameCreateRecord* create) {
    ASSERTMSG(create && create->createParam, "msg.createParam");
    // Copied because m_oldName is needed long after the create message: for the texts, the checks,
    // the request and the comparison with the answer.
    CopyName(m_oldName, reinterpret_cast<const wchar_t*>(create->createParam));
    CreateButton(m_frame, 0x222300, REN_CANCEL, TEXT_RENAME_CANCEL);
    CreateButton(m_frame, 0x224300, REN_OK, TEXT_RENAME);
  }
  FrameId Creator() const { return FrameGetChild(m_frame, m_paid ? REN_CREATOR_PAID : REN_CREATOR); }
  void    CancelClicked() { Finish(m_frame, UI_CHAR_DLG_NOTIFY_CANCELLED, nullptr); }
  // The error box's closing and the wait's cancel: a rename the server
  // does not answer can be given up, and its result then reads cancelled.
  void OnOtherNotify(const FrameNotifyRecord* n) {
    if (n->childCode == REN_ERROR && n->notifyId == UI_ERROR_NOTIFY_CLOSED)
      FrameDestroy(n->childId);
    else if (n->childCode == REN_WAIT && n->notifyId == DLG_MSG_NOTIFY_CANCEL)
      GcApiCancel(TRANS_KIND_RENAME);
  }
  void Start() {
    // A second start while an answer is pending would overwrite m_newName, and the first answer
    // would then be refused as another request's.
    if (FrameGetChild(m_frame, REN_WAIT))
      return;
    ReadNewName(Creator(), m_newName);
    FrameEnable(m_frame, false);
    // The wait dialog must exist before the request is sent, since OnAppRecord ignores a result
    // that arrives without it.
    FrameCreate(m_frame, 0, REN_WAIT, DlgNetCancelProc, 0, nullptr);
    if (m_paid)
      GcApiPaidRenameCharacter(m_oldName, m_newName);
    else
      GcApiRenameCharacter(m_oldName, m_newName);
  }
  // Recomputes the children's enabled states from the dialog's own state and the current input. It
  // runs at the end of creation, on input changes and when the dialog is enabled or disabled.
  virtual void Update() = 0;
  // The rows from the top, one line apart, above the buttons.
  virtual const LayoutRow* Rows(uint32_t* count) const = 0;
  // Arranges the children, or measures what they take.
  FramePoint Walk(float width, float height, bool measuring) {
    CLayout       l(m_frame, width, height, measuring);
    const int32_t buttons[] = {REN_OK, REN_CANCEL};
    // Arranging needs the bottom strip reserved before the rows are placed; measuring adds the
    // strip's height after them.
    if (!measuring)
      l.Buttons(buttons, 2, 100);
    uint32_t         count = 0;
    const LayoutRow* rows = Rows(&count);
    for (uint32_t i = 0; i < count; ++i) {
      // Code 0 is a real child, so -1 and not 0 marks a row without text beside it. Image rows
      // ignore minWidth.
      if (rows[i].beside >= 0)
        l.ImageRow(rows[i].code, rows[i].beside);
      else
        l.Row(rows[i].code, MARGINS_ROW, rows[i].minWidth);
      // The gap follows each row, including the last one and one whose child is missing, in both
      // modes, so the measured and arranged heights agree.
      l.Line();
    }
    if (measuring)
      l.Buttons(buttons, 2, 100);
    return l.Used();
  }

  wchar_t m_oldName[NAME_BUFFER] = {};
  // Rewritten by each Start and held until the answer arrives; the creator's current text plays no
  // part in checking the result.
  wchar_t m_newName[NAME_BUFFER] = {};

 private:
  // Each unit is two bytes, low byte first: 0x42, 0x01 gives 0x0142. A name may fill all 20 units
  // with no terminator, so one is added.
  static void ReadUnits(const uint8_t* p, wchar_t out[NAME_BUFFER]) {
    for (uint32_t i = 0; i < CHAR_NAME_CHARS; ++i)
      out[i] = (wchar_t)(p[2 * i] | p[2 * i + 1] << 8);
    out[CHAR_NAME_CHARS] = 0;
  }
  bool m_paid;
};

// The required rename: it needs a valid new name that differs from the old one, and sends the
// request straight from the button.
class CRename : public CRenameBase {
 public:
  CRename() : CRenameBase(false) {}

  void OnCreate(FrameCreateRecord* create) override {
    CreateCommon(create);
    FrameId creator = FrameCreate(m_frame, 0x300, REN_CREATOR, UiNameCreatorProc, NAME_CREATOR_CHARACTER, nullptr);
    CreateText(m_frame, 0x300, REN_OLD_TEXT, TextEncodeF(TEXT_RENAME_ASK, TEXT_PARAM_STR1, m_oldName, 0));
    Update();
    FrameRegisterMessage(m_frame, FRAME_MSG_APP);
    if (creator)
      FrameSetFocus(creator);
  }

  // A click on the rename button while the input is not allowed falls through to OnOtherNotify,
  // which does nothing with that code.
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode == REN_CREATOR && n->notifyId == UI_NAME_NOTIFY_CHANGED)
      Update();
    else if (n->childCode == REN_CANCEL && n->notifyId == CTL_BTN_NOTIFY_CLICK)
      CancelClicked();
    else if (n->childCode == REN_OK && n->notifyId == CTL_BTN_NOTIFY_CLICK && Allowed())
      Start();
    else
      OnOtherNotify(n);
  }

 private:
  // Reads the controls afresh each time, so the button's state and the click are judged by the
  // same rule. It is false while the dialog is disabled, which covers the wait for an answer.
  bool Allowed() {
    wchar_t newName[NAME_BUFFER];
    ReadNewName(Creator(), newName);
    return CharRenameEnabled(FrameIsEnabled(m_frame), NewNameValid(Creator()), newName, m_oldName);
  }
  void Update() override {
    const bool enabled = FrameIsEnabled(m_frame);
    FrameEnable(FrameGetChild(m_frame, REN_CANCEL), enabled);
    FrameEnable(FrameGetChild(m_frame, REN_OK), Allowed());
    FrameEnable(Creator(), enabled);
  }
  const LayoutRow* Rows(uint32_t* count) const override {
    static const LayoutRow kRows[] = {{REN_OLD_TEXT, -1, 0}, {REN_CREATOR, -1, 250}};
    *count = arrsize(kRows);
    return kRows;
  }
};

// The paid rename: beyond the required one's conditions, the old name must be typed again and a
// paid rename must be left. A confirmation stands between the button and Start.
class CPaidRename : public CRenameBase {
 public:
  CPaidRename() : CRenameBase(true) {}

  void OnCreate(FrameCreateRecord* create) override {
    CreateCommon(create);
    // Taken once for the explanation and the first mark. Allowed asks for the counts again, so the
    // texts can lag behind them but the button's rule does not.
    const uint32_t left = Available();
    if (FrameId explain = FrameCreate(m_frame, 0x300, PAID_EXPLAIN, CtlTextMlProc, 0, nullptr))
      CtlTextMlSetCodedText(explain, TextEncodeF(TEXT_PAID_EXPLAIN, TEXT_PARAM_STR1, m_oldName, TEXT_PARAM_NUM1,
                                                 left, 0));
    Mark(PAID_LEFT_IMAGE, PAID_LEFT_TEXT, left > 0, TEXT_PAID_LEFT, TEXT_PAID_NONE_LEFT);
    CreateText(m_frame, 0x300, PAID_TYPE_LABEL, TextEncode(TEXT_PAID_TYPE));
    FrameId typed = CreateEdit(m_frame, REN_TYPED);
    // Creates the image and text for the match row. The failed text given here is replaced by the
    // mismatch text when Update runs below on an enabled dialog.
    Mark(PAID_MATCH_IMAGE, PAID_MATCH_TEXT, false, 0, TEXT_PAID_NEW);
    CreateText(m_frame, 0x300, PAID_NEW_LABEL, TextEncode(TEXT_PAID_NEW));
    FrameCreate(m_frame, 0x300, REN_CREATOR_PAID, UiNameCreatorProc, NAME_CREATOR_CHARACTER, nullptr);
    Update();
    FrameRegisterMessage(m_frame, FRAME_MSG_APP);
    if (typed)
      FrameSetFocus(typed);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case REN_TYPED:
        if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED)
          Update();
        break;
      case REN_CREATOR_PAID:
        if (n->notifyId == UI_NAME_NOTIFY_CHANGED)
          Update();
        break;
      case REN_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          CancelClicked();
        break;
      case REN_OK:
        // An open confirmation blocks another, so repeated clicks do not stack dialogs under the
        // same child code.
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK && Allowed() && !FrameGetChild(m_frame, PAID_CONFIRM))
          Confirm();
        break;
      case PAID_CONFIRM:
        // The state is checked again: the confirmation is answered later.
        if (n->notifyId == DLG_MSG_NOTIFY_YES && Allowed())
          Start();
        break;
      default:
        OnOtherNotify(n);
        break;
    }
  }

 private:
  static uint32_t Available() {
    return CharPaidRenamesAvailable(GcApiGetAccountFeatureCount(FEATURE_PAID_RENAMES), GcApiGetRenamesUsed());
  }
  // Creates the image and text on the first call and changes them on later ones, so creation and
  // Update can share it.
  void Mark(int32_t image, int32_t text, bool passed, uint32_t passedText, uint32_t failedText) {
    FrameId i = FrameGetChild(m_frame, image);
    if (!i)
      i = FrameCreate(m_frame, 0x300, image, CtlImageListProc, 0, nullptr);
    if (i && s_statusImages)
      CtlImageListSetImage(i, s_statusImages, passed ? IMAGE_PASSED : IMAGE_FAILED);
    const wchar_t* coded = TextEncode(passed ? passedText : failedText);
    if (FrameId t = FrameGetChild(m_frame, text))
      CtlTextSetCodedText(t, coded);
    else
      CreateText(m_frame, 0x20300, text, coded);
  }
  void ReadTyped(wchar_t typed[NAME_BUFFER]) {
    typed[0] = 0;
    if (FrameId edit = FrameGetChild(m_frame, REN_TYPED))
      CtlEditGetText(edit, NAME_BUFFER, typed);
    typed[CHAR_NAME_CHARS] = 0;
  }
  // The same rule as for deleting: the typed text is normalised and must then equal the stored
  // name.
  bool TypedMatches() {
    wchar_t typed[NAME_BUFFER];
    ReadTyped(typed);
    return CharDeleteNameMatches(typed, m_oldName);
  }
  bool Allowed() {
    wchar_t typed[NAME_BUFFER], newName[NAME_BUFFER];
    ReadTyped(typed);
    ReadNewName(Creator(), newName);
    return CharPaidRenameEnabled(FrameIsEnabled(m_frame), typed, NewNameValid(Creator()), newName, m_oldName,
                                 GcApiGetAccountFeatureCount(FEATURE_PAID_RENAMES), GcApiGetRenamesUsed());
  }
  void Update() override {
    const bool enabled = FrameIsEnabled(m_frame);
    FrameEnable(FrameGetChild(m_frame, REN_CANCEL), enabled);
    // While an answer is awaited the dialog is disabled and the match mark keeps its last state.
    if (enabled) {
      const bool match = TypedMatches();
      Mark(PAID_MATCH_IMAGE, PAID_MATCH_TEXT, match, TEXT_PAID_MATCH, TEXT_PAID_MISMATCH);
    }
    FrameEnable(FrameGetChild(m_frame, REN_OK), Allowed());
    FrameEnable(Creator(), enabled);
  }
  void Confirm() {
    FrameId dialog = FrameCreate(m_frame, CONFIRM_STYLES, PAID_CONFIRM, UiCtlMessageDialogProc,
                                 (uintptr_t)TextEncode(TEXT_PAID_CONFIRM), nullptr);
    if (!dialog || !FrameIsValid(dialog))
      return;
    FrameSubclass(dialog, UiCtlDlgProc, 0);
    FrameSendMessage(dialog, DLG_MSG_MSG_SET_YES_TEXT, (void*)TextEncode(TEXT_YES), nullptr);
    // The handle is tested again because handling the previous message may have closed the dialog.
    if (FrameIsValid(dialog))
      FrameSendMessage(dialog, DLG_MSG_MSG_SET_NO_TEXT, (void*)TextEncode(TEXT_NO), nullptr);
  }
  const LayoutRow* Rows(uint32_t* count) const override {
    static const LayoutRow kRows[] = {
        {PAID_EXPLAIN, -1, 0},    {PAID_LEFT_IMAGE, PAID_LEFT_TEXT, 0},   {PAID_TYPE_LABEL, -1, 0},
        {REN_TYPED, -1, 250},     {PAID_MATCH_IMAGE, PAID_MATCH_TEXT, 0}, {PAID_NEW_LABEL, -1, 0},
        {REN_CREATOR_PAID, -1, 250}};
    *count = arrsize(kRows);
    return kRows;
  }
};

}  // namespace

bool CharDeleteNameMatches(const wchar_t* typed, const wchar_t* name) {
  // An empty stored name never matches; otherwise an empty edit would confirm it.
  if (!typed || !name || !name[0])
    return false;
  // Normalising works in place, so it gets a copy of the typed text. The stored name is only
  // bounded, so the typed text has to normalise to exactly its form.
  wchar_t normalised[NAME_BUFFER];
  CopyName(normalised, typed);
  GmNameNormalize(normalised);
  wchar_t bounded[NAME_BUFFER];
  CopyName(bounded, name);
  return !StrCmp(normalised, bounded);
}

// The comparison keeps the unsigned subtraction from wrapping: 3 bought and 1 used give 2, while 2
// bought and 3 used give 0.
uint32_t CharPaidRenamesAvailable(uint32_t bought, uint32_t used) { return bought > used ? bought - used : 0; }

bool CharRenameEnabled(bool dialogEnabled, bool newNameValid, const wchar_t* newName, const wchar_t* oldName) {
  // The order matters: newName is tested for null before its first unit is read and before it is
  // compared.
  return dialogEnabled && newNameValid && newName && newName[0] && !SameName(newName, oldName);
}

bool CharPaidRenameEnabled(bool dialogEnabled, const wchar_t* typed, bool newNameValid, const wchar_t* newName,
                           const wchar_t* oldName, uint32_t bought, uint32_t used) {
  return CharRenameEnabled(dialogEnabled, newNameValid, newName, oldName) && CharDeleteNameMatches(typed, oldName) &&
         CharSelectRenameLeft(bought, used);
}

int UiCharDeleteProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefDlgProc;
      return 1;
    case FRAME_MSG_CREATE:
      // Creation and destruction break out of the switch instead of returning, so the base dialog
      // procedure handles them as well.
      if (hdr->param)
        DeleteCreate(hdr, static_cast<const FrameCreateRecord*>(data));
      break;
    case FRAME_MSG_DESTROY:
      // Clearing the slot after the free makes a late notification find no name, and keeps a
      // repeated destroy from freeing it twice.
      if (wchar_t* name = DeleteName(hdr)) {
        MemFree(name);
        *hdr->param = 0;
      }
      break;
    case FRAME_MSG_CHILD_NOTIFY:
      DeleteNotify(hdr, static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case FRAME_MSG_ARRANGE:
      DeleteArrange(hdr->frameId, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_MEASURE:
      DeleteMeasure(hdr->frameId, static_cast<FrameMeasureRecord*>(data));
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCharRenameProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CRename>);
}

int UiCharPaidRenameProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The class messages concern the shared image list and not one dialog, so they are answered here
  // and do not reach the instance handling.
  if (hdr->msgId == FRAME_MSG_CLASS_INIT) {
    ASSERTMSG(!s_statusImages, "!sm_imageList");
    wchar_t name[3];
    FileIdToName(STATUS_ART, name);
    s_statusImages = FrameImageListCreateFromArt(0, 7, 26, GrDims{32, 32}, GrDims{64, 64}, name, 4);
    return 0;
  }
  if (hdr->msgId == FRAME_MSG_CLASS_SHUTDOWN) {
    // The art may have been refused: then there is nothing to close.
    if (s_statusImages)
      HandleClose(s_statusImages);
    // Cleared so that a later class init passes its assertion and Mark cannot use a closed list.
    s_statusImages = nullptr;
    return 0;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CPaidRename>);
}
