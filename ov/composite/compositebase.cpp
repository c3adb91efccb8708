// Composites: equipment slots, linked models, costume overrides, plain and
// monster composites and their handle calls.
#include "ov/composite/compositebase.h"

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "ov/char/charcli.h"
#include "ov/composite/composite.h"
#include "ov/composite/compositemodel.h"
#include "ov/composite/compositetex.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"

namespace {

// Tracks which item sits in each equipment slot of a composite and hangs the matching models on
// its main model. Slot changes only store data, mark link points in m_linkInvalid and queue the
// composite; Rebuild later replaces the models at the marked points. A costume or headpiece
// overrides the file and colours of other slots, so a change there runs SetSlotItem again for the
// slots it covers. The functions at the end resolve a handle to its object and forward to it, or
// build the main model and wrap the new object in a handle.
constexpr uint32_t kTag                 = HandleKey("comp");
constexpr uint32_t kLinkKeys[]          = {0x0932B878u, 0x5F19EA9Bu, 0x00009A20u, 0x002AE38Fu};
constexpr uint32_t kOverrideFlags       = 0x20000006u;  // composite item, dye form
constexpr uint32_t kClassHasComposites  = 0x4;
constexpr uint32_t kMaxCompositeIds     = 8;
constexpr uint32_t kArmorBlitId         = 1;
static_assert(sizeof(kLinkKeys) / sizeof(kLinkKeys[0]) == COMPOSITE_LINK_POINTS);

// Costume bodies replace slots 2, 3, 5 and 6 by these parts of their set.
int BodyPart(uint32_t slot) {
  // Part 0 is valid, so callers test for >= 0; -1 means that a costume body does not cover the
  // slot.
  switch (slot) {
    case 2: return 3;
    case 3: return 1;
    case 5: return 0;
    case 6: return 2;
    default: return -1;
  }
}

bool Exists(uint32_t fileId) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  return FileExistsName(nullptr, name);
}

// The tag must be the one CompositeGet passes to HandleGet.
HandleRec* NewHandle(CIComposite* c) { return HandleCreate(c, "HComposite", kTag); }

}  // namespace

uint32_t CompositeLinkKey(uint32_t point) {
  ASSERTMSG(point < COMPOSITE_LINK_POINTS, "link < (sizeof(s_actionPoint) / sizeof((s_actionPoint)[0]))");
  // The index matches the bit positions of SlotLinks: bit 0x1 is point 0, bit 0x8 is point 3.
  return kLinkKeys[point];
}

CIComposite* CompositeGet(HandleRec* composite) {
  ASSERTMSG(composite, "composite");
  return HandleGet<CIComposite>(composite, kTag);
}

CIComposite::CIComposite() {
  // Slot 0 is a real slot, so an empty point needs its own marker.
  for (uint8_t& s : m_linkSlot)
    s = COMPOSITE_LINK_NONE;
  CompositeListLink(this);
}

CIComposite::~CIComposite() {
  for (HModel& link : m_linkModels) {
    HandleRelease(link);
    link = nullptr;
  }
  HandleRelease(m_model);
  CompositeListUnlink(this);
  // Tested after the unlink, so that this composite no longer counts: the last one to go clears
  // the texture cache.
  if (!CompositeListFirst())
    CompositeTextureCacheClear();
}

void CIComposite::MarkDirty() { CompositeListQueue(this); }

uint32_t CIComposite::SlotLinks(uint32_t slot) const {
  ASSERTMSG(m_slotItemData[slot].fileId, "GetSlotItemData(slot).fileId");
  // The item type picks the points as a bit mask. Type 32 gives 0x3 and occupies points 0 and 1
  // together; a type not listed links nothing. Callers must rule out a zero file id first.
  switch (m_slotItemData[slot].type) {
    case 5: case 12: case 15: case 35: return 0x1;
    case 1: case 2: case 6: case 22: case 26: case 27: case 28: case 36: case 42: return 0x2;
    case 16: return 0x4;
    case 24: return 0x8;
    case 32: return 0x3;
    default: return 0;
  }
}

uint32_t CIComposite::GetItemClassFlags(uint32_t slot) {
  ASSERTMSG(slot < ITEM_EQUIP_SLOTS, "equipSlot < ITEM_EQUIP_SLOTS");
  if (!m_slotItemId[slot] || !m_slotItemData[slot].fileId)
    return 0;
  const uint32_t links = SlotLinks(slot);
  if (!links)
    return 0;
  // The lowest point stands for the item: a mask of 0x3 answers from point 0, a mask of 0x4 from
  // point 2.
  const uint32_t point = links & 1 ? 0 : links & 2 ? 1 : links & 4 ? 2 : 3;
  return m_linkModels[point] ? ModelGetFlags(m_linkModels[point]) : 0;
}

void CIComposite::SetLink(uint32_t link, uint32_t slot) {
  ASSERTMSG(link < COMPOSITE_LINK_POINTS, "link < (sizeof(s_actionPoint) / sizeof((s_actionPoint)[0]))");
  m_linkSlot[link] = static_cast<uint8_t>(slot);
  // The model now at the point stays linked until LinkOne handles this bit.
  m_linkInvalid |= 1u << link;
  MarkDirty();
}

void CIComposite::ApplySlot(uint32_t slot) {
  if (!m_slotItemData[slot].fileId)
    return;  // no model to link (logged where the data came in)
  const uint32_t links = SlotLinks(slot);
  for (uint32_t i = 0; i < COMPOSITE_LINK_POINTS; ++i)
    if (links & (1u << i))
      SetLink(i, slot);
}

void CIComposite::RefreshSlot(uint32_t slot) {
  // Goes by the current owner of each point, not by the item type, so a point that another slot
  // has taken over is left alone.
  for (uint32_t i = 0; i < COMPOSITE_LINK_POINTS; ++i)
    if (m_linkSlot[i] == slot)
      m_linkInvalid |= 1u << i;
  MarkDirty();
}

void CIComposite::RemoveItem(uint32_t slot) {
  if (!m_slotItemData[slot].fileId)
    return;
  // The points come from the stored type, so this must run before the slot's data is cleared or
  // overwritten.
  const uint32_t links = SlotLinks(slot);
  for (uint32_t i = 0; i < COMPOSITE_LINK_POINTS; ++i)
    if (links & (1u << i))
      SetLink(i, COMPOSITE_LINK_NONE);
}

bool CIComposite::Rebuild() {
  RebuildLinks();
  return true;
}

bool     CIComposite::AcceptLinkModel(HModel) { return true; }
// SetSlotItem works out costume overrides only for an answer of 1 to 10.
uint32_t CIComposite::GetProfession() { return COMPOSITE_NO_PROFESSION; }

HModel CIComposite::GetLinkModel(uint32_t slot) {
  ASSERTMSG(slot < ITEM_EQUIP_SLOTS, "equipSlot < ITEM_EQUIP_SLOTS");
  if (!m_slotItemId[slot] || !m_slotItemData[slot].fileId)
    return nullptr;
  const uint32_t links = SlotLinks(slot);
  if (!links)
    return nullptr;
  const uint32_t point = links & 1 ? 0 : links & 2 ? 1 : links & 4 ? 2 : 3;
  // The caller gets a handle of its own. Between a slot change and the rebuild this is still the
  // previous model, or null if there was none.
  return m_linkModels[point] ? HandleDuplicate(m_linkModels[point]) : nullptr;
}

void CIComposite::ReadItem(uint32_t slot, uint32_t itemId, CompositeSlotData* data) const {
  *data = {};
  if (!itemId)
    return;
  const ItemCliData* item = ItemCliGetData(itemId);
  data->fileId    = item->modelFileId;
  data->type      = item->type;
  data->colorByte = item->colorByte;
  data->color     = item->packedColor;
  data->word      = item->value;
  data->flags     = item->flags;
  if (!data->fileId)
    LogMsg(2, "Composite: item %u in slot %u has no model file", itemId, slot);
}

// The costume's file id and colours on a slot it overrides.
void CIComposite::ApplyOverride(uint32_t slot, CompositeSlotData* data) const {
  data->fileId = m_slotOverride[slot];
  data->flags |= kOverrideFlags;
  // Colours are read from the stored costume or headpiece data, so that slot has to be filled
  // before the slots it covers are redone. Other slots keep the colours of their own item.
  const CompositeSlotData* from = nullptr;
  if (slot == 4)
    from = &m_slotItemData[COMPOSITE_SLOT_HEADPIECE];
  else if (BodyPart(slot) >= 0)
    from = &m_slotItemData[COMPOSITE_SLOT_COSTUME];
  if (from) {
    data->color     = from->color;
    data->colorByte = from->colorByte;
  }
}

// Works in three steps: find the slot's override, store or clear the item and its links, then redo
// the slots that depend on a costume or headpiece.
void CIComposite::SetSlotItem(uint32_t slot, uint32_t itemId, uint32_t color) {
  ASSERTMSG(slot < ITEM_EQUIP_SLOTS, "slot < arrsize(m_slotItemId)");
  bool           costume    = false;
  const uint32_t profession = GetProfession();
  if (profession >= 1 && profession <= 10) {
    const uint32_t p = profession - 1;
    uint32_t       c = 0;
    if (BodyPart(slot) >= 0) {
      if (m_slotItemId[COMPOSITE_SLOT_COSTUME])
        if (uint32_t set = ConstCostumeFindBodySet(m_slotItemData[COMPOSITE_SLOT_COSTUME].fileId, 0))
          c = ConstCostumeGetBody(set, (uint32_t)BodyPart(slot), p);
    } else if (slot == 4) {
      if (m_slotItemId[COMPOSITE_SLOT_HEADPIECE])
        if (uint32_t set = ConstCostumeFindHatSet(m_slotItemData[COMPOSITE_SLOT_HEADPIECE].fileId, 0))
          c = ConstCostumeGetHat(set, p);
    } else if (slot == COMPOSITE_SLOT_COSTUME || slot == COMPOSITE_SLOT_HEADPIECE) {
      c = itemId ? ItemCliGetData(itemId)->modelFileId : 0;
    }
    const bool changed   = c != m_slotOverride[slot];
    m_slotOverride[slot] = c;
    // Also true when an override has just ended. Taking off a costume leaves slot 5 with the same
    // item id, and only this flag gets it past the unchanged-item shortcut below, so that its own
    // model returns.
    costume              = c || changed;
  }

  if (!itemId && !m_slotOverride[slot]) {
    if (!m_slotItemId[slot] && !costume)
      return;
    RemoveItem(slot);
    m_slotItemData[slot] = {};
    m_slotItemId[slot]   = 0;
  } else {
    CompositeSlotData data;
    ReadItem(slot, itemId, &data);
    if (m_slotOverride[slot]) {
      ApplyOverride(slot, &data);
      // A colour passed for a covered slot is ignored here, since the costume decides it.
      if ((slot == COMPOSITE_SLOT_COSTUME || slot == COMPOSITE_SLOT_HEADPIECE) && color)
        data.color = static_cast<uint16_t>(color);
    } else if (color) {
      // Colour 0 means no dye and leaves the item's own colour in place.
      data.color = static_cast<uint16_t>(color);
      data.flags |= COMPOSITE_ITEM_DYED;
    }
    bool done = false;
    if (m_slotItemId[slot] == itemId) {
      const CompositeSlotData& old = m_slotItemData[slot];
      if (!costume) {
        // The same item with another dye keeps its link points and only has their models rebuilt;
        // with the same dye nothing happens.
        if ((old.flags & COMPOSITE_ITEM_DYED) != (data.flags & COMPOSITE_ITEM_DYED) || old.color != data.color) {
          m_slotItemData[slot] = data;
          RefreshSlot(slot);
        }
        done = true;
      }
    }
    if (done)
      return;
    if (m_slotItemId[slot])
      RemoveItem(slot);
    m_slotItemId[slot]   = itemId;
    m_slotItemData[slot] = data;
    // SlotLinks reads the stored data, so the new item must be in place before its points are
    // claimed.
    ApplySlot(slot);
  }

  if (!costume)
    return;
  const bool refreshHat = slot == COMPOSITE_SLOT_HEADPIECE ||
                          (slot == COMPOSITE_SLOT_COSTUME && MissionCliGetNamedValue(L"CostumeRefreshFix", 1));
  if (slot == COMPOSITE_SLOT_COSTUME)
    for (uint32_t s : {5u, 3u, 6u, 2u})
      SetSlotItem(s, m_slotItemId[s], 0);
  if (refreshHat)
    SetSlotItem(4, m_slotItemId[4], 0);
}

void CIComposite::ItemChanged(uint32_t itemId) {
  for (uint32_t slot = 0; slot < ITEM_EQUIP_SLOTS; ++slot) {
    // The loop does not stop at a match, as the same id may sit in more than one slot. Id 0
    // matches nothing, or it would hit the empty slots.
    if (!itemId || m_slotItemId[slot] != itemId)
      continue;
    CompositeSlotData data;
    ReadItem(slot, itemId, &data);
    if (m_slotOverride[slot])
      ApplyOverride(slot, &data);
    m_slotItemData[slot] = data;
    // A costume's colours go on to the slots it overrides.
    auto propagate = [&](uint32_t to) {
      // Slots without an override show their own item and keep its colours.
      if (m_slotOverride[to]) {
        m_slotItemData[to].color     = data.color;
        m_slotItemData[to].colorByte = data.colorByte;
        RefreshSlot(to);
      }
    };
    if (slot == COMPOSITE_SLOT_HEADPIECE)
      propagate(4);
    else if (slot == COMPOSITE_SLOT_COSTUME)
      for (uint32_t s : {5u, 3u, 6u, 2u})
        propagate(s);
    RefreshSlot(slot);
  }
}

void CIComposite::BuildFromAgent(uint32_t agentId) {
  ASSERTMSG(agentId, "agentId");
  if (!m_model)
    return;
  const CharCliClassRecord* rec = CharCliGetClassRecord(agentId);
  if (!rec || !(rec->flags & kClassHasComposites))
    return;
  uint32_t ids[kMaxCompositeIds];
  uint32_t count = 0, index = 0, id = 0;
  while (CharCliCharacterEnumCompositeData(agentId, &index, &id)) {
    // The check precedes the store, so at most seven ids are kept; an eighth is logged and ends
    // the loop.
    if (count == kMaxCompositeIds - 1) {
      LogMsg(1, "CharCliCharacterEnumCompositeData() returned more than %u composite ids and the model geometry was truncated.",
             count);
      break;
    }
    ids[count++] = id;
  }
  if (count)
    ModelBuildCombinedById(m_model, count, ids, nullptr);
}

void CIComposite::LinkOne(uint32_t i) {
  if (m_linkModels[i]) {
    // The old model is unlinked while its handle is still open. The pointer is then cleared, so
    // each early return below leaves the point empty.
    if (m_model)
      ModelUnlink(m_model, kLinkKeys[i], m_linkModels[i]);
    HandleClose(m_linkModels[i]);
    m_linkModels[i] = nullptr;
  }
  const uint32_t slot = m_linkSlot[i];
  if (slot == COMPOSITE_LINK_NONE || !m_model)
    return;
  const CompositeSlotData& data = m_slotItemData[slot];
  if (!data.fileId || !Exists(data.fileId))
    return;
  wchar_t name[3];
  FileIdToName(data.fileId, name);
  HModel model = ModelCreate(name, GrPoint3{0, 0, 0}, MODEL_CREATE_NO_IMPOSTOR, nullptr);
  if (!model) {
    LogMsg(2, "Composite: linked model %u could not be created", data.fileId);
    return;
  }
  if (!AcceptLinkModel(model)) {
    HandleClose(model);
    return;
  }
  float scale = ModelGetSkeletonScale(m_model);
  if (scale == 1.0f) {
    float top = 0, bottom = 0;
    ModelGetBoundCylinder(m_model, 0, nullptr, &top, &bottom);
    const float h = (top - bottom) * ModelGetScale(m_model);
    // Heights from 48 to 96 keep scale 1. Outside that range the clamp decides: 40 / 72 is 0.56
    // and becomes 0.8, 100 / 72 is 1.39 and becomes 1.2.
    if (h < 48.0f || h > 96.0f) {
      scale = h / 72.0f;
      scale = scale < 0.8f ? 0.8f : scale > 1.2f ? 1.2f : scale;
    }
  }
  ModelSetScale(model, scale);
  ModelLink(m_model, kLinkKeys[i], model, 0);
  // The composite keeps this handle until the point is rebuilt or the composite is destroyed.
  m_linkModels[i] = model;
  if (ConstItemColorIsIdentity(data.color, data.flags))
    return;
  HGrTexture armor = ModelGetBlitTexture(model, kArmorBlitId);
  if (!armor) {
    LogMsg(2, "Linked item specifies a custom color but uses a model file %xthat does not define an armor texture.",
           data.fileId);
    return;
  }
  ConstColorShift shift;
  ConstItemColorGetShift(data.color, data.flags, data.colorByte, &shift);
  GrTextureAdjustColor(armor, shift.brightness, shift.contrast, shift.hue, shift.saturation, shift.lightness);
  HandleClose(armor);
}

void CIComposite::RebuildLinks() {
  for (uint32_t i = 0; i < COMPOSITE_LINK_POINTS; ++i)
    if (m_linkInvalid & (1u << i)) {
      LinkOne(i);
      // Cleared even when LinkOne produced no model, so a failed link is not tried again until its
      // slot changes or is refreshed.
      m_linkInvalid &= ~(1u << i);
    }
  ASSERTMSG(!m_linkInvalid, "!m_linkInvalid");
}

// ---- handle calls

HComposite CompositeCreate(uint32_t modelFileId, uint32_t geometryFileId, const GrPoint3& position, HModel* model,
                           float* scale) {
  CIComposite* c = new CIComposite;
  c->m_model     = CompositeBuildPlainModel(modelFileId, geometryFileId, position);
  // The caller's handle is a duplicate beside the composite's own. Without a model the composite
  // is still created and the caller's pointer is set to null.
  if (model)
    *model = c->m_model ? HandleDuplicate(c->m_model) : nullptr;
  if (scale)
    *scale = 1.0f;
  return NewHandle(c);
}

HComposite CompositeCreateMonster(uint32_t agentId, uint32_t classId, const GrPoint3& position, HModel* model,
                                  float* scale) {
  CIComposite* c       = new CIComposite;
  c->m_model           = CompositeBuildMonsterModel(agentId, classId, position);
  const uint32_t value = CharCliGetAgentClassValue(agentId);
  const float    s     = CompositeMonsterScale(value);
  // A top byte of 0 or 100 leaves the model's scale untouched; 0x50000000, with 80 there, applies
  // it. The caller receives s in either case.
  if (c->m_model && (value >> 24) != 100 && (value >> 24))
    ModelSetScale(c->m_model, s);
  if (model)
    *model = c->m_model ? HandleDuplicate(c->m_model) : nullptr;
  if (scale)
    *scale = s;
  return NewHandle(c);
}

HModel CompositeGetModel(HandleRec* composite) {
  CIComposite* c = CompositeGet(composite);
  return c->m_model ? HandleDuplicate(c->m_model) : nullptr;
}

uint32_t CompositeGetSlotItem(HandleRec* composite, uint32_t slot) {
  ASSERTMSG(slot < ITEM_EQUIP_SLOTS, "equipSlot < ITEM_EQUIP_SLOTS");
  // This is the item put in the slot, even while a costume's model covers it.
  return CompositeGet(composite)->m_slotItemId[slot];
}

HModel CompositeGetLinkModel(HandleRec* composite, uint32_t slot) {
  return CompositeGet(composite)->GetLinkModel(slot);
}

uint32_t CompositeGetItemClassFlags(HandleRec* composite, uint32_t slot) {
  return CompositeGet(composite)->GetItemClassFlags(slot);
}

void CompositeSetSlotItem(HandleRec* composite, uint32_t slot, uint32_t itemId, uint32_t color) {
  ASSERTMSG(slot < ITEM_EQUIP_SLOTS, "equipSlot < ITEM_EQUIP_SLOTS");
  CompositeGet(composite)->SetSlotItem(slot, itemId, color);
}

void CompositeBuildFromAgent(HandleRec* composite, uint32_t agentId) {
  CompositeGet(composite)->BuildFromAgent(agentId);
}
