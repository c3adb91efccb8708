// The material storage page: one cell per crafting element, showing the
// stored stack of that element (bag slot 5, a position per element).
#include <cwchar>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/inventory/invwnd.h"
#include "ov/ui/uiicon.h"
#include "ov/ui/uitip.h"

namespace {

// Shows the crafting materials as a pane of cells, built from two frame procedures. The pane maps
// elements to cell positions, keeps the item of each element as read from the material bag, and
// sends it to the cell by message; the cells draw the icon and count and start drags. Drops are
// judged by the pane and broadcast as move requests, and its own table changes only when the item
// messages report the outcome. An element number doubles as the position in the bag, and
// INV_ELEMENTS stands for "none" throughout. The cells share three counted image lists.
enum : uint32_t {
  ART_ICONS = 143027,
  ART_CELL = 199313,
  ART_HAND = 134684,
  LOOKS = 3,
};
// The cell height is also used by ArrangePane to turn positions round, so it has to agree with the
// spacing InvMaterialCellPos uses.
constexpr float kCellW = 60, kCellH = 16, kIcon = 16, kPaneW = 208;
constexpr uint32_t kMessages[] = {UI_MSG_ITEM_BAG_COMPACTED, UI_MSG_ITEM_ADDED, UI_MSG_ITEM_REMOVED,
                                  UI_MSG_ITEM_CHANGED};

// ---- the cell ----

// The three looks of the icon atlas (normal, dimmed, bright), shared by the
// cells: made with the first, released with the last.
HFrameImageList s_looks[LOOKS];
// The number of live cells; the looks exist while it is above 0.
uint32_t        s_cells;

void AcquireLooks() {
  if (s_cells++)
    return;
  wchar_t name[3];
  FileIdToName(ART_ICONS, name);
  for (uint32_t look = 0; look < LOOKS; ++look) {
    // Each look loads the atlas for itself, since the colour adjustment below changes the texture
    // as a whole.
    HGrTexture atlas = GrTextureLoad(name, GR_TEXTURE_ENABLE_MODIFICATION);
    // A look that fails to load stays null, and Build then leaves out the icon but still writes
    // the count.
    if (!atlas)
      continue;
    if (look == 1)
      GrTextureAdjustColor(atlas, 0, 1, 0, 0.3f, 0.8f);
    else if (look == 2)
      GrTextureAdjustColor(atlas, 0, 1, 0, 1, 1.25f);
    s_looks[look] = FrameImageListCreate(2, 7, 0, GrDims{16, 16});
    for (uint32_t i = 0; s_looks[look] && i < INV_MATERIAL_ICONS; ++i) {
      const uint32_t index = FrameImageListAllocImage(s_looks[look]);
      // The atlas has eight icons of 16 by 16 to a row: icon 10 is in column 2, row 1, at (32,
      // 16).
      FrameImageListSetImage(s_looks[look], index, atlas, FramePoint{(float)(i % 8) * 16, (float)(i / 8) * 16}, 0, 0);
    }
    // Drops this function's own hold on the atlas once the images are set.
    HandleRelease(reinterpret_cast<HandleRec*>(atlas));
  }
}

void ReleaseLooks() {
  // The guard against 0 keeps the count from wrapping; only the last cell gets past the second
  // test.
  if (!s_cells || --s_cells)
    return;
  for (HFrameImageList& l : s_looks)
    if (l) {
      HandleRelease(reinterpret_cast<HandleRec*>(l));
      l = nullptr;
    }
}

// The state of one cell. element and icon start at their "none" values, which Build and SetTip
// test before using them as an index.
struct Cell {
  FrameId  frame = 0;
  uint32_t element = INV_ELEMENTS;
  uint32_t icon = INV_MATERIAL_ICONS;  // the cell position's icon
  uint32_t item = 0;
  bool     highlighted = false;
  // pressed means a left press that may still become a click or a drag; dragging means this cell's
  // stack is being dragged. Starting a drag ends the press.
  bool     pressed = false, dragging = false;
  float    pressX = 0, pressY = 0;
};

Cell* GetCell(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Cell*>(*hdr->param) : nullptr; }

// An item the client no longer knows counts as 0, the same as an empty cell, so drawing never asks
// for the quantity of a stale id.
uint32_t Quantity(const Cell* c) { return c->item && ItemCliValidate(c->item) ? ItemCliGetQuantity(c->item) : 0; }

// A stored stack gets the item tip and the hand cursor, which shows it can be dragged. An empty
// cell gets the plain cursor and just the element's name.
void SetTip(const Cell* c) {
  if (c->item) {
    const uint32_t tip[2] = {c->item, 0};
    FrameSetTip(c->frame, 0, GmTipItemProc, tip, sizeof tip);
    wchar_t name[3];
    FileIdToName(ART_HAND, name);
    FrameSetCursorArt(c->frame, name, FrameHotSpot{7, 14});
    return;
  }
  FrameClearCursor(c->frame);
  if (const wchar_t* name = c->element < INV_ELEMENTS ? ItemCliGetElementName(c->element) : nullptr)
    FrameSetTip(c->frame, 0, UiTipTextProc, name, (uint32_t)(TextCodedLength(name) * sizeof(wchar_t)));
}

void SetItem(Cell* c, uint32_t item) {
  // An unknown id is logged and treated as an empty cell, so c->item is either 0 or was known when
  // it was set.
  if (item && !ItemCliValidate(item)) {
    LogMsg(2, "Material storage: unknown item %u for element %u, not shown", item, c->element);
    item = 0;
  }
  // Getting the same item again leaves a running drag alone, so a full refresh by the pane doesn't
  // interrupt it.
  if (c->dragging && item != c->item) {
    // The dragged stack left its cell: its drag ends.
    c->dragging = false;
    FrameDragEnd();
  }
  c->item = item;
  SetTip(c);
  FrameInvalidate(c->frame);
}

void Build(const Cell* c, const FrameBuildRecord* b) {
  if (!(b->layers & 1))
    return;
  const uint32_t quantity = Quantity(c);
  wchar_t        name[3];
  FileIdToName(ART_CELL, name);
  FrameAddArtGrid(c->frame, b->clientRect, name, FramePoint{64, 16}, 7, 0, 0, nullptr);
  // Highlight and quantity together pick the look, and the same pair picks the text colour below.
  const HFrameImageList look = s_looks[InvMaterialLook(c->highlighted, quantity)];
  // Centres the icon: a cell 20 high gives a top of 2, one of 16 gives 0.
  const float           top = (b->clientHeight - kIcon) / 2;
  if (look && c->icon < INV_MATERIAL_ICONS)
    FrameAddImageListImage(c->frame, MathRect{0, top, kIcon, top + kIcon}, look, c->icon, 0, nullptr);
  // The largest quantity, 4294967295, has ten digits, so twelve characters hold it with its
  // terminator.
  wchar_t number[12];
  swprintf(number, 12, L"%u", quantity);
  FrameAddText(c->frame, number, FRAME_TEXT_LENGTH_ZERO_TERMINATED,
               MathRect{kIcon + 2, 0, b->clientWidth, b->clientHeight}, FRAME_TEXT_CENTER_V | FRAME_TEXT_SINGLE_LINE,
               FRAME_TEXT_STYLE_DEFAULT, 0, InvMaterialColor(c->highlighted, quantity), nullptr, nullptr, 0);
}

// Tells clicks from drags. A result of 1 ends the message in the cell; 0, as for moves, lets it go
// on to the next procedure.
int CellMouse(Cell* c, uint32_t msgId, const FrameMouseMsg* m) {
  switch (msgId) {
    case FRAME_MSG_MOUSE_DOWN:
      if (m->button == 0 && !m->doubleClick) {
        c->pressed = true;
        c->pressX = m->x;
        c->pressY = m->y;
      }
      return 1;
    case FRAME_MSG_MOUSE_MOVE: {
      const float dx = m->x - c->pressX, dy = m->y - c->pressY;
      // The distance is compared squared, so a drag starts 3 units from the press: (2, 2) gives 8
      // and is too little, (3, 0) gives 9 and is enough. An empty cell never starts one.
      if (c->pressed && !c->dragging && dx * dx + dy * dy >= 9 && c->item) {
        // Cleared so that the later button release is not taken for a click. If the drag fails to
        // start, a new press is needed.
        c->pressed = false;
        c->dragging = InvBeginItemDrag(c->frame, c->item);
      }
      return 0;
    }
    case FRAME_MSG_MOUSE_UP:
      if (m->button == 0) {
        // A click needs both the press and the release in this cell; moving out before letting go
        // cancels it.
        const bool click = c->pressed && m->inside;
        c->pressed = false;
        if (click)
          FrameNotify(c->frame, INV_MATERIAL_NOTIFY_CLICK, c->element, nullptr);
      }
      return 1;
    default:
      return 0;
  }
}

// ---- the pane ----

struct Pane {
  // The pane's state. cells is fixed once CreatePane has filled it, while items follows the bag,
  // indexed by element even for elements that have no cell.
  FrameId  frame = 0;
  uint32_t cells[INV_ELEMENTS];  // element -> cell position (INV_ELEMENTS: none)
  uint32_t items[INV_ELEMENTS] = {};
  uint32_t rows = 0;
  uint32_t lit = INV_ELEMENTS;  // the highlighted element
};

Pane* GetPane(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Pane*>(*hdr->param) : nullptr; }

// Child codes are the cell position plus 1, so position 0 is child 1. An element out of range or
// without a cell gives 0, which callers test instead of checking the element themselves.
FrameId CellOf(const Pane* p, uint32_t element) {
  return element < INV_ELEMENTS && p->cells[element] < INV_ELEMENTS
             ? FrameGetChild(p->frame, (int32_t)p->cells[element] + 1)
             : 0;
}

// Refills the whole table. With no inventory, or a bag shorter than the element list, the
// remaining entries become 0; positions beyond the list are logged and left out.
void ReadItems(Pane* p) {
  CArray<uint32_t> items;
  if (ItemCliHasInventory())
    ItemCliGetBagItems((int32_t)INV_BAG_MATERIALS, &items);
  if (items.Count() > INV_ELEMENTS)
    LogMsg(2, "Material storage: %u positions, %u elements shown", items.Count(), INV_ELEMENTS);
  for (uint32_t e = 0; e < INV_ELEMENTS; ++e)
    p->items[e] = e < items.Count() ? items[e] : 0;
}

void Show(const Pane* p, uint32_t element) {
  if (FrameId c = CellOf(p, element))
    FrameSendMessage(c, INV_MATERIAL_MSG_ITEM, (void*)(uintptr_t)p->items[element], nullptr);
}

// Keeps at most one cell lit: the old one is put out before the new one is lit. Passing
// INV_ELEMENTS only puts out, as CellOf then finds no cell.
void Light(Pane* p, uint32_t element) {
  if (p->lit == element)
    return;
  if (FrameId c = CellOf(p, p->lit))
    FrameSendMessage(c, INV_MATERIAL_MSG_HIGHLIGHT, (void*)0, nullptr);
  p->lit = element;
  if (FrameId c = CellOf(p, element))
    FrameSendMessage(c, INV_MATERIAL_MSG_HIGHLIGHT, (void*)1, nullptr);
}

// The element whose cell takes a dragged item (INV_ELEMENTS: none).
uint32_t Target(const Pane* p, uint32_t item) {
  if (!item || !ItemCliValidate(item))
    return INV_ELEMENTS;
  const uint32_t e = ItemCliGetElement(item);
  // An element may exist without having a cell in this pane, and such an item is refused as well.
  return e < INV_ELEMENTS && p->cells[e] < INV_ELEMENTS ? e : INV_ELEMENTS;
}

void Deposit(const Pane* p, uint32_t item, bool shift) {
  const uint32_t e = Target(p, item);
  if (e == INV_ELEMENTS) {
    LogMsg(1, "Material storage: item %u has no cell here, not moved", item);
    return;
  }
  // The words are the item, the bag, the position in it and whether to ask for a quantity. The
  // position is the element itself, not the cell's place on screen. Nothing is stored here;
  // UI_MSG_ITEM_ADDED or a bag refresh updates the pane.
  uint32_t words[4] = {item, INV_BAG_MATERIALS, e, InvAskQuantity(shift, ItemCliGetQuantity(item)) ? 1u : 0u};
  FrameBroadcastMessage(UI_MSG_INV_MOVE_ITEM, words, nullptr);
}

void CreatePane(const FrameMsgHdr* hdr) {
  Pane* p = new Pane;
  p->frame = hdr->frameId;
  *hdr->param = reinterpret_cast<uintptr_t>(p);
  uint32_t flags[INV_ELEMENTS], places[INV_ELEMENTS];
  for (uint32_t e = 0; e < INV_ELEMENTS; ++e) {
    const ConstItemElement* row = ConstItemGetElement(e);
    flags[e] = row->kind;
    places[e] = row->value;
  }
  // Works out the element-to-cell table, which the row count, the child codes and every CellOf
  // call depend on, so it comes before all of them.
  InvMaterialCells(flags, places, p->cells);
  p->rows = InvMaterialRows(p->cells, INV_ELEMENTS);
  ReadItems(p);
  // The child code carries the cell position, but the create parameter carries the element.
  for (uint32_t e = 0; e < INV_ELEMENTS; ++e)
    if (p->cells[e] < INV_ELEMENTS)
      FrameCreate(p->frame, 0, (int32_t)p->cells[e] + 1, InvElementSlotProc, e, nullptr);
  // Runs after the cells are made, because the items reach them as messages and CellOf has to find
  // the frames.
  for (uint32_t e = 0; e < INV_ELEMENTS; ++e)
    Show(p, e);
  FrameSetMouseFlags(p->frame, FRAME_MOUSE_DROP, 0);
  for (uint32_t m : kMessages)
    FrameRegisterMessage(p->frame, m);
  if (!FrameTestStyles(p->frame, INV_BAG_STYLE_NO_BORDER))
    FrameSubclass(p->frame, UiCtlPanelProc, 0);
}

// A position the server names: the element (out-of-range ones are logged).
bool Element(uint32_t position, const char* what) {
  if (position < INV_ELEMENTS)
    return true;
  LogMsg(2, "Material storage: %s at position %u, ignored", what, position);
  return false;
}

void OnUiMessage(Pane* p, uint32_t msgId, const uint32_t* w) {
  switch (msgId) {
    case UI_MSG_ITEM_BAG_COMPACTED:
      // Compacting can move items between positions, so the bag is read again and every cell
      // resent.
      if (w[1] == INV_BAG_MATERIALS) {
        ReadItems(p);
        for (uint32_t e = 0; e < INV_ELEMENTS; ++e)
          Show(p, e);
      }
      break;
    case UI_MSG_ITEM_ADDED:
    case UI_MSG_ITEM_REMOVED:
      // The bag is tested first, so positions in other bags don't reach Element and get logged as
      // out of range.
      if (w[2] == INV_BAG_MATERIALS &&
          Element(w[3], msgId == UI_MSG_ITEM_ADDED ? "an item placed" : "an item removed")) {
        p->items[w[3]] = msgId == UI_MSG_ITEM_ADDED ? w[1] : 0;
        Show(p, w[3]);
      }
      break;
    // The id stays the same and Build reads the quantity each time, so a redraw is enough. A zero
    // id is skipped, as it would match all the empty entries.
    case UI_MSG_ITEM_CHANGED:
      for (uint32_t e = 0; e < INV_ELEMENTS; ++e)
        if (w[0] && p->items[e] == w[0])
          if (FrameId c = CellOf(p, e))
            FrameInvalidate(c);
      break;
    default:
      break;
  }
}

void ArrangePane(const Pane* p, float height) {
  for (uint32_t e = 0; e < INV_ELEMENTS; ++e)
    if (FrameId c = CellOf(p, e)) {
      float x, y;
      InvMaterialCellPos(p->cells[e], &x, &y);
      // Turns the position round vertically: in a pane 100 high, a cell with y 0 gets its origin
      // at 84 and one with y 16 at 68.
      FrameSetRectOrigin(c, FramePoint{x, height - y - kCellH}, FramePoint{kCellW, kCellH});
    }
}

}  // namespace

int InvElementSlotProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Cell* c = GetCell(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      const auto* rec = static_cast<const FrameCreateRecord*>(data);
      c = new Cell;
      c->frame = hdr->frameId;
      // Without a usable create parameter the cell has no element: no icon, no name tip, but still
      // a count.
      c->element = rec && rec->createParam < INV_ELEMENTS ? (uint32_t)rec->createParam : INV_ELEMENTS;
      if (c->element < INV_ELEMENTS)
        c->icon = ConstItemGetElement(c->element)->value;
      *hdr->param = reinterpret_cast<uintptr_t>(c);
      AcquireLooks();
      return 0;
    }
    // The tip, cursor and mouse flags are set in this later step, once creation has finished.
    case FRAME_MSG_CREATED:
      if (c) {
        FrameSetMouseFlags(c->frame, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER, 0);
        FrameRegisterMessage(c->frame, UI_MSG_ITEM_ICON_CHANGED);
        SetTip(c);
      }
      break;
    case FRAME_MSG_DESTROY:
      // Only a cell that was set up took a share in the looks, so the release belongs inside this
      // test.
      if (c) {
        FrameUnregisterMessage(hdr->frameId, UI_MSG_ITEM_ICON_CHANGED);
        delete c;
        *hdr->param = 0;
        ReleaseLooks();
      }
      break;
    default:
      if (!c)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_BUILD_CONTENT:
          if (data)
            Build(c, static_cast<const FrameBuildRecord*>(data));
          break;
        case FRAME_MSG_MOUSE_DOWN:
        case FRAME_MSG_MOUSE_MOVE:
        case FRAME_MSG_MOUSE_UP:
          if (data && CellMouse(c, hdr->msgId, static_cast<const FrameMouseMsg*>(data)))
            return 1;
          break;
        case FRAME_MSG_DRAG_END: {
          // Kept in a local because the cell goes with its frame. After the drag is destroyed,
          // c->element is read only if the frame is still valid.
          const FrameId frame = c->frame;
          c->dragging = false;
          c->pressed = false;
          FrameDragDestroy();
          if (FrameIsValid(frame))
            FrameNotify(frame, INV_MATERIAL_NOTIFY_DRAG_END, c->element, nullptr);
          return 1;
        }
        case INV_MATERIAL_MSG_HIGHLIGHT:
          // The data pointer serves as a plain yes or no; Light sends 1 or 0.
          c->highlighted = data != nullptr;
          FrameInvalidate(c->frame);
          return 1;
        case INV_MATERIAL_MSG_ITEM:
          SetItem(c, (uint32_t)(uintptr_t)data);
          return 1;
        case UI_MSG_ITEM_ICON_CHANGED:
          if (c->item && data && *static_cast<const uint32_t*>(data) == c->item)
            FrameInvalidate(c->frame);
          break;
        default:
          break;
      }
  }
  return FrameCallNextProc(hdr, data, result);
}

int InvElementBagProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Pane* p = GetPane(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      CreatePane(hdr);
      // Breaks instead of returning, so the next procedure sees the creation too.
      break;
    case FRAME_MSG_DESTROY:
      if (p) {
        for (uint32_t m : kMessages)
          FrameUnregisterMessage(hdr->frameId, m);
        delete p;
        *hdr->param = 0;
      }
      break;
    default:
      if (!p)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_ARRANGE:
          if (data)
            ArrangePane(p, static_cast<const FrameArrangeRecord*>(data)->clientHeight);
          break;
        case FRAME_MSG_MEASURE:
          if (data) {
            const auto* m = static_cast<const FrameMeasureRecord*>(data);
            m->size[0] = kPaneW;
            // The height follows from the row count fixed in CreatePane; the width is constant.
            m->size[1] = InvMaterialPaneHeight(p->rows);
            return 1;
          }
          break;
        case FRAME_MSG_DRAG_OVER:
          if (data) {
            const auto*    d = static_cast<const FrameDragMsg*>(data);
            // Only item drags carry an item id in their data; any other kind finds no target,
            // which also puts out a cell lit before.
            const uint32_t e = d->userValue == INV_DRAG_ITEM && d->data
                                   ? Target(p, *static_cast<const uint32_t*>(d->data))
                                   : INV_ELEMENTS;
            Light(p, e);
            // Answers whether a drop would be taken here, by the same Target test that Deposit
            // makes.
            if (d->result)
              *reinterpret_cast<uint32_t*>(d->result) = e < INV_ELEMENTS ? (uint32_t)INV_DROP_PLACE : 0u;
          }
          return 1;
        case FRAME_MSG_DRAG_HOVER:
          if (!data)
            Light(p, INV_ELEMENTS);  // the drag left the pane
          return 1;
        case FRAME_MSG_DROP:
          if (data) {
            const auto* d = static_cast<const FrameDragMsg*>(data);
            // The highlight goes out whether or not the item is accepted.
            Light(p, INV_ELEMENTS);
            if (d->userValue == INV_DRAG_ITEM && d->data)
              Deposit(p, *static_cast<const uint32_t*>(d->data), (d->modifiers & 4) != 0);
          }
          return 1;
        // A drop handed over as a message, with the item and the shift state as two words; it ends
        // in the same Deposit as a direct one.
        case INV_BAG_MSG_DROP:
          if (data)
            Deposit(p, static_cast<const uint32_t*>(data)[0], static_cast<const uint32_t*>(data)[1] != 0);
          return 1;
        case FRAME_MSG_CHILD_NOTIFY:
          // The end of a cell's drag is passed on as the bag's own notice. Other notices, clicks
          // among them, go to the next procedure unchanged.
          if (data && static_cast<const FrameNotifyRecord*>(data)->notifyId == INV_MATERIAL_NOTIFY_DRAG_END) {
            FrameNotify(p->frame, INV_BAG_NOTIFY_DRAG_END, 0, nullptr);
            return 1;
          }
          break;
        default:
          // OnUiMessage reads the words without testing for null, so the test is made here.
          if (data && (hdr->msgId == UI_MSG_ITEM_BAG_COMPACTED || hdr->msgId == UI_MSG_ITEM_ADDED ||
                       hdr->msgId == UI_MSG_ITEM_REMOVED || hdr->msgId == UI_MSG_ITEM_CHANGED))
            OnUiMessage(p, hdr->msgId, static_cast<const uint32_t*>(data));
          break;
      }
  }
  return FrameCallNextProc(hdr, data, result);
}
