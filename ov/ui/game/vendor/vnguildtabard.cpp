// The guild tabard designer: the guild leader designs the guild's cape (three
// colours, a pattern with its variation, an emblem) on the player's own
// figure and pays to send it; a player without a guild is only told so. The
// pane follows the player's guild membership while it is open.
#include <cstring>
#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/chartrade.h"
#include "ov/guild/guildcli.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/gmagentdoll.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vnguild.h"
#include "ov/ui/game/vendor/vnguildwnd.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/uierror.h"

namespace {

// Runs the tabard pane as a small state machine: a full designer for a player with a guild, and a
// help text with a cancel button for one without. The design lives in m_working; the three picker
// children hold their own parts, and the pane collects those by message, shows the result on the
// doll and re-evaluates the accept button. Accepting sends the design once and blocks further
// sends until the server's result arrives. Joining or leaving a guild tears down one mode's
// children and message registrations before the other mode is entered.
enum : int32_t {
  CHILD_HELP = 0, CHILD_DOLL = 1, CHILD_COLOR = 2, CHILD_EMBLEM = 3, CHILD_PATTERN = 4, CHILD_ZOOM = 5,
  CHILD_ACCEPT = 6, CHILD_RANDOM = 7, CHILD_CANCEL = 8, CHILD_GOLD = 9, CHILD_ERROR = 10,
};
enum : uint32_t {
  KIND_TABARD = 9,
  MODE_NONE = 0, MODE_EMPTY = 1, MODE_FULL = 2,
  FLAG_ISSUED = 1,
  TEXT_HELP_FULL = 1027, TEXT_HELP_EMPTY = 1037, TEXT_ACCEPT = 35, TEXT_RANDOM = 34, TEXT_CANCEL = 967,
  HELP_TEXT_STYLE = 8,
  ZOOM_GROUP = 8,
  VIEW_FULL = 1, VIEW_CLOSE = 6,
};
// Registered on entering the full mode and unregistered both on leaving it and on destruction;
// sharing one list keeps the three loops in step.
constexpr uint32_t kFullMessages[5] = {VENDOR_UI_REFUSED, VENDOR_UI_DONE, UI_MSG_GOLD_CHANGED, UI_MSG_GUILD_RANK,
                                       UI_MSG_GUILD_RESET};

class CGuildTabard : public CUiCtlInstance {
 public:
  // The price is stored before either mode is entered, because EnterFull shows it and uses it for
  // the accept button. A guild index of 0 means the player has no guild.
  void OnCreate(FrameCreateRecord* create) override {
    const VendorServiceDesc* desc = create ? (const VendorServiceDesc*)create->createParam : nullptr;
    ASSERTMSG(desc && desc->service == KIND_TABARD, "tabDesc->service == CHAR_TRANSACTION_GUILD_TABARD");
    m_price = desc->value;
    if (GuildCliGetOwnGuildIndex())
      EnterFull();
    else
      EnterEmpty();
  }
  // Only the messages of the current mode are registered, so m_mode decides what has to be undone.
  void OnDestroy() override {
    if (m_mode == MODE_FULL)
      for (uint32_t id : kFullMessages)
        FrameUnregisterMessage(m_frame, id);
    else if (m_mode == MODE_EMPTY)
      FrameUnregisterMessage(m_frame, UI_MSG_GUILD_JOINED);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case CHILD_ZOOM:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK) {
          // m_zoom is 1 while the whole figure is shown, so the view is chosen from the old value
          // and the flag is flipped afterwards.
          Framing(m_zoom == 1 ? VIEW_CLOSE : VIEW_FULL);
          m_zoom ^= 1;
        }
        break;
      case CHILD_ACCEPT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Accept();
        break;
      case CHILD_RANDOM:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Random();
        break;
      case CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr);
        break;
      case CHILD_COLOR:
      case CHILD_EMBLEM:
      case CHILD_PATTERN:
        // The notification only says that something changed. The pane then asks that one picker to
        // write its part into m_working, which leaves the other pickers' choices as they are.
        if (n->notifyId == VN_TABARD_NOTIFY_CHANGED && m_mode == MODE_FULL) {
          if (FrameId picker = FrameGetChild(m_frame, n->childCode))
            FrameSendMessage(picker, VN_TABARD_MSG_WRITE, &m_working, nullptr);
          Dress();
          UpdateAccept();
        }
        break;
      default: break;
    }
  }

  void OnUiMessage(uint32_t msgId, const uint32_t* w) {
    switch (msgId) {
      case VENDOR_UI_DONE:
      case VENDOR_UI_REFUSED:
        // Results are broadcast for other services too, so only one for this kind, and only while
        // a request of this pane is outstanding, is taken.
        if (m_mode != MODE_FULL || !w || w[0] != KIND_TABARD || !(m_flags & FLAG_ISSUED))
          break;
        // Cleared before UpdateAccept, which reads the flag and would otherwise keep the button
        // disabled after a refusal.
        m_flags &= ~FLAG_ISSUED;
        if (msgId == VENDOR_UI_DONE) {
          FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr);
          break;
        }
        UpdateAccept();
        // A second refusal reuses the same child code, so the previous error text has to go first.
        if (FrameId old = FrameGetChild(m_frame, CHILD_ERROR))
          FrameDestroy(old);
        UiErrorCreateText(m_frame, CHILD_ERROR, TextEncode(VendorTransactErrorText(KIND_TABARD, w[1])), false, false);
        break;
      case UI_MSG_GOLD_CHANGED:
      case UI_MSG_GUILD_RANK:
        // Gold and rank both decide whether the design can be sent; the design itself is not
        // touched.
        if (m_mode == MODE_FULL)
          UpdateAccept();
        break;
      case UI_MSG_GUILD_RESET:
        if (m_mode != MODE_FULL)
          break;
        // The empty layout reuses the help and cancel codes, so the old children are destroyed
        // before it is built.
        DestroyChildren();
        for (uint32_t id : kFullMessages)
          FrameUnregisterMessage(m_frame, id);
        // Both Enter methods assert MODE_NONE, so the mode is reset between leaving one layout and
        // entering the other.
        m_mode = MODE_NONE;
        EnterEmpty();
        break;
      case UI_MSG_GUILD_JOINED:
        if (m_mode != MODE_EMPTY)
          break;
        DestroyChildren();
        FrameUnregisterMessage(m_frame, UI_MSG_GUILD_JOINED);
        m_mode = MODE_NONE;
        EnterFull();
        break;
      default: break;
    }
  }

 private:
  // Walks the codes from CHILD_HELP to CHILD_ERROR, so a new child needs a code within that range
  // to be removed on a mode change.
  void DestroyChildren() {
    for (int32_t code = CHILD_HELP; code <= CHILD_ERROR; ++code)
      if (FrameId f = FrameGetChild(m_frame, code))
        FrameDestroy(f);
  }

  // The guild's current tabard as the server gave it, and checked for the
  // pickers (a word out of range takes the default, logged).
  const ConstTabard* Current() const { return GuildCliGetGuildTabard(GuildCliGetOwnGuildIndex()); }

  // Builds the children first and fills m_working afterwards, because Random and Dress reach the
  // pickers and the doll by child code and skip those that do not exist.
  void EnterFull() {
    ASSERTMSG(m_mode == MODE_NONE, "m_mode == MODE_NONE");
    m_mode = MODE_FULL;
    // A new doll starts at the full view, so the zoom flag must not survive from an earlier visit
    // to this mode.
    m_zoom = 1;
    for (uint32_t id : kFullMessages)
      FrameRegisterMessage(m_frame, id);
    const ConstTabard* current = Current();
    ConstTabard        checked{};
    if (current)
      VnTabardCheck(*current, &checked);
    // Points at a local that ends with this method, so it is good only while the pickers are being
    // created. Zero tells them that the guild has no tabard.
    const uintptr_t param = current ? (uintptr_t)&checked : 0;

    if (FrameId help = FrameCreate(m_frame, 0x40000, CHILD_HELP, CtlTextProc, (uintptr_t)TextEncode(TEXT_HELP_FULL),
                                   L"TxtHelp"))
      FrameSetTextStyle(help, HELP_TEXT_STYLE);
    if (FrameId doll = FrameCreate(m_frame, 0, CHILD_DOLL, GmAgentDollProc, 0, L"Doll")) {
      FrameSetLayer(doll, -1);
      FrameSendMessage(doll, AGENT_DOLL_MSG_AGENT, (void*)(uintptr_t)CharCliAgentGetControlled(), nullptr);
    }
    Framing(VIEW_FULL);
    FrameCreate(m_frame, 0, CHILD_COLOR, VnTabardColorPickerProc, param, L"ColorPicker");
    FrameCreate(m_frame, 0, CHILD_EMBLEM, VnTabardEmblemPickerProc, param, L"EmblemPicker");
    FrameCreate(m_frame, 0, CHILD_PATTERN, VnTabardPatternPickerProc, param, L"PatternPicker");
    if (FrameId zoom = FrameCreate(m_frame, 0, CHILD_ZOOM, UiCtlBtnProc, 0, L"BtnZoom"))
      VnArrowButtonStack(zoom, ZOOM_GROUP);
    FrameCreate(m_frame, 0x20000, CHILD_ACCEPT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_ACCEPT), L"BtnAccept");
    FrameCreate(m_frame, 0x20000, CHILD_RANDOM, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_RANDOM), L"BtnRandom");
    FrameCreate(m_frame, 0x20000, CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), L"BtnCancel");
    if (FrameId gold = FrameCreate(m_frame, 0x20000, CHILD_GOLD, GmGoldProc, 0, L"Gold"))
      FrameSendMessage(gold, GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)m_price, nullptr);

    if (current) {
      // Taken whole, so it also carries the words that no picker changes, such as overlayKind,
      // which the accept rule compares as well.
      m_working = checked;
      Dress();
    } else {
      // Without a tabard to start from, the pickers roll a design and m_working is filled from
      // them.
      Random();
    }
    UpdateAccept();
    FrameApplyForm(m_frame, L"VnGuildTabard-Full");
  }

  void EnterEmpty() {
    ASSERTMSG(m_mode == MODE_NONE, "m_mode == MODE_NONE");
    m_mode = MODE_EMPTY;
    FrameRegisterMessage(m_frame, UI_MSG_GUILD_JOINED);
    FrameCreate(m_frame, 0x40000, CHILD_HELP, CtlTextProc, (uintptr_t)TextEncode(TEXT_HELP_EMPTY), L"TxtHelp");
    FrameCreate(m_frame, 0x220000, CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), L"BtnCancel");
    FrameApplyForm(m_frame, L"VnGuildTabard-Empty");
  }

  // Does nothing when there is no doll, so callers need not check for one.
  void Framing(uint32_t view) {
    if (FrameId doll = FrameGetChild(m_frame, CHILD_DOLL)) {
      uint32_t words[2] = {view, 0};
      FrameSendMessage(doll, AGENT_DOLL_MSG_FRAMING, words, nullptr);
    }
  }
  void Dress() {
    if (FrameId doll = FrameGetChild(m_frame, CHILD_DOLL))
      FrameSendMessage(doll, AGENT_DOLL_MSG_TABARD, &m_working, nullptr);
  }

  // The colour picker sends no change notification after a roll, so the pane has to collect the
  // new values itself. The first pass rolls every picker, the second writes their results into
  // m_working, and only then are the doll and the button updated.
  void Random() {
    for (int32_t code : {CHILD_COLOR, CHILD_EMBLEM, CHILD_PATTERN})
      if (FrameId picker = FrameGetChild(m_frame, code))
        FrameSendMessage(picker, VN_TABARD_MSG_ROLL, nullptr, nullptr);
    for (int32_t code : {CHILD_COLOR, CHILD_EMBLEM, CHILD_PATTERN})
      if (FrameId picker = FrameGetChild(m_frame, code))
        FrameSendMessage(picker, VN_TABARD_MSG_WRITE, &m_working, nullptr);
    Dress();
    UpdateAccept();
  }

  void UpdateAccept() {
    FrameId button = FrameGetChild(m_frame, CHILD_ACCEPT);
    if (!button)
      return;
    // Gold, guild, rank and the current tabard are read afresh each time. Current() is the
    // unchecked record, whereas m_working started from the checked copy. If the guild's pattern
    // was out of range and replaced by 0, the two already differ and the design can be sent
    // without an edit.
    const VnTabardAcceptInput in = {(m_flags & FLAG_ISSUED) != 0, GuildCliGetOwnGuildIndex() != 0, ItemCliGetGold(),
                                    m_price, GuildCliGetOwnRank(), Current()};
    FrameEnable(button, VnTabardAcceptEnabled(in, m_working));
  }

  void Accept() {
    FrameId button = FrameGetChild(m_frame, CHILD_ACCEPT);
    // Relies on the enabled state last set by UpdateAccept instead of testing gold and rank again;
    // the flag test stops a second send while one is outstanding.
    if (!button || !FrameIsEnabled(button) || (m_flags & FLAG_ISSUED))
      return;
    uint32_t words[VN_TABARD_WORDS];
    VnTabardToWords(m_working, words);
    CharCliGuildSetTabard(m_price, words);
    FrameEnable(button, false);
    // Disabling the button is not enough: a gold or rank message arriving before the result calls
    // UpdateAccept, which would enable it again without this flag.
    m_flags |= FLAG_ISSUED;
  }

  // Fixed for the life of the pane; it is shown, compared with the player's gold and sent along
  // with the design.
  uint32_t    m_price = 0;
  uint32_t    m_flags = 0;
  uint32_t    m_mode = MODE_NONE;
  uint32_t    m_zoom = 1;
  // The design as shown on the doll and as sent. The pickers change it only when asked to write.
  ConstTabard m_working{};
};

}  // namespace

int VendorGuildTabardProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case VENDOR_UI_REFUSED:
    case VENDOR_UI_DONE:
    case UI_MSG_GOLD_CHANGED:
    case UI_MSG_GUILD_RANK:
    case UI_MSG_GUILD_RESET:
    case UI_MSG_GUILD_JOINED:
      // The pane's messages are broadcasts, so they are ignored while no instance is attached to
      // the frame. They are answered here in either case and do not reach the generic instance
      // handler.
      if (hdr->param && *hdr->param)
        static_cast<CGuildTabard*>(UiCtlInstanceGet(hdr))->OnUiMessage(hdr->msgId, static_cast<const uint32_t*>(data));
      return 1;
    default: break;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CGuildTabard>);
}
