// The item unlock pane: a target item type chosen with its button, the
// server's upgrade components of it grouped by profession, the selected one
// in a detail with its cost (or the account feature that makes it free) and
// Unlock; the item-type button, the groups and the component entries.
#include <cwchar>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/gr/img/img.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charstat.h"
#include "ov/char/cli/chartrade.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/item/itemname.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vnitemint.h"
#include "ov/ui/game/vendor/vntrade.h"
#include "ov/ui/game/vendor/vntradewnd.h"
#include "ov/ui/game/vendor/vnunlock.h"
#include "ov/ui/game/vendor/vnunlockwnd.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/ui.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uitip.h"

namespace {

// Runs the pane that unlocks item components, from the type buttons down to the single row.
// Checking a type button empties the list and sends a request; the answering message fills it
// again, one group per group code with its component rows inside. Notifications climb from row to
// group to outer list to pane, and the pane finds the selection by asking the selected group.
// ShowCost() hands the cost to the reward display, which UpdateUnlock() then asks whether it can
// be paid, so the cost has to be set first. The arrange function is driven by a table of child
// codes and so is not tied to one pane.
enum : int32_t {
  CHILD_SUMMARY = 0, CHILD_UNLOCK = 1, CHILD_EXIT = 2, CHILD_ERROR = 3, CHILD_DETAIL = 4, CHILD_LIST = 5,
  CHILD_POINTS = 6, CHILD_COST = 7, CHILD_HELP = 8, CHILD_TYPE_LAST = 20,
  GROUP_HEADER = 0, GROUP_LIST = 1, ENTRY_TAG = 4,
};
enum : uint32_t {
  TEXT_UNLOCK = 1072, TEXT_EXIT = 967, TEXT_HELP = 1073, TEXT_NO_PROFESSION = 61766, TEXT_EMPTY = 100298,
  TEXT_TIP_PART = 54505, TEXT_TIP_TWO = 54506, TEXT_TIP_40 = 39906, TEXT_TIP_12A = 39659, TEXT_TIP_12B = 39661,
  SOUND_DONE = 144759, STAT_REWARD_POINTS = 11, TIP_NAME_FLAGS = 95,
  ART_BACKGROUNDS = 152635, ART_HOVER = 152636, ART_CHECK = 152641,
  BUTTON_SIZE = 32, BUTTON_IMAGES = 24, LAYER_OVERLAY = 5, HOVERED = 0x100,
  ENTRY_NAME_COLOUR = 0xFFF0F0F0,
};

// ------------------------------------------------------------ the type button

HFrameImageList s_typeImages, s_typeCheck, s_typeHover;

// The name buffer has room for three wide characters, which FileIdToName() fills from the art's
// file id.
HFrameImageList TypeArt(uint32_t art, uint32_t sheetWidth, uint32_t sheetHeight, uint32_t count) {
  wchar_t name[3];
  FileIdToName(art, name);
  return FrameImageListCreateFromArt(GR_FORMAT_ARGB_8888, 7, 18, GrDims{BUTTON_SIZE, BUTTON_SIZE},
                                     GrDims{sheetWidth, sheetHeight}, name, count);
}

// The button's user data holds the type in the low byte and HOVERED as bit 8, so types,
// VN_ITEM_TYPES included, have to stay below 256.
uint32_t ButtonType(FrameId button) { return FrameGetUserData(button) & 0xFF; }

// The tooltip: the type's names as the game's item texts write them.
void SetTypeTip(FrameId button, uint32_t type) {
  const wchar_t* parts[2] = {nullptr, nullptr};
  CArray<wchar_t> first;
  uint32_t        count = 0;
  // Adds one name to the tip. TEXT_EMPTY is dropped, as is anything after the second.
  auto            part  = [&](uint32_t text) {
    if (text == TEXT_EMPTY || count == 2)
      return;
    parts[count++] = TextEncodeF(TEXT_TIP_PART, TEXT_PARAM_SEG1, TextEncode(text), 0);
    // The first part is copied into `first` and pointed to there, so it does not depend on what
    // the encoder does with its result when the second part is made. `first` has to live until the
    // tip is set.
    if (count == 1) {
      TextAppendCodedTo(&first, parts[0]);
      parts[0] = first.Ptr();
    }
  };
  // Types 40 and 12 have fixed texts, one and two of them; the others ask for two texts by flag.
  if (type == 40) {
    part(TEXT_TIP_40);
  } else if (type == 12) {
    part(TEXT_TIP_12A);
    part(TEXT_TIP_12B);
  } else {
    uint32_t b = GmItemTypeTextId(type, 0x10000), a = GmItemTypeTextId(type, 0x100000);
    // The 0x10000 text comes first as a rule; for type 0 the two change places and the 0x100000
    // text leads.
    if (type == 0) {
      const uint32_t t = a;
      a = b;
      b = t;
    }
    part(b);
    part(a);
  }
  // Both names were empty, so a tip from an earlier type is taken away.
  if (!count) {
    FrameClearTip(button);
    return;
  }
  const wchar_t* tip =
      count == 2 ? TextEncodeF(TEXT_TIP_TWO, TEXT_PARAM_SEG1, parts[0], TEXT_PARAM_SEG1 + 1, parts[1], 0) : parts[0];
  // The size is given in bytes, hence the factor for wide characters.
  FrameSetTip(button, 0, UiTipTextProc, tip, TextCodedLength(tip) * sizeof(wchar_t));
}

// ------------------------------------------------------------ the entry

class CVnUnlockItemEntry : public CVnItem {
 public:
  // The tag is made hidden; Refresh() decides on it when the item is known. The same class serves
  // the list's rows and the pane's detail.
  void CreateAfter() override {
    if (FrameId tag = FrameCreate(m_frame, 0x88000, ENTRY_TAG, CtlTextProc,
                                  (uintptr_t)TextEncode(VN_TEXT_HERO_UNLOCKED), L"TxtTag"))
      FrameShow(tag, false);
    if (FrameId name = FrameGetChild(m_frame, VN_ITEM_CHILD_NAME)) {
      const uint32_t colour = ENTRY_NAME_COLOUR;
      FrameSendMessage(name, CTL_TEXTML_MSG_SET_TEXT_COLOR, (void*)&colour, nullptr);
    }
  }
  // The form for the start, when no item has been looked at; Refresh() applies the unlocked one if
  // it is due.
  const wchar_t* Form() const override { return FormOf(false); }
  void           AdjustNameFlags(uint32_t* flags) override {
    // An unlocked component loses bit 0 of the name flags; the other bits pass through.
    if (Unlocked())
      *flags &= ~1u;
  }
  void Refresh(bool first) override {
    // Tag and form depend on the item's state, so they are set on the first refresh with an item
    // and before the base fills in the children.
    if (first && m_item) {
      const bool unlocked = Unlocked();
      if (FrameId tag = FrameGetChild(m_frame, ENTRY_TAG))
        FrameShow(tag, unlocked);
      FrameApplyForm(m_frame, FormOf(unlocked));
    }
    CVnItem::Refresh(first);
  }
  void SetTooltip() override {
    // The tip gets two words, the item id and the name flags, and their size in bytes.
    const uint32_t tip[2] = {m_item, TIP_NAME_FLAGS};
    FrameSetTip(m_frame, 0, GmTipItemProc, tip, sizeof tip);
  }

 private:
  // A component counts as unlocked when modifier 614, which the pane uses as the cost, is 0. With
  // no item the answer is false, so an empty entry looks locked.
  bool           Unlocked() const { return m_item && ItemCliGetModifier614(m_item) == 0; }
  const wchar_t* FormOf(bool unlocked) const {
    if (IsDetail())
      return unlocked ? L"VnUnlockItem-Item-Unlocked-Detail" : L"VnUnlockItem-Item-Detail";
    return unlocked ? L"VnUnlockItem-Item-Unlocked" : L"VnUnlockItem-Item";
  }
};

// ------------------------------------------------------------ the group

class CVnUnlockItemGroup : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    // The create parameter is the profession itself, not a pointer to it.
    const uint32_t profession = create ? (uint32_t)create->createParam : VN_PROFESSION_NONE;
    const bool     expanded =
        VnUnlockItemGroupExpanded(profession, CharCliGetPrimaryProfession(CharCliAgentGetControlled()));
    // The group for VN_PROFESSION_NONE gets no header, so nothing in it can be clicked to open or
    // close its list. Profession 0 does get one, with a text of its own instead of a profession's
    // name.
    if (profession != VN_PROFESSION_NONE) {
      const uint32_t name = profession ? ConstCharGetProfessionName(profession) : TEXT_NO_PROFESSION;
      if (FrameId header = FrameCreate(m_frame, 0x300, GROUP_HEADER, UiCtlGroupHeaderProc,
                                       (uintptr_t)TextEncode(name), L"Header"))
        FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)expanded, nullptr);
    }
    // Follows the same flag as the header, so that the two agree from the start.
    if (FrameId list = FrameCreate(m_frame, 0x300, GROUP_LIST, CtlFrameListSelProc, 0, L"List"))
      FrameShow(list, expanded);
  }
  // Hidden children measure 0, so a closed group is as high as its header alone.
  void OnMeasure(FrameMeasureRecord* m) override {
    m->size[0] = m->availWidth;
    m->size[1] = Height(FrameGetChild(m_frame, GROUP_HEADER), m->availWidth) +
                 Height(FrameGetChild(m_frame, GROUP_LIST), m->availWidth);
  }
  void OnArrange(FrameArrangeRecord* a) override {
    // y grows upward: the header at the top, the list under it.
    float top = a->clientHeight;
    // Filled from the top down: in a height of 80 a header of 20 goes to y 60 and a list of 60 to
    // y 0. Missing or hidden children take no room.
    for (int32_t code : {GROUP_HEADER, GROUP_LIST}) {
      FrameId     f = FrameGetChild(m_frame, code);
      const float h = Height(f, a->clientWidth);
      if (!f || !FrameIsShown(f))
        continue;
      top -= h;
      FrameSetRect(f, FramePoint{0, top}, FramePoint{a->clientWidth, h}, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    }
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode == GROUP_HEADER) {
      if (n->notifyId == UI_GROUP_HEADER_NOTIFY_OPEN) {
        if (FrameId list = Sub())
          FrameShow(list, n->value != 0);
        // Showing or hiding the list changes the group's height, so the layout has to run again.
        FrameInvalidateLayout(m_frame);
      }
      return;
    }
    if (n->childCode != GROUP_LIST)
      return;
    const FrameId frame = m_frame;
    switch (n->notifyId) {
      case CTL_FRAMELIST_NOTIFY_SELECTED:
        // The outer list selects the group (clearing the others), then the pane hears of the item.
        FrameNotify(frame, CTL_FRAMELIST_ITEM_NOTIFY_SELECT, 0, nullptr);
        // Selecting the group can set off handlers that destroy it; the copied id is checked
        // before the second notification.
        if (FrameIsValid(frame))
          FrameNotify(frame, VN_UNLOCK_GROUP_NOTIFY_ITEM, n->value, nullptr);
        break;
      case CTL_FRAMELIST_NOTIFY_CLEARED: FrameNotify(frame, VN_UNLOCK_GROUP_NOTIFY_CLEARED, n->value, nullptr); break;
      case CTL_FRAMELIST_NOTIFY_ITEM:
        // A row's activation arrives wrapped by the inner list and is sent on without a value; the
        // pane then goes by the selection.
        if (n->data && static_cast<const CtlFrameListNotify*>(n->data)->notifyId == VN_ITEM_NOTIFY_ACTIVATE)
          FrameNotify(frame, VN_UNLOCK_GROUP_NOTIFY_ACTIVATE, 0, nullptr);
        break;
      default: break;
    }
  }

  bool OnMessage(uint32_t msgId, void* data, void* result) {
    FrameId list = Sub();
    switch (msgId) {
      case VN_UNLOCK_GROUP_MSG_CLEAR:
        if (list)
          FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR_SELECTION, nullptr, nullptr);
        return true;
      // The data points to the item id. A component that cannot be listed is logged and still
      // counts as handled.
      case VN_UNLOCK_GROUP_MSG_ADD: {
        const uint32_t* item = static_cast<const uint32_t*>(data);
        // The item id is the entry's child code: 0, ids beyond the codes and repeats get none.
        if (!list || !item || !*item || *item > 0x7FFFFFFFu || FrameGetChild(list, (int32_t)*item)) {
          LogMsg(2, "Vendor unlock item: component %u not listed", item ? *item : 0);
          return true;
        }
        // The id serves twice, as the row's child code and, by address, as its create parameter.
        CtlFrameListCreateItem(list, 0, (int32_t)*item, VnUnlockItemEntryProc, (uintptr_t)item);
        FrameInvalidateLayout(m_frame);
        return true;
      }
      case VN_UNLOCK_GROUP_MSG_SELECTED: {
        int32_t code = 0;
        // Item codes are above 0, so 0 can stand for no selection.
        if (result)
          *static_cast<uint32_t*>(result) =
              list && CtlFrameListGetSelection(list, &code) && code > 0 ? (uint32_t)code : 0;
        return true;
      }
      // The result tells the pane whether this group held the old component, so that it can stop
      // looking.
      case VN_UNLOCK_GROUP_MSG_REPLACE:
        if (result)
          *static_cast<uint32_t*>(result) = Replace(static_cast<const uint32_t*>(data)) ? 1 : 0;
        return true;
      // Answered without any action, which keeps it from the base procedure.
      case CTL_FRAMELIST_ITEM_MSG_SELECTED: return true;
      default: return false;
    }
  }

 private:
  FrameId Sub() const { return FrameGetChild(m_frame, GROUP_LIST); }

  // A missing or hidden frame counts 0. The height of a million is a bound no list reaches in
  // practice, so the content is measured in full.
  static float Height(FrameId f, float width) {
    if (!f || !FrameIsShown(f))
      return 0;
    FramePoint size = {0, 0};
    FrameMeasure(&size, f, FramePoint{width, 1e6f});
    return size.y;
  }

  // Gives the code of the row before or after `code`, or 0 if there is none; 0 is free for this
  // because no row is listed under it.
  int32_t Neighbour(FrameId list, int32_t code, uint32_t relation) const {
    FrameId              row = 0;
    int32_t              out = 0;
    CtlFrameListRelative r   = {relation, code, &row, &out};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
    return row ? out : 0;
  }

  // The component `old` replaced by `n` (0: removed) where it stood, still
  // selected when it was.
  bool Replace(const uint32_t* ids) {
    FrameId list = Sub();
    // False means that the old component is not in this group and the pane should try the next.
    if (!ids || !list || !ids[0] || ids[0] > 0x7FFFFFFFu || !FrameGetChild(list, (int32_t)ids[0]))
      return false;
    const int32_t old    = (int32_t)ids[0];
    // The place has to be read before the row is destroyed. In 5, 7, 9 replacing 7 by 8 remembers
    // 5, and 8 is moved after it; replacing 5 finds nothing before it, remembers 7, and the new
    // row is moved before that.
    const int32_t before = Neighbour(list, old, CTL_FRAMELIST_BEFORE);
    const int32_t after  = before ? 0 : Neighbour(list, old, CTL_FRAMELIST_AFTER);
    int32_t       sel    = 0;
    // Also read before the destroy, after which the old code can no longer be the selection.
    const bool    was    = CtlFrameListGetSelection(list, &sel) && sel == old;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ITEM, (void*)(intptr_t)old, nullptr);
    const uint32_t n = ids[1];
    // With a new id of 0, one too large for a child code or one listed already, the old row just
    // goes.
    if (n && n <= 0x7FFFFFFFu && !FrameGetChild(list, (int32_t)n)) {
      // The old row is already gone when the new one cannot be made, so the answer is still true.
      if (!CtlFrameListCreateItem(list, 0, (int32_t)n, VnUnlockItemEntryProc, (uintptr_t)&ids[1])) {
        FrameInvalidateLayout(m_frame);
        return true;
      }
      // If both are 0 the old row was alone and the new one needs no move.
      if (before || after) {
        const CtlFrameListMove move = {(int32_t)n, before ? CTL_FRAMELIST_AFTER : CTL_FRAMELIST_BEFORE,
                                       before ? before : after};
        FrameSendMessage(list, CTL_FRAMELIST_MSG_MOVE_ITEM, (void*)&move, nullptr);
      }
      // Selected last, when the row stands in its final place.
      if (was)
        CtlFrameListSelectItem(list, (int32_t)n);
    }
    FrameInvalidateLayout(m_frame);
    return true;
  }
};

// ------------------------------------------------------------ the pane

class CVendorUnlockItem : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const VendorServiceDesc* desc = create ? (const VendorServiceDesc*)create->createParam : nullptr;
    ASSERTMSG(desc && desc->service == CHAR_TRANSACTION_UNLOCK_ITEM,
              "service.service == CHAR_TRANSACTION_UNLOCK_ITEM");
    FrameCreate(m_frame, 0x1100, CHILD_SUMMARY, VnAccountFeaturesSummaryProc, 0, L"Summary");
    FrameCreate(m_frame, 0x20100, CHILD_UNLOCK, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_UNLOCK), L"BtnUnlock");
    FrameCreate(m_frame, 0x20100, CHILD_EXIT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_EXIT), L"BtnExit");
    // The detail uses the row's own class without an item and stays hidden until one is selected.
    if (FrameId detail = FrameCreate(m_frame, 0x1100, CHILD_DETAIL, VnUnlockItemEntryProc, 0, L"Detail"))
      FrameShow(detail, false);
    const CtlViewChildParam page = {0x18000, CtlFrameListSelProc, 0};
    FrameCreate(m_frame, 0x20100, CHILD_LIST, UiCtlViewProc, (uintptr_t)&page, L"ListItems");
    FrameCreate(m_frame, 0x2100, CHILD_POINTS, VnRewardPointsProc, 0, L"Points");
    if (FrameId cost = FrameCreate(m_frame, 0x1100, CHILD_COST, VnRewardPointsProc, 0, L"Cost"))
      FrameShow(cost, false);
    FrameCreate(m_frame, 0x100, CHILD_HELP, CtlTextMlProc, (uintptr_t)TextEncode(TEXT_HELP), L"TxtHelp");
    // Made from the highest code down; the first one made differs by the extra flag 0x80000. The
    // names count from VN_ITEM_TYPE_FIRST_CODE, so they start at typeBtn0.
    for (int32_t code = CHILD_TYPE_LAST; code >= VN_ITEM_TYPE_FIRST_CODE; --code) {
      wchar_t name[16];
      swprintf(name, 16, L"typeBtn%d", code - VN_ITEM_TYPE_FIRST_CODE);
      if (FrameId button =
              FrameCreate(m_frame, code == CHILD_TYPE_LAST ? 0xC0000 : 0x40000, code, VnItemTypeButtonProc, 0, name))
        FrameSendMessage(button, VN_ITEM_TYPE_MSG_SET, (void*)(uintptr_t)VnUnlockItemButtonType(code), nullptr);
    }
    // Starts with the first type button. It comes after the creates because a checked notification
    // runs Choose(), which looks up the list, the detail and the cost display.
    CtlSendValue(FrameGetChild(m_frame, VN_ITEM_TYPE_FIRST_CODE), CTL_BTN_MSG_SET_CHECKED, 1);
    UpdateUnlock();
    for (uint32_t msg : kMessages)
      FrameRegisterMessage(m_frame, msg);
  }

  void OnDestroy() override {
    for (uint32_t msg : kMessages)
      FrameUnregisterMessage(m_frame, msg);
  }

  void OnArrange(FrameArrangeRecord* a) override {
    // Hands this pane's child codes to the shared arrange function; the last value, 60, is the
    // least height left to the list before the summary and the detail give way.
    static constexpr VnUnlockLayout kLayout = {CHILD_HELP, CHILD_POINTS, VN_ITEM_TYPE_FIRST_CODE,
                                               (int32_t)VN_ITEM_TYPE_BUTTONS, CHILD_UNLOCK, CHILD_EXIT, CHILD_COST,
                                               CHILD_SUMMARY, CHILD_DETAIL, CHILD_LIST, 60.0f};
    VnUnlockArrange(m_frame, a, kLayout);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    // The type buttons are taken as a range of codes ahead of the switch, which handles the single
    // children.
    if (n->childCode >= VN_ITEM_TYPE_FIRST_CODE && n->childCode <= CHILD_TYPE_LAST) {
      if (n->notifyId == CTL_BTN_NOTIFY_CHECKED) {
        // Preset to the value for no type, so a button that does not answer ends in Choose()'s
        // refusal.
        uint32_t type = VN_ITEM_TYPES;
        FrameSendMessage(n->childId, VN_ITEM_TYPE_MSG_GET, nullptr, &type);
        Choose(type);
      }
      return;
    }
    switch (n->childCode) {
      case CHILD_LIST:
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->data) {
          // The outer list wraps the group's notification; its value is then the item id that the
          // group passed up.
          const CtlFrameListNotify* inner = static_cast<const CtlFrameListNotify*>(n->data);
          if (inner->notifyId == VN_UNLOCK_GROUP_NOTIFY_ITEM)
            Select(inner->value);
          else if (inner->notifyId == VN_UNLOCK_GROUP_NOTIFY_CLEARED)
            ClearDetail();
          else if (inner->notifyId == VN_UNLOCK_GROUP_NOTIFY_ACTIVATE)
            CtlSendValue(FrameGetChild(m_frame, CHILD_UNLOCK), CTL_BTN_MSG_CLICK, 0);
        }
        break;
      case CHILD_UNLOCK:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Unlock();
        break;
      case CHILD_EXIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr);
        break;
      default: break;
    }
  }

  void OnMessage(uint32_t msgId, const void* data) {
    const uint32_t* w = static_cast<const uint32_t*>(data);
    switch (msgId) {
      case VN_UI_COMPONENTS: Components(static_cast<const CharCliAccumListMsg*>(data)); break;
      case VN_UI_COMPONENT_SWAP:
        // w[1] is the old component and w[2] the new one, 0 if it is just removed.
        if (w && w[0] == CHAR_TRANSACTION_UNLOCK_ITEM)
          Replace(w[1], w[2]);
        break;
      case CHAR_UI_STAT:
        if ((uint32_t)(uintptr_t)data == STAT_REWARD_POINTS)
          UpdateUnlock();
        break;
      case VN_UI_REMEASURE: FrameInvalidateSize(m_frame); break;
      case VENDOR_UI_DONE:
        // Ends the request and plays the sound. The rows are not touched here: they change with
        // the swap message.
        if (w && w[0] == CHAR_TRANSACTION_UNLOCK_ITEM && m_pending) {
          m_pending = false;
          UpdateUnlock();
          wchar_t sound[3];
          FileIdToName(SOUND_DONE, sound);
          UiPlaySound(sound, false);
        }
        break;
      case VENDOR_UI_REFUSED:
        // Nothing was unlocked, so the selection stays and the button may be used again. The error
        // text replaces an earlier one under the same child code.
        if (w && w[0] == CHAR_TRANSACTION_UNLOCK_ITEM && m_pending) {
          m_pending = false;
          UpdateUnlock();
          if (FrameId old = FrameGetChild(m_frame, CHILD_ERROR))
            FrameDestroy(old);
          UiErrorCreateText(m_frame, CHILD_ERROR, TextEncode(VendorTransactErrorText(w[0], w[1])), false, false);
        }
        break;
      default: break;
    }
  }

  static constexpr uint32_t kMessages[] = {VN_UI_COMPONENTS, VN_UI_COMPONENT_SWAP, CHAR_UI_STAT, VN_UI_REMEASURE,
                                           VENDOR_UI_DONE, VENDOR_UI_REFUSED};

 private:
  // The outer list, whose children are the groups; the view holds it as its page.
  FrameId List() const {
    FrameId list = 0;
    if (FrameId view = FrameGetChild(m_frame, CHILD_LIST))
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }

  // The selected component: the selected group's selection.
  uint32_t Selected() const {
    // Two steps: the outer list names the selected group by code, and that group names its item.
    // If either is missing the result stays 0.
    FrameId  list = List();
    int32_t  code = 0;
    uint32_t item = 0;
    if (list && CtlFrameListGetSelection(list, &code))
      if (FrameId group = FrameGetChild(list, code))
        FrameSendMessage(group, VN_UNLOCK_GROUP_MSG_SELECTED, nullptr, &item);
    return item;
  }

  // An id without item data is treated as no component.
  static uint32_t Category(uint32_t item) {
    const ItemCliData* data = ItemCliGetData(item);
    return VnUnlockItemCategory(data && data->type == ITEM_TYPE_COMPONENT, ItemCliGetComponentKind(item),
                                ItemCliGetModifier614(item));
  }

  // No item and an item that costs nothing are handled alike: category none and a hidden display.
  // Callers follow it with UpdateUnlock(), since the display changed here is the one that
  // CanAfford() asks.
  void ShowCost(uint32_t item) {
    const uint32_t cost     = item ? ItemCliGetModifier614(item) : 0;
    const uint32_t category = cost ? Category(item) : VN_CATEGORY_NONE;
    if (FrameId summary = FrameGetChild(m_frame, CHILD_SUMMARY))
      FrameSendMessage(summary, VN_SUMMARY_MSG_SET_CATEGORY, (void*)(uintptr_t)category, nullptr);
    if (FrameId display = FrameGetChild(m_frame, CHILD_COST)) {
      FrameSendMessage(display, VN_REWARD_MSG_SET_CATEGORY, (void*)(uintptr_t)category, nullptr);
      // The cost is sent when it is above 0; otherwise the display keeps its old number out of
      // sight.
      if (cost)
        FrameSendMessage(display, VN_REWARD_MSG_SET_COST, (void*)(uintptr_t)cost, nullptr);
      FrameShow(display, cost != 0);
    }
  }


  void ClearDetail() {
    ShowCost(0);
    if (FrameId detail = FrameGetChild(m_frame, CHILD_DETAIL)) {
      // Hiding alone would not last: VnUnlockArrange() shows a detail that holds an item, so it
      // has to forget it as well.
      FrameSendMessage(detail, VN_ITEM_MSG_FORGET, nullptr, nullptr);
      FrameShow(detail, false);
    }
    FrameInvalidateSize(m_frame);
    UpdateUnlock();
  }

  // The detail is not shown here; the new size leads to an arrange, which shows it if there is
  // room.
  void Select(uint32_t item) {
    ShowCost(item);
    if (FrameId detail = FrameGetChild(m_frame, CHILD_DETAIL))
      FrameSendMessage(detail, VN_ITEM_MSG_SET_ITEM, (void*)&item, nullptr);
    FrameInvalidateSize(m_frame);
    UpdateUnlock();
  }

  // The list is emptied at once, so that components of the former type cannot be selected while
  // the answer is awaited. With an invalid type it stays empty and no request goes out.
  void Choose(uint32_t type) {
    if (FrameId list = List())
      FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
    ClearDetail();
    if (type >= VN_ITEM_TYPES) {
      LogMsg(2, "Vendor unlock item: a button of type %u", type);
      return;
    }
    CharCliRequestUnlock(VnUnlockItemTypeRequest(type));
  }

  void Components(const CharCliAccumListMsg* msg) {
    // Lists that belong to other transactions are ignored.
    if (!msg || msg->v != CHAR_TRANSACTION_UNLOCK_ITEM)
      return;
    FrameId list = List();
    if (!list)
      return;
    // The message replaces the whole list, groups included, and the detail goes with it since its
    // row is gone.
    FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
    ClearDetail();
    for (uint32_t i = 0; msg->values && i < msg->count; ++i) {
      const uint32_t     item = msg->values[i];
      const ItemCliData* data = ItemCliGetData(item);
      // Items without data and items of other types are logged and skipped; the rest of the
      // message is still listed.
      if (!data || data->type != ITEM_TYPE_COMPONENT) {
        LogMsg(2, "Vendor unlock item: item %u is no component; not listed", item);
        continue;
      }
      uint32_t      param = VN_PROFESSION_NONE;
      const int32_t code  = VnUnlockItemGroup(ItemCliGetComponentKind(item), ItemCliGetProfession(item), &param);
      // Groups are made when their first component arrives, so their first appearance in the
      // message decides their order of creation. `param` matters just then; later components find
      // the group by its code.
      FrameId       group = FrameGetChild(list, code);
      if (!group)
        group = CtlFrameListCreateItem(list, 0, code, VnUnlockItemGroupProc, param);
      // Sends the address of the value inside the message, which is used during the call.
      if (group)
        FrameSendMessage(group, VN_UNLOCK_GROUP_MSG_ADD, (void*)&msg->values[i], nullptr);
    }
    UpdateUnlock();
  }

  void Replace(uint32_t old, uint32_t n) {
    FrameId list = List();
    if (!list)
      return;
    const uint32_t ids[2] = {old, n};
    // Asks the groups in turn until one held the old component. The new one goes into that same
    // group: its own group code is not worked out again.
    for (FrameId group = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); group;
         group         = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, group)) {
      uint32_t held = 0;
      FrameSendMessage(group, VN_UNLOCK_GROUP_MSG_REPLACE, (void*)ids, &held);
      if (held)
        break;
    }
    UpdateUnlock();
  }

  // Without a display the answer is no, as `can` starts at 0.
  bool CanAfford() const {
    uint32_t can = 0;
    if (FrameId cost = FrameGetChild(m_frame, CHILD_COST))
      FrameSendMessage(cost, VN_REWARD_MSG_CAN_AFFORD, nullptr, &can);
    return can != 0;
  }

  void UpdateUnlock() {
    const uint32_t item = Selected();
    // Four conditions have to meet: no open request, a selected component, a cost above 0 and
    // enough to pay it. The modifier is read when an item is selected, not for id 0.
    if (FrameId button = FrameGetChild(m_frame, CHILD_UNLOCK))
      FrameEnable(button, VnUnlockCanUnlock(m_pending, item != 0, item && ItemCliGetModifier614(item) != 0,
                                            CanAfford()));
  }

  void Unlock() {
    const uint32_t item = Selected();
    if (m_pending || !item) {
      LogMsg(1, "Vendor unlock item: nothing to unlock");
      return;
    }
    const uint8_t quantity = 1;
    // One item with a quantity of one: the count is 1, and the id and the quantity are passed as
    // arrays of that length.
    CharCliTransact(CHAR_TRANSACTION_UNLOCK_ITEM, 0, 0, nullptr, nullptr, 0, 1, &item, &quantity);
    m_pending = true;
    UpdateUnlock();
  }

  // True from a sent request until its done or refused message; a flag is enough, as those
  // handlers do not need the item.
  bool m_pending = false;
};

}  // namespace

namespace {
constexpr float kGap = 4.0f, kButtonMin = 100.0f, kDetailHeight = 110.0f, kTypeButton = 32.0f;

// A child's size; the reward points displays and the summary take their
// text's.
FramePoint Measure(FrameId child, float width) {
  FramePoint size = {0, 0};
  FrameMeasure(&size, child, FramePoint{width > 0 ? width : 0, 10000});
  // A frame that comes out empty in either direction is replaced by its child 0, if it has one.
  if ((size.x <= 0 || size.y <= 0) && FrameGetChild(child, 0))
    FrameMeasure(&size, FrameGetChild(child, 0), FramePoint{width > 0 ? width : 0, 10000});
  return size;
}
// Accepts a missing child, and turns negative sizes into 0.
void Place(FrameId f, float x, float y, float w, float h) {
  if (f)
    FrameSetRect(f, FramePoint{x, y}, FramePoint{w > 0 ? w : 0, h > 0 ? h : 0}, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}
}  // namespace

// Lays a pane out from both ends, with y growing upward: `top` comes down past the help and the
// buttons' row, `bottom` climbs past the lower buttons, the cost, the summary and the detail, and
// the list gets what lies between.
void VnUnlockArrange(FrameId pane, const FrameArrangeRecord* a, const VnUnlockLayout& l) {
  FrameId  summary = FrameGetChild(pane, l.summary), detail = FrameGetChild(pane, l.detail);
  // Preset to 1, so a summary that does not answer is left out like a depleted one.
  uint32_t depleted = 1;
  if (summary)
    FrameSendMessage(summary, VN_SUMMARY_MSG_DEPLETED, nullptr, &depleted);
  const bool  wantSummary = summary && !depleted, wantDetail = detail && VnItemGetItemId(detail) != 0;
  const float w = a->clientWidth > 0 ? a->clientWidth : 0, h = a->clientHeight > 0 ? a->clientHeight : 0;
  float       top = h;
  // The help text with the points at its right.
  FrameId    points = FrameGetChild(pane, l.points);
  // The points are measured first, with at most half the width, and the help wraps in the rest:
  // 400 wide with points of 80 leaves it 316.
  FramePoint p      = points ? Measure(points, w / 2) : FramePoint{0, 0};
  FrameId    help   = FrameGetChild(pane, l.help);
  FramePoint t      = help ? Measure(help, w - p.x - kGap) : FramePoint{0, 0};
  // The taller of the two sets the height, so neither runs into the row under them.
  const float head  = t.y > p.y ? t.y : p.y;
  Place(help, 0, top - t.y, w - p.x - kGap, t.y);
  Place(points, w - p.x, top - p.y, p.x, p.y);
  top -= head + kGap;
  // The filter buttons' row.
  for (int32_t i = 0; i < l.buttons; ++i)
    Place(FrameGetChild(pane, l.firstButton + i), i * (kTypeButton + 1), top - kTypeButton, kTypeButton, kTypeButton);
  // The row costs 32 + 4 = 36 when there are buttons and nothing otherwise.
  if (l.buttons)
    top -= kTypeButton + kGap;
  // Exit and Unlock at the bottom right, the cost above them.
  float right = w, bottom = 0, buttons = 0;
  // Exit comes first and so stands at the far right. In a width of 400 two buttons narrower than
  // 100 are widened to it and start at 300 and 196.
  for (int32_t code : {l.exit, l.unlock}) {
    FrameId    button = FrameGetChild(pane, code);
    FramePoint size   = button ? Measure(button, w) : FramePoint{0, 0};
    size.x            = size.x > kButtonMin ? size.x : kButtonMin;
    right -= size.x;
    Place(button, right, 0, size.x, size.y);
    right -= kGap;
    buttons = size.y > buttons ? size.y : buttons;
  }
  bottom = buttons + kGap;
  // No check is made whether the cost is shown, so its measured height is added in either case.
  if (FrameId cost = FrameGetChild(pane, l.cost)) {
    const FramePoint size = Measure(cost, w);
    Place(cost, 0, bottom, w, size.y);
    bottom += size.y + kGap;
  }
  // The summary and the detail while the list keeps its least room.
  const FramePoint s           = wantSummary ? Measure(summary, w) : FramePoint{0, 0};
  const float      sh          = wantSummary ? s.y + kGap : 0;
  const float      dh          = wantDetail ? kDetailHeight + kGap : 0;
  // The summary gives way first. With 240 free, a least list height of 60, a summary of 90 and a
  // detail of 114, both would leave 36, so the summary goes; the detail alone leaves 126 and
  // stays.
  bool             showSummary = wantSummary, showDetail = wantDetail;
  if (top - bottom - sh - dh < l.listMin)
    showSummary = false;
  // Tested without the summary, which has been dropped by then if this fails.
  if (showDetail && top - bottom - dh < l.listMin)
    showDetail = false;
  if (summary)
    FrameShow(summary, showSummary);
  if (detail)
    FrameShow(detail, showDetail);
  if (showSummary) {
    Place(summary, 0, bottom, w, s.y);
    bottom += sh;
  }
  if (showDetail) {
    Place(detail, 0, bottom, w, kDetailHeight);
    bottom += dh;
  }
  // Gets the remaining height, which Place() turns into 0 if nothing is left.
  Place(FrameGetChild(pane, l.list), 0, bottom, w, top - bottom);
}

// Builds on the engine's button: cases that return keep a message to themselves, while those that
// break or call the next procedure let the button work too.
int VnItemTypeButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlBtnProc;
      return 1;
    // The three image lists are shared by all these buttons: made once for the class, released at
    // its shutdown and not by a single button.
    case FRAME_MSG_CLASS_INIT:
      // 256 by 128 holds 8 by 4 cells of 32, so 32 in all, of which the first 24 are used.
      s_typeImages = TypeArt(ART_BACKGROUNDS, 256, 128, BUTTON_IMAGES);
      s_typeCheck  = TypeArt(ART_CHECK, BUTTON_SIZE, BUTTON_SIZE, 1);
      s_typeHover  = TypeArt(ART_HOVER, BUTTON_SIZE, BUTTON_SIZE, 1);
      return 0;
    case FRAME_MSG_CLASS_SHUTDOWN:
      for (HFrameImageList* list : {&s_typeImages, &s_typeCheck, &s_typeHover}) {
        HandleRelease(*list);
        *list = nullptr;
      }
      return 0;
    case FRAME_MSG_GET_INSETS:
      if (result)
        *static_cast<MathRect*>(result) = MathRect{0, 0, 0, 0};
      return 1;
    case FRAME_MSG_MOUSE_HOVER: {
      // The type is read without the flag and written back with or without it, so hovering does
      // not disturb the type.
      const uint32_t type = ButtonType(hdr->frameId);
      FrameSetUserData(hdr->frameId, (uint32_t)(uintptr_t)data ? type | HOVERED : type);
      FrameInvalidate(hdr->frameId);
      break;
    }
    case FRAME_MSG_CREATE: {
      // The button is created first, as it has to exist before it can take the image list.
      const int rc = FrameCallNextProc(hdr, data, result);
      // VN_ITEM_TYPES stands for no type until one is set; 0 would be a real one.
      FrameSetUserData(hdr->frameId, VN_ITEM_TYPES);
      FrameSendMessage(hdr->frameId, CTL_BTN_MSG_SET_IMAGE_LIST, s_typeImages, nullptr);
      return rc;
    }
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      m->size[0] = BUTTON_SIZE;
      m->size[1] = BUTTON_SIZE;
      return 1;
    }
    case VN_ITEM_TYPE_MSG_GET:
      if (result)
        *static_cast<uint32_t*>(result) = ButtonType(hdr->frameId);
      return 1;
    case VN_ITEM_TYPE_MSG_SET: {
      uint32_t type = (uint32_t)(uintptr_t)data;
      // Whatever lies past the types is logged and stored as VN_ITEM_TYPES, which also keeps it
      // from spilling into the HOVERED bit.
      if (type >= VN_ITEM_TYPES) {
        LogMsg(2, "Vendor: an item-type button of type %u, none", type);
        type = VN_ITEM_TYPES;
      }
      // The hover bit is carried over, since the type may change under the mouse.
      FrameSetUserData(hdr->frameId, (FrameGetUserData(hdr->frameId) & HOVERED) | type);
      if (type < VN_ITEM_TYPES)
        SetTypeTip(hdr->frameId, type);
      FrameInvalidate(hdr->frameId);
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      // The image depends on the pressed state, so it is chosen before the base builds the
      // content; the overlays are added after it.
      uint32_t pushed = 0;
      FrameSendMessage(hdr->frameId, CTL_BTN_MSG_GET_PUSHED, nullptr, &pushed);
      const uint32_t type  = ButtonType(hdr->frameId);
      const uint32_t index = type < VN_ITEM_TYPES ? VnItemTypeButtonImage(type, pushed != 0) : VN_NO_IMAGE;
      // Without an image of its own the button keeps the index it had.
      if (index != VN_NO_IMAGE)
        FrameSendMessage(hdr->frameId, CTL_BTN_MSG_SET_IMAGE_INDEX, (void*)(uintptr_t)index, nullptr);
      const int               rc    = FrameCallNextProc(hdr, data, result);
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      // The check and the hover frame belong to the overlay layer and are added when that layer is
      // among those being built.
      if (!build || !(build->layers & (1u << LAYER_OVERLAY)))
        return rc;
      uint32_t checked = 0;
      FrameSendMessage(hdr->frameId, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
      if (checked && s_typeCheck)
        FrameAddImageListImage(hdr->frameId, build->clientRect, s_typeCheck, 0, LAYER_OVERLAY, nullptr);
      if ((FrameGetUserData(hdr->frameId) & HOVERED) && s_typeHover)
        FrameAddImageListImage(hdr->frameId, build->clientRect, s_typeHover, 0, LAYER_OVERLAY, nullptr);
      return rc;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Goes through the dispatcher of the item base class, which is told to make this kind of entry.
int VnUnlockItemEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return VnItemDispatch(hdr, data, result, UiCtlInstanceNew<CVnUnlockItemEntry>);
}

// The group sees the messages from FRAME_MSG_EX up first, and what it declines goes to the
// instance base.
int VnUnlockItemGroupProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param && hdr->msgId >= FRAME_MSG_EX &&
      static_cast<CVnUnlockItemGroup*>(UiCtlInstanceGet(hdr))->OnMessage(hdr->msgId, data, result))
    return 1;
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVnUnlockItemGroup>);
}

int VendorUnlockItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const uint32_t m = hdr->msgId;
  // Matches the ids in kMessages; one that is registered there but missing here would go to the
  // base procedure instead of OnMessage().
  if (hdr->param && *hdr->param &&
      (m == VN_UI_COMPONENTS || m == VN_UI_COMPONENT_SWAP || m == CHAR_UI_STAT || m == VN_UI_REMEASURE ||
       m == VENDOR_UI_DONE || m == VENDOR_UI_REFUSED)) {
    static_cast<CVendorUnlockItem*>(UiCtlInstanceGet(hdr))->OnMessage(m, data);
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CVendorUnlockItem>);
}
