#pragma once
// The object behind every composite handle: the composite's model, the nine
// equipment slots with a copy of each item's data, the models linked at
// four attachment points, and costume overrides. Changes record what must be
// redone and queue the composite; the rebuild pass does the work.

#include <cstdint>

#include "base/rtl/handle.h"
#include "engine/model/model.h"
#include "ov/item/itemcli.h"

enum : uint32_t {
  COMPOSITE_LINK_POINTS    = 4,
  COMPOSITE_LINK_NONE      = ITEM_EQUIP_SLOTS,  // a link point without slot
  COMPOSITE_SLOT_COSTUME   = 7,
  COMPOSITE_SLOT_HEADPIECE = 8,
  COMPOSITE_ITEM_DYED      = 0x20000000,
  COMPOSITE_NO_PROFESSION  = 11,
};

// A slot's copy of its item's data.
struct CompositeSlotData {
  uint32_t fileId;  // a composite id for composite items
  uint8_t  type;
  uint8_t  colorByte;
  uint16_t color;
  uint32_t word;
  uint32_t flags;
};

class CICompositePlayer;

class CIComposite : public CHandleObject {
 public:
  CIComposite();
  ~CIComposite() override;

  // The player composite, or null for plain and monster composites.
  virtual CICompositePlayer* GetPlayer() { return nullptr; }

  // The class flags of the slot's linked model (0 without one).
  virtual uint32_t GetItemClassFlags(uint32_t slot);
  virtual void     ApplySlot(uint32_t slot);
  virtual void     RefreshSlot(uint32_t slot);
  virtual void     RemoveItem(uint32_t slot);
  // True when done; false keeps the composite queued for the next pass.
  virtual bool     Rebuild();
  virtual bool     AcceptLinkModel(HModel model);
  // 1..10, or 11 for none (no costume rules).
  virtual uint32_t GetProfession();
  // Re-reads the item's data into every slot holding it.
  virtual void     ItemChanged(uint32_t itemId);

  void   SetSlotItem(uint32_t slot, uint32_t itemId, uint32_t color);
  void   SetLink(uint32_t link, uint32_t slot);
  // A new handle to the slot's linked model, or none.
  HModel GetLinkModel(uint32_t slot);
  void   BuildFromAgent(uint32_t agentId);
  void   MarkDirty();

  HModel            m_model = nullptr;
  uint32_t          m_linkInvalid = 0;
  HModel            m_linkModels[COMPOSITE_LINK_POINTS] = {};
  uint8_t           m_linkSlot[COMPOSITE_LINK_POINTS];
  CompositeSlotData m_slotItemData[ITEM_EQUIP_SLOTS] = {};
  uint32_t          m_slotItemId[ITEM_EQUIP_SLOTS]   = {};
  uint32_t          m_slotOverride[ITEM_EQUIP_SLOTS] = {};
  // The all-composites and pending-rebuild lists.
  CIComposite* m_allPrev     = nullptr;
  CIComposite* m_allNext     = nullptr;
  CIComposite* m_pendingPrev = nullptr;
  CIComposite* m_pendingNext = nullptr;
  bool         m_pending     = false;

 protected:
  void RebuildLinks();

 private:
  // The link points of the slot's item type: a mask of points (0 none).
  uint32_t SlotLinks(uint32_t slot) const;
  void     ReadItem(uint32_t slot, uint32_t itemId, CompositeSlotData* data) const;
  void     ApplyOverride(uint32_t slot, CompositeSlotData* data) const;
  void     LinkOne(uint32_t point);
};

// The lists (compositelist.cpp).
void         CompositeListLink(CIComposite* composite);
void         CompositeListUnlink(CIComposite* composite);
void         CompositeListQueue(CIComposite* composite);
CIComposite* CompositeListFirst();
uint32_t     CompositeListPendingCount();

// The composite of a handle (either kind); fatal for none.
CIComposite* CompositeGet(HandleRec* composite);
// The attachment keys of the link points.
uint32_t     CompositeLinkKey(uint32_t point);
