#pragma once
// The inventory windows' rules that need no frame: the slot's flags and the
// flags of its item image, the drop query as a function of the items' data,
// the use action, bag-pane and aggregate layout, the material storage's
// cells, the bags bar's and the trash's decisions, the last open bag, the
// visibility toggles' states, the account storage's panes and tabs, gold
// transfers, and the salvage window's options and percentage.

#include <cstdint>

// ---- bag slots ----
constexpr uint32_t INV_BAG_NONE = 21;  // also the number of bag slots
constexpr uint32_t INV_BAG_BACKPACK = 0;
constexpr uint32_t INV_BAG_EQUIP_PACK = 4;
constexpr uint32_t INV_BAG_MATERIALS = 5;
constexpr uint32_t INV_BAG_AUX = 6;
constexpr uint32_t INV_BAG_STORAGE_FIRST = 7;
constexpr uint32_t INV_STORAGE_PANES = 14;
constexpr uint32_t INV_BASIC_BAGS = 5;
constexpr uint32_t INV_ANY_POSITION = 255;

// ---- the slot ----
enum : uint32_t {
  INV_SLOT_EMPTY_BAGS = 0x1,
  INV_SLOT_FULL_BAGS = 0x2,
  INV_SLOT_ITEMS = 0x4,
  INV_SLOT_DIMMED = 0x8,
  INV_SLOT_OVERLAY1 = 0x20,
  INV_SLOT_OVERLAY2 = 0x40,
  INV_SLOT_TIP_BESIDE = 0x80,
  INV_SLOT_LOCKED = 0x100,
  INV_SLOT_NO_EQUIPPED = 0x200,
  INV_SLOT_HIGHLIGHT = 0x400,
  INV_SLOT_QUANTITY = 0x800,
  INV_SLOT_DRAGGING = 0x1000,
};
// Background kinds (images of the shared list).
enum : uint32_t {
  INV_BG_HELM = 0,
  INV_BG_CHEST = 1,
  INV_BG_GLOVES = 2,
  INV_BG_LEGS = 3,
  INV_BG_BOOTS = 5,
  INV_BG_PRIMARY = 6,
  INV_BG_SECONDARY = 7,
  INV_BG_COSTUME2 = 9,
  INV_BG_BAG_A = 10,
  INV_BG_BAG_B = 11,
  INV_BG_BAG_C = 12,
  INV_BG_BAG_SELECTED = 13,
  INV_BG_COSTUME1 = 14,
  INV_BG_NONE = 15,
  INV_BG_OCCUPIED = 16,
  INV_BG_CAPE = 17,
  INV_BG_CAPE_GUILD = 18,
};
// Drag kinds.
enum : uint32_t {
  INV_DRAG_PAGE = 1,
  INV_DRAG_OUTSIDE = 4,
  INV_DRAG_ITEM = 5,
  INV_DRAG_BAG = 6,
  INV_DRAG_UPGRADE = 11,
  INV_DRAG_DYE = 12,
  INV_DRAG_TOOL = 13,
  INV_DRAG_SALVAGE = 14,
  INV_DRAG_TYPE21 = 15,
};
// Drop effects.
enum : uint32_t {
  INV_DROP_REFUSED = 0,
  INV_DROP_UPGRADE = 2,
  INV_DROP_PLACE = 3,
  INV_DROP_DESTROY = 4,
  INV_DROP_ACCEPT = 5,
  INV_DROP_EQUIP = 6,
  INV_DROP_DYE = 7,
  INV_DROP_NONE = 8,
  INV_DROP_SALVAGE_CHOICE = 11,
  INV_DROP_SALVAGE = 12,
  INV_DROP_TOOL = 13,
};
// The item image's flags (its message 73) for the slot's flags, background
// kind, content, drop hover and busy mark.
uint32_t InvSlotImageFlags(uint32_t slotFlags, uint32_t background, bool hasItem, bool dropHover, bool busy);
// Whether the slot draws its background (under an item only kinds 13 and 16).
bool InvSlotDrawsBackground(uint32_t slotFlags, uint32_t background, bool hasItem, bool busy);

// What the rules read of an item (the item client's data).
struct InvItemFacts {
  uint32_t id;             // 0: none
  uint32_t type;
  uint32_t flags;          // item flags
  bool     equippable;
  uint32_t equipSlotMask;  // of its type
  bool     equipped;
  bool     ownedByPlayer;  // lies in an inventory of the controlled character
  uint32_t toolKind;       // ITEM_TOOLS (10): none
  uint32_t componentKind;  // 46: not a component
  uint32_t formula;        // 1498: none
  uint32_t bagCount;       // items in the bag it is (bag items)
  bool     componentFits;  // as a component, fits the slot's item
};
// What the rules read of the slot.
struct InvSlotFacts {
  uint32_t flags;
  uint32_t equipMask;
  bool     showsEquippedBag;  // its item is the bag item of an equipped bag
  bool     showsEquipPack;    // its item is the bag item of the equipment pack
};
// The drop query's effect of a drag of `kind` carrying `dragged` over a slot
// holding `held` (id 0: empty). `hovered` becomes the dragged item when a
// move is accepted.
uint32_t InvSlotDropQuery(uint32_t kind, const InvSlotFacts& slot, const InvItemFacts& held,
                          const InvItemFacts& dragged, uint32_t* hovered);
// Whether the dragged item goes into the slot as equipment.
bool InvSlotEquipFits(const InvSlotFacts& slot, const InvItemFacts& dragged);

// The upgrade kind of a component's item flags and the sound of its kind.
uint32_t InvUpgradeKind(uint32_t componentFlags);
uint32_t InvUpgradeSound(uint32_t componentKind, uint32_t componentFlags);

// Cursor art of a drag at its source: the art, the forbidden overlay, and
// whether the held texture is the cursor image. False for a kind the slot
// never starts.
struct InvDragCursor {
  uint32_t art;
  bool     forbidden;
  bool     heldTexture;
};
bool InvDragFeedback(uint32_t kind, uint32_t effect, InvDragCursor* cursor);

// ---- the use action of a bag pane ----
enum class InvUse : uint32_t {
  Nothing,
  Drag,      // start a drag of `kind` with the texture `art` (0: none)
  UseItem,   // item message 124
  Equip,     // 0x1000019D on the equipment panel's agent
  EquipBag,  // item message 105 into any bag slot
};
struct InvUseAction {
  InvUse   use;
  uint32_t kind;
  uint32_t art;
  uint32_t textureFlags;
  bool     tint;   // the dye's colour shift applies
  uint32_t sound;  // 0: none
};
// The use action of an item. An item without a tool kind is logged and
// does nothing.
InvUseAction InvUseActionOf(const InvItemFacts& item, bool dyeIdentity);

// ---- bag panes ----
constexpr float INV_CELL_W = 39, INV_CELL_H = 48, INV_PITCH_X = 41, INV_PITCH_Y = 50;
struct InvBagLayout {
  uint32_t columns, firstColumn, rows;
  float    width, height;
};
// Columns: 5, or with width-driven columns the width / 41, at least 5.
uint32_t InvBagColumns(bool widthDriven, float width);
// The measured layout of a bag of `positions` with `before` positions in the
// lower-numbered bag slots (continuous layout only).
InvBagLayout InvBagMeasure(uint32_t positions, uint32_t columns, bool continuous, uint32_t before);
// The top-left corner of position `index` in the pane.
void InvBagCellPos(const InvBagLayout& layout, bool continuous, uint32_t index, float* x, float* y);
// The auxiliary bag: 4 cells a row.
void InvAuxCellPos(uint32_t index, float* x, float* y);

// ---- the aggregate window ----
// Pane tops of a stack of panes of the given heights, and the stack's
// height. Collapsed: a pane of at most 1.0001 pixels takes no room and no
// gap; else 4 pixels between panes.
float InvAggregateArrange(const float* heights, uint32_t count, bool collapse, float* tops);
constexpr float INV_AGG_MIN_W = 240, INV_AGG_MIN_H = 200, INV_AGG_MAX_W = 665, INV_AGG_MAX_H = 765;

// ---- material storage ----
constexpr uint32_t INV_ELEMENTS = 41;  // also: no cell
void  InvMaterialCellPos(uint32_t cell, float* x, float* y);
float InvMaterialPaneHeight(uint32_t rows);
// Rows of cells placed at the given positions (INV_ELEMENTS: none).
uint32_t InvMaterialRows(const uint32_t* cells, uint32_t count);
// The number's colour and look: 0 normal, 1 dimmed, 2 bright.
uint32_t InvMaterialColor(bool highlighted, uint32_t quantity);
uint32_t InvMaterialLook(bool highlighted, uint32_t quantity);
// Each element's cell from its constant row: the row's flags (bit 0x2:
// hidden) and cell position (INV_ELEMENTS: none). A position another element
// took already gives no cell (logged): two cells cannot share a place.
// Answers the number of cells.
uint32_t InvMaterialCells(const uint32_t* rowFlags, const uint32_t* rowCells, uint32_t* cells);
constexpr uint32_t INV_MATERIAL_ICONS = 38;

// ---- the inventory window ----
// The bag slot preference 9 names (INV_BAG_NONE for 0, 22 and, logged,
// anything that is not a basic bag).
uint32_t InvPrefOpenBag(uint32_t pref);
// Whether a bag slot sent with message 72 or 73 may open (basic bags only).
bool InvBagOpenable(uint32_t bagSlot);
// The bags bar's buttons' background kinds.
constexpr uint32_t INV_BAGS_BAR_KIND[INV_BASIC_BAGS] = {10, 12, 11, 11, 12};

// A drop on bag button n.
enum class InvBagDrop : uint32_t {
  MoveBag,      // item message 114 {b, n}
  BagIntoBag,   // item message 123 {item, bag n, any}
  EquipBag,     // item message 105 {item, n}
  Unequip,      // unequip into bag n
  Move,         // 0x1000019E {item, n, 255, ask}
  Refused,      // an unequipped bag that holds items (logged)
};
// `ownBagSlot`: the dragged bag item's own bag slot (21: not equipped),
// `count` its items; `equipSlot` the dragged item's equipment slot (9: not
// worn); `buttonHasBag` whether button n holds a bag.
InvBagDrop InvBagButtonDrop(bool isBag, uint32_t ownBagSlot, uint32_t count, uint32_t equipSlot, bool buttonHasBag);
// The trash's query.
uint32_t InvTrashQuery(uint32_t kind, uint32_t bagCount, uint32_t ownBagSlot);
// Ask for a quantity: Shift held and a stack of at least 2.
bool InvAskQuantity(bool shift, uint32_t quantity);

// ---- equipment ----
constexpr uint32_t INV_EQUIP_SLOTS = 9;
constexpr uint32_t INV_EQUIP_EMPTY_KIND[INV_EQUIP_SLOTS] = {6, 7, 1, 3, 0, 5, 2, 14, 9};
// An equipment slot's flags: dimmed when inactive, tooltips beside for the
// weapons, armour locked on a hero.
uint32_t InvEquipSlotFlags(uint32_t slot, bool hasItem, bool active, bool hero);
uint32_t InvEquipSlotKind(uint32_t slot, bool hasItem);

// Visibility toggles (0 cape, 1 helm, 2 and 3 costumes).
constexpr uint32_t INV_VIS_TOGGLES = 4, INV_VIS_STATES = 4, INV_VIS_NONE = 7;
uint32_t InvVisMask(uint32_t index);
// Entry e's state and field value.
uint32_t InvVisState(uint32_t index, uint32_t entry);
uint32_t InvVisValue(uint32_t index, uint32_t entry);
// The current state of the display flags (INV_VIS_NONE when none matches).
uint32_t InvVisCurrent(uint32_t index, uint32_t displayFlags);
// The request {value, mask} of choosing `state`; false when it is current or
// not in the table.
bool     InvVisChoose(uint32_t index, uint32_t displayFlags, uint32_t state, uint32_t* value, uint32_t* mask);
uint32_t InvVisStateText(uint32_t state);
uint32_t InvVisLabelText(uint32_t index);
// The icon pair {part 5, part 4} of a state.
void     InvVisIcons(uint32_t state, uint32_t* first, uint32_t* second);

// ---- account storage ----
// Usable panes A.
uint32_t InvStorageUsable(uint32_t chapterMask, uint32_t feature100, bool extraTab);
// Panes shown of the server's count: at most 14 (logged beyond), 0 none.
uint32_t InvStoragePanes(uint32_t serverCount);
// A tab's tip text and icon by position.
uint32_t InvAccountTabColumn(uint32_t position, uint32_t usable, bool extraTab);
uint32_t InvAccountTabTip(uint32_t position, uint32_t usable, bool extraTab);
uint32_t InvAccountTabIcon(uint32_t position, uint32_t usable, bool extraTab);
bool     InvAccountTabFaded(uint32_t position, uint32_t usable, bool extraTab);

// Gold transfers: the character carries at most 100,000, the storage
// holds 1,000,000.
uint32_t InvMaxDeposit(uint32_t gold, uint32_t storage);
uint32_t InvMaxWithdraw(uint32_t gold, uint32_t storage);
// The request of moving `amount` (a deposit or a withdrawal) at the purses
// read now: the amount clamped to the current maximum; false (nothing to
// send) when that is 0.
bool InvGoldTransfer(bool deposit, uint32_t amount, uint32_t gold, uint32_t storage, uint32_t* newGold,
                     uint32_t* newStorage);

// ---- salvage ----
constexpr uint32_t INV_SALVAGE_MATERIALS = 3;
// The percentage of a component: 0 for a kit of tool kind 6, else
// (0.5 - sum x 0.03f) x 100 cut toward zero, at least 0.
uint32_t InvSalvagePercent(uint32_t toolKind, uint32_t tier45, uint32_t tier46);
// Whether the materials option is offered.
bool InvSalvageMaterials(uint32_t itemFlags, uint32_t formula, uint32_t toolKind);
// The heading's text id.
uint32_t InvSalvageHeading(bool stack, bool anyComponent);
