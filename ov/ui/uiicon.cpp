// Icon caches and icon cells.
#include "ov/ui/uiicon.h"

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/ui/ui.h"

namespace {

// The caller's reference is its own, so it outlives the cache entry when that is evicted or
// forgotten. Null passes through, because an icon that could not be made is cached as null.
HGrTexture NewReference(HGrTexture texture) { return texture ? (HGrTexture)HandleDuplicate(texture) : nullptr; }

class CItemIconCache : public CUiIconCache {
 public:
  CItemIconCache() : CUiIconCache(UI_ICON_ITEM_CAPACITY) {}
  HGrTexture LoadIcon(uint32_t itemId) override {
    // The row is read without a null test, so the id must be one the item client knows;
    // UiIconGetItemTexture checks this before it asks the cache.
    const ItemCliData* data = ItemCliGetData(itemId);
    return LoadUiTexture(data->modelFileId, data->flags, data->packedColor, data->colorByte);
  }
};

// PvP item and unlock rows: their packed word holds the item flags, the
// item row's small value the colour byte.
class CPvpIconCache : public CUiIconCache {
 public:
  CPvpIconCache() : CUiIconCache(UI_ICON_PVP_CAPACITY) {}
  // GetPair leads here with the two halves still apart. Get on this cache would end in the base
  // LoadIcon, which takes the key for a file id.
  HGrTexture LoadIconPair(uint32_t index, uint32_t color) override {
    const ConstItemPvpItem* row = ConstItemPvpGetItem(index);
    return LoadUiTexture(row->item, row->packed | UI_ICON_PVP_ITEM_FLAGS, color, row->small);
  }
};

class CUnlockIconCache : public CUiIconCache {
 public:
  CUnlockIconCache() : CUiIconCache(UI_ICON_UNLOCK_CAPACITY) {}
  HGrTexture LoadIcon(uint32_t index) override {
    const ConstItemPvpUnlock* row = ConstItemPvpGetUnlock(index);
    return LoadUiTexture(row->item, row->packed | UI_ICON_PVP_ITEM_FLAGS, 0, 0);
  }
};

class CSkillIconCache : public CUiIconCache {
 public:
  CSkillIconCache() : CUiIconCache(UI_ICON_SKILL_CAPACITY) {}
  // Both refusals return null, which Load still stores under the skill id. The message is
  // therefore logged once, and again only after the entry has been dropped.
  HGrTexture LoadIcon(uint32_t skill) override {
    if (!ConstSkillFind(skill)) {
      LogMsg(1, "UiIcon: skill %u is beyond the table", skill);
      return nullptr;
    }
    const uint32_t fileId = UiGetSkillIconFileId(skill);
    if (!fileId) {
      LogMsg(1, "UiIcon: skill %u has no icon", skill);
      return nullptr;
    }
    // The base takes a file id, while the entry stays keyed by skill: two skills with the same
    // file hold two entries.
    return CUiIconCache::LoadIcon(fileId);
  }
};

CItemIconCache   s_itemIcons;
CPvpIconCache    s_pvpIcons;
CUnlockIconCache s_unlockIcons;
CSkillIconCache  s_skillIcons;
// Indexed by UI_ICON_CACHE_*, so the order must follow those values.
CUiIconCache* const s_caches[UI_ICON_CACHES] = {&s_itemIcons, &s_pvpIcons, &s_unlockIcons, &s_skillIcons};

HFrameImageList s_overlaysSkills;
uint32_t        s_overlayUsers;  // creation window and game view
HGrTexture      s_specialTexture;

// The overlays, made on first use when no window made them.
HFrameImageList Overlays() {
  // Making the list here counts no user; it then stays until UiIconReleaseAll runs.
  if (!s_overlaysSkills) {
    wchar_t name[3];
    FileIdToName(UI_ICON_OVERLAY_FILE, name);
    // The 256 x 128 art holds four 56-pixel cells a row in two rows, of which the first five are
    // used.
    s_overlaysSkills = FrameImageListCreateFromArt(GR_FORMAT_ARGB_8888, 7, 18, GrDims{UI_ICON_SIZE, UI_ICON_SIZE},
                                                   GrDims{256, 128}, name, UI_ICON_OVERLAYS);
  }
  return s_overlaysSkills;
}

HGrTexture SpecialTexture() {
  if (!s_specialTexture)
    s_specialTexture = UiIconLoadFile(UI_ICON_SPECIAL_FILE, 0);
  return s_specialTexture;
}

// The offset is where the cell starts in the source texture: at 4, its left and top 4 pixels are
// left out. Null leaves the cell without a picture.
void SetCellImage(HFrameImageList list, uint32_t index, HGrTexture texture, float at) {
  if (texture)
    FrameImageListSetImage(list, index, texture, FramePoint{at, at}, 0, 0);
}

void CopyOverlay(HFrameImageList list, uint32_t index, uint32_t overlay, uint32_t copyFlags) {
  FrameImageListCopyImage(list, index, Overlays(), overlay, copyFlags);
}

}  // namespace

// ---------------------------------------------------------------------------
// The module's caches

CUiIconCache* UiIconGetCache(uint32_t cache) {
  ASSERTMSG(cache < UI_ICON_CACHES, "cache < UI_ICON_CACHES");
  return s_caches[cache];
}

HGrTexture UiIconCacheGet(CUiIconCache* cache, uint32_t key) {
  ASSERTMSG(cache, "cache");
  return cache->Get(key);
}

HGrTexture UiIconCacheGetPair(CUiIconCache* cache, uint32_t index, uint32_t value) {
  ASSERTMSG(cache, "cache");
  return cache->GetPair(index, value);
}

HGrTexture UiIconGetItemTexture(uint32_t itemId) {
  ASSERTMSG(itemId, "itemId");
  // Refused before the cache is asked, so an unknown id neither takes an entry nor evicts one.
  if (!ItemCliValidate(itemId)) {
    LogMsg(1, "UiIcon: item %u is unknown", itemId);
    return nullptr;
  }
  return NewReference(s_itemIcons.Get(itemId));
}

HGrTexture UiIconGetPvpItemTexture(uint32_t pvpIndex, uint32_t color) {
  ASSERTMSG(pvpIndex, "pvpIndex");
  // A colour of 17 bits would spill into the index half of the key: index 4 with 0x10000 gives
  // 0x50000, the key of index 5 with colour 0.
  if (pvpIndex >= ITEM_PVP_ITEM_COUNT || color >= UI_ICON_PAIR_VALUES) {
    LogMsg(1, "UiIcon: PvP item %u colour 0x%x refused", pvpIndex, color);
    return nullptr;
  }
  return NewReference(s_pvpIcons.GetPair(pvpIndex, color));
}

HGrTexture UiIconGetUnlockTexture(uint32_t unlockIndex) {
  ASSERTMSG(unlockIndex, "unlockIndex");
  if (unlockIndex >= ITEM_PVP_UNLOCK_COUNT) {
    LogMsg(1, "UiIcon: unlock %u is beyond the table", unlockIndex);
    return nullptr;
  }
  return NewReference(s_unlockIcons.Get(unlockIndex));
}

void UiIconInvalidateItem(uint32_t itemId) {
  // Dropped before the broadcast, so a listener that fetches the icon at once gets a miss and a
  // new load. The message points at this function's parameter, so listeners must copy the id.
  s_itemIcons.Forget(itemId);
  FrameBroadcastMessage(UI_MSG_ITEM_ICON_CHANGED, &itemId, nullptr);
}

void UiIconForgetItem(uint32_t itemId) { s_itemIcons.Forget(itemId); }

// ---------------------------------------------------------------------------
// Icon cells

HFrameImageList UiIconCreateImageList(uint32_t flags) {
  const GrDims    dims = {UI_ICON_SIZE, UI_ICON_SIZE};
  HFrameImageList list;
  if (flags & UI_ICON_LIST_DXT1) {
    list = FrameImageListCreate(GR_FORMAT_DXT1, 7, 18, dims);
    FrameImageListAddLayer(list, GR_FORMAT_ARGB_8888, 7, 18);
  } else {
    list = FrameImageListCreate(GR_FORMAT_DXTL, 0, 0x100000, dims);
    FrameImageListAddLayer(list, GR_FORMAT_ARGB_8888, 7, 0);
  }
  FrameImageListSetMaterialFlags(list, 2, 0);
  return list;
}

void UiIconSetSkillImage(HFrameImageList list, uint32_t index, uint32_t skill, uint32_t flags) {
  // The special picture wins over any skill id, which is then not even looked up.
  if (flags & UI_ICON_CELL_SPECIAL) {
    SetCellImage(list, index, SpecialTexture(), 0);
    CopyOverlay(list, index, UI_ICON_OVERLAY_FRAME, 2);
  } else if (skill) {
    // Looked up before the cache is asked, so an id beyond the table takes no entry. Its cell
    // still gets the frame.
    const ConstSkill* row = ConstSkillFind(skill);
    if (row)
      SetCellImage(list, index, s_skillIcons.Get(skill), 4);
    else
      LogMsg(1, "UiIcon: skill %u is beyond the table", skill);
    CopyOverlay(list, index, UI_ICON_OVERLAY_FRAME, 2);
    if (row && (row->flags & SKILLFLAG_ELITE))
      CopyOverlay(list, index, UI_ICON_OVERLAY_ELITE, 3);
  } else {
    CopyOverlay(list, index, UI_ICON_OVERLAY_EMPTY, 2);
  }
  // Mark B goes first, so mark A lies on top where both are set.
  if (flags & UI_ICON_CELL_MARK_B)
    CopyOverlay(list, index, UI_ICON_OVERLAY_MARK_B, 3);
  if (flags & UI_ICON_CELL_MARK_A)
    CopyOverlay(list, index, UI_ICON_OVERLAY_MARK_A, 3);
  if (flags & UI_ICON_CELL_DIMMED) {
    // Must come last: it takes the cell as composed so far, overlays included, and puts the
    // recoloured copy back as the picture. The list needs the texture only for that call, so it is
    // released here.
    HGrTexture composed = FrameImageListCreateImageTexture(list, index, nullptr, nullptr);
    GrTextureAdjustColor(composed, 0, 1, 0, 0.25f, 1);
    SetCellImage(list, index, composed, 0);
    HandleRelease(composed);
  }
}

void UiIconSetFileImage(HFrameImageList list, uint32_t index, const wchar_t* fileName) {
  ASSERTMSG(fileName && fileName[0], "filename && filename[0]");
  HGrTexture texture = GrTextureLoad(fileName, UI_ICON_TEXTURE_FLAGS);
  // A failed load leaves just the frame. The texture is not cached: each call loads the file
  // again.
  SetCellImage(list, index, texture, 0);
  HandleRelease(texture);
  CopyOverlay(list, index, UI_ICON_OVERLAY_FRAME, 2);
}

HFrameImageList UiIconCreateSkillOverlays() {
  ++s_overlayUsers;
  return Overlays();
}

void UiIconShutdown() {
  // With two users the first call only counts down to one; the second finds one and releases
  // everything.
  if (s_overlayUsers > 1) {
    --s_overlayUsers;
    return;
  }
  UiIconReleaseAll();
}

void UiIconReleaseAll() {
  // The count and both pointers are reset, so a second call releases nothing twice and a later
  // window makes the overlays anew.
  s_overlayUsers = 0;
  HandleRelease(s_overlaysSkills);
  s_overlaysSkills = nullptr;
  HandleRelease(s_specialTexture);
  s_specialTexture = nullptr;
  for (CUiIconCache* cache : s_caches)
    cache->Clear();
}
