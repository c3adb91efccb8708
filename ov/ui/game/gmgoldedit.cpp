// The gold entry's frame: an amount typed or spun in platinum and gold
// boxes between a minimum and a maximum that may follow the purses.
#include <cstdio>
#include <cwchar>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/controls.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmgold.h"

namespace {

// Keeps one amount in a single entry record and shows it as a gold and a platinum box. Typing,
// spinning, the frame's messages and the purse messages all change that record, and Write puts its
// two parts back into the boxes. Changes by the player or the purses go through Notify to the
// parent, while values set by message stay silent. The image list of the coins is also kept here,
// counted by its users, so each acquire needs its release.
enum : int32_t { CHILD_EDIT_GOLD, CHILD_EDIT_PLAT, CHILD_ICON_GOLD, CHILD_ICON_PLAT, CHILD_SPIN_GOLD, CHILD_SPIN_PLAT };
enum : uint32_t { EDIT_CHARS = 24, COIN_PLATINUM = 0, COIN_GOLD = 1 };

// The list exists while this count is above 0; it is shared by the entries and the gold displays.
uint32_t        s_coinUsers;
HFrameImageList s_coins;

class CGoldEdit : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    GmGoldCoinsAcquire();
    FrameCreate(m_frame, 0x800000, CHILD_EDIT_GOLD, GmCtlEditProc, 0, L"EditGold");
    FrameCreate(m_frame, 0x800000, CHILD_EDIT_PLAT, GmCtlEditProc, 0, L"EditPlat");
    // The spinners serve only for their line steps; their position is never read, so the smallest
    // range will do.
    const CtlScrollRange range = {0, 1};
    for (int32_t code : {CHILD_SPIN_GOLD, CHILD_SPIN_PLAT})
      if (FrameId spin = FrameCreate(m_frame, 0x8000, code, UiCtlScrollProc, 0,
                                     code == CHILD_SPIN_GOLD ? L"SpinGold" : L"SpinPlat"))
        FrameSendMessage(spin, CTL_SCROLL_MSG_SET_RANGE, (void*)&range, nullptr);
    for (int32_t code : {CHILD_ICON_GOLD, CHILD_ICON_PLAT})
      if (FrameId icon = FrameCreate(m_frame, 0, code, CtlImageListProc, 0,
                                     code == CHILD_ICON_GOLD ? L"IconGold" : L"IconPlat")) {
        FrameSetMouseFlags(icon, 16, 0);
        if (GmGoldCoins())
          CtlImageListSetImage(icon, GmGoldCoins(), code == CHILD_ICON_GOLD ? COIN_GOLD : COIN_PLATINUM);
      }
    FrameApplyForm(m_frame, L"GmGoldEdit");
    // An entry with a purse style follows from the start. Without one its maximum stays 0 until a
    // message sets it.
    if (FrameTestStyles(m_frame, GOLD_EDIT_DEPOSIT | GOLD_EDIT_WITHDRAW | GOLD_EDIT_SPEND) & (GOLD_EDIT_DEPOSIT | GOLD_EDIT_WITHDRAW | GOLD_EDIT_SPEND))
      Follow(true);
    Write(true);
  }

  void OnDestroy() override {
    Follow(false);
    GmGoldCoinsRelease();
  }

  // A disabled entry must not keep the keyboard, so the focus is dropped if one of its boxes has
  // it.
  void OnEnableChanged(uint32_t enabled) override {
    const FrameId focus = FrameGetFocus();
    if (!enabled && focus &&
        (focus == FrameGetChild(m_frame, CHILD_EDIT_GOLD) || focus == FrameGetChild(m_frame, CHILD_EDIT_PLAT)))
      FrameSetFocus(0);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    const bool plat = n->childCode == CHILD_EDIT_PLAT || n->childCode == CHILD_SPIN_PLAT;
    const GmGoldBox box = plat ? GOLD_BOX_PLATINUM : GOLD_BOX_GOLD;
    switch (n->childCode) {
      case CHILD_EDIT_GOLD:
      case CHILD_EDIT_PLAT:
        // Changes heard while Write fills the boxes are not typing and are passed over.
        if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED && !m_writing) {
          wchar_t text[EDIT_CHARS] = {};
          FrameSendMessage(n->childId, CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)EDIT_CHARS, text);
          text[EDIT_CHARS - 1] = 0;
          // An accepted number can equal the old value, such as 05 typed over 5. Comparing with
          // the value before keeps the parent from hearing of a change that was none.
          const uint32_t before = m_entry.value;
          if (!GmGoldEntryType(&m_entry, box, text))
            Write(true);  // refused: both boxes show the value again
          if (m_entry.value != before)
            Notify(1u << GOLD_NOTIFY_VALUE);
        } else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER || n->notifyId == CTL_EDIT_NOTIFY_ESCAPE) {
          FrameSetFocus(0);
        }
        break;
      case CHILD_SPIN_GOLD:
      case CHILD_SPIN_PLAT:
        // A line back counts up and a line forward counts down. At a limit the value stays and
        // nothing is notified: with a maximum of 2,000, platinum up from 1,500 gives 2,000, and a
        // further step up is silent.
        if (n->notifyId == CTL_SCROLL_NOTIFY_LINE_FORWARD || n->notifyId == CTL_SCROLL_NOTIFY_LINE_BACK)
          if (GmGoldEntrySpin(&m_entry, box, n->notifyId == CTL_SCROLL_NOTIFY_LINE_BACK))
            Notify(1u << GOLD_NOTIFY_VALUE);
        break;
      default:
        break;
    }
  }

  // The frame's own messages; true when handled.
  bool OnMessage(uint32_t msg, void* data, void* result) {
    const uint32_t word = (uint32_t)(uintptr_t)data;
    switch (msg) {
      case GOLD_EDIT_MSG_FOLLOW: Follow(word != 0); return true;
      case GOLD_EDIT_MSG_GET_VALUE:
        if (result)
          *static_cast<uint32_t*>(result) = m_entry.value;
        return true;
      case GOLD_EDIT_MSG_GET_MAXIMUM:
        if (result)
          *static_cast<uint32_t*>(result) = m_entry.maximum;
        return true;
      case GOLD_EDIT_MSG_SET_VALUE: m_entry.value = GmGoldEntryClamp(m_entry, word); break;
      case GOLD_EDIT_MSG_SET_TO_MAX:
        // The minimum wins here as it does in the clamp: a maximum of 50 with a minimum of 100
        // gives 100.
        m_entry.value = m_entry.maximum > m_entry.minimum ? m_entry.maximum : m_entry.minimum;
        break;
      case GOLD_EDIT_MSG_SET_MAXIMUM:
        m_entry.maximum = word;
        // A new limit can push the value out of range, so it is clamped at once; the parent is not
        // notified.
        m_entry.value   = GmGoldEntryClamp(m_entry, m_entry.value);
        break;
      case GOLD_EDIT_MSG_SET_MINIMUM:
        m_entry.minimum = word;
        m_entry.value   = GmGoldEntryClamp(m_entry, m_entry.value);
        break;
      case UI_MSG_GOLD_CHANGED:
      // Returns without the Write below, because the parent may have destroyed the entry during
      // the notification.
      case UI_MSG_STORAGE_GOLD_CHANGED: FollowPurses(); return true;
      default: return false;
    }
    // Reached by the setting messages only; it refreshes the boxes without notifying.
    Write(false);
    return true;
  }

 private:
  // Registers for the purse messages or gives them up. The early return keeps registrations
  // paired, so OnDestroy can call it whether or not the entry was following.
  void Follow(bool on) {
    if (on == m_following)
      return;
    m_following           = on;
    const uint32_t styles = FrameTestStyles(m_frame, GOLD_EDIT_DEPOSIT | GOLD_EDIT_WITHDRAW | GOLD_EDIT_SPEND);
    // A deposit or withdrawal is limited by both purses, spending by the character's gold alone.
    const bool     storage = (styles & (GOLD_EDIT_DEPOSIT | GOLD_EDIT_WITHDRAW)) != 0;
    for (uint32_t msg : {(uint32_t)UI_MSG_GOLD_CHANGED, (uint32_t)UI_MSG_STORAGE_GOLD_CHANGED}) {
      if (msg == UI_MSG_STORAGE_GOLD_CHANGED && !storage)
        continue;
      if (on)
        FrameRegisterMessage(m_frame, msg);
      else
        FrameUnregisterMessage(m_frame, msg);
    }
    // Takes over the purses' state now instead of waiting for their next change.
    if (on)
      FollowPurses();
  }

  // Works out the maximum from both purses and passes on what changed. When withdrawing with
  // 99,500 carried and 7,000 stored the maximum is 500; at 99,800 carried it falls to 200, and a
  // value of 500 falls with it.
  void FollowPurses() {
    uint32_t maximum = 0, character, storage;
    GmGoldGetPurses(&character, &storage);
    // Without a purse style there is nothing to follow, and the limits set by message stay.
    if (!GmGoldEntryPurseMax(FrameTestStyles(m_frame, GOLD_EDIT_DEPOSIT | GOLD_EDIT_WITHDRAW | GOLD_EDIT_SPEND),
                             character, storage, &maximum))
      return;
    const uint32_t due = GmGoldEntryFollow(&m_entry, maximum);
    if (due & (1u << GOLD_NOTIFY_VALUE))
      Write(false);
    Notify(due);
  }

  // Tells the parent, in order; the parent may destroy the entry while it
  // hears, and then hears nothing more.
  void Notify(uint32_t due) {
    // Copied before the first notification: once the parent has destroyed the entry its members
    // must not be read, and FrameIsValid on the copied id stops the rest.
    const FrameId  frame   = m_frame;
    const uint32_t value   = m_entry.value, maximum = m_entry.maximum;
    if (due & (1u << GOLD_NOTIFY_VALUE)) {
      Write(false);
      FrameNotify(frame, GOLD_NOTIFY_VALUE, value, nullptr);
    }
    if ((due & (1u << GOLD_NOTIFY_MAXIMUM)) && FrameIsValid(frame))
      FrameNotify(frame, GOLD_NOTIFY_MAXIMUM, maximum, nullptr);
    if ((due & (1u << GOLD_NOTIFY_BELOW)) && FrameIsValid(frame))
      FrameNotify(frame, GOLD_NOTIFY_BELOW, 0, nullptr);
  }

  // Platinum and gold into their boxes; an unchanged number is not written
  // again unless forced.
  void Write(bool force) {
    // Index 0 is gold and 1 platinum, here and in m_written: 7,500 gives 500 and 7.
    const uint32_t parts[2] = {m_entry.value % GOLD_PER_PLATINUM, m_entry.value / GOLD_PER_PLATINUM};
    m_writing               = true;
    for (uint32_t i = 0; i < 2; ++i) {
      if (!force && m_written[i] == parts[i])
        continue;
      m_written[i]             = parts[i];
      wchar_t text[EDIT_CHARS] = {};
      swprintf(text, EDIT_CHARS, L"%u", parts[i]);
      if (FrameId edit = FrameGetChild(m_frame, i == 0 ? CHILD_EDIT_GOLD : CHILD_EDIT_PLAT))
        FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, text, nullptr);
    }
    m_writing = false;
  }

  GmGoldEntry m_entry     = {0, 0, 0};
  // The numbers last written. Gold is at most 999 and platinum at most 4,294,967, so the starting
  // value matches neither and the first write always goes out.
  uint32_t    m_written[2] = {UINT32_MAX, UINT32_MAX};
  bool        m_following = false;
  bool        m_writing   = false;
};

}  // namespace

// The first user loads the list: two images of 32 x 32 from art 64 wide. Later users only raise
// the count.
void GmGoldCoinsAcquire() {
  if (!s_coinUsers++) {
    wchar_t name[3];
    FileIdToName(GOLD_ART_COINS, name);
    s_coins = FrameImageListCreateFromArt(0, 0, 0, GrDims{32, 32}, GrDims{64, 32}, name, 2);
  }
}
// The last user closes the list. A count already at 0 is left alone, as it would otherwise wrap
// round.
void GmGoldCoinsRelease() {
  if (s_coinUsers && !--s_coinUsers && s_coins) {
    HandleClose(s_coins);
    s_coins = nullptr;
  }
}
// Null while there are no users, so a caller acquires first.
HFrameImageList GmGoldCoins() { return s_coins; }

// Passes the entry's own messages to the instance once it exists. The range test relies on the
// numbers from FOLLOW to SET_MINIMUM being consecutive, so a new message outside them needs its
// own test here.
int GmGoldEditProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param &&
      ((hdr->msgId >= GOLD_EDIT_MSG_FOLLOW && hdr->msgId <= GOLD_EDIT_MSG_SET_MINIMUM) ||
       hdr->msgId == UI_MSG_GOLD_CHANGED || hdr->msgId == UI_MSG_STORAGE_GOLD_CHANGED)) {
    if (static_cast<CGoldEdit*>(UiCtlInstanceGet(hdr))->OnMessage(hdr->msgId, data, result))
      return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CGoldEdit>);
}
