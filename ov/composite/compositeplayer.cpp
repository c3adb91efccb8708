// Player composites: assets, base parts, composite items, appearance and
// visibility changes, emblems and the rebuild that paints and combines them;
// the controlled player and the player composites' handle calls.
#include "ov/composite/compositeplayer.h"

#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "ov/char/chardata.h"
#include "ov/composite/compositeassets.h"
#include "ov/composite/compositedata.h"
#include "ov/composite/compositetex.h"
#include "ov/const/const.h"

namespace {

// Builds a character out of component parts, lets items, emblems and appearance changes replace or
// tint them, and merges the result into one model. Base parts and items sit in two arrays indexed
// by component. The setters change these and mark component bits in the geometry and texture dirty
// masks, then call MarkDirty to queue the composite. Rebuild later reads those masks, paints and
// combines what is visible, clears them, and returns false while part textures are still pending
// so that the composite stays queued. The free functions resolve a handle to the player object,
// and some of them take the controlled player when the handle is null.
constexpr uint32_t kTag          = HandleKey("comp");
constexpr uint32_t kAllBits      = 0xFFFF;
constexpr uint32_t kPaintedTogether = 0x7;  // components 0..2 share their textures
constexpr uint32_t kEmblemType   = 9;
constexpr uint32_t kEmblem       = 7;
// Appearance slots (the others are the character tables' aspects).
constexpr uint32_t kSlotProfession = 3, kSlotRace = 4, kSlotHeight = 5, kSlotSex = 6;
// Base parts 3..6 take the first part of these types.
constexpr uint32_t kBodyTypes[4] = {3, 5, 6, 4};

// Holds its own handle reference, taken and released in CompositeSetControlledPlayer; null while
// there is none.
HandleRec* s_controlledPlayer;

uint32_t Slot(uint32_t slot, uint32_t word) { return CharDataAppearanceUnpack(slot, word); }
// Reads the height slot as a signed four-bit number: 0 to 7 stay as they are and 8 to 15 become -8
// to -1, so 15 gives -1.
int32_t  Height(uint32_t word) {
  const int32_t v = (int32_t)Slot(kSlotHeight, word);
  return v >= 8 ? v - 16 : v;
}

// The component of a composite item's type; COMPOSITE_COMPONENTS for none.
uint32_t ComponentOfItem(uint32_t compositeId) {
  // The type is checked before it indexes the component table. Callers test the result against
  // COMPOSITE_COMPONENTS before they shift by it or index with it.
  const uint32_t type = CompositeGetType(compositeId);
  return type < COMPOSITE_TYPES ? ConstCompositeGetComponent(type) : (uint32_t)COMPOSITE_COMPONENTS;
}

// Uses the handle as given, with no fallback to the controlled player; that fallback is in
// CompositeGetPlayerOrControlled.
CICompositePlayer* Player(HandleRec* composite, const char* call) {
  CICompositePlayer* p = CompositeGet(composite)->GetPlayer();
  if (!p)
    LogMsg(2, "%s: not a player composite", call);
  return p;
}

}  // namespace

// ---- the player model

HModel CompositeCreatePlayerModel(uint32_t skeletonFileId, uint32_t resolution, const GrPoint3& position,
                                  uint32_t modelFlags) {
  // Indexed by blit id, with the cube map at index 4. Entries that are not created stay null, as
  // the emblem and skin ones do for an armour-only model.
  HGrTexture blits[MODEL_NUM_TEX_BLITIDS] = {};
  blits[COMPOSITE_BLIT_ARMOR] = CompositeCreateBlitTexture(COMPOSITE_BLIT_ARMOR, resolution, 0);
  if (!(modelFlags & COMPOSITE_MODEL_ARMOR_ONLY)) {
    blits[COMPOSITE_BLIT_EMBLEM] = CompositeCreateBlitTexture(COMPOSITE_BLIT_EMBLEM, resolution, 0);
    blits[COMPOSITE_BLIT_SKIN]   = CompositeCreateBlitTexture(COMPOSITE_BLIT_SKIN, resolution, 0);
  }
  // The map's own cube map is preferred; the fixed environment file is loaded only when the map
  // gives none.
  HGrTextureCube cube = MapGetCubeMap(1);
  if (!cube) {
    wchar_t cubeName[3];
    FileIdToName(COMPOSITE_ENV_CUBE_FILE, cubeName);
    cube = GrTextureCubeLoad(cubeName, 0);
  }
  blits[4] = cube;
  wchar_t name[3];
  FileIdToName(skeletonFileId, name);
  HModel model = ModelCreateComposite(name, position, modelFlags, blits);
  // These are this function's own references. They are released before the model is tested, so a
  // failed creation does not keep them either.
  for (HGrTexture& t : blits)
    HandleRelease(t);
  if (!model)
    LogMsg(2, "Composite: no model of skeleton %u", skeletonFileId);
  return model;
}

// ---- the player composite

CICompositePlayer::CICompositePlayer(uint32_t createFlags, uint32_t resolution, uint32_t appearance,
                                     const GrPoint3& position, float* scale)
    : m_appearance(appearance), m_createFlags(createFlags), m_resolution(resolution) {
  ASSERTMSG(resolution < COMPOSITE_RESOLUTIONS, "resolution < arrsize(s_scaleR)");
  // Done before the early returns below, so that GetItemClassFlags finds no class for any
  // component even when no model was made.
  memset(m_componentClassIndex, COMPOSITE_CLASS_NONE, sizeof(m_componentClassIndex));
  // Preset so that a caller still gets a usable scale when the assets or the model are missing.
  if (scale)
    *scale = 1.0f;
  // Passed by address, because CompositeFindAssets may put a substitute in their place.
  // m_appearance keeps the requested word, so its slots can differ from m_race, m_sex and
  // m_profession: a request for race 3 can end with m_race 0.
  uint32_t race = Slot(kSlotRace, appearance), sex = Slot(kSlotSex, appearance);
  uint32_t profession = Slot(kSlotProfession, appearance);
  const bool found    = CompositeFindAssets(createFlags, &race, &sex, &profession);
  // Brought into range even when nothing was found, because later calls still use these members to
  // pick lists and colours.
  m_race              = race < COMPOSITE_RACES ? race : 0;
  m_sex               = sex & 1;
  m_profession        = profession < COMPOSITE_PROFESSIONS ? profession : 0;
  if (!found) {
    LogMsg(2, "Composite: no player model for appearance 0x%08x", appearance);
    return;
  }
  uint32_t        count = 0;
  // The lists here and in the loop below are read at entry 0 without looking at count, so this
  // point may be reached only after the asset search has succeeded.
  const uint16_t* skel  = CompositeDataGetList(createFlags & COMPOSITE_CREATE_ALT_SKELETON ? 2 : 1, m_race,
                                               m_profession, &count);
  // File slot 5 holds the skeleton for sex 1, slot 0 the one for sex 0.
  const uint32_t skelFile = CompositeDataFindRecord(skel[0])->file[m_sex ? 5 : 0];
  // Neither flag value contains the COMPOSITE_MODEL_ARMOR_ONLY bit, so a player model gets its
  // skin and emblem textures as well as the armour one.
  m_model = CompositeCreatePlayerModel(skelFile, resolution, position,
                                       createFlags & COMPOSITE_CREATE_MODEL_FLAGS ? 0x110 : 0x100);
  if (!m_model)
    return;
  const float s = CompositeHeightScale(m_profession, m_sex, Height(appearance));
  ModelSetScale(m_model, s);
  if (scale)
    *scale = s;
  // Face and hair come first, then the body parts, and the skin colour last: the skin pass tints
  // only components that already have an id, so running it before the loop would leave the body
  // untinted.
  SetBaseParts(true, true, false);
  for (uint32_t i = 0; i < 4; ++i) {
    const uint16_t* ids = CompositeDataGetList(kBodyTypes[i], m_race, m_profession, &count);
    SetBase(3 + i, ids[0]);
  }
  SetBaseParts(false, false, true);
  MarkDirty();
}

CICompositePlayer::~CICompositePlayer() {
  // The canvas textures are kept from one rebuild to the next, so they are released here and not
  // in Rebuild.
  for (HGrTexture& t : m_canvas)
    HandleRelease(t);
  for (CompositeComponent& c : m_componentItem)
    c.Clear();
  for (CompositeComponent& c : m_componentBase)
    c.Clear();
}

// Uses the race, sex and profession actually in use, not those in the appearance word, so a
// substituted character gets colours that belong to its parts.
bool CICompositePlayer::HairColour(ConstColorEntry* colour) const {
  return CompositeChooseHairColour(m_appearance, m_race, m_sex, m_profession, colour);
}

bool CICompositePlayer::SkinColour(ConstColorEntry* colour) const {
  return CompositeChooseSkinColour(m_appearance, m_race, m_sex, m_profession, colour);
}

// Id 0 empties the component. A part whose texture has not arrived sets its bit in m_pendingMask,
// which Rebuild resolves later. The dirty masks are left to the caller.
void CICompositePlayer::SetBase(uint32_t component, uint32_t compositeId) {
  CompositeComponent& c = m_componentBase[component];
  if (!compositeId) {
    c.Clear();
    return;
  }
  bool pending = false;
  c.Set(compositeId, m_sex, m_resolution, &pending);
  if (pending)
    m_pendingMask |= 1u << component;
}

// The face (with the hair and skin colours), the hair style (with the hair
// colour), or only the skin colour of the face and body parts.
void CICompositePlayer::SetBaseParts(bool face, bool hair, bool skinOnly) {
  ConstColorEntry hairColour, skinColour;
  const bool      hasHair = HairColour(&hairColour), hasSkin = SkinColour(&skinColour);
  if (face) {
    SetBase(0, CompositeChooseFace(m_appearance, m_race, m_sex, m_profession));
    // The chooser may return 0, which SetBase turns into an empty component; such a component gets
    // no tint.
    if (m_componentBase[0].id && hasHair)
      m_componentBase[0].SetColour1(hairColour);
  }
  if (hair) {
    SetBase(2, CompositeChooseHairStyle(m_appearance, m_race, m_sex, m_profession));
    if (m_componentBase[2].id && hasHair)
      m_componentBase[2].SetColour1(hairColour);
  }
  // 0x79 is bits 0, 3, 4, 5 and 6: the face and the four body parts, without hair (2) or emblem
  // (7). skinOnly wins over face, and a call for the hair alone tints no skin.
  const uint32_t skinParts = skinOnly ? 0x79u : face ? 0x1u : 0u;
  if (hasSkin)
    for (uint32_t i = 0; i < COMPOSITE_COMPONENTS; ++i)
      if ((skinParts & (1u << i)) && m_componentBase[i].id)
        m_componentBase[i].SetColour2(skinColour);
}

void CICompositePlayer::SetItem(uint32_t compositeId, uint32_t color, uint32_t itemFlags, uint32_t colorByte) {
  if (!compositeId) {
    LogMsg(2, "CICompositePlayer::SetItem(): composite id 0 ignored");
    return;
  }
  // Refused items come back as an out-of-range component, so they return before anything has
  // changed or been queued.
  const uint32_t c = CompositePlayerItemComponent(compositeId, m_profession);
  if (c >= COMPOSITE_COMPONENTS)
    return;
  const uint32_t      bit  = 1u << c;
  CompositeComponent& item = m_componentItem[c];
  // Putting on the same item again skips the reload and the geometry mark; only its tint and its
  // painting are renewed.
  if (item.id != compositeId) {
    bool pending = false;
    item.Set(compositeId, m_sex, m_resolution, &pending);
    if (pending)
      m_pendingMask |= bit;
    m_visibility.geometryDirty |= bit;
  }
  if (!ConstItemColorIsIdentity(color, itemFlags)) {
    ConstColorShift shift;
    ConstItemColorGetShift(color, itemFlags, colorByte, &shift);
    item.SetItemColour(shift);
  } else {
    // Dyed back to its own colour: the earlier tint goes.
    item.hasColour1 = item.hasColour2 = false;
  }
  // The costume tables count professions from 0, so professions 1 to 10 become 0 to 9; profession
  // 0 skips both lookups.
  if (m_profession >= 1 && m_profession <= 10) {
    const uint32_t p = m_profession - 1;
    // This body set hides the head parts of both base and items. Nothing in this method shows them
    // again.
    if (ConstCostumeFindBodySet(compositeId, p) == 15)
      SetVisibility(0, COMPOSITE_PARTS_HEAD, 0, COMPOSITE_PARTS_HEAD);
    switch (ConstCostumeFindHatSet(compositeId, p)) {
      case 10: case 12: case 13: case 16: case 17:
        // These hat sets hide the face alone. Setting the mask directly is enough, since MarkDirty
        // follows at the end of the method.
        m_visibility.Set(0, COMPOSITE_PARTS_FACE, 0, COMPOSITE_PARTS_FACE);
        break;
      default: break;
    }
  }
  // Marked even when the id is unchanged, because the colour may be new.
  m_visibility.textureDirty |= bit;
  MarkDirty();
}

void CICompositePlayer::ApplySlot(uint32_t slot) {
  // A headpiece first takes off the items in components 1 and 2; 0x6 is the bits of those two.
  if (slot == COMPOSITE_SLOT_HEADPIECE) {
    m_componentItem[1].Clear();
    m_componentItem[2].Clear();
    m_visibility.geometryDirty |= 0x6;
    m_visibility.textureDirty |= 0x6;
  }
  // Costume and headpiece act through the visibility masks and never reach SetItem from here. Both
  // ids are passed, since each can hide parts that the other would show.
  if (slot == COMPOSITE_SLOT_COSTUME || slot == COMPOSITE_SLOT_HEADPIECE) {
    m_visibility.Equipped(slot, SlotId(COMPOSITE_SLOT_COSTUME), SlotId(COMPOSITE_SLOT_HEADPIECE));
    MarkDirty();
    return;
  }
  const CompositeSlotData& data = m_slotItemData[slot];
  if (!data.fileId) {
    LogMsg(2, "CICompositePlayer::ApplySlot(): item %u in slot %u has no file", m_slotItemId[slot], slot);
    return;
  }
  // Composite items replace a component of the body; other items are left to the base class.
  if (data.flags & ITEM_FLAG_COMPOSITE)
    SetItem(data.fileId, data.color, data.flags, data.colorByte);
  else
    CIComposite::ApplySlot(slot);
}

void CICompositePlayer::RefreshSlot(uint32_t slot) {
  const CompositeSlotData& data = m_slotItemData[slot];
  if (data.fileId && (data.flags & ITEM_FLAG_COMPOSITE) && slot != COMPOSITE_SLOT_COSTUME &&
      slot != COMPOSITE_SLOT_HEADPIECE)
    SetItem(data.fileId, data.color, data.flags, data.colorByte);
  else
    CIComposite::RefreshSlot(slot);
}

void CICompositePlayer::RemoveItem(uint32_t slot) {
  if (slot == COMPOSITE_SLOT_COSTUME || slot == COMPOSITE_SLOT_HEADPIECE) {
    // Both ids are needed to decide what becomes visible. With costume 2801 taken off while a
    // face-hiding hat stays on, components 1 and 2 return but the face stays hidden.
    m_visibility.Removing(slot, SlotId(COMPOSITE_SLOT_COSTUME), SlotId(COMPOSITE_SLOT_HEADPIECE));
    MarkDirty();
    return;
  }
  // Reads the slot data of the item being taken off, so that data must still be in place when this
  // is called.
  const CompositeSlotData& data = m_slotItemData[slot];
  if (!(data.flags & ITEM_FLAG_COMPOSITE)) {
    CIComposite::RemoveItem(slot);
    return;
  }
  const uint32_t c = ComponentOfItem(data.fileId);
  if (c >= COMPOSITE_COMPONENTS) {
    LogMsg(2, "CICompositePlayer::RemoveItem(): Undefined component for composite item %u.", data.fileId);
    return;
  }
  // Hair and head items go together. The base part comes back: its
  // textures are painted again too.
  uint32_t bits = 1u << c;
  // An item in component 2 starts as 0x4 and is widened to 0x6, while one in component 6 stays at
  // 0x40 alone.
  if (c == 1 || c == 2)
    bits |= 0x6;
  for (uint32_t i = 0; i < COMPOSITE_COMPONENTS; ++i)
    if (bits & (1u << i))
      m_componentItem[i].Clear();
  m_visibility.geometryDirty |= bits;
  m_visibility.textureDirty |= bits;
  MarkDirty();
}

// Goes from the slot's item to its component, from there to the position its geometry had in the
// last rebuild, and from there to the class flags stored for that position. Yields 0 when a step
// finds nothing.
uint32_t CICompositePlayer::GetItemClassFlags(uint32_t slot) {
  ASSERTMSG(slot < ITEM_EQUIP_SLOTS, "equipSlot < ITEM_EQUIP_SLOTS");
  if (!m_slotItemId[slot])
    return 0;
  const CompositeSlotData& data = m_slotItemData[slot];
  if (!(data.flags & ITEM_FLAG_COMPOSITE))
    return CIComposite::GetItemClassFlags(slot);
  const uint32_t c = ComponentOfItem(data.fileId);
  if (c >= COMPOSITE_COMPONENTS) {
    LogMsg(2, "CICompositePlayer::GetItemClassFlags(): Undefined component for composite item %u.", data.fileId);
    return 0;
  }
  // Written by Rebuild, so after a change it still describes the previous combination until the
  // next rebuild. It stays at COMPOSITE_CLASS_NONE for a hidden item or one without geometry.
  const uint8_t index = m_componentClassIndex[c];
  return index != COMPOSITE_CLASS_NONE ? m_classFlags[index] : 0;
}

// Without COMPOSITE_CREATE_BUILT_LINKS any link model is accepted; with it, only one that
// ModelIsValid confirms.
bool CICompositePlayer::AcceptLinkModel(HModel model) {
  return !(m_createFlags & COMPOSITE_CREATE_BUILT_LINKS) || ModelIsValid(model);
}

bool CICompositePlayer::SetAppearance(uint32_t appearance, float* scale) {
  // Filled before the early returns, so a refused or unchanged word still reports the current
  // scale, or 1 without a model.
  if (scale)
    *scale = m_model ? ModelGetScale(m_model) : 1.0f;
  const uint32_t old = m_appearance;
  if (old == appearance)
    return true;
  // Compares the old and new words, not the members, because the members may hold substitutes. A
  // refusal leaves m_appearance and the parts untouched.
  for (uint32_t s : {kSlotProfession, kSlotRace, kSlotSex})
    if (Slot(s, old) != Slot(s, appearance))
      return false;
  if (!m_model)
    return false;
  auto changed = [&](uint32_t s) { return Slot(s, old) != Slot(s, appearance); };
  // Stored before the parts are chosen again, because SetBaseParts reads m_appearance; the
  // comparisons below use the saved old word.
  m_appearance = appearance;
  if (changed(kSlotHeight)) {
    const float s = CompositeHeightScale(m_profession, m_sex, Height(appearance));
    ModelSetScale(m_model, s);
    if (scale)
      *scale = s;
  }
  const bool skin = changed(CHAR_APPEARANCE_SKIN_COLOR), hairColour = changed(CHAR_APPEARANCE_HAIR_COLOR);
  const bool face = changed(CHAR_APPEARANCE_FACE), style = changed(CHAR_APPEARANCE_HAIR_STYLE);
  if (skin) {
    SetBaseParts(false, false, true);
    m_visibility.textureDirty |= kAllBits;
  }
  // Choosing the face part also applies both of its tints, so a new hair or skin colour comes
  // through here too. The geometry is marked only when the face itself changed.
  if (face || hairColour || skin) {
    SetBaseParts(true, false, false);
    m_visibility.textureDirty |= 0x1;
    if (face)
      m_visibility.geometryDirty |= 0x1;
  }
  if (hairColour || style) {
    SetBaseParts(false, true, false);
    m_visibility.textureDirty |= 0x4;
    if (style)
      m_visibility.geometryDirty |= 0x4;
  }
  // A height change alone sets no texture bit, since scaling the model needs no rebuild.
  if (m_visibility.textureDirty)
    MarkDirty();
  return true;
}

void CICompositePlayer::SetVisibility(uint32_t setBase, uint32_t clearBase, uint32_t setItem, uint32_t clearItem) {
  // The masks hold one bit per component. Clearing 0x20 from a base mask of 0xFFFF leaves 0xFFDF
  // and marks the geometry of component 5 dirty.
  m_visibility.Set(setBase, clearBase, setItem, clearItem);
  MarkDirty();
}

void CICompositePlayer::SetEmblem(uint32_t teamColorId, const uint32_t* tabard) {
  uint32_t        count = 0;
  const uint16_t* ids   = CompositeDataGetList(kEmblemType, m_race, m_profession, &count);
  if (!ids || !count) {
    LogMsg(2, "Composite: no emblems found for profession %u", m_profession);
    return;
  }
  HGrTexture texture = m_model ? ModelGetBlitTexture(m_model, COMPOSITE_BLIT_EMBLEM) : nullptr;
  if (!texture) {
    LogMsg(2, "Composite: emblem texture not found in model for profession %u", m_profession);
    return;
  }
  // Paints straight into the model's own emblem texture. tabard is null when only a team colour
  // was given.
  CompositeDrawTabard(texture, m_resolution, tabard, teamColorId);
  HandleRelease(texture);
  if (teamColorId) {
    const uint32_t argb     = ConstColorGetArgb(teamColorId);
    // Red, green and blue are scaled to 0..1 and the alpha byte is dropped: 0xFF336699 gives 0.2,
    // 0.4, 0.6 and 0. Team colour 0 leaves the material parameter as it was.
    const float    value[4] = {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                               0.0f};
    ModelSetMaterialParam(m_model, 3, value);
  }
  // The geometry is marked only when the emblem part changes; a new design or colour on the same
  // part needs only the texture bit below.
  if (m_componentBase[kEmblem].id != ids[0]) {
    SetBase(kEmblem, ids[0]);
    m_visibility.geometryDirty |= 1u << kEmblem;
  }
  m_visibility.textureDirty |= 1u << kEmblem;
  MarkDirty();
}

void CICompositePlayer::RemoveEmblem() {
  m_componentBase[kEmblem].Clear();
  m_visibility.geometryDirty |= 1u << kEmblem;
  m_visibility.textureDirty |= 1u << kEmblem;
  MarkDirty();
}

void CICompositePlayer::ClearItems() {
  for (CompositeComponent& c : m_componentItem)
    c.Clear();
  // Marks all components and not only those that had items, so that the base parts the items
  // covered are combined and painted again.
  m_visibility.geometryDirty = m_visibility.textureDirty = kAllBits;
  MarkDirty();
}

// Returns true when the composite is finished and false while a part texture is still pending,
// which keeps it queued for another pass.
bool CICompositePlayer::Rebuild() {
  CompositeVisibility& v = m_visibility;
  // One dirty bit among components 0 to 2 becomes all three, so 0x4 turns into 0x7; painting one
  // alone would disturb the textures it shares with the others.
  if (v.textureDirty & kPaintedTogether)
    v.textureDirty |= kPaintedTogether;
  RebuildLinks();
  for (uint32_t i = 0; i < COMPOSITE_COMPONENTS; ++i) {
    const uint32_t bit = 1u << i;
    if (!(m_pendingMask & bit))
      continue;
    bool basePending = false, itemPending = false;
    if (m_componentBase[i].id)
      m_componentBase[i].ReloadPending(&basePending);
    if (m_componentItem[i].id)
      m_componentItem[i].ReloadPending(&itemPending);
    // The base part and the item share one pending bit, so it is cleared only when both have their
    // files. The component is then marked in both masks, to replace whatever stood in for it.
    if (!basePending && !itemPending) {
      m_pendingMask &= ~bit;
      v.geometryDirty |= bit;
      v.textureDirty |= bit;
    }
  }
  if (!v.geometryDirty && !v.textureDirty)
    return !m_pendingMask;
  // Without a model there is nothing to paint. Clearing the masks and returning true takes the
  // composite off the queue instead of retrying it on each pass.
  if (!m_model) {
    v.geometryDirty = v.textureDirty = 0;
    return true;
  }
  // Positions are valid for one combination only. The loop gathers the geometry list even when
  // only textures are dirty, so that these are filled in again.
  memset(m_componentClassIndex, COMPOSITE_CLASS_NONE, sizeof(m_componentClassIndex));
  // A component adds at most two entries, its base part and an overlay item, so
  // COMPOSITE_MAX_GEOMETRIES must not fall below twice COMPOSITE_COMPONENTS.
  uint32_t        geometry[COMPOSITE_MAX_GEOMETRIES];
  uint32_t        n = 0;
  CompositeCanvas canvas(m_model, m_resolution, m_paintedBlits, m_canvas);
  for (uint32_t i = 0; i < COMPOSITE_COMPONENTS; ++i) {
    const uint32_t      bit  = 1u << i;
    CompositeComponent& base = m_componentBase[i];
    CompositeComponent& item = m_componentItem[i];
    const bool          baseCounts = (v.base & bit) && base.id;
    const bool          itemCounts = (v.item & bit) && item.id;
    bool                itemOverlay = false;
    const uint32_t      itemGeometry = itemCounts ? item.GetGeometry(&itemOverlay) : 0;
    if (baseCounts) {
      bool           overlay      = false;
      const uint32_t baseGeometry = base.GetGeometry(&overlay);
      // Base geometry is dropped only when the item brings geometry that is not an overlay. With a
      // face at 0, a replacing head item lands at 1; an overlay one leaves the hair at 1 and lands
      // at 2.
      if (baseGeometry && !(itemGeometry && !itemOverlay))
        geometry[n++] = baseGeometry;
      // The base is painted even when its geometry was replaced, and before the item, because the
      // item's painting goes over it.
      if (v.textureDirty & bit)
        base.Paint(&canvas, m_profession, m_sex, i, m_resolution);
    }
    if (itemCounts) {
      if (itemGeometry) {
        m_componentClassIndex[i] = (uint8_t)n;
        geometry[n++]            = itemGeometry;
      }
      if (v.textureDirty & bit)
        item.Paint(&canvas, m_profession, m_sex, i, m_resolution);
    }
  }
  canvas.Finish();
  // Accumulates over rebuilds, so that the next canvas knows which textures already hold painting
  // to build on.
  m_paintedBlits |= canvas.PaintedMask();
  // With no visible geometry the model keeps its last combination. m_classFlags is filled in the
  // order of the geometry array, which is what m_componentClassIndex points into.
  if (n && v.geometryDirty)
    ModelBuildCombinedById(m_model, n, geometry, m_classFlags);
  v.geometryDirty = v.textureDirty = 0;
  return !m_pendingMask;
}

// ---- handle calls

CICompositePlayer* CompositeGetPlayerOrControlled(HandleRec* composite, const char* call) {
  if (!composite)
    composite = s_controlledPlayer;
  if (!composite) {
    LogMsg(2, "%s: no composite and no controlled player", call);
    return nullptr;
  }
  return Player(composite, call);
}

HCompositePlayer CompositeCreatePlayer(uint32_t flags, uint32_t resolution, uint32_t appearance,
                                       const GrPoint3& position, HModel* model, float* scale) {
  CICompositePlayer* c = new CICompositePlayer(flags, resolution, appearance, position, scale);
  // The caller receives a reference of its own, to be released by the caller, or null without a
  // model. The composite handle is returned in both cases.
  if (model)
    *model = c->m_model ? HandleDuplicate(c->m_model) : nullptr;
  return HandleCreate(c, "HCompositePlayer", kTag);
}

void CompositeSetControlledPlayer(HandleRec* composite) {
  HandleRec* previous = s_controlledPlayer;
  // The new reference is taken before the old one is released, so setting the same composite again
  // cannot drop its last reference.
  s_controlledPlayer  = composite ? HandleDuplicate(composite) : nullptr;
  HandleRelease(previous);
}

void CompositeShutdown() {
  CompositeTextureCacheClear();
  CompositeSetControlledPlayer(nullptr);
}

void CompositeSetItem(HandleRec* composite, uint32_t compositeId, uint32_t color, uint32_t colorByte) {
  if (CICompositePlayer* p = CompositeGetPlayerOrControlled(composite, "CompositeSetItem"))
    p->SetItem(compositeId, color, colorByte ? (uint32_t)COMPOSITE_ITEM_DYED : 0u, colorByte);
}

void CompositeClearItems(HandleRec* composite) {
  if (CICompositePlayer* p = CompositeGetPlayerOrControlled(composite, "CompositeClearItems"))
    p->ClearItems();
}

bool CompositeSetAppearance(HandleRec* composite, uint32_t appearance, float* scale) {
  ASSERTMSG(composite || s_controlledPlayer, "composite || s_controlledPlayer");
  CICompositePlayer* p = CompositeGetPlayerOrControlled(composite, "CompositeSetAppearance");
  if (!p) {
    if (scale)
      *scale = 1.0f;
    return false;
  }
  return p->SetAppearance(appearance, scale);
}

void CompositeSetVisibility(HandleRec* composite, uint32_t setBase, uint32_t clearBase, uint32_t setItem,
                            uint32_t clearItem) {
  if (CICompositePlayer* p = Player(composite, "CompositeSetVisibility"))
    p->SetVisibility(setBase, clearBase, setItem, clearItem);
}

void CompositeSetTabard(HandleRec* composite, const uint32_t* tabard, uint32_t teamColorId) {
  if (CICompositePlayer* p = Player(composite, "CompositeSetTabard"))
    p->SetEmblem(teamColorId, tabard);
}

void CompositeSetTeamColor(HandleRec* composite, uint32_t teamColorId) {
  // Refused here because SetEmblem takes 0 to mean that no team colour was given, as
  // CompositeSetTabard may pass it.
  if (!teamColorId) {
    LogMsg(2, "CompositeSetTeamColor: team colour 0 ignored");
    return;
  }
  if (CICompositePlayer* p = Player(composite, "CompositeSetTeamColor"))
    p->SetEmblem(teamColorId, nullptr);
}

void CompositeRemoveEmblem(HandleRec* composite) {
  if (CICompositePlayer* p = Player(composite, "CompositeRemoveEmblem"))
    p->RemoveEmblem();
}

CICompositePlayer* CompositeControlledPlayer() {
  return s_controlledPlayer ? CompositeGet(s_controlledPlayer)->GetPlayer() : nullptr;
}

uint32_t CompositeGetGeometry(uint32_t compositeId) {
  // The sex decides which geometry file is meant; without a controlled player it is taken as 0.
  const CICompositePlayer* p = CompositeControlledPlayer();
  return CompositeGetCompositeGeometry(compositeId, p ? p->m_sex : 0);
}

bool CompositeGetSummary(HandleRec* composite, CompositeSummary* summary) {
  ASSERTMSG(summary, "summary");
  *summary = {};
  if (!composite)
    composite = s_controlledPlayer;
  if (!composite)
    return false;
  CIComposite* c = CompositeGet(composite);
  // A composite that is not a player leaves the appearance at 0, but its items are still listed.
  if (const CICompositePlayer* p = c->GetPlayer())
    summary->appearance = p->m_appearance;
  // The order of these slots is the order of the summary's entries. Empty slots and items that are
  // not composite are skipped without leaving a gap.
  for (uint32_t slot : {4u, 2u, 6u, 3u, 5u}) {
    const CompositeSlotData& data = c->m_slotItemData[slot];
    if (!c->m_slotItemId[slot] || !(data.flags & ITEM_FLAG_COMPOSITE))
      continue;
    const uint32_t i         = summary->itemCount++;
    summary->compositeIds[i] = data.fileId;
    summary->colors[i]       = data.color;
    // An undyed item reports 0 whatever its colour byte is. A dyed one reports the byte, with 0
    // replaced by 43, so a dyed item never reads as undyed.
    summary->thirdValues[i]  = (data.flags & COMPOSITE_ITEM_DYED)
                                   ? (data.colorByte ? data.colorByte : (uint32_t)COMPOSITE_DYE_THIRD_DEFAULT)
                                   : 0;
  }
  return true;
}
