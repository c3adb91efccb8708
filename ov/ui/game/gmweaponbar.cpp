// The weapon bar ("WeaponBar"): a slot per weapon set whose flag preference
// is set, overlapping by a quarter; a slot shows its set's weapon and
// off-hand icons over the background, the key bound to the set and a
// highlight for the active set. A click (or the key, or cycling) asks the
// server to switch sets; a weapon dropped on a slot is equipped into it.
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charequip.h"
#include "ov/char/cli/charrequest.h"
#include "ov/item/itemcli.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmhudpanes.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uiicon.h"

namespace {

// A slot's largest edge: its art's 128 texels.
constexpr float kSlotMaxSize = 128;

// The active-set, set-failed and set-items payloads carry the set in word 1, not word 0, so their
// readers index [1]. A use, cycle or icon-ready payload has its value in word 0.
enum : uint32_t {
  kMsgUseSet        = 70,  // {set}: the key commands 129..132
  kMsgCycle         = 71,  // {direction}
  kNotifyUse        = 6,   // a slot's {set}
  kMsgActiveSet     = UI_MSG_ITEM_ACTIVE_SET,  // {inventory, set}; the bar's word to its slots too
  kMsgSetFailed     = UI_MSG_ITEM_SERVER_315,  // {0, set}
  kMsgSetItems      = UI_MSG_ITEM_SET_CHANGED,  // {agent, set}
  kMsgIconReady     = UI_MSG_ITEM_ICON_CHANGED,  // {item}
  kMsgEquipItem     = 0x1000019D,  // {item, agent}
  kDragItem         = 5,
  kDropEquip        = 6,
  kSlotMouseDrops   = 8,
  kContentLayer     = 4,
  kArtBackground    = 0x01023875,
  kArtGlyphs        = 0x010231B7,
  kTextureOp        = 7,
  kTipNameFlags     = 255,
  kEquipWeaponMask  = 3,  // the weapon and off-hand slots
};
// The glyph art's edge and one glyph's edge, both in texels; BuildSlot turns fractions of the art
// into texels with the first.
constexpr float kArtGlyphs_ = 128, kGlyphTexels = 24;

// activeSet is the last set the server confirmed, pendingSet the one asked for and not yet
// answered. While pendingSet is 0 or more, UseSet refuses further requests, so one switch is under
// way at a time.
struct Bar {
  FrameId frame;
  int32_t activeSet;
  int32_t pendingSet;  // -1: none
};

// highlight runs between GM_WEAPON_DIM and 1 and trails active: SetActive flips active at once and
// the elapsed-time handler moves highlight after it. Drawing and hit testing both use highlight,
// so a slot is clickable where it is drawn, even halfway through the change.
struct Slot {
  FramePoint dims;  // the size the content was built for
  FrameId    frame;
  int32_t    set;
  float      scale;
  float      highlight;
  uint32_t   items[2];  // weapon, off-hand
  bool       active;
  uint32_t   keyIndex;  // GM_WEAPON_KEYS: none; ~0: not looked up yet
};

// The background texture is shared by the bars there are: a map's new bar
// may be made before the old one goes, so the bars holding it are counted.
// Its two halves are the images of one list: 0 dim, 1 lit.
HFrameImageList s_bgTex;
uint32_t        s_bgUsers;

void HoldBackground() {
  // The test sees the count before the increment, so only the first holder loads the art. With an
  // old bar still there, a new one takes the count from 1 to 2 and returns here.
  if (s_bgUsers++)
    return;
  wchar_t name[3];
  FileIdToName(kArtBackground, name);
  s_bgTex = FrameImageListCreateFromArt(2, kTextureOp, 2432, GrDims{64, 64}, GrDims{128, 64}, name, 2);
}

void ReleaseBackground() {
  // Each release must match an earlier hold; at 0 the unsigned count would wrap around and the
  // texture would not be released.
  ASSERTMSG(s_bgUsers, "s_bgUsers");
  if (--s_bgUsers)
    return;
  if (s_bgTex)
    HandleRelease(s_bgTex);
  // BuildSlot tests this handle, so clearing it keeps a slot drawn later from using the released
  // list.
  s_bgTex = nullptr;
}

// The frame's param word holds the address of its object. It is 0 before creation and is zeroed
// again on destruction, so handlers must expect null here.
template <class T>
T* Obj(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<T*>(*hdr->param) : nullptr;
}

// The range is tested first, so a set past the last one never reads a preference that belongs to
// something else.
bool SetShown(uint32_t set) { return set < GM_WEAPON_SETS && PrefGetFlag(GM_WEAPON_PREF_FIRST + set) != 0; }

// The item client's active set; one outside the four (from the server) is
// set 0.
int32_t ClientActiveSet() {
  // Before the player's inventory arrives there is no active set to read.
  if (!ItemCliHasInventory())
    return 0;
  const uint32_t set = ItemCliGetActiveEquipSet();
  // The comparison is unsigned, so a value such as -1 is caught here too and does not reach the
  // slots as a negative set.
  if (set >= GM_WEAPON_SETS) {
    LogMsg(2, "WeaponBar: the item client's active set %u is none of the four: set 0 taken", set);
    return 0;
  }
  return (int32_t)set;
}

void TellSlots(FrameId bar, int32_t set) {
  uint32_t words[2] = {0, (uint32_t)set};
  for (uint32_t s = 0; s < GM_WEAPON_SETS; ++s) {
    // Handling the message may end the bar, so its id is tested again before each child lookup.
    // Sets with no slot are skipped.
    if (!FrameIsValid(bar))
      return;
    if (FrameId slot = FrameGetChild(bar, (int32_t)(GM_WEAPON_SLOT_CODE0 + s)))
      FrameSendMessage(slot, kMsgActiveSet, words, nullptr);
  }
}

void CreateSlot(FrameId bar, uint32_t set) {
  // The name counts from 1 while sets count from 0: set 0 is "Slot1". The child code and the
  // create parameter keep the 0-based set, which is how the slot is found again and learns its
  // set.
  wchar_t name[8] = {L'S', L'l', L'o', L't', wchar_t(L'1' + set), 0};
  FrameCreate(bar, 0, (int32_t)(GM_WEAPON_SLOT_CODE0 + set), GmWeaponSlotProc, set, name);
}

void UseSet(Bar* b, uint32_t set) {
  ASSERTMSG(set < GM_WEAPON_SETS, "slotIndex < ITEM_PLAYER_EQUIP_SETS");
  // A request is dropped, not queued, while another is unanswered or when the set has no slot
  // shown.
  if (b->pendingSet >= 0 || !SetShown(set))
    return;
  const FrameId frame = b->frame;
  if ((int32_t)set != b->activeSet) {
    // The pending set is noted before the request goes out, so an answer finds it. The slots are
    // told next, which moves the highlight without waiting for the server; kMsgSetFailed moves it
    // back. From TellSlots on, b is not touched, since the bar may be gone by then.
    b->pendingSet = (int32_t)set;
    TellSlots(frame, (int32_t)set);
    CharCliSelectWeaponSet(set);
  } else {
    // Choosing the set that is already active sends no switch; it drops the bundle the controlled
    // agent holds, if there is one.
    const uint32_t controlled = CharCliAgentGetControlled();
    if (controlled && CharCliGetHeldItem(controlled))
      CharCliDropHeldBundle();
  }
  if (GmChatIsAnnounceKeyHeld() && ItemCliHasInventory()) {
    uint32_t items[2] = {0, 0};
    ItemCliGetEquipSetItems(set, items);
    if (items[0] || items[1])
      CharCliSetWeapons(CharCliAgentGetControlled(), items[0], items[1]);
  }
}

// Bit s stands for set s: with sets 0 and 2 shown the mask is 5. Cycling uses it to know which
// sets have a slot.
uint32_t ShownMask() {
  uint32_t mask = 0;
  for (uint32_t s = 0; s < GM_WEAPON_SETS; ++s)
    if (SetShown(s))
      mask |= 1u << s;
  return mask;
}

void ArrangeBar(const Bar* b, const FrameArrangeRecord* a) {
  const float          h = a->clientHeight > 0 ? a->clientHeight : 0;
  const GmWeaponLayout l = GmWeaponBarLayout(a->clientWidth > 0 ? a->clientWidth : 0, h);
  uint32_t             n = 0;
  for (uint32_t s = 0; s < GM_WEAPON_SETS; ++s)
    if (FrameId slot = FrameGetChild(b->frame, (int32_t)(GM_WEAPON_SLOT_CODE0 + s))) {
      float x, y;
      // n counts the slots that exist, not the sets, so a hidden set leaves no gap: with sets 0
      // and 2 shown, set 2 takes position 1.
      GmWeaponBarSlotOrigin(l, h, n++, &x, &y);
      FrameSetRectOrigin(slot, FramePoint{x, y}, FramePoint{l.size, l.size});
    }
}

// ---- slots ----

void RefreshTip(const Slot* s) {
  // Two items get the pair tip; a lone item, weapon or off-hand, gets the single one. An empty set
  // must clear the tip, or the one for its former items would stay.
  if (s->items[0] && s->items[1]) {
    const uint32_t pair[3] = {s->items[0], s->items[1], kTipNameFlags};
    FrameSetTip(s->frame, 0, GmTipItemPairProc, pair, sizeof(pair));
  } else if (s->items[0] || s->items[1]) {
    const uint32_t one[2] = {s->items[0] ? s->items[0] : s->items[1], kTipNameFlags};
    FrameSetTip(s->frame, 0, GmTipItemProc, one, sizeof(one));
  } else {
    FrameClearTip(s->frame);
  }
}

void ReadItems(Slot* s) {
  // Zeroed first, so that without an inventory the slot reads as empty and does not keep old
  // items.
  s->items[0] = s->items[1] = 0;
  if (ItemCliHasInventory())
    ItemCliGetEquipSetItems((uint32_t)s->set, s->items);
  RefreshTip(s);
  FrameInvalidate(s->frame);
}

// The remap table is searched backwards, from command to key: entry n holds the command of key n.
// If two keys carry this set's command, the lower index is shown; with none, keyIndex becomes
// GM_WEAPON_KEYS.
void LookUpKey(Slot* s) {
  uint32_t table[GM_WEAPON_KEYS] = {};
  FrameKeyGetRemapTable(GM_WEAPON_KEYS, table);
  uint32_t key = GM_WEAPON_KEYS;
  for (uint32_t n = 0; n < GM_WEAPON_KEYS; ++n)
    if (table[n] == GM_WEAPON_KEY_COMMAND + (uint32_t)s->set) {
      key = n;
      break;
    }
  // The initial ~0 equals no result of the search, so the first lookup always stores its key and
  // redraws.
  if (key != s->keyIndex) {
    s->keyIndex = key;
    FrameInvalidate(s->frame);
  }
}

void SetActive(Slot* s, bool active) {
  s->active = active;
  // Neighbouring slots overlap, so the active one is put on a higher layer than the others.
  FrameSetLayer(s->frame, active ? 1 : 0);
  // The highlight is not set here. This starts the ticks that move it, and the tick handler ends
  // them once the target is reached.
  FrameRegisterMessage(s->frame, FRAME_MSG_TIME_ELAPSED);
}

// A layer of the slot: the texture (a part of it) over the rectangle.
void AddLayer(const Slot* s, const MathRect& rect, HGrTexture texture, uint32_t flags, const FramePoint& uvSize,
              const FramePoint& uvOrigin, HGrModel* outModel) {
  const unsigned op       = kTextureOp;
  HGrMaterial    material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 0, 0);
  if (!material)
    return;
  FrameAddMaterial(s->frame, rect, material, uvSize, uvOrigin, kContentLayer, outModel);
  HandleClose(material);
}

void AddItemIcon(const Slot* s, const MathRect& rect, uint32_t item) {
  if (!item)
    return;
  // An icon with no texture yet is left out; kMsgIconReady redraws the slot when the item's icon
  // changes.
  HGrTexture texture = UiIconGetItemTexture(item);
  if (!texture)
    return;
  AddLayer(s, rect, texture, 2432, FramePoint{1, 1}, FramePoint{0, 0}, nullptr);
  HandleClose(texture);
}

// The slot's content: the background's halves (the right one lit by the
// highlight), the off-hand and weapon icons and the key glyph, all scaled
// and centred by the highlight.
void BuildSlot(Slot* s, const FrameBuildRecord* b) {
  // The slot draws on layer 4 alone, so a build whose mask lacks bit 16 has nothing for it.
  if (!(b->layers & (1u << kContentLayer)))
    return;
  const float w = b->clientWidth, h = b->clientHeight;
  // A slot laid out with no size has nothing to draw: no model of zero size.
  if (!(w > 0) || !(h > 0))
    return;
  s->dims = FramePoint{w, h};
  const GmWeaponSlotDraw d    = GmWeaponHighlightDraw(s->highlight, w, h);
  const float            edge = GM_WEAPON_ICON_UNITS * d.scale;
  const MathRect         icon = {d.x, d.y, d.x + edge, d.y + edge};
  if (s_bgTex) {
    // The dim image goes in first at full strength and the lit one after it with the highlight's
    // alpha, so the two blend as the highlight moves.
    FrameAddImageListImage(s->frame, icon, s_bgTex, 0, kContentLayer, nullptr);
    HGrModel lit = nullptr;
    FrameAddImageListImage(s->frame, icon, s_bgTex, 1, kContentLayer, &lit);
    if (lit) {
      GrModelSetAlpha(lit, (uint8_t)d.alpha);
      HandleClose(lit);
    }
  }
  wchar_t name[3];
  // The off-hand is added before the weapon, on the same layer and rectangle.
  AddItemIcon(s, icon, s->items[1]);
  AddItemIcon(s, icon, s->items[0]);
  const uint32_t glyph = GmWeaponKeyGlyph(s->keyIndex);
  float          u, v;
  GmWeaponGlyphOffset(glyph, &u, &v);
  const float    label = GM_WEAPON_LABEL_UNITS * d.scale;
  const MathRect key   = {icon.x0, icon.y0, icon.x0 + label, icon.y0 + label};
  FileIdToName(kArtGlyphs, name);
  // The glyph offset comes as fractions of the art: a u of 0.1875 times 128 starts at texel 24,
  // the second glyph column.
  FrameAddArt(s->frame, key, name, FramePoint{kArtGlyphs_, kArtGlyphs_}, FramePoint{u * kArtGlyphs_, v * kArtGlyphs_},
              FramePoint{kGlyphTexels, kGlyphTexels}, kTextureOp, 2432, kContentLayer, nullptr);
}

// Accepts only an item drag whose data points at a nonzero, equippable item that fits slot bit 1
// or 2 of the mask. Both drag-over and drop ask this, so a drop is checked again and does not rely
// on the earlier answer.
bool CanEquip(const FrameDragMsg* m) {
  if (!m || m->userValue != kDragItem || !m->data)
    return false;
  const uint32_t item = *static_cast<const uint32_t*>(m->data);
  return item && ItemCliIsEquippable(item) && (ItemCliGetEquipSlotMask(item) & kEquipWeaponMask);
}

}  // namespace

int GmWeaponBarProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Bar* b = Obj<Bar>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!b, "!obj");
      b           = new Bar{hdr->frameId, ClientActiveSet(), -1};
      *hdr->param = reinterpret_cast<uintptr_t>(b);
      // Taken before the slots are created, and given back once in the destroy case.
      HoldBackground();
      FrameRegisterMessage(hdr->frameId, PREF_MSG_FLAG);
      FrameRegisterMessage(hdr->frameId, kMsgActiveSet);
      FrameRegisterMessage(hdr->frameId, kMsgSetFailed);
      FrameSetMouseFlags(hdr->frameId, 0, ~0u);
      for (uint32_t s = 0; s < GM_WEAPON_SETS; ++s)
        if (SetShown(s))
          CreateSlot(hdr->frameId, s);
      break;
    }
    case FRAME_MSG_DESTROY:
      if (b) {
        ReleaseBackground();
        delete b;
        *hdr->param = 0;
      }
      break;
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (b && n && n->notifyId == kNotifyUse && n->childCode >= (int32_t)GM_WEAPON_SLOT_CODE0 &&
          n->childCode < (int32_t)(GM_WEAPON_SLOT_CODE0 + GM_WEAPON_SETS)) {
        // The set comes from the child's code, already range-checked above, so UseSet's assertion
        // holds.
        UseSet(b, (uint32_t)n->childCode - GM_WEAPON_SLOT_CODE0);
        return 1;
      }
      break;
    }
    case FRAME_MSG_ARRANGE:
      if (b && data)
        ArrangeBar(b, static_cast<const FrameArrangeRecord*>(data));
      return 1;
    case FRAME_MSG_MEASURE:
      if (b && data) {
        const auto*          m = static_cast<const FrameMeasureRecord*>(data);
        GmWeaponLayout l = GmWeaponBarLayout(m->availWidth > 0 ? m->availWidth : 0,
                                             m->availHeight > 0 ? m->availHeight : 0);
        // Without a stored placement the space offered is the whole view:
        // the slots keep their art's size then, not the screen's.
        if (l.size > kSlotMaxSize)
          l.size = kSlotMaxSize;
        // Measured after the cap, so the size reported matches slots of at most 128.
        GmWeaponBarMeasure(l, &m->size[0], &m->size[1]);
        return 1;
      }
      break;
    case kMsgUseSet:
      // From the view's key commands: a set past the four is refused.
      if (b && data) {
        const uint32_t set = *static_cast<const uint32_t*>(data);
        // Checked here because UseSet asserts on its range, while this value comes from outside
        // the bar.
        if (set < GM_WEAPON_SETS)
          UseSet(b, set);
        else
          LogMsg(2, "WeaponBar: set %u refused", set);
      }
      return 1;
    case kMsgCycle:
      if (b && data) {
        const int32_t from = b->activeSet >= 0 ? b->activeSet : ClientActiveSet();
        UseSet(b, GmWeaponBarCycle(from, *static_cast<const uint32_t*>(data) != 0, ShownMask()));
      }
      return 1;
    case kMsgActiveSet:
      if (b && data) {
        const int32_t set = (int32_t)static_cast<const uint32_t*>(data)[1];
        // The answer to our own request: with set 2 pending, a message {inventory, 2} makes 2 the
        // active set, frees the bar for the next request and tells the slots once more.
        if (b->pendingSet >= 0 && set == b->pendingSet) {
          b->activeSet  = set;
          b->pendingSet = -1;
          TellSlots(hdr->frameId, set);
        } else {
          b->pendingSet = -1;
        }
      }
      return 1;
    case kMsgSetFailed:
      if (b) {
        b->pendingSet = -1;
        // Undoes the early highlight: with set 0 active and set 2 refused, the slots are told 0
        // again.
        TellSlots(hdr->frameId, b->activeSet);
      }
      return 1;
    case PREF_MSG_FLAG: {
      const auto* m = static_cast<const PrefFlagMsg*>(data);
      if (!b || !m || m->id < GM_WEAPON_PREF_FIRST || m->id >= GM_WEAPON_PREF_FIRST + GM_WEAPON_SETS)
        break;
      const uint32_t set   = m->id - GM_WEAPON_PREF_FIRST;
      const FrameId  slot  = FrameGetChild(hdr->frameId, (int32_t)(GM_WEAPON_SLOT_CODE0 + set));
      const bool     shown = PrefGetFlag(m->id) != 0;
      // Acts only when the slot's presence differs from the preference, so a repeated message
      // neither makes a second slot nor destroys a missing one.
      if (shown && !slot)
        CreateSlot(hdr->frameId, set);
      else if (!shown && slot)
        FrameDestroy(slot);
      // The bar's size depends on its slots, so it is measured again, provided it outlived the
      // change.
      if (FrameIsValid(hdr->frameId))
        FrameInvalidateSize(hdr->frameId);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int GmWeaponSlotProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Slot* s = Obj<Slot>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!s, "!obj");
      const auto*    rec = static_cast<const FrameCreateRecord*>(data);
      // A missing record yields a set out of range, which the assertion below then catches.
      const uint32_t set = rec ? (uint32_t)rec->createParam : GM_WEAPON_SETS;
      ASSERT(set < GM_WEAPON_SETS);
      s           = new Slot{{0, 0}, hdr->frameId, (int32_t)set, 1, GM_WEAPON_DIM, {0, 0}, false, ~0u};
      *hdr->param = reinterpret_cast<uintptr_t>(s);
      s->active    = ClientActiveSet() == s->set;
      // Starts at its final value, so a new slot does not fade in.
      s->highlight = s->active ? 1.0f : GM_WEAPON_DIM;
      FrameSetLayer(s->frame, s->active ? 1 : 0);
      FrameSetMouseFlags(s->frame, kSlotMouseDrops, 0);
      FrameSetTipParams(s->frame, 10, 3, FramePoint{0, 0});
      ReadItems(s);
      FrameRegisterMessage(s->frame, kMsgIconReady);
      FrameRegisterMessage(s->frame, kMsgSetItems);
      FrameRegisterMessage(s->frame, FRAME_MSG_KEY_REMAP);
      LookUpKey(s);
      break;
    }
    case FRAME_MSG_DESTROY:
      delete s;
      *hdr->param = 0;
      break;
    case FRAME_MSG_BUILD_CONTENT:
      if (s && data)
        BuildSlot(s, static_cast<const FrameBuildRecord*>(data));
      break;
    case FRAME_MSG_HIT_TEST_CLIENT: {
      const auto* m = static_cast<const FrameHitTestMsg*>(data);
      // Slots overlap, so the frame's rectangle is not enough; the test follows the drawn size,
      // from highlight and scale.
      if (s && m && m->code) {
        *m->code = GmWeaponSlotHit(m->point.x, m->point.y, s->highlight, s->scale) ? 1 : 0;
        return 1;
      }
      break;
    }
    case FRAME_MSG_MOUSE_DOWN: {
      const auto* m = static_cast<const FrameMouseMsg*>(data);
      if (s && m && m->button == 0) {
        uint32_t set = (uint32_t)s->set;
        // The slot changes nothing itself. The bar decides in UseSet and answers with
        // kMsgActiveSet, which sets active.
        FrameNotify(s->frame, kNotifyUse, set, &set);
        return 1;
      }
      break;
    }
    case FRAME_MSG_DRAG_OVER: {
      const auto* m = static_cast<const FrameDragMsg*>(data);
      if (m && m->result && CanEquip(m))
        *reinterpret_cast<uint32_t*>(m->result) = kDropEquip;
      return 1;
    }
    case FRAME_MSG_DROP: {
      const auto* m = static_cast<const FrameDragMsg*>(data);
      if (!s || !CanEquip(m))
        return 1;
      // Item and agent are copied out before the notify below, which can run much other code
      // before they are used.
      uint32_t equip[2] = {*static_cast<const uint32_t*>(m->data), CharCliAgentGetControlled()};
      if (!s->active) {
        const FrameId frame = s->frame;
        uint32_t      set   = (uint32_t)s->set;
        FrameNotify(frame, kNotifyUse, set, &set);
        // The notify can destroy this slot, so frame and object are tested before s is read. If
        // the bar refused the switch, active is still false and the drop is given up; otherwise
        // the equip message follows the switch request, in that order.
        if (!FrameIsValid(frame) || !Obj<Slot>(hdr) || !s->active)
          return 1;
      }
      FrameBroadcastMessage(kMsgEquipItem, equip, nullptr);
      return 1;
    }
    case FRAME_MSG_ARRANGE: {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      if (s && a) {
        // The smaller side counts, so the square content fits a frame that is not square.
        const float edge = a->clientWidth < a->clientHeight ? a->clientWidth : a->clientHeight;
        s->scale         = edge / GM_WEAPON_ICON_UNITS;
      }
      break;
    }
    case FRAME_MSG_TIME_ELAPSED: {
      const auto* e = static_cast<const FrameElapsedRecord*>(data);
      if (!s || !e)
        break;
      s->highlight = GmWeaponHighlightStep(s->highlight, s->active, e->elapsed);
      // An exact comparison, so GmWeaponHighlightStep must land on the target itself; a step that
      // only came near would keep the ticks running.
      if (s->highlight == (s->active ? 1.0f : GM_WEAPON_DIM))
        FrameUnregisterMessage(s->frame, FRAME_MSG_TIME_ELAPSED);
      FrameInvalidate(s->frame);
      break;
    }
    case kMsgActiveSet:
      if (s && data)
        SetActive(s, (int32_t)static_cast<const uint32_t*>(data)[1] == s->set);
      return 1;
    case kMsgSetItems:
      if (s && data && (int32_t)static_cast<const uint32_t*>(data)[1] == s->set)
        ReadItems(s);
      return 1;
    case kMsgIconReady:
      if (s && data) {
        const uint32_t item = *static_cast<const uint32_t*>(data);
        // An empty hand is stored as 0, so item 0 is ruled out first or it would match.
        if (item && (item == s->items[0] || item == s->items[1]))
          FrameInvalidate(s->frame);
      }
      return 1;
    case FRAME_MSG_KEY_REMAP:
      if (s)
        LookUpKey(s);
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
