// Item tooltips: the name and description of an item, a PvP item, an unlock,
// a crafting element, two items or a stack, in multi-line texts over the
// game's tooltip frame, refreshed when the item changes.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/account/acctcli.h"
#include "ov/char/charcli.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"

namespace {

// Seven frame procedures share TipProc and differ only in the Kind they pass to it. The create
// message copies the caller's words into a Tip kept in the frame's parameter slot, makes the child
// texts and fills them; an item change fills them again from the same words. The texts themselves
// are not stored in the Tip: Fill, Measure and Arrange each find the children by code and pass
// over one that does not exist. Measure and Arrange stack the texts from the top with the same
// distances, so a change to one needs the same change in the other.
enum : uint32_t {
  TEXT_STYLES = 768,
  TITLE_TEXT_STYLE = 7,
  TEXT_EMPTY = 1,
  TEXT_STACKS = 1060,      // {name, whole stacks, stack size}
  TEXT_PART_STACK = 1061,  // {name, stack size}
  TEXT_ELEMENT = 2457,
  TEXT_ELEMENT_ALT = 2458,
  TIP_OWNER_LEVEL_STYLE = 4096,
  MARGINS_TITLE = 276,
};
// The codes serve both to create a child and to find it again. CHILD_SECOND is the second item's
// description in a Pair but the stack line in a Stack, which has no second title.
enum : int32_t { CHILD_DESCRIPTION = 0, CHILD_TITLE = 1, CHILD_SECOND = 2, CHILD_SECOND_TITLE = 3 };

// The kind decides how many words the creator must supply, what they mean, which texts exist and
// which lookup fills them.
enum class Kind { Element, Item, Pvp, Unlock, ItemEx, Pair, Stack };

// The meaning of second and third depends on the kind: second is a flags word for Item, another
// item for Pair and the stack size for Stack.
struct Tip {
  FrameId  frame = 0;
  Kind     kind = Kind::Item;
  uint32_t item = 0, second = 0, third = 0;
};

// Null before the create message has stored the object and after the destroy message has cleared
// the slot, so the handlers test the result before using it.
Tip* Get(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Tip*>(*hdr->param) : nullptr; }

FrameId CreateText(FrameId tip, int32_t code, bool title) {
  FrameId text = FrameCreate(tip, TEXT_STYLES, code, CtlTextMlProc, 0, nullptr);
  if (!text)
    return 0;
  FrameSetMouseFlags(text, 0, ~0u);
  if (title)
    FrameSetTextStyle(text, TITLE_TEXT_STYLE);
  return text;
}

// Takes null as well as an empty string, which is how Fill shows an id whose lookup found nothing.
void SetText(FrameId tip, int32_t code, const wchar_t* coded) {
  FrameId text = FrameGetChild(tip, code);
  if (!text)
    return;
  // An empty description reads as text 1.
  CtlTextMlSetCodedText(text, coded && *coded ? coded : TextEncode(TEXT_EMPTY));
}

// The name and description of an item id, or empty ones for an id the item
// client does not know.
void ItemTexts(uint32_t item, uint32_t flags, uint32_t count, uint32_t value, const wchar_t** name,
               const wchar_t** description) {
  *name = *description = nullptr;
  if (!item || !ItemCliValidate(item)) {
    LogMsg(1, "Item tooltip: item %u is unknown", item);
    return;
  }
  ItemCliGetNameEx(item, flags, count, value, name, description);
}

// With style 4096 the requirements are judged against the level of the
// item's owner: the controlled character for an item of its inventory.
uint32_t OwnerLevel(const Tip* t) {
  // The item is validated before its inventory is asked about. A result of 0 means that no owner
  // level applies.
  if (!FrameTestStyles(t->frame, TIP_OWNER_LEVEL_STYLE) || !ItemCliValidate(t->item) ||
      !ItemCliIsInInventory(t->item))
    return 0;
  uint32_t secondary = 0, level = 0;
  CharCliGetSecondaryAndLevel(&secondary, &level);
  return level;
}

// Pair and Stack write their own children and return; the other kinds leave name and description
// to the shared lines at the end. Both start as null, so a failed lookup still replaces the old
// texts.
void Fill(Tip* t) {
  const wchar_t* name        = nullptr;
  const wchar_t* description = nullptr;
  switch (t->kind) {
    case Kind::Element: {
      const ConstItemElement* e = ConstItemFindElement(t->item);
      if (e) {
        name        = TextEncode(e->name);
        description = TextEncode((e->kind & 1) ? TEXT_ELEMENT_ALT : TEXT_ELEMENT);
      } else {
        LogMsg(1, "Item tooltip: element %u is unknown", t->item);
      }
      break;
    }
    case Kind::Item:
      ItemTexts(t->item, t->second, 0, OwnerLevel(t), &name, &description);
      break;
    case Kind::Pvp:
      // The id is an index here, so one equal to the count is already out of range and is logged
      // instead of looked up.
      if (t->item < ITEM_PVP_ITEM_COUNT)
        ItemCliGetPvpItemName(t->item, t->second, &name, &description);
      else
        LogMsg(1, "Item tooltip: PvP item %u is beyond the table", t->item);
      break;
    case Kind::Unlock:
      if (t->item < ITEM_PVP_UNLOCK_COUNT)
        AccountCliUnlockGet(t->item, t->second, &name, &description);
      else
        LogMsg(1, "Item tooltip: unlock %u is beyond the table", t->item);
      break;
    case Kind::ItemEx:
      ItemTexts(t->item, t->second, t->third, 0, &name, &description);
      break;
    case Kind::Pair: {
      const wchar_t* name2 = nullptr;
      const wchar_t* description2 = nullptr;
      ItemTexts(t->item, t->third, 0, 0, &name, &description);
      SetText(t->frame, CHILD_TITLE, name);
      SetText(t->frame, CHILD_DESCRIPTION, description);
      ItemTexts(t->second, t->third, 0, 0, &name2, &description2);
      SetText(t->frame, CHILD_SECOND_TITLE, name2);
      SetText(t->frame, CHILD_SECOND, description2);
      return;
    }
    case Kind::Stack: {
      ItemTexts(t->item, t->third, 0, 0, &name, &description);
      SetText(t->frame, CHILD_TITLE, name);
      SetText(t->frame, CHILD_DESCRIPTION, description);
      // A stack size of 0 gives no stack line (it would divide by 0).
      if (!t->second || !ItemCliValidate(t->item))
        return;
      const wchar_t* composed = ItemCliComposeName(t->item, t->third, ItemCliGetQuantity(t->item));
      // Integer division counts full stacks only. With a stack size of 250, a quantity of 600
      // gives 2 and the text with the stack count; a quantity of 100 gives 0 and the text that
      // names only the stack size.
      uint32_t       whole    = ItemCliGetQuantity(t->item) / t->second;
      const wchar_t* line     = whole >= 1 ? TextEncodeF(TEXT_STACKS, TEXT_PARAM_SEG1, composed, TEXT_PARAM_NUM1, whole,
                                                         TEXT_PARAM_NUM1 + 1, t->second, 0)
                                           : TextEncodeF(TEXT_PART_STACK, TEXT_PARAM_SEG1, composed, TEXT_PARAM_NUM1,
                                                         t->second, 0);
      if (FrameId text = FrameGetChild(t->frame, CHILD_SECOND))
        CtlTextMlSetCodedText(text, line);
      return;
    }
  }
  SetText(t->frame, CHILD_TITLE, name);
  SetText(t->frame, CHILD_DESCRIPTION, description);
}

void Create(const FrameMsgHdr* hdr, void* data, Kind kind) {
  // The slot must be empty, since storing a second object would lose the first.
  ASSERTMSG(!*hdr->param, "!obj");
  const uint32_t* words = reinterpret_cast<const uint32_t*>(static_cast<FrameCreateRecord*>(data)->createParam);
  ASSERTMSG(words, "msg.createParam");
  Tip* t      = new Tip;
  t->frame    = hdr->frameId;
  t->kind     = kind;
  t->item     = words[0];
  // Only the words that the kind defines are read, because the creator's array may end there: one
  // for Element, three for ItemEx, Pair and Stack, two for the rest.
  t->second   = kind == Kind::Element ? 0 : words[1];
  t->third    = (kind == Kind::ItemEx || kind == Kind::Pair || kind == Kind::Stack) ? words[2] : 0;
  *hdr->param = reinterpret_cast<uintptr_t>(t);
  CreateText(t->frame, CHILD_TITLE, true);
  CreateText(t->frame, CHILD_DESCRIPTION, false);
  if (kind == Kind::Stack)
    CreateText(t->frame, CHILD_SECOND, false);
  if (kind == Kind::Pair) {
    CreateText(t->frame, CHILD_SECOND_TITLE, true);
    CreateText(t->frame, CHILD_SECOND, false);
  }
  if (!FrameIsValid(t->frame))
    return;
  // An element's texts come from the constant data and not from an item, so its tooltip does not
  // ask for item changes.
  if (kind != Kind::Element)
    FrameRegisterMessage(t->frame, UI_MSG_ITEM_CHANGED);
  Fill(t);
}

FramePoint MeasureChild(FrameId tip, int32_t code, float width, float height) {
  FramePoint size = {0, 0};
  if (FrameId child = FrameGetChild(tip, code))
    FrameMeasure(&size, child, FramePoint{width, height});
  return size;
}

// One title and description below it within the width; their size.
FramePoint MeasurePair(FrameId tip, int32_t titleCode, int32_t descCode, float width, float height) {
  FramePoint title = MeasureChild(tip, titleCode, width, height);
  // The description gets the height the title leaves, never less than 0. The gap is not taken off
  // here, so the sum can exceed the height and is cut at the end: in a height of 100, a title of
  // 20 and a description of 80 give 100 plus the gap, returned as 100.
  float      rest  = height > title.y ? height - title.y : 0;
  FramePoint desc  = MeasureChild(tip, descCode, width, rest);
  // A description without height adds no gap, so a lone title is measured without space below it.
  float      h     = title.y + desc.y + (desc.y != 0 ? (float)GM_TIP_GAP : 0);
  float      w     = title.x > desc.x ? title.x : desc.x;
  return FramePoint{w < width ? w : width, h < height ? h : height};
}

void Measure(const Tip* t, const FrameMeasureRecord* m) {
  const float limit  = m->availWidth < GM_TIP_WIDTH_MAX ? m->availWidth : (float)GM_TIP_WIDTH_MAX;
  const float height = m->availHeight;
  FramePoint  size   = MeasurePair(t->frame, CHILD_TITLE, CHILD_DESCRIPTION, limit, height);
  if (t->kind == Kind::Stack) {
    float      font = FrameGetFontHeight(t->frame);
    FramePoint line = MeasureChild(t->frame, CHILD_SECOND, limit, height);
    // One font height separates the stack line from the description. Each addition is capped at
    // the available height: 60 with a font of 12 and a line of 14 in a height of 80 gives 72, then
    // 80 instead of 86.
    size.y          = size.y + font < height ? size.y + font : height;
    size.y          = size.y + line.y < height ? size.y + line.y : height;
    if (line.x > size.x)
      size.x = line.x < limit ? line.x : limit;
  } else if (t->kind == Kind::Pair) {
    // Two items stand half a font height apart. The second pair is measured against the full
    // height, and the sum is capped instead.
    float      gap    = FrameGetFontHeight(t->frame) / 2;
    FramePoint second = MeasurePair(t->frame, CHILD_SECOND_TITLE, CHILD_SECOND, limit, height);
    size.y            = size.y + gap + second.y < height ? size.y + gap + second.y : height;
    if (second.x > size.x)
      size.x = second.x;
  }
  m->size[0] = size.x;
  m->size[1] = size.y;
}

void Place(FrameId tip, int32_t code, uint32_t flags, MathRect* margins) {
  if (FrameId child = FrameGetChild(tip, code)) {
    FrameMarginsParams params = {};
    FrameMarginsPlace(child, flags, margins, &params);
  }
}

// The top edge moved down; a tooltip smaller than its texts keeps an empty
// rectangle rather than an inverted one.
void Lower(MathRect* margins, float distance) {
  margins->y1 -= distance;
  if (margins->y1 < margins->y0)
    margins->y1 = margins->y0;
}

// One rectangle is passed through all the placements from top to bottom, so their order is the
// order on screen. Lower takes off only the gaps between texts.
void Arrange(const Tip* t, const FrameArrangeRecord* a) {
  // Margins are {left, bottom, right, top}; y grows upward.
  MathRect margins = {0, 0, a->clientWidth > 0 ? a->clientWidth : 0, a->clientHeight > 0 ? a->clientHeight : 0};
  Place(t->frame, CHILD_TITLE, MARGINS_TITLE, &margins);
  Lower(&margins, GM_TIP_GAP);
  Place(t->frame, CHILD_DESCRIPTION, MARGINS_TITLE, &margins);
  if (t->kind == Kind::Stack) {
    Lower(&margins, FrameGetFontHeight(t->frame));
    Place(t->frame, CHILD_SECOND, MARGINS_TITLE, &margins);
  } else if (t->kind == Kind::Pair) {
    Lower(&margins, FrameGetFontHeight(t->frame) / 2);
    Place(t->frame, CHILD_SECOND_TITLE, MARGINS_TITLE, &margins);
    Lower(&margins, GM_TIP_GAP);
    Place(t->frame, CHILD_SECOND, MARGINS_TITLE, &margins);
  }
}

// Cases that break go on to the next procedure after their own work; only a handled measure
// message returns directly.
int TipProc(const FrameMsgHdr* hdr, void* data, void* result, Kind kind) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlTipProc;
      break;
    case FRAME_MSG_CREATE:
      Create(hdr, data, kind);
      break;
    case FRAME_MSG_DESTROY:
      if (Tip* t = Get(hdr)) {
        // The slot is cleared along with the object, so a later message finds null instead of a
        // freed Tip.
        delete t;
        *hdr->param = 0;
      }
      break;
    case FRAME_MSG_ARRANGE:
      if (const Tip* t = Get(hdr))
        Arrange(t, static_cast<const FrameArrangeRecord*>(data));
      break;
    case FRAME_MSG_MEASURE:
      if (const Tip* t = Get(hdr)) {
        // The next procedure runs first because Measure then writes the size, and the tooltip's
        // own result has to be the one that stands.
        int rc = FrameCallNextProc(hdr, data, result);
        Measure(t, static_cast<const FrameMeasureRecord*>(data));
        return rc;
      }
      break;
    case UI_MSG_ITEM_CHANGED: {
      Tip* t = Get(hdr);
      if (t && data) {
        uint32_t item = *static_cast<const uint32_t*>(data);
        // Item 0 matches nothing, which keeps a Pair with an empty second place from refilling on
        // it. For a Pair of 5 and 9, a change of either refills both halves.
        if (item && (item == t->item || (t->kind == Kind::Pair && item == t->second)))
          Fill(t);
      }
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

}  // namespace

// Its create parameter points to one word, the element id.
int GmTipElementProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return TipProc(hdr, data, result, Kind::Element);
}
// Two words: the item id and the flags for its name. This is the one kind that looks at the
// owner's level.
int GmTipItemProc(const FrameMsgHdr* hdr, void* data, void* result) { return TipProc(hdr, data, result, Kind::Item); }
// Two words: an index below ITEM_PVP_ITEM_COUNT and a value handed on to the name lookup.
int GmTipItemPvpProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return TipProc(hdr, data, result, Kind::Pvp);
}
// Two words: an index below ITEM_PVP_UNLOCK_COUNT and a value handed on to the unlock lookup.
int GmTipItemUnlockProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return TipProc(hdr, data, result, Kind::Unlock);
}
// Three words: item id, flags and count, in that order.
int GmTipItemExProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return TipProc(hdr, data, result, Kind::ItemEx);
}
// Three words: the two item ids, then the flags used for both.
int GmTipItemPairProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return TipProc(hdr, data, result, Kind::Pair);
}
// Three words: the item id, the stack size and the flags. The quantity is not among them; it is
// read from the item at each fill.
int GmTipItemStackProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return TipProc(hdr, data, result, Kind::Stack);
}
