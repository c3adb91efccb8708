// The observer browser ("ObserveSelect", a floating dialog of the game
// view): the observable games of the mission client's table in the game
// list with the selected game's card, refreshed every 15 s; Observe asks the
// game server to let the player watch the selected game; automatic
// observing picks a game every 15 s through the program's rotation.
#include <algorithm>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/observe/observe.h"

namespace {

// These codes identify the children both in FrameGetChild and as the childCode of their
// notifications.
enum : int32_t { SEL_HEADING = 0, SEL_LIST = 1, SEL_EMPTY = 2, SEL_CLOSE = 3, SEL_OBSERVE = 4, SEL_AUTO = 5 };
enum : uint32_t {
  TEXT_HEADING = 831, TEXT_EMPTY = 832, TEXT_CLOSE = 40, TEXT_OBSERVE = 827,
  TIMER_REFRESH = 0, FLAG_PENDING = 1, BUTTON_STYLE = 0x20100, BUTTON_MIN_WIDTH = 120,
  AUTO_MSG_RESTART = 70, AUTO_NOTIFY_END = 6, 
};
constexpr float kRefreshSeconds = 15.0f;

// Carries a game key by value in a message's pointer argument; the result is not an address to
// read from.
void* Ptr(uintptr_t v) { return reinterpret_cast<void*>(v); }

// Asks the list for the keys of one kind. The message points at the local vector, which is
// returned right after the send. A list of 0 gives no keys.
std::vector<uint32_t> Keys(FrameId list, uint32_t kind) {
  std::vector<uint32_t> keys;
  ObKeysMsg             msg = {kind, &keys};
  if (list)
    FrameSendMessage(list, OB_LIST_KEYS, &msg, nullptr);
  return keys;
}

// The timer requests the game list, UI_MSG_OBSERVE_LIST leads to Refresh, and Refresh brings the
// list child and the rotation in line with the table. A manual or automatic choice ends in
// Observe, which keeps the button disabled until RequestEnded. The button's state follows from
// m_selected and FLAG_PENDING together.
class CObserveSelect : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    FrameCreate(m_frame, 0x100, SEL_HEADING, CtlTextProc, (uintptr_t)TextEncode(TEXT_HEADING), nullptr);
    const CtlViewChildParam page = {0, CtlTextProc, (uintptr_t)TextEncode(TEXT_EMPTY)};
    if (FrameId empty = FrameCreate(m_frame, 0x20000, SEL_EMPTY, UiCtlViewProc, (uintptr_t)&page, nullptr))
      FrameSubclass(empty, UiCtlPanelBorderProc, 0);
    FrameCreate(m_frame, 0x100, SEL_AUTO, ObAutoObserveProc, 0, nullptr);
    // The list starts hidden and is shown by the first Refresh that finds games.
    if (FrameId list = FrameCreate(m_frame, 0, SEL_LIST, ObGameListProc, 0, nullptr))
      FrameShow(list, false);
    FrameCreate(m_frame, BUTTON_STYLE, SEL_CLOSE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CLOSE), nullptr);
    FrameCreate(m_frame, BUTTON_STYLE, SEL_OBSERVE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_OBSERVE), nullptr);
    // Both registrations come before the first list request, so its answer finds the window
    // registered. OnDestroy undoes them.
    FrameRegisterMessage(m_frame, UI_MSG_OBSERVE_REQUEST_ENDED);
    FrameRegisterMessage(m_frame, UI_MSG_OBSERVE_LIST);
    m_selected = 0;
    EnableObserve(false);
    FrameKillTimer(m_frame, TIMER_REFRESH);
    FrameSetTimer(m_frame, TIMER_REFRESH, kRefreshSeconds);
    MissionCliRequestObserveList();
  }
  void OnDestroy() override {
    FrameUnregisterMessage(m_frame, UI_MSG_OBSERVE_REQUEST_ENDED);
    FrameUnregisterMessage(m_frame, UI_MSG_OBSERVE_LIST);
  }
  void OnTimer(FrameTimerMsg* t) override {
    if (!t || t->timerId != TIMER_REFRESH)
      return;
    // The timer is killed and set anew, so the next request comes a full 15 s after this one.
    FrameKillTimer(m_frame, TIMER_REFRESH);
    FrameSetTimer(m_frame, TIMER_REFRESH, kRefreshSeconds);
    MissionCliRequestObserveList();
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (!n)
      return;
    switch (n->childCode) {
      case SEL_LIST:
        // Collapsing a category changes only the exclusions, so the rotation's pool is neither
        // rebuilt nor reshuffled. A double click is passed to the Observe button as a click
        // instead of calling Observe here.
        if (n->notifyId == OB_LIST_NOTIFY_COLLAPSE)
          UpdateRotation(true);
        else if (n->notifyId == OB_LIST_NOTIFY_DOUBLE)
          FrameSendMessage(FrameGetChild(m_frame, SEL_OBSERVE), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        else if (n->notifyId == OB_LIST_NOTIFY_SELECTED)
          Select(n->value);
        break;
      case SEL_CLOSE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameClose(m_frame);
        break;
      case SEL_OBSERVE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Observe();
        break;
      case SEL_AUTO:
        if (n->notifyId == AUTO_NOTIFY_END)
          AutoObserve();
        break;
      default:
        break;
    }
  }
  void RequestEnded() {
    // The flag must be cleared first, because EnableObserve refuses to enable the button while it
    // is set.
    m_flags &= ~FLAG_PENDING;
    EnableObserve(m_selected != 0);
  }
  void Refresh() {
    FrameId list = FrameGetChild(m_frame, SEL_LIST);
    if (!list)
      return;
    std::vector<uint32_t> table;
    const uint32_t        count = MissionCliObserveGetCount();
    for (uint32_t i = 0; i < count; ++i)
      if (const MissionCliObserveRecord* game = MissionCliObserveGetByIndex(i))
        table.push_back(game->gameKey);
    // Only the differences are sent to the list, so entries for games still in the table are left
    // alone.
    const ObRefreshPlan plan = ObRefreshDiff(Keys(list, OB_KEYS_ALL), table);
    for (uint32_t key : plan.remove)
      FrameSendMessage(list, OB_LIST_REMOVE, Ptr(key), nullptr);
    // The record is looked up again by key, and a key without one is skipped.
    for (uint32_t key : plan.add)
      if (const MissionCliObserveRecord* game = MissionCliObserveGetByKey(key))
        FrameSendMessage(list, OB_LIST_ADD, const_cast<MissionCliObserveRecord*>(game), nullptr);
    // Must follow the removals and additions, as it reads the collapsed and expanded keys back
    // from the list.
    UpdateRotation(false);
    // A default is asked for only when nothing is selected, so a refresh does not replace the
    // player's choice. The key stays 0 if the list supplies none, and the button is then disabled.
    if (!m_selected) {
      uint32_t key = 0;
      FrameSendMessage(list, OB_LIST_SELECT_DEFAULT, nullptr, &key);
      m_selected = key;
      EnableObserve(key != 0);
    }
    const bool games = count != 0;
    // The list and the empty text share one area, so exactly one of them is to be visible.
    FrameShow(list, games);
    if (FrameId empty = FrameGetChild(m_frame, SEL_EMPTY))
      FrameShow(empty, !games);
    FrameInvalidateLayout(m_frame);
  }
  void Arrange(float width, float height) {
    MathRect    m    = {0, 0, width, height};
    const float font = FrameGetFontHeight(m_frame);
    for (int32_t code : {SEL_HEADING, SEL_AUTO}) {
      if (FrameId c = FrameGetChild(m_frame, code)) {
        FramePoint size = {0, 0};
        FrameMeasure(&size, c, FramePoint{width, height});
        FrameMarginsParams p = {};
        p.inputMask          = FrameMarginsParams::INPUT_HEIGHT;
        p.height             = size.y;
        FrameMarginsPlace(c, TOP | FILL_H | MARGINS_CONSUME_V, &m, &p);
      }
      // The gap of one font height is taken after each of the two codes, even when the child is
      // missing.
      FrameMarginsInset(font, TOP, &m);
    }
    // The buttons side by side at the bottom right, each at least 120 wide.
    MathRect buttons = m;
    float    tallest = 0;
    // Observe is placed first and so takes the right edge, with Close to its left. Only the copy
    // of the rectangle is narrowed; m still has the full width for the list.
    for (int32_t code : {SEL_OBSERVE, SEL_CLOSE})
      if (FrameId b = FrameGetChild(m_frame, code)) {
        FrameMarginsParams p = {};
        p.inputMask          = FrameMarginsParams::INPUT_MIN_WIDTH;
        p.width              = BUTTON_MIN_WIDTH;
        FrameMarginsPlace(b, BOTTOM | RIGHT | MARGINS_CONSUME_H, &buttons, &p);
        // The placement reports the height it used, and the taller button decides how much is cut
        // from the bottom of m.
        tallest = std::max(tallest, p.outHeight);
      }
    FrameMarginsInset(tallest, BOTTOM, &m);
    // In a window too short for heading and buttons the remaining area becomes empty rather than
    // inverted.
    if (m.y1 < m.y0)
      m.y1 = m.y0;
    for (int32_t code : {SEL_LIST, SEL_EMPTY})
      if (FrameId c = FrameGetChild(m_frame, code)) {
        // Each child gets a fresh copy, so placing the list leaves the full area for the empty
        // text.
        MathRect rest = m;
        FrameMarginsPlace(c, FILL_H | FILL_V, &rest, nullptr);
      }
  }

 private:
  // A pending request overrides the argument, so selecting another game meanwhile does not enable
  // the button.
  void EnableObserve(bool enable) {
    if (FrameId b = FrameGetChild(m_frame, SEL_OBSERVE))
      FrameEnable(b, enable && !(m_flags & FLAG_PENDING));
  }
  void Select(uint32_t key) {
    if (key == m_selected)
      return;
    m_selected = key;
    EnableObserve(key != 0);
  }
  // The selection may have gone from the table since it was listed: the
  // list is refreshed instead of asking for a game the client cannot send.
  void Observe() {
    // The button is disabled without a selection, but AutoObserve also calls this method directly.
    if (!m_selected)
      return;
    if (!MissionCliObserveGetByKey(m_selected)) {
      LogMsg(2, "Observer: game %08x went before it could be observed; refreshing", m_selected);
      Refresh();
      return;
    }
    // Stays set until UI_MSG_OBSERVE_REQUEST_ENDED arrives and RequestEnded clears it.
    m_flags |= FLAG_PENDING;
    EnableObserve(false);
    MissionCliObserveGame(m_selected);
  }
  // The automatic pick goes through Select and Observe, so it becomes the selection just as a
  // manual choice does. When the rotation gives 0 or a key no longer in the table, the automatic
  // observing child is told to restart instead.
  void AutoObserve() {
    const uint32_t key = ObRotationPick(ObRotationGet(), ObRandomContext, nullptr);
    if (key && MissionCliObserveGetByKey(key)) {
      Select(key);
      Observe();
      return;
    }
    if (FrameId autoObserve = FrameGetChild(m_frame, SEL_AUTO))
      FrameSendMessage(autoObserve, AUTO_MSG_RESTART, nullptr, nullptr);
  }
  // With exclusionOnly a null shown list is passed, which makes ObRotationUpdate stop after the
  // exclusions. Otherwise the expanded keys also refill and shuffle the pool.
  void UpdateRotation(bool exclusionOnly) {
    FrameId                     list      = FrameGetChild(m_frame, SEL_LIST);
    const std::vector<uint32_t> collapsed = Keys(list, OB_KEYS_COLLAPSED);
    if (exclusionOnly) {
      ObRotationUpdate(ObRotationGet(), collapsed, nullptr, ObRandomContext, nullptr);
      return;
    }
    const std::vector<uint32_t> shown = Keys(list, OB_KEYS_EXPANDED);
    ObRotationUpdate(ObRotationGet(), collapsed, &shown, ObRandomContext, nullptr);
  }

  // Holds FLAG_PENDING while an observe request is running.
  uint32_t m_flags    = 0;
  // The key of the selected game, or 0 for none.
  uint32_t m_selected = 0;
};

}  // namespace

int GmObserveSelectProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The window's own messages are handled only once the instance pointer is set. Before that,
  // everything goes to UiCtlInstanceProc, which is given the function for creating the instance.
  if (hdr->param && *hdr->param) {
    CObserveSelect* wnd = static_cast<CObserveSelect*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case UI_MSG_OBSERVE_REQUEST_ENDED:
        wnd->RequestEnded();
        return 1;
      case UI_MSG_OBSERVE_LIST:
        wnd->Refresh();
        return 1;
      // The size comes from the arrange record's client area, and returning 1 keeps this message
      // from the shared procedure.
      case FRAME_MSG_ARRANGE: {
        const FrameArrangeRecord* a = static_cast<const FrameArrangeRecord*>(data);
        wnd->Arrange(a->clientWidth, a->clientHeight);
        return 1;
      }
      default:
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CObserveSelect>);
}
