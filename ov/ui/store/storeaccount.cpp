// The payment account link page (row "LinkExisting", store states 4 and 5):
// an existing payment account's name and password, or the choice of a new
// account. The name and password are bounded so that each keeps its
// terminator in its part of the window's 52-character buffer.
#include <initializer_list>

#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/store/store.h"
#include "ov/ui/store/storebuy.h"
#include "ov/ui/store/storecart.h"
#include "ov/ui/store/storectl.h"

namespace {

// Child codes of the page's controls. Arrange, SetEdits and the notification handler find the
// controls by these codes, so a control and its code have to change together.
enum : int32_t {
  LINK_EXISTING = 1,
  LINK_NEW      = 2,
  LINK_NAME     = 3,
  LINK_PASSWORD = 4,
  LINK_PICTURE  = 5,
  LINK_TEXT     = 6,
};
// The text ids, label colours and picture id share this enum with the CHOICE_ values. A CHOICE_
// value is what the page keeps in its own frame word for as long as it lives. The unsigned base
// type is needed because the colours do not fit a signed 32-bit integer.
enum : uint32_t {
  TEXT_EXISTING   = 34852,
  TEXT_NEW        = 34851,
  TEXT_NAME       = 34877,
  TEXT_PASSWORD   = 172,
  TEXT_LINK       = 34850,
  LABEL_GREY      = 0xFFA0A0A0u,
  LABEL_LIGHT     = 0xFFF0F0F0u,
  CHOICE_NONE     = 0,
  CHOICE_EXISTING = 1,
  CHOICE_NEW      = 2,
  ART_LINK        = 200561,
};

// A labelled field is a frame around its edit, which is child 0. Focus has to go to that inner
// edit, and a missing field gives 0 here.
FrameId Edit(FrameId field) { return field ? FrameGetChild(field, 0) : 0; }

// Reports completeness with notification 6: 1 when both edits hold at least one character,
// otherwise 0. What the text says is not judged here.
void Check(FrameId page) {
  wchar_t name[STORE_LINK_NAME_CHARS + 1], password[STORE_LINK_PASSWORD_CHARS + 1];
  StoreChildText(page, LINK_NAME, name, STORE_LINK_NAME_CHARS + 1);
  StoreChildText(page, LINK_PASSWORD, password, STORE_LINK_PASSWORD_CHARS + 1);
  FrameNotify(page, 6, name[0] && password[0] ? 1 : 0, nullptr);
}

void SetEdits(FrameId page, bool enabled) {
  // The colour message takes a pointer, hence a named local instead of a literal.
  const uint32_t colour = enabled ? LABEL_LIGHT : LABEL_GREY;
  for (int32_t code : {LINK_NAME, LINK_PASSWORD})
    if (FrameId field = FrameGetChild(page, code)) {
      FrameEnable(field, enabled);
      FrameSendMessage(field, UI_LABELLED_EDIT_MSG_LABEL_COLOR, const_cast<uint32_t*>(&colour), nullptr);
    }
}

// Creates one labelled edit with a grey label, which matches the page's starting state of no
// choice made. SetEdits lightens the label later. Returns 0 if the field could not be created.
FrameId Field(FrameId page, int32_t code, uint32_t editStyles, uint32_t label, uint32_t chars) {
  FrameId field = StoreCreateField(page, code, 0x302, editStyles, label, chars);
  if (!field)
    return 0;
  const uint32_t grey = LABEL_GREY;
  FrameSendMessage(field, UI_LABELLED_EDIT_MSG_LABEL_COLOR, const_cast<uint32_t*>(&grey), nullptr);
  return field;
}

void Create(const FrameMsgHdr* hdr) {
  // The frame word holds a plain CHOICE_ value, not a pointer, so the page has nothing to free
  // when it is destroyed.
  const FrameId page = hdr->frameId;
  *hdr->param        = CHOICE_NONE;
  FrameCreate(page, 0x40300, LINK_EXISTING, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_EXISTING), nullptr);
  FrameCreate(page, 0x40300, LINK_NEW, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_NEW), nullptr);
  Field(page, LINK_NAME, 0, TEXT_NAME, STORE_LINK_NAME_CHARS);
  Field(page, LINK_PASSWORD, 0x1000000, TEXT_PASSWORD, STORE_LINK_PASSWORD_CHARS);
  StoreImageSetArt(FrameCreate(page, 0, LINK_PICTURE, CtlImgProc, 0, nullptr), ART_LINK, 1, 1, 256, 128);
  FrameCreate(page, 0x300, LINK_TEXT, CtlTextProc, (uintptr_t)TextEncode(TEXT_LINK), nullptr);
  StoreCreatePanelBackground(page);
  // Without this registration the shown message would not be asked for, and the handler below that
  // reapplies the stored choice depends on it.
  FrameRegisterMessage(page, STORE_MSG_LINK_PAGE_SHOWN);
}

// Records the choice first and only then tells the window with notification 7, so the word is
// already current while the window reacts.
void Choose(const FrameMsgHdr* hdr, uint32_t choice) {
  const FrameId page = hdr->frameId;
  *hdr->param        = choice;
  FrameNotify(page, 7, choice == CHOICE_EXISTING ? 1 : 0, nullptr);
  // The window's reaction may have destroyed the page, so nothing on it is touched until it proves
  // to be still valid.
  if (!FrameIsValid(page))
    return;
  if (choice == CHOICE_EXISTING) {
    SetEdits(page, true);
    if (FrameId name = Edit(FrameGetChild(page, LINK_NAME)))
      FrameSetFocus(name);
    // The edits may hold text from an earlier visit to this choice, so completeness is reported at
    // once and not only after the next keystroke.
    Check(page);
  } else {
    SetEdits(page, false);
  }
}

// Image, text, the two choices, then the two fields, top to bottom (y grows
// upward), half a line height apart.
void Arrange(FrameId page, const FrameArrangeRecord* a) {
  // Worked example: with a client height of 600 and a font height of 16 the gap is 8. The picture
  // takes y 472 to 600, and the text's upper edge starts at 464.
  const float m   = FrameGetFontHeight(page) / 2;
  float       top = a->clientHeight;
  for (int32_t code : {LINK_PICTURE, LINK_TEXT, LINK_EXISTING, LINK_NEW, LINK_NAME, LINK_PASSWORD}) {
    FrameId child = FrameGetChild(page, code);
    // A missing control is skipped before top moves, so it leaves no gap.
    if (!child)
      continue;
    FramePoint size = {256, 128};
    // The picture has a fixed size. The other controls are measured against the full width and the
    // height still left below top.
    if (code != LINK_PICTURE)
      FrameMeasure(&size, child, FramePoint{a->clientWidth, top});
    top -= size.y;
    // The two edits stretch over the whole client width, while the others keep their measured
    // width.
    FrameSetRectOrigin(child, FramePoint{0, top}, FramePoint{code == LINK_NAME || code == LINK_PASSWORD ? a->clientWidth : size.x, size.y});
    top -= m;
  }
}

}  // namespace

// Cases that return 1 are finished here. Those that break, creation among them, continue to the
// next procedure.
int StoreLinkExistingProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId page = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: Create(hdr); break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
      if (!n)
        break;
      if (n->notifyId == 7 && (n->childCode == LINK_EXISTING || n->childCode == LINK_NEW)) {
        Choose(hdr, n->childCode == LINK_EXISTING ? CHOICE_EXISTING : CHOICE_NEW);
        return 1;
      }
      if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED && (n->childCode == LINK_NAME || n->childCode == LINK_PASSWORD)) {
        Check(page);
        return 1;
      }
      break;
    }
    // On this page message 70 replaces the text of the password edit and leaves the name alone. On
    // the new account pages the same number fills a record.
    case 70:
      if (FrameId field = FrameGetChild(page, LINK_PASSWORD))
        FrameSendMessage(field, CTL_EDIT_MSG_SET_TEXT, (void*)L"", nullptr);
      return 1;
    // Message 71 hands name and password to StoreLinkFill, which receives the caller's
    // wide-character buffer. With no buffer nothing is read, but the message still counts as
    // handled.
    case 71:
      if (result) {
        wchar_t name[STORE_LINK_NAME_CHARS + 1], password[STORE_LINK_PASSWORD_CHARS + 1];
        StoreChildText(page, LINK_NAME, name, STORE_LINK_NAME_CHARS + 1);
        StoreChildText(page, LINK_PASSWORD, password, STORE_LINK_PASSWORD_CHARS + 1);
        StoreLinkFill(name, password, static_cast<wchar_t*>(result));
      }
      return 1;
    // Brings the edits back in line with the stored choice. CHOICE_NONE matches neither branch, so
    // the page then stays as it is.
    case STORE_MSG_LINK_PAGE_SHOWN:
      if (*hdr->param == CHOICE_NEW) {
        SetEdits(page, false);
      } else if (*hdr->param == CHOICE_EXISTING) {
        SetEdits(page, true);
        Check(page);
      }
      break;
    case FRAME_MSG_ARRANGE: Arrange(page, static_cast<const FrameArrangeRecord*>(data)); return 1;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
