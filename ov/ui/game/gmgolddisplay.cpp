// The gold display: an amount as platinum and gold with their coins.
#include <initializer_list>

#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/gmgold.h"

namespace {

// Shows an amount as gold and, when due, platinum, each with its coin, and lets a purse's coins be
// dragged. The amount comes from a set message or from the followed purse's change message, and
// Show turns it into numbers, colour and visibility. Arranging and measuring then both work from
// the one part list that Parts builds out of the visible children. The coins are frames of their
// own on top of the image list control. They begin the drags and report the end to the display,
// which passes the answer on to its parent under its own notification number.
enum : int32_t { CHILD_COIN_GOLD, CHILD_COIN_PLAT, CHILD_TEXT_GOLD, CHILD_TEXT_PLAT, CHILD_LABEL };
enum : uint32_t { COIN_PLATINUM = 0, COIN_GOLD = 1, TEXT_STYLE = 0xA8300 };
// A coin's own notification to the display (past the image controls' ones).
enum : uint32_t { COIN_NOTIFY_DRAG_END = FRAME_NOTIFY_EX + 10 };

class CGold : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    // The shared image list has to exist before the coins below are given its handle; OnDestroy
    // gives up this use again.
    GmGoldCoinsAcquire();
    const uint32_t styles = Styles();
    // The coins of a purse shown can be dragged (unless the style forbids).
    uint32_t coinStyle = 0;
    // If both purse styles are set, the character's wins. A plain price has neither, so its coins
    // get style 0 and drag nothing.
    if (!(styles & GOLD_STYLE_NO_DRAG))
      coinStyle = (styles & GOLD_STYLE_CHARACTER) ? (uint32_t)GOLD_COIN_DRAG_CHARACTER
                  : (styles & GOLD_STYLE_STORAGE) ? (uint32_t)GOLD_COIN_DRAG_STORAGE
                                                  : 0u;
    for (int32_t code : {CHILD_COIN_GOLD, CHILD_COIN_PLAT}) {
      // This lives on the stack for one pass of the loop only, so the coin must take what it needs
      // during FrameCreate; GmGoldCoinProc copies the index there.
      const CtlImageListImage image = {GmGoldCoins(), code == CHILD_COIN_GOLD ? (uint32_t)COIN_GOLD : (uint32_t)COIN_PLATINUM};
      FrameCreate(m_frame, coinStyle, code, GmGoldCoinProc, image.imageList ? (uintptr_t)&image : 0, nullptr);
    }
    for (int32_t code : {CHILD_TEXT_GOLD, CHILD_TEXT_PLAT})
      FrameCreate(m_frame, TEXT_STYLE, code, CtlTextProc, 0, nullptr);
    // Only this style creates the label; for the others FrameGetChild finds none and Parts leaves
    // it out.
    if (styles & GOLD_STYLE_GOLD_ONLY)
      FrameCreate(m_frame, 0, CHILD_LABEL, CtlTextProc, (uintptr_t)TextEncode(GOLD_TEXT_LABEL), nullptr);
    // A price coloured by affordability needs the purse messages too, because its colour can
    // change while its amount stays. The account style depends on both purses and so registers for
    // both messages.
    if (styles & (GOLD_STYLE_CHARACTER | GOLD_STYLE_AFFORD | GOLD_STYLE_AFFORD_ACCOUNT))
      FrameRegisterMessage(m_frame, UI_MSG_GOLD_CHANGED);
    if (styles & (GOLD_STYLE_STORAGE | GOLD_STYLE_AFFORD_ACCOUNT))
      FrameRegisterMessage(m_frame, UI_MSG_STORAGE_GOLD_CHANGED);
    uint32_t character, storage;
    GmGoldGetPurses(&character, &storage);
    // A purse display starts with what the purse holds now; a price stays at 0 until
    // GOLD_MSG_SET_AMOUNT arrives.
    if (styles & GOLD_STYLE_CHARACTER)
      m_amount = character;
    else if (styles & GOLD_STYLE_STORAGE)
      m_amount = storage;
    Show();
  }

  void OnDestroy() override {
    FrameUnregisterMessage(m_frame, UI_MSG_GOLD_CHANGED);
    FrameUnregisterMessage(m_frame, UI_MSG_STORAGE_GOLD_CHANGED);
    GmGoldCoinsRelease();
  }

  bool OnMessage(uint32_t msg, void* data) {
    const uint32_t styles = Styles();
    if (msg == GOLD_MSG_SET_AMOUNT) {
      m_amount = (uint32_t)(uintptr_t)data;
    } else {
      const uint32_t* w = static_cast<const uint32_t*>(data);
      // Only the display's own purse replaces the amount, taken from the message's second word. In
      // the other cases the amount stays and Show just works out the colour again.
      if (w && ((msg == UI_MSG_GOLD_CHANGED && (styles & GOLD_STYLE_CHARACTER)) ||
                (msg == UI_MSG_STORAGE_GOLD_CHANGED && (styles & GOLD_STYLE_STORAGE))))
        m_amount = w[1];
    }
    Show();
    return true;
  }

  // x is the left edge of the part being placed. With width 300 and height 24, laid out from the
  // right, the gold coin goes to 276 and its text ends there. From the left the first part starts
  // at 0.
  void OnArrange(FrameArrangeRecord* arrange) override {
    const float coin = arrange->clientHeight < (float)GOLD_COIN_MAX ? arrange->clientHeight : (float)GOLD_COIN_MAX;
    // The parts in their order from the edge they are laid out from.
    Part parts[6];
    uint32_t n = Parts(coin, parts);
    const bool fromLeft = (Styles() & GOLD_STYLE_LEFT) != 0;
    float      x        = fromLeft ? 0 : arrange->clientWidth;
    for (uint32_t i = 0; i < n; ++i) {
      const Part& p = parts[i];
      // From the right the width comes off before placing, from the left it is added after;
      // swapping either would shift the parts by their own width.
      if (!fromLeft)
        x -= p.width;
      // The gap has no frame; it only moves x.
      if (p.frame)
        FrameSetRectOrigin(p.frame, FramePoint{x, p.text ? -1.0f : 0.0f}, FramePoint{p.width, p.height});
      if (fromLeft)
        x += p.width;
    }
  }

  // Asks for the sum of the visible parts' widths, and for the coin's height or that of a taller
  // text. The coin size follows the same rule as in OnArrange: 24 available gives 24, 48 gives 32.
  void OnMeasure(FrameMeasureRecord* measure) override {
    const float coin = measure->availHeight < (float)GOLD_COIN_MAX ? measure->availHeight : (float)GOLD_COIN_MAX;
    // Six is the most Parts can write: label, two coins, two texts and the gap. Another part needs
    // larger arrays both here and in OnArrange, since Parts does not check the room.
    Part     parts[6];
    uint32_t n = Parts(coin, parts);
    float    width = 0, height = coin;
    for (uint32_t i = 0; i < n; ++i) {
      width += parts[i].width;
      if (parts[i].height > height)
        height = parts[i].height;
    }
    measure->size[0] = width;
    measure->size[1] = height;
  }

 private:
  struct Part {
    FrameId frame;  // 0: the gap
    float   width, height;
    bool    text;
  };

  // Keeps the bits from 0x1000 up, where the gold display styles begin.
  uint32_t Styles() const {
    return FrameTestStyles(m_frame, 0xFFFFF000);
  }

  // The shown parts from the right edge: label, gold coin, gold text, then
  // with platinum a gap, platinum coin, platinum text; from the left edge
  // the same order reversed.
  uint32_t Parts(float coin, Part* out) const {
    uint32_t n   = 0;
    auto     add = [&](int32_t code, bool text) {
      // Hidden or missing children take no room, so the result depends on what Show last made
      // visible.
      FrameId f = FrameGetChild(m_frame, code);
      if (!f || !FrameIsVisible(f))
        return;
      FramePoint size = {coin, coin};
      if (text)
        FrameMeasureUnbounded(&size, f);
      out[n++] = {f, size.x, size.y, text};
    };
    add(CHILD_LABEL, true);
    add(CHILD_COIN_GOLD, false);
    add(CHILD_TEXT_GOLD, true);
    if (m_showPlatinum) {
      out[n++] = {0, (float)GOLD_PART_GAP, 0, false};
      add(CHILD_COIN_PLAT, false);
      add(CHILD_TEXT_PLAT, true);
    }
    // Five parts need two swaps, and the gap in the middle stays where it is.
    if (Styles() & GOLD_STYLE_LEFT)
      for (uint32_t i = 0; i < n / 2; ++i) {
        const Part t   = out[i];
        out[i]         = out[n - 1 - i];
        out[n - 1 - i] = t;
      }
    return n;
  }

  // Brings the children in line with m_amount, the styles and the purses. It must run after each
  // change of the amount, as nothing else updates the numbers or m_showPlatinum.
  void Show() {
    const uint32_t    styles = Styles();
    const GmGoldParts parts  = GmGoldGetParts(m_amount, styles);
    m_showPlatinum           = parts.showPlatinum;
    uint32_t          character, storage;
    GmGoldGetPurses(&character, &storage);
    const uint32_t color = GmGoldAmountColor(m_amount, styles, character, storage);
    for (int32_t code : {CHILD_COIN_PLAT, CHILD_TEXT_PLAT})
      if (FrameId f = FrameGetChild(m_frame, code))
        FrameShow(f, parts.showPlatinum);
    // In the order of the loop below, gold first: 1,234,567 gives 567 and 1,234, or 1,234,567 and
    // 0 when shown as gold only.
    const uint32_t numbers[2] = {parts.gold, parts.platinum};
    for (uint32_t i = 0; i < 2; ++i)
      if (FrameId text = FrameGetChild(m_frame, i == 0 ? CHILD_TEXT_GOLD : CHILD_TEXT_PLAT)) {
        CtlTextSetCodedText(text, TextEncodeF(GOLD_TEXT_NUMBER, TEXT_PARAM_NUM1, numbers[i], 0));
        CtlTextSetColor(text, &color);
      }
    FrameInvalidate(m_frame);
  }

  uint32_t m_amount       = 0;
  // Kept from Show for Parts, which needs it for the gap: that has no frame whose visibility could
  // be asked.
  bool     m_showPlatinum = false;
};

}  // namespace

// Handles a coin's drag end and the amount messages itself and leaves the rest to the instance
// procedure. The amount messages need an existing instance, hence the test of the frame's
// parameter.
int GmGoldProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // A coin's drag ended: the display tells its parent the answer, once.
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && data) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    // Both the child and the number are compared, so other notifications of the coins still reach
    // the instance.
    if ((n->childCode == CHILD_COIN_GOLD || n->childCode == CHILD_COIN_PLAT) && n->notifyId == COIN_NOTIFY_DRAG_END) {
      FrameNotify(hdr->frameId, GOLD_NOTIFY_DRAG_END, n->value, nullptr);
      return 1;
    }
  }
  if (hdr->param && *hdr->param &&
      (hdr->msgId == GOLD_MSG_SET_AMOUNT || hdr->msgId == UI_MSG_GOLD_CHANGED ||
       hdr->msgId == UI_MSG_STORAGE_GOLD_CHANGED)) {
    if (static_cast<CGold*>(UiCtlInstanceGet(hdr))->OnMessage(hdr->msgId, data))
      return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CGold>);
}

// ---- the coins ----

namespace {

// A coin's state, owned through its frame's parameter from FRAME_MSG_CREATE to FRAME_MSG_DESTROY.
// The image index is kept for the picture shown while dragging.
struct Coin {
  FrameId  frame;
  uint32_t image;
  bool     dragging;
};

// Reads the drag kind from the coin's style; 0 means that it does not drag.
uint32_t CoinKind(FrameId frame) {
  if (FrameTestStyles(frame, GOLD_COIN_DRAG_CHARACTER))
    return GOLD_DRAG_CHARACTER;
  if (FrameTestStyles(frame, GOLD_COIN_DRAG_STORAGE))
    return GOLD_DRAG_STORAGE;
  return 0;
}

// Asks for the purse at the moment of use, so a press goes by the current amount; without an
// inventory it is 0.
uint32_t CoinPurse(uint32_t kind) {
  uint32_t character = 0, storage = 0;
  GmGoldGetPurses(&character, &storage);
  return kind == GOLD_DRAG_CHARACTER ? character : kind == GOLD_DRAG_STORAGE ? storage : 0;
}

// The hand while the purse holds money.
void CoinCursor(const Coin* c) {
  const uint32_t kind = CoinKind(c->frame);
  if (!kind)
    return;
  if (CoinPurse(kind))
    FrameSetCursor(c->frame, FRAME_CURSOR_HAND);
  else
    FrameClearCursor(c->frame);
}

void CoinPress(Coin* c, const FrameMouseMsg* m) {
  const uint32_t kind = CoinKind(c->frame);
  // A drag still running (its end not yet heard) is not begun again.
  if (!kind || m->button != 0 || c->dragging || !CoinPurse(kind))
    return;
  const FramePoint size = {(float)GOLD_COIN_MAX, (float)GOLD_COIN_MAX};
  // The drag's picture is a full 32 x 32 coin held at its middle, 16 and 16, even if the display
  // shows its coins smaller.
  if (const FrameId image = FrameDragCreate(0, CtlImageListProc, 0, FramePoint{size.x / 2, size.y / 2}, size))
    if (GmGoldCoins())
      CtlImageListSetImage(image, GmGoldCoins(), c->image);
  // Set before the drag begins, so that an end heard during FrameDragBegin clears the flag and is
  // not overwritten afterwards.
  c->dragging = true;
  FrameDragBegin(c->frame, m->button, 0, kind, nullptr, 0);
}

}  // namespace

// Adds dragging to the image list control, named as the base procedure. Cases that break go on to
// that control; those that return 1 end here.
int GmGoldCoinProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlImageListProc;
      return 1;
    case FRAME_MSG_CREATE: {
      // The create parameter is the image list control's too.
      const CtlImageListImage* image =
          reinterpret_cast<const CtlImageListImage*>(static_cast<const FrameCreateRecord*>(data)->createParam);
      *hdr->param = reinterpret_cast<uintptr_t>(new Coin{hdr->frameId, image ? image->index : 0, false});
      return 0;
    }
    case FRAME_MSG_CREATED: {
      // After the image list control's creation, which clears the mouse flags.
      Coin* c = hdr->param ? reinterpret_cast<Coin*>(*hdr->param) : nullptr;
      if (c && CoinKind(hdr->frameId)) {
        FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
        FrameRegisterMessage(hdr->frameId, UI_MSG_GOLD_CHANGED);
        FrameRegisterMessage(hdr->frameId, UI_MSG_STORAGE_GOLD_CHANGED);
        CoinCursor(c);
      }
      break;
    }
    case FRAME_MSG_DESTROY:
      FrameUnregisterMessage(hdr->frameId, UI_MSG_GOLD_CHANGED);
      FrameUnregisterMessage(hdr->frameId, UI_MSG_STORAGE_GOLD_CHANGED);
      // The parameter is cleared with the deletion, so a later message finds no coin and goes
      // straight to the next procedure.
      delete reinterpret_cast<Coin*>(*hdr->param);
      *hdr->param = 0;
      break;
    default: {
      Coin* c = hdr->param ? reinterpret_cast<Coin*>(*hdr->param) : nullptr;
      if (!c)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_MOUSE_DOWN:
          // A coin with a drag style takes the press even when CoinPress begins nothing, for
          // instance with an empty purse.
          if (data && CoinKind(c->frame)) {
            CoinPress(c, static_cast<const FrameMouseMsg*>(data));
            return 1;
          }
          break;
        case FRAME_MSG_DRAG_END: {
          const FrameDragMsg* d = static_cast<const FrameDragMsg*>(data);
          // The drag is cleared away and the flag reset before the parent hears, so a new press is
          // possible from then on. The coin is not touched after the notification.
          FrameDragDestroy();
          c->dragging = false;
          FrameNotify(c->frame, COIN_NOTIFY_DRAG_END, d ? (uint32_t)d->result : 0, nullptr);
          return 1;
        }
        case UI_MSG_GOLD_CHANGED:
        case UI_MSG_STORAGE_GOLD_CHANGED:
          // Either message leads here, but CoinCursor looks only at the coin's own purse.
          CoinCursor(c);
          return 1;
        default:
          break;
      }
    }
  }
  return FrameCallNextProc(hdr, data, result);
}
