// The character select screen: the selector strip of the account's slots,
// the info panel of the selected character, the play, create, delete,
// rename, account and logout buttons, the online status and sort drop
// lists, and the purchase banner once the promotion query answers. The
// list of slots is rebuilt from the game-server client on every refresh;
// the screen keeps only the selected name.
//
// Every answer of the server is checked against what the screen asked: a
// result record with no request of its kind pending, or naming another
// character, ends nothing and is logged; a character that vanished while
// its play was pending ends the play with an error box.
#include "ov/ui/char/charselect.h"

#include <cstring>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcchar.h"
#include "ov/net/cli/gcmap.h"
#include "ov/net/cli/gcsession.h"
#include "ov/net/cli/gctrans.h"
#include "ov/pref/pref.h"
#include "ov/ui/char/charlist.h"
#include "ov/ui/char/charmodelview.h"
#include "ov/ui/char/charselectrules.h"
#include "ov/ui/char/uichar.h"
#include "ov/ui/char/uicharstrip.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/dialog/uidlg.h"
#include "ov/ui/ui.h"
#include "ov/ui/uiart.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uipregame.h"

namespace {

enum : uint32_t {
  TEXT_LOGOUT = 450,
  TEXT_PLAY = 451,
  TEXT_CREATE = 447,
  TEXT_DELETE = 448,
  TEXT_EDIT_ACCOUNT = 449,
  TEXT_RENAME = 87533,
  TEXT_SLOT_COUNT = 41843,
  TEXT_SORT_LABEL = 36213,
  FONT_SLOT_COUNT = 8,
  SORT_LABEL_STYLE = 8,
  INFO_BACKDROP_FILE = 296984,
  INFO_BACKDROP_LAYER = 1,
  CLICK_SOUND_FILE = 175328,
  PURCHASE_URL = 48,
  FEATURE_SLOTS = 1,
  FEATURE_RENAMES = 89,
  TRANS_KIND_DELETE = 12,
  TRANS_KIND_PLAY = 17,
  UI_MSG_ACCOUNT_DATA_CHANGED = 0x10000006,
  UI_MSG_PROMOTION_FLAGS = 0x1000017F,
  RECORD_PURCHASE_DONE = 20,
  RECORD_FEATURES_CHANGED = 26,
  STATUS_MUST_RENAME = 107,
  // Exclusive upper bound for the friend status that NotifyPlay hands on; its assertion checks
  // against it.
  FRIEND_STATUSES = 4,
  // Start value of m_noticeCount. OnNoticePanel treats it like zero: it is not counted down and
  // does not count as notices left.
  NOTICE_UNSET = 0xFFFFFFFF,
  // The client's own code for an answer that no longer fits the account.
  ERROR_UNEXPECTED = 243,
  // Units in m_selected including the terminator, so up to 63 units are kept. m_pendingName and
  // m_dialogName cut at CHAR_LIST_NAME_CHARS instead.
  SELECTED_CHARS = 64,
  NET_CANCEL_NOTIFY_CANCEL = 7,
};
// These codes share one number space with the UI_CHAR_SELECT_CHILD_ codes, since all are children
// of the same frame. They come back as childCode in OnChildNotify, and UpdateButtons finds the
// buttons by the code in each state of CharSelectButtonStates, so a new code must not collide with
// either set.
enum : int32_t {
  CHILD_NOTICE = 3,
  CHILD_NOTICE_PANEL = 4,
  CHILD_LOGOUT = 6,
  CHILD_PLAY = 7,
  CHILD_PLAY_NO_CHAR = 8,
  CHILD_CREATE = 10,
  CHILD_CREATE_NO_CHAR = 11,
  CHILD_DELETE = 12,
  CHILD_EDIT_ACCOUNT = 13,
  CHILD_RENAME_BUTTON = 16,
  CHILD_STATUS = 17,
};
// Sort box children.
enum : int32_t { SORT_CHILD_LIST = 0, SORT_CHILD_LABEL = 1 };
// The index is the sort mode. The sort box adds its items in this order, so an item's position is
// the value that is reported, saved in the preference and given to CharListSort.
const uint32_t kSortTexts[3] = {33901, 33903, 34767};
constexpr float FADE_SECONDS = 0.25f, NOTICE_FADE_SECONDS = 0.5f, INFO_BACKDROP_RISE = 36;

struct ButtonDef {
  int32_t        child;
  uint32_t       styles, textId;
  const wchar_t* name;
};
// Play and Create each exist twice, with the two style values swapped between the twins.
// UpdateButtons decides which twin shows: with a character selected it is CHILD_PLAY, without one
// CHILD_PLAY_NO_CHAR.
const ButtonDef kButtons[] = {
    {CHILD_PLAY, 0x620000, TEXT_PLAY, L"Play"},
    {CHILD_CREATE, 0x220000, TEXT_CREATE, L"CharCreate"},
    {CHILD_PLAY_NO_CHAR, 0x220000, TEXT_PLAY, L"PlayNoChar"},
    {CHILD_CREATE_NO_CHAR, 0x620000, TEXT_CREATE, L"CharCreateNoChar"},
    {CHILD_DELETE, 0x220002, TEXT_DELETE, L"CharDelete"},
    {CHILD_LOGOUT, 0x222000, TEXT_LOGOUT, L"Logout"},
    {CHILD_EDIT_ACCOUNT, 0x220000, TEXT_EDIT_ACCOUNT, L"EditAcct"},
    {CHILD_RENAME_BUTTON, 0x220002, TEXT_RENAME, L"CharRename"},
};

// Reads a little-endian word from a record. A null record, or one with fewer than four bytes left
// at the offset, reads as 0: with 7 bytes, offset 0 is read, but offset 4 needs 8 bytes and gives
// 0.
uint32_t Word(const void* data, uint32_t bytes, uint32_t at) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || at + 4 > bytes)
    return 0;
  // The top byte is widened to unsigned before its shift, because as a promoted int a value of
  // 0x80 or more would be shifted into the sign bit.
  return (uint32_t)(p[at] | p[at + 1] << 8 | p[at + 2] << 16 | (uint32_t)p[at + 3] << 24);
}

// A record's name of 20 UTF-16 units at the offset, terminated; empty when
// the record is shorter.
void RecordName(const void* data, uint32_t bytes, uint32_t at, wchar_t out[CHAR_LIST_NAME_CHARS + 1]) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t       i = 0;
  // A unit is taken only when both its bytes lie inside the record. With 7 bytes and offset 4, the
  // first unit ends at 6 and is read; the second would end at 8 and stops the loop.
  for (; p && i < CHAR_LIST_NAME_CHARS && at + 2 * i + 2 <= bytes; ++i) {
    out[i] = (wchar_t)(p[at + 2 * i] | p[at + 2 * i + 1] << 8);
    if (!out[i])
      break;
  }
  // The loop leaves i at the zero unit, at the first unit outside the record, or at the full
  // length, so the terminator lands at most on the last element of out.
  out[i < CHAR_LIST_NAME_CHARS ? i : CHAR_LIST_NAME_CHARS] = 0;
}

// Copies at most `chars` - 1 units of a name and terminates it.
void CopyName(wchar_t* out, const wchar_t* name, uint32_t chars) {
  // A null name gives an empty string. The terminator is written in any case, so the buffer must
  // hold at least one unit.
  uint32_t i = 0;
  for (; name && i + 1 < chars && name[i]; ++i)
    out[i] = name[i];
  out[i] = 0;
}

// Uses the comparison of the slot list, so the screen and the list agree on which names are equal.
bool SameName(const wchar_t* a, const wchar_t* b) { return CharListNameCompare(a, b) == 0; }


uint32_t SlotTotal() { return CharListSlotTotal(GcApiGetAccountFeatureCount(FEATURE_SLOTS)); }

// True only while more renames are bought than used: 1 bought and 0 used leaves one, 3 and 3 or 2
// and 3 leave none.
bool RenameLeft() {
  return CharSelectRenameLeft(GcApiGetAccountFeatureCount(FEATURE_RENAMES), GcApiGetRenamesUsed());
}

// The info panel's backdrop: the art over the panel, reaching above it.
int InfoBackdropProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_BUILD_CONTENT && data) {
    const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
    // The build's layers are a bit mask. The art is added only when the bits of layer 0 and of the
    // backdrop's own layer are both set.
    if ((build->layers & 1) && (build->layers & (1u << INFO_BACKDROP_LAYER))) {
      wchar_t name[3];
      FileIdToName(INFO_BACKDROP_FILE, name);
      MathRect rect = build->frameRect;
      rect.y1 += INFO_BACKDROP_RISE;
      FrameAddArt(hdr->frameId, rect, name, FramePoint{128, 128}, FramePoint{0, 0}, FramePoint{128, 128}, 7, 18,
                  INFO_BACKDROP_LAYER, nullptr);
    }
  }
  // Passed on in every case, as this procedure only adds to the panel: UiCharInfoProc below it
  // must still see the build and the other messages.
  return FrameCallNextProc(hdr, data, result);
}

// Requests leave through the GcApi calls and come back as app records; the pending flags tie the
// two together while the screen is disabled. The parent learns of changes through FrameNotify and
// may destroy the screen inside such a call, so code that goes on to use members after a
// notification that can lead away checks Alive first.
class CUiCharSelect : public CUiCtlInstance {
 public:
  void OnContent(FrameBuildRecord* build) override {
    UiArtAddBanner(m_frame, FramePoint{build->clientWidth, build->clientHeight}, 0);
  }

  // The children are created before Refresh, because Refresh sends messages to the strip, the slot
  // count and the buttons.
  void OnCreate(FrameCreateRecord*) override {
    FrameSetMouseFlags(m_frame, 0, 0xFFFFFFFF);
    for (const ButtonDef& b : kButtons)
      FrameCreate(m_frame, b.styles, b.child, UiCtlBtnProc, (uintptr_t)TextEncode(b.textId), b.name);
    // The button is hidden by opacity and not by FrameShow, because UpdateButtons sets the shown
    // state from the button rules and would bring it back. AccountRefresh restores the opacity
    // when a rename is left.
    if (!RenameLeft()) {
      FrameId rename = Child(CHILD_RENAME_BUTTON);
      FrameEnable(rename, false);
      FrameSetOpacity(rename, 0);
    }
    FrameId status = FrameCreate(m_frame, 0, CHILD_STATUS, UiCtlDropListProc, 0, L"StatusOverride");
    // Added in table order, so that the list's selection is an index into
    // kCharSelectStatusEntries; NotifyPlay turns it back into a status that way.
    for (const CharSelectStatusEntry& e : kCharSelectStatusEntries)
      CtlDropListAddItem(status, TextEncode(e.textId), e.status);
    FrameSendMessage(status, CTL_DROPLIST_MSG_SET_SELECTION, (void*)(uintptr_t)0, nullptr);
    uint32_t home = GcApiGetHomeTerritory();
    // Only home territories 0 to 3 ask for the promotion. The answer arrives later as a
    // GC_RECORD_PURCHASE_OFFER record and ends in OnPromotion.
    if (home <= 3)
      GcApiQueryPromotion();
    FrameId selector = FrameCreate(m_frame, 0, UI_CHAR_SELECT_CHILD_SELECTOR, UiCharStripProc, 0, L"Selector");
    FrameSetLayer(selector, -1);
    FrameId sort = FrameCreate(m_frame, 0x300, UI_CHAR_SELECT_CHILD_SORT, UiCharSelectSortProc, 0, L"Sort");
    FrameSetLayer(sort, 2);
    FrameId count = FrameCreate(m_frame, 0x4000, UI_CHAR_SELECT_CHILD_SLOT_COUNT, CtlTextProc, 0, L"SlotCount");
    FrameSetTextStyle(count, FONT_SLOT_COUNT);
    // With no name kept, Refresh takes its other branch and selects the client's current
    // character.
    m_selected[0] = 0;
    Refresh((uint32_t)PrefGetEnum(PREF_ENUM_CHAR_SORT_ORDER));
    FrameFadeOpacity(m_frame, 0, 1, FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
    // An account without characters goes straight to creation. The click is sent to the button, so
    // it takes the same way through OnChildNotify as a user's click.
    if (!m_charCount)
      FrameSendMessage(Child(CHILD_CREATE), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    // The parent may have answered the create notification by destroying this screen, and then
    // nothing more may be set up on the frame.
    if (!FrameIsValid(m_frame) || FrameIsDestroying(m_frame))
      return;
    FrameApplyForm(m_frame, L"UiCharSelect");
    // The first two messages are answered in Control; the app message brings the server's records
    // to OnAppRecord.
    FrameRegisterMessage(m_frame, UI_MSG_ACCOUNT_DATA_CHANGED);
    FrameRegisterMessage(m_frame, UI_MSG_PROMOTION_FLAGS);
    FrameRegisterMessage(m_frame, FRAME_MSG_APP);
  }

  // The frame's enabled state is one of the inputs of the button rules, so disabling the screen
  // for a dialog or a wait also disables its buttons.
  void OnEnableChanged(uint32_t) override { UpdateButtons(); }

  void OnShowChanged(uint32_t shown) override { FrameShow(Child(UI_CHAR_SELECT_CHILD_SELECTOR), shown != 0); }

  void OnAppRecord(FrameAppRecord* r) override {
    switch (r->code) {
      case RECORD_PURCHASE_DONE:
      case RECORD_FEATURES_CHANGED: AccountRefresh(); break;
      case GC_RECORD_CHAR_DELETE: OnDeleteResult(r); break;
      case GC_RECORD_SELECT: OnPlayResult(r); break;
      case GC_RECORD_CHAR_CREATE: Refresh(m_sortMode); break;
      // The flags are the second word of the record; the first is not looked at.
      case GC_RECORD_PURCHASE_OFFER: OnPromotion(Word(r->data, r->bytes, 4)); break;
      default: break;
    }
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    // One click sound serves all children except the one with code 0. It is played before the
    // dispatch, as the handlers below may end the screen.
    if (n->notifyId == FRAME_NOTIFY_EX && n->childCode != 0) {
      wchar_t sound[3];
      FileIdToName(CLICK_SOUND_FILE, sound);
      UiPlaySound(sound, false);
    }
    switch (n->childCode) {
      case CHILD_NOTICE: OnNotice(n); break;
      case CHILD_NOTICE_PANEL: OnNoticePanel(n); break;
      case CHILD_LOGOUT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, UI_CHAR_SELECT_NOTIFY_LOGOUT, 0, nullptr);
        break;
      case CHILD_PLAY:
      case CHILD_PLAY_NO_CHAR:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Play();
        break;
      case UI_CHAR_SELECT_CHILD_PURCHASE:
        if (n->notifyId == UI_PURCHASE_NOTIFY_CLICKED)
          UiOpenUrlById(PURCHASE_URL);
        break;
      case CHILD_CREATE:
      case CHILD_CREATE_NO_CHAR:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Create();
        break;
      case CHILD_DELETE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          OpenDialog(UI_CHAR_SELECT_CHILD_DELETE_DLG, UiCharDeleteProc);
        break;
      case CHILD_EDIT_ACCOUNT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, UI_CHAR_SELECT_NOTIFY_EDIT_ACCOUNT, 0, nullptr);
        break;
      case UI_CHAR_SELECT_CHILD_DELETE_DLG: OnDeleteDialog(n); break;
      case CHILD_RENAME_BUTTON:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          OpenDialog(UI_CHAR_SELECT_CHILD_PAID_RENAME, UiCharPaidRenameProc);
        break;
      case UI_CHAR_SELECT_CHILD_PAID_RENAME:
      case UI_CHAR_SELECT_CHILD_RENAME: OnRenameDialog(n); break;
      case UI_CHAR_SELECT_CHILD_SELECTOR:
        // A notification without a card record is dropped here, because OnCardChosen reads the
        // record without a check.
        if (n->notifyId == UI_STRIP_NOTIFY_SELECTED && n->data)
          OnCardChosen(static_cast<const UiCharStripNotify*>(n->data));
        break;
      case UI_CHAR_SELECT_CHILD_SORT:
        // The mode is saved for the next time the screen opens, and also passed on directly. The
        // selection stays, as Refresh selects the kept name again in the new order.
        if (n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED) {
          uint32_t mode = n->value;
          PrefSetEnum(PREF_ENUM_CHAR_SORT_ORDER, (int32_t)mode);
          Refresh(mode);
        }
        break;
      // Cancel only asks the client to stop. The wait box and the disabled screen stay until the
      // result record arrives and EndWait clears them; the same holds for play below.
      case UI_CHAR_SELECT_CHILD_DELETE_WAIT:
        if (n->notifyId == NET_CANCEL_NOTIFY_CANCEL)
          GcApiCancel(TRANS_KIND_DELETE);
        break;
      case UI_CHAR_SELECT_CHILD_PLAY_WAIT:
        if (n->notifyId == NET_CANCEL_NOTIFY_CANCEL)
          GcApiCancel(TRANS_KIND_PLAY);
        break;
      default: break;
    }
  }

  // Answers the screen's own messages. True means handled, and UiCharSelectProc then returns at
  // once; false lets the message go on to the general instance procedure.
  bool Control(uint32_t msgId, void* data, void* result) {
    switch (msgId) {
      case UI_CHAR_SELECT_MSG_GET_SELECTED:
        if (result)
          *static_cast<uint32_t*>(result) = m_selectedIndex;
        return true;
      case UI_CHAR_SELECT_MSG_PLAY:
        // The parent is not notified, since the request came from outside the screen. A null or
        // empty name clears the selection, which is why m_selected is tested before playing.
        Select(static_cast<const wchar_t*>(data), false);
        if (m_selected[0])
          Play();
        else
          LogMsg(2, "CharSelect: play of no character ignored");
        return true;
      case UI_CHAR_SELECT_MSG_SELECT: Select(static_cast<const wchar_t*>(data), false); return true;
      case UI_MSG_ACCOUNT_DATA_CHANGED: AccountRefresh(); return true;
      case UI_MSG_PROMOTION_FLAGS:
        // The caller's buffer must have room for three words; only the middle one carries the
        // flags, the others are set to 0.
        if (result) {
          uint32_t* out = static_cast<uint32_t*>(result);
          out[0]        = 0;
          out[1]        = m_promotionFlags;
          out[2]        = 0;
        }
        return true;
      default: return false;
    }
  }

 private:
  // A child that is being destroyed counts as absent, so a caller that finds none may create a new
  // one under the same code.
  FrameId Child(int32_t code) const {
    FrameId child = FrameGetChild(m_frame, code);
    return child && !FrameIsDestroying(child) ? child : 0;
  }
  bool Alive() const { return FrameIsValid(m_frame) && !FrameIsDestroying(m_frame); }

  void SetSlotCount() {
    // The text's first number is the slot total, the second the number of characters.
    CtlTextSetCodedText(Child(UI_CHAR_SELECT_CHILD_SLOT_COUNT),
                        TextEncodeF(TEXT_SLOT_COUNT, TEXT_PARAM_NUM1, m_slotTotal, TEXT_PARAM_NUM1 + 1, m_charCount, 0));
  }

  // Builds the list in name order and sorts it by the mode; the saved order
  // is rewritten when it did not apply cleanly.
  void BuildList(uint32_t mode, CArray<CharListEntry>* list) {
    // The slot total is read before the list is built, because both CharListBuild and the slot
    // count text use it.
    CArray<CharacterInfo> records;
    CharListGetAccountRecords(&records);
    m_slotTotal = SlotTotal();
    CharListBuild(records.Ptr(), records.Count(), nullptr, m_slotTotal, list, &m_charCount);
    SetSlotCount();
    CArray<uint8_t> saved;
    CharListLoadSavedOrder(&saved);
    CharListSort(list, mode, &saved);
    // Stored after every build, whatever the mode. The modes that do not sort by the saved order
    // leave it as loaded, so switching back to it finds the old places again.
    CharListStoreSavedOrder(saved);
  }

  // Rebuilds the strip and the parent's slots in step: both are first emptied, then get the same
  // entries in the same order, so that a card index means the same slot to both.
  void Refresh(uint32_t mode) {
    m_sortMode = mode;
    CArray<CharListEntry> list;
    BuildList(mode, &list);
    FrameNotify(m_frame, UI_CHAR_SELECT_NOTIFY_REFILL, 0, nullptr);
    FrameId strip = Child(UI_CHAR_SELECT_CHILD_SELECTOR);
    FrameSendMessage(strip, UI_STRIP_MSG_CLEAR, nullptr, nullptr);
    for (const CharListEntry& entry : list) {
      // Empty slots are added as well, without info or view; leaving them out would shift the
      // index of the cards after them.
      if (CharListIsEmpty(entry)) {
        AddSlot(nullptr, nullptr);
        continue;
      }
      HCharModelView view = CharModelViewCreate();
      AddSlot(&entry.info, view);
      // Gives up the reference taken here. A receiver that keeps the model view needs one of its
      // own.
      HandleRelease(view);
    }
    if (m_selected[0]) {
      // Select gets a copy, because it passes the name on to other frames, and a handler there may
      // change m_selected in the meantime.
      wchar_t name[SELECTED_CHARS];
      CopyName(name, m_selected, SELECTED_CHARS);
      Select(name, true);
    } else {
      CharacterInfo current;
      GcApiGetCharacterInfo(nullptr, &current);
      const wchar_t* name = nullptr;
      wchar_t        currentName[CHAR_LIST_NAME_CHARS + 1];
      CopyName(currentName, current.characterName, CHAR_LIST_NAME_CHARS + 1);
      // A current character that is waiting for its deletion is not offered. The name stays null,
      // so the parent and the strip are told that nothing is selected.
      if (current.pendingDeletion) {
        m_selected[0] = 0;
        HideInfo();
      } else {
        CopyName(m_selected, currentName, SELECTED_CHARS);
        name = currentName;
        if (currentName[0])
          ShowInfo(currentName);
        else
          HideInfo();
      }
      UpdateButtons();
      FrameNotify(m_frame, UI_CHAR_SELECT_NOTIFY_SELECTED, 0, (void*)name);
      FrameSendMessage(Child(UI_CHAR_SELECT_CHILD_SELECTOR), UI_STRIP_MSG_SELECT, (void*)name, nullptr);
    }
    uint32_t index = UI_CARD_NONE_INDEX;
    FrameSendMessage(Child(UI_CHAR_SELECT_CHILD_SELECTOR), UI_STRIP_MSG_GET_SELECTED, nullptr, &index);
    // When the strip has no selection the index becomes 0, so 0 stands for the first card as well
    // as for none.
    m_selectedIndex = index == UI_CARD_NONE_INDEX ? 0 : index;
  }

  // The records live on the stack and the info belongs to the caller's list, so receivers must
  // copy what they want to keep beyond the call.
  void AddSlot(const CharacterInfo* info, HCharModelView view) {
    UiPregameSlotRecord slot = {info, view};
    FrameNotify(m_frame, UI_CHAR_SELECT_NOTIFY_SLOT, 0, &slot);
    UiCharStripAddMsg add = {info, view};
    FrameSendMessage(Child(UI_CHAR_SELECT_CHILD_SELECTOR), UI_STRIP_MSG_ADD, &add, nullptr);
  }

  // Null or empty clears the selection. m_selected is set first, because UpdateButtons reads it.
  // The strip is told in any case, even when the choice came from one of its cards; the parent
  // only when the caller wants it.
  void Select(const wchar_t* name, bool notify) {
    CopyName(m_selected, name, SELECTED_CHARS);
    if (m_selected[0])
      ShowInfo(m_selected);
    else
      HideInfo();
    UpdateButtons();
    if (notify)
      FrameNotify(m_frame, UI_CHAR_SELECT_NOTIFY_SELECTED, 0, (void*)name);
    FrameSendMessage(Child(UI_CHAR_SELECT_CHILD_SELECTOR), UI_STRIP_MSG_SELECT, (void*)name, nullptr);
  }

  // The first call creates the panel with the name as its creation parameter. Later calls find it
  // again, even after HideInfo, and only send it the new name.
  void ShowInfo(const wchar_t* name) {
    if (FrameId info = Child(UI_CHAR_SELECT_CHILD_INFO)) {
      FrameSendMessage(info, UI_CHAR_INFO_MSG_SHOW, (void*)name, nullptr);
      FrameFadeOpacity(info, 0, 1, FADE_SECONDS, 0);
      return;
    }
    FrameId info = FrameCreate(m_frame, 0, UI_CHAR_SELECT_CHILD_INFO, UiCharInfoProc, (uintptr_t)name, L"Info");
    if (!info)
      return;
    FrameApplyForm(m_frame, L"UiCharSelect");
    // Puts the backdrop procedure in front of the panel's own, so that it can add its art to the
    // panel's content.
    FrameSubclass(info, InfoBackdropProc, 0);
    FrameSetLayer(info, 1);
    FrameFadeOpacity(info, 0, 1, FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
  }

  // Only fades the panel out; the frame stays for ShowInfo to use again.
  void HideInfo() {
    if (FrameId info = Child(UI_CHAR_SELECT_CHILD_INFO))
      FrameFadeOpacity(info, 1, 0, FADE_SECONDS, 0);
  }

  void UpdateButtons() {
    CharSelectButtonState states[CHAR_SELECT_BUTTONS];
    // Which buttons show and work follows from four inputs: the frame enabled, a character
    // selected, the number of characters and the slot total. When one of them changes, this has to
    // run again.
    CharSelectButtonStates(FrameIsEnabled(m_frame), m_selected[0] != 0, m_charCount, m_slotTotal, states);
    for (const CharSelectButtonState& s : states) {
      FrameId child = Child((int32_t)s.child);
      if (!child)
        continue;
      FrameShow(child, s.shown);
      // A paid rename needs one bought and not yet used.
      FrameEnable(child, s.enabled && (s.child != CHILD_RENAME_BUTTON || RenameLeft()));
    }
  }

  void AccountRefresh() {
    FrameApplyForm(m_frame, L"UiCharSelect");
    uint32_t total = SlotTotal();
    // Adds a card only for each newly gained slot, without a rebuild, so the selection is left
    // alone. A total that grows from 2 to 4 adds two empty cards. m_slotTotal must still hold the
    // old total here.
    for (uint32_t slot = m_slotTotal; slot < total; ++slot)
      AddSlot(nullptr, nullptr);
    bool    left   = RenameLeft();
    FrameId rename = Child(CHILD_RENAME_BUTTON);
    FrameEnable(rename, left);
    FrameSetOpacity(rename, left ? 1.0f : 0.0f);
    // The total does not shrink here, as no cards are taken away; a smaller one takes effect at
    // the next BuildList.
    if (total > m_slotTotal)
      m_slotTotal = total;
    SetSlotCount();
    UpdateButtons();
  }

  void OnPromotion(uint32_t flags) {
    // Kept so that UI_MSG_PROMOTION_FLAGS can be answered at any later time.
    m_promotionFlags = flags;
    // A repeated answer updates the banner there is.
    FrameId banner = m_promotionShown ? Child(UI_CHAR_SELECT_CHILD_PURCHASE) : 0;
    if (!banner) {
      banner = FrameCreate(m_frame, 0, UI_CHAR_SELECT_CHILD_PURCHASE, UiPromotionBannerProc, 0, L"Purchase");
      m_promotionShown = 1;
    }
    FrameSendMessage(banner, UI_PURCHASE_MSG_SET_FLAGS, (void*)(uintptr_t)flags, nullptr);
    FrameApplyForm(m_frame, L"UiCharSelect");
  }

  void Create() {
    // Preset to none, so that a strip without a selection leads to the last known index. The
    // chosen slot travels as the value of the notification.
    uint32_t index = UI_CARD_NONE_INDEX;
    FrameSendMessage(Child(UI_CHAR_SELECT_CHILD_SELECTOR), UI_STRIP_MSG_GET_SELECTED, nullptr, &index);
    if (index == UI_CARD_NONE_INDEX)
      index = m_selectedIndex;
    FrameNotify(m_frame, UI_CHAR_SELECT_NOTIFY_CREATE, index, nullptr);
    // The parent may replace the screen while it handles the notification; m_selected is touched
    // only if the frame still lives.
    if (Alive())
      m_selected[0] = 0;
  }

  void OpenDialog(int32_t code, FrameProc proc) {
    if (!m_selected[0]) {
      LogMsg(2, "CharSelect: dialog without a selected character refused");
      return;
    }
    // The dialog gets a pointer to the name, so the name is kept in a member that outlives this
    // call, apart from m_selected, which may change while the dialog is open.
    CopyName(m_dialogName, m_selected, CHAR_LIST_NAME_CHARS + 1);
    if (FrameId dialog = FrameCreate(m_frame, 48, code, proc, (uintptr_t)m_dialogName, nullptr))
      FrameSubclass(dialog, UiCtlDlgProc, 0);
  }

  void OnDeleteDialog(const FrameNotifyRecord* n) {
    switch (n->notifyId) {
      case FRAME_NOTIFY_CREATED: FrameEnable(m_frame, false); break;
      case FRAME_NOTIFY_DESTROYING:
        // A confirmed dialog closes while its request is still running, so the screen stays
        // disabled and EndWait enables it. Without a request, closing the dialog gives the screen
        // back.
        if (!m_deletePending)
          FrameEnable(m_frame, true);
        break;
      case FRAME_NOTIFY_EX: {
        const wchar_t* name = static_cast<const wchar_t*>(n->data);
        if (!name || !name[0]) {
          LogMsg(2, "CharSelect: delete of no name ignored");
          break;
        }
        // The name belongs to the dialog, which soon goes. The copy is what OnDeleteResult
        // compares the server's answer with.
        CopyName(m_pendingName, name, CHAR_LIST_NAME_CHARS + 1);
        // Set before the request is sent, because EndWait ignores a result that arrives while the
        // flag is false.
        m_deletePending = true;
        FrameEnable(m_frame, false);
        FrameCreate(m_frame, 0, UI_CHAR_SELECT_CHILD_DELETE_WAIT, DlgNetCancelProc, 0, nullptr);
        GcApiDeleteCharacter(m_pendingName);
        break;
      }
      default: break;
    }
  }

  void OnRenameDialog(const FrameNotifyRecord* n) {
    switch (n->notifyId) {
      case FRAME_NOTIFY_CREATED: FrameEnable(m_frame, false); break;
      // Unlike the delete dialog, this one leaves no request of the screen behind, so closing it
      // enables the screen at once.
      case FRAME_NOTIFY_DESTROYING: FrameEnable(m_frame, true); break;
      case FRAME_NOTIFY_EX: {
        if (!n->data)
          break;
        UiPregameRename rename;
        // Copied out, as the data belongs to the dialog. The strip's message below is filled byte
        // by byte from the same record, so both structures must keep the same layout; the
        // assertion compares only their sizes.
        memcpy(&rename, n->data, sizeof(rename));
        wchar_t newName[CHAR_LIST_NAME_CHARS + 1];
        CopyName(newName, rename.newName, CHAR_LIST_NAME_CHARS + 1);
        HideInfo();
        ShowInfo(newName);
        Select(newName, false);
        FrameNotify(m_frame, UI_CHAR_SELECT_NOTIFY_RENAMED, 0, &rename);
        UiCharStripRenameMsg strip;
        static_assert(sizeof(strip) == sizeof(rename));
        memcpy(&strip, &rename, sizeof(strip));
        FrameSendMessage(Child(UI_CHAR_SELECT_CHILD_SELECTOR), UI_STRIP_MSG_RENAME, &strip, nullptr);
        break;
      }
      default: break;
    }
  }

  // An empty card comes with a null name: it clears the selection but keeps its index, which
  // Create can fall back on.
  void OnCardChosen(const UiCharStripNotify* card) {
    Select(card->name, true);
    if (!Alive())
      return;
    m_selectedIndex = card->index == UI_CARD_NONE_INDEX ? 0 : card->index;
    // A double click presses the button and does not call Play or Create itself, so a disabled
    // button blocks it; on a full account, a double click creates nothing.
    if (card->doubleClick)
      FrameSendMessage(Child(card->name ? CHILD_PLAY : CHILD_CREATE), CTL_BTN_MSG_CLICK, nullptr, nullptr);
  }

  void Play() {
    if (!m_selected[0]) {
      LogMsg(2, "CharSelect: play without a selected character refused");
      return;
    }
    CharacterInfo info;
    GcApiGetCharacterInfo(m_selected, &info);
    // A character with any status set is not played. STATUS_MUST_RENAME opens the rename dialog,
    // any other shows its error, and no request goes out.
    if (info.status) {
      if (info.status == STATUS_MUST_RENAME)
        OpenDialog(UI_CHAR_SELECT_CHILD_RENAME, UiCharRenameProc);
      else
        UiErrorCreateForCode(m_frame, UI_CHAR_SELECT_CHILD_ERROR, info.status);
      return;
    }
    CharacterInfo current;
    GcApiGetCharacterInfo(nullptr, &current);
    // The client already has this character as its current one, so it is handed on without a
    // request or a wait.
    if (current.characterName[0] && SameName(current.characterName, m_selected)) {
      NotifyPlay();
      return;
    }
    // The name, the flag and the disabled screen are in place before the request at the end goes
    // out, so that its result meets a complete waiting state.
    CopyName(m_pendingName, m_selected, CHAR_LIST_NAME_CHARS + 1);
    m_playPending = true;
    FrameEnable(m_frame, false);
    FrameCreate(m_frame, 0, UI_CHAR_SELECT_CHILD_PLAY_WAIT, DlgNetCancelProc, 0, nullptr);
    uint32_t friendState[2] = {0, 0};
    FrameBroadcastMessage(UI_MSG_FRIEND_STATE, friendState, nullptr);
    GcApiPlayCharacter(m_pendingName);
  }

  // Hands the selected character on to be played; a character the server
  // no longer lists ends the play with an error.
  void NotifyPlay() {
    CharacterInfo info;
    // Looked up again, since the account may have changed while the request ran. A returned name
    // that differs from the selected one means the character is gone.
    GcApiGetCharacterInfo(m_selected, &info);
    if (!m_selected[0] || !SameName(info.characterName, m_selected)) {
      LogMsg(2, "CharSelect: the played character is no longer listed");
      UiErrorCreateForCode(m_frame, UI_CHAR_SELECT_CHILD_ERROR, ERROR_UNEXPECTED);
      return;
    }
    // Stays -1 if the drop list gives no answer; that, or an index outside the table, falls back
    // to the first entry's status.
    int32_t entry = -1;
    FrameSendMessage(Child(CHILD_STATUS), CTL_DROPLIST_MSG_GET_SELECTION, nullptr, &entry);
    uint32_t status = entry >= 0 && entry < (int32_t)CHAR_SELECT_STATUS_ENTRIES
                          ? kCharSelectStatusEntries[entry].status
                          : kCharSelectStatusEntries[0].status;
    ASSERTMSG(status < FRIEND_STATUSES, "statusOverride < FRIEND_STATUSES");
    wchar_t name[CHAR_LIST_NAME_CHARS + 1];
    CopyName(name, info.characterName, CHAR_LIST_NAME_CHARS + 1);
    // The stated length is cut to the size of the array, so the parent does not read past the
    // summary.
    const uint32_t   bytes  = info.summaryBytes < sizeof(info.summary) ? info.summaryBytes : sizeof(info.summary);
    // The record points at the local name and at the summary inside info. Both end with this call,
    // so the parent must copy them during the notification.
    UiGameCharRecord record = {{info.key[0], info.key[1], info.key[2], info.key[3]}, name, 0, status, bytes,
                               info.summary};
    FrameNotify(m_frame, UI_CHAR_SELECT_NOTIFY_PLAY, 0, &record);
  }

  // Ends the wait of a transaction on its result record: true on success;
  // a cancel shows nothing, an error its box. A record with no request of
  // its kind pending ends nothing.
  bool EndWait(bool* pending, int32_t waitChild, const FrameAppRecord* r) {
    if (!*pending) {
      LogMsg(2, "CharSelect: result record %u with no request pending ignored", r->code);
      return false;
    }
    *pending = false;
    // The wait box goes and the screen is enabled before the result is looked at, so a failed or
    // cancelled request gives the screen back too.
    if (FrameId wait = Child(waitChild))
      FrameDestroy(wait);
    FrameEnable(m_frame, true);
    uint32_t result = Word(r->data, r->bytes, 0);
    if (result != GC_RESULT_OK && result != GC_RESULT_CANCELLED)
      UiErrorCreateBox(m_frame, UI_CHAR_SELECT_CHILD_ERROR, r->code, r->data, r->bytes);
    return result == GC_RESULT_OK;
  }

  void OnDeleteResult(const FrameAppRecord* r) {
    // The wait ends even when the name below does not match; such an answer removes nothing.
    if (!EndWait(&m_deletePending, UI_CHAR_SELECT_CHILD_DELETE_WAIT, r))
      return;
    wchar_t name[CHAR_LIST_NAME_CHARS + 1];
    RecordName(r->data, r->bytes, 4, name);
    // The test for a count of 0 also keeps the unsigned decrement in RemoveDeleted from wrapping.
    if (!name[0] || !SameName(name, m_pendingName) || !m_charCount) {
      LogMsg(2, "CharSelect: delete result for a character not asked for (or of no character) ignored");
      return;
    }
    RemoveDeleted(name);
  }

  void RemoveDeleted(const wchar_t* name) {
    FrameNotify(m_frame, UI_CHAR_SELECT_NOTIFY_DELETED, 0, (void*)name);
    if (!Alive())
      return;
    FrameSendMessage(Child(UI_CHAR_SELECT_CHILD_SELECTOR), UI_STRIP_MSG_REMOVE, (void*)name, nullptr);
    if (!Alive())
      return;
    m_selected[0] = 0;
    UpdateButtons();
    HideInfo();
    CArray<CharacterInfo> records;
    CharListGetAccountRecords(&records);
    CArray<uint8_t> saved;
    CharListLoadSavedOrder(&saved);
    // The saved order holds one unit per character in name order, each its slot plus one. For
    // Ayla, Bryn and Cara stored as 3, 1, 2, deleting Bryn leaves 3, 2, so the others keep their
    // slots. It must be stored before Refresh, which loads it again.
    CharListOrderAfterDelete(records.Ptr(), records.Count(), name, m_slotTotal, &saved);
    CharListStoreSavedOrder(saved);
    // Counted down by hand, because the test below needs the new number before Refresh counts
    // afresh.
    --m_charCount;
    // That was the last character: the parent is sent to creation for slot 0, and the strip is
    // rebuilt only if the screen survives that.
    if (!m_charCount) {
      m_selected[0] = 0;
      HideInfo();
      UpdateButtons();
      FrameSendMessage(Child(UI_CHAR_SELECT_CHILD_SELECTOR), UI_STRIP_MSG_SELECT, nullptr, nullptr);
      FrameNotify(m_frame, UI_CHAR_SELECT_NOTIFY_CREATE, 0, nullptr);
      if (!Alive())
        return;
    }
    Refresh(m_sortMode);
  }

  void OnPlayResult(const FrameAppRecord* r) {
    // EndWait stands first, so the wait is cleared even when nothing is selected any more.
    if (EndWait(&m_playPending, UI_CHAR_SELECT_CHILD_PLAY_WAIT, r) && m_selected[0])
      NotifyPlay();
  }

  // The notice pair: no one creates it here; its handlers stay idle.
  void OnNotice(const FrameNotifyRecord* n) {
    FrameId notice = Child(CHILD_NOTICE);
    if (n->notifyId == 7) {
      m_noticeCount = n->value;
      if (m_noticeCount)
        FrameFadeOpacity(notice, 0, 1, NOTICE_FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
    } else if (n->notifyId == FRAME_NOTIFY_EX) {
      if (FrameId panel = Child(CHILD_NOTICE_PANEL))
        FrameFadeOpacity(panel, 0, 1, NOTICE_FADE_SECONDS, FRAME_FADE_FOCUS | FRAME_FADE_FROM_SOURCE);
      FrameFadeOpacity(notice, 1, 0, NOTICE_FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
    }
  }
  void OnNoticePanel(const FrameNotifyRecord* n) {
    if (n->notifyId != 8)
      return;
    // Neither zero nor the unset mark is counted down. With a count of 2, one step leaves 1 and
    // the notice fades back in; the next leaves 0 and it fades out.
    if (n->value && m_noticeCount && m_noticeCount != NOTICE_UNSET)
      --m_noticeCount;
    bool any = m_noticeCount && m_noticeCount != NOTICE_UNSET;
    if (FrameId notice = Child(CHILD_NOTICE))
      FrameFadeOpacity(notice, any ? 0.0f : 1.0f, any ? 1.0f : 0.0f, NOTICE_FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
    if (FrameId panel = Child(CHILD_NOTICE_PANEL))
      FrameFadeOpacity(panel, 1, 0, NOTICE_FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
  }

  static constexpr uint32_t UI_CARD_NONE_INDEX = 0xFFFFFFFF;

  // Set by BuildList and lowered by RemoveDeleted between two builds.
  uint32_t m_charCount      = 0;
  uint32_t m_noticeCount    = NOTICE_UNSET;
  uint32_t m_promotionFlags = 0;
  int      m_promotionShown = 0;
  // An empty string means that no character is selected.
  wchar_t  m_selected[SELECTED_CHARS] = {};
  uint32_t m_selectedIndex  = 0;
  uint32_t m_slotTotal      = 0;
  // The mode of the last build, used again when a refresh has another cause than the sort box.
  uint32_t m_sortMode       = 0;
  // The name of the delete or play the screen waits for.
  wchar_t  m_pendingName[CHAR_LIST_NAME_CHARS + 1] = {};
  wchar_t  m_dialogName[CHAR_LIST_NAME_CHARS + 1]  = {};
  // Each is set just before its request goes out and cleared only by EndWait.
  bool     m_deletePending = false, m_playPending = false;
};

// The cast is unchecked, so this may be used only for frames run by UiCharSelectProc.
CUiCharSelect* Instance(const FrameMsgHdr* hdr) { return static_cast<CUiCharSelect*>(UiCtlInstanceGet(hdr)); }

// ---------------------------------------------------------------------------
// Sort box

class CUiCharSelectSort : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    FrameId list = FrameCreate(m_frame, 0x300, SORT_CHILD_LIST, UiCtlDropListProc, 0, nullptr);
    for (uint32_t mode = 0; mode < 3; ++mode)
      CtlDropListAddItem(list, TextEncode(kSortTexts[mode]), 0);
    int32_t mode = PrefGetEnum(PREF_ENUM_CHAR_SORT_ORDER);
    // A stored preference outside the three modes shows as the first item.
    FrameSendMessage(list, CTL_DROPLIST_MSG_SET_SELECTION, (void*)(uintptr_t)(mode >= 0 && mode < 3 ? mode : 0),
                     nullptr);
    FrameId label = FrameCreate(m_frame, 0x8300, SORT_CHILD_LABEL, CtlTextProc, (uintptr_t)TextEncode(TEXT_SORT_LABEL),
                                nullptr);
    FrameSetTextStyle(label, SORT_LABEL_STYLE);
  }

  // Hands the list's notifications up under this box's own code, so the screen can treat the whole
  // box like a drop list.
  void OnChildNotify(FrameNotifyRecord* n) override {
    // The list's selection (its value) is the mode.
    if (n->childCode == SORT_CHILD_LIST && n->notifyId >= FRAME_NOTIFY_EX)
      FrameNotify(m_frame, n->notifyId, n->value, n->data);
  }

  void OnArrange(FrameArrangeRecord* a) override {
    MathRect rect = a->rect;
    FrameMarginsPlace(FrameGetChild(m_frame, SORT_CHILD_LABEL), 134, &rect, nullptr);
    // A gap of half a font height between label and list: a height of 20 gives 10. OnMeasure adds
    // the same gap, so the two must change together.
    rect.x0 += FrameGetFontHeight(m_frame) / 2;
    FrameMarginsPlace(FrameGetChild(m_frame, SORT_CHILD_LIST), 148, &rect, nullptr);
  }

  void OnMeasure(FrameMeasureRecord* m) override {
    MathRect   rect     = {0, 0, m->availWidth, m->availHeight};
    FramePoint occupied = {0, 0};
    FrameMarginsMeasure(FrameGetChild(m_frame, SORT_CHILD_LABEL), 148, &rect, &occupied, nullptr);
    FrameMarginsMeasureInset(FrameGetFontHeight(m_frame) / 2, LEFT, &rect, &occupied);
    FrameMarginsMeasure(FrameGetChild(m_frame, SORT_CHILD_LIST), 148, &rect, &occupied, nullptr);
    m->size[0] = occupied.x;
    m->size[1] = occupied.y;
  }
};

}  // namespace

int UiCharSelectProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Control needs a living instance, so the instance pointer is tested before it. Messages below
  // FRAME_MSG_EX, and those Control does not know, go to the general procedure, which also creates
  // the instance.
  if (hdr->msgId >= FRAME_MSG_EX && hdr->param && *hdr->param && Instance(hdr)->Control(hdr->msgId, data, result))
    return 1;
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CUiCharSelect>);
}

int UiCharSelectSortProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlPanelProc<CUiCharSelectSort>(hdr, data, result);
}
