#pragma once
// The composite layer's API: start and stop, catalogue queries for the
// character screens, and the download manifests of composite items.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/gr/gr.h"
#include "engine/model/model.h"

// Loads the catalogue (archive file 13290). Called by the game context's
// start-up.
void CompositeInit();
// Empties the texture caches and releases the controlled player's composite.
void CompositeShutdown();
// Releases the texture caches' entries (at each map change; textures in use
// stay with their users).
void CompositeTextureCacheClear();

// The component type of a composite id: 20 for 0, an id past the catalogue
// or a stored type of 20 or more. Items are of types 14..19.
uint32_t CompositeGetType(uint32_t compositeId);
bool     CompositeIsItem(uint32_t compositeId);
// True when the record's type and profession are the given ones.
bool     CompositeMatches(uint32_t compositeId, uint32_t profession, uint32_t type);
// The id list of a type for a race and profession (faces 10 and 11, hair
// styles 12 and 13 for sexes 1 and 0; an empty list of the race falls back
// to the profession's home race); null and 0 without one.
const uint16_t* CompositeGetIdList(uint32_t type, uint32_t race, uint32_t profession, uint32_t* count);
// Writes the non-zero file ids of the listed composites (DEV items none; ids
// past the catalogue skipped, logged), at most capacity; their count.
uint32_t CompositeManifest(const uint32_t* compositeIds, uint32_t count, uint32_t* fileIds, uint32_t capacity);
// Appends the file ids of every composite but DEV items, texture slots as
// their half-resolution files (file id + 1).
void     CompositeManifestAll(CArray<uint32_t>* fileIds);

// An empty modifiable emblem texture (256 x 128 DXT5 at resolution 0, 128 x
// 64 at resolution 1) for a guild cape.
HGrTexture CompositeCreateTabardTexture(uint32_t resolution);
// Paints a guild tabard (seven words: three guild colours, shape, pattern,
// emblem, style; null for none) or a team colour (0 none) into a texture of
// the resolution. Neither: nothing painted, logged; guild colours and styles
// past their tables read as 0, logged.
void     CompositeDrawTabard(HGrTexture texture, uint32_t resolution, const uint32_t* tabard, uint32_t teamColorId);
// Where the emblem lands on the cape: x at the resolution (y is 0).
uint32_t CompositeTabardEmblemX(uint32_t resolution);

// Composites: reference-counted handles (tag 'comp'; player composites are
// composites too) of character models built from parts. Changes queue the
// composite; CompositeUpdate (declared with the agents) rebuilds what is
// queued. Equip slots are 0..8 (9 or more is fatal).
DECLARE_HANDLE_TYPE(HComposite);
// A plain composite of a model file, combined with one geometry file when
// that id is not 0; model (optional) receives a handle to its model and
// scale (optional) 1.
HComposite CompositeCreate(uint32_t modelFileId, uint32_t geometryFileId, const GrPoint3& position, HModel* model,
                           float* scale);
// A monster composite of an agent and its class, scaled by the class value's
// percent (0 read as 100). Without a model (logged) it still answers.
HComposite CompositeCreateMonster(uint32_t agentId, uint32_t classId, const GrPoint3& position, HModel* model,
                                  float* scale);
// A new handle to the composite's model, or none.
HModel     CompositeGetModel(HandleRec* composite);
uint32_t   CompositeGetSlotItem(HandleRec* composite, uint32_t equipSlot);
// A new handle to the model linked for the slot's item, or none.
HModel     CompositeGetLinkModel(HandleRec* composite, uint32_t equipSlot);
uint32_t   CompositeGetItemClassFlags(HandleRec* composite, uint32_t equipSlot);
// Equips an item (0 empties the slot); a colour not 0 dyes it.
void       CompositeSetSlotItem(HandleRec* composite, uint32_t equipSlot, uint32_t itemId, uint32_t color);
// The item's data changed: every composite wearing it reads it again.
void       CompositeItemChanged(uint32_t itemId);
// Combines the agent's composite geometry into the composite's model.
void       CompositeBuildFromAgent(HandleRec* composite, uint32_t agentId);

// Player composites (handles of the same tag; every call takes either kind,
// and the calls that accept none use the controlled player's composite).
DECLARE_HANDLE_TYPE(HCompositePlayer);
enum : uint32_t {
  COMPOSITE_CREATE_ALT_SKELETON = 0x1,  // the alternative skeleton (type 2)
  COMPOSITE_CREATE_MODEL_FLAGS  = 0x2,  // model flags 0x110 instead of 0x100
  COMPOSITE_CREATE_BUILT_LINKS  = 0x4,  // link only models that are built
  COMPOSITE_SUMMARY_ITEMS       = 5,
};
// A player composite of an appearance word at a resolution (0 full, 1 half
// texture size). The assets of another race, sex or profession stand in
// for missing ones (logged); with none at all the composite has no model
// (logged). model (optional) receives a handle to its model, scale
// (optional) its height scale.
HCompositePlayer CompositeCreatePlayer(uint32_t flags, uint32_t resolution, uint32_t appearance,
                                       const GrPoint3& position, HModel* model, float* scale);
// Takes a reference to the composite (or none) as the controlled player's,
// then releases the previous one.
void     CompositeSetControlledPlayer(HandleRec* composite);
// A composite item straight into its component (0 and refused items are
// logged); a colour byte not 0 dyes it.
void     CompositeSetItem(HandleRec* composite, uint32_t compositeId, uint32_t color, uint32_t colorByte);
void     CompositeClearItems(HandleRec* composite);
// Applies a new appearance; false when the change needs a new composite.
// scale (optional) receives the model's scale.
bool     CompositeSetAppearance(HandleRec* composite, uint32_t appearance, float* scale);
void     CompositeSetVisibility(HandleRec* composite, uint32_t setBase, uint32_t clearBase, uint32_t setItem,
                                uint32_t clearItem);
// The emblem of a guild tabard (seven words, null none) or team colour;
// team colour 0 in CompositeSetTeamColor is logged and ignored.
void     CompositeSetTabard(HandleRec* composite, const uint32_t* tabard, uint32_t teamColorId);
void     CompositeSetTeamColor(HandleRec* composite, uint32_t teamColorId);
void     CompositeRemoveEmblem(HandleRec* composite);
// The geometry file of a composite item for the controlled player's sex (0
// without one, logged).
uint32_t CompositeGetGeometry(uint32_t compositeId);

// The character summary: the appearance word, then the composite items of
// slots 4, 2, 6, 3 and 5 with their colours and colour bytes (43 for a dyed
// item's byte 0, 0 undyed).
struct CompositeSummary {
  uint32_t appearance;
  uint32_t itemCount;
  uint32_t compositeIds[COMPOSITE_SUMMARY_ITEMS];
  uint32_t colors[COMPOSITE_SUMMARY_ITEMS];
  uint32_t thirdValues[COMPOSITE_SUMMARY_ITEMS];
};
// The summary of a composite (none: the controlled player's); false with
// all words 0 without either.
bool     CompositeGetSummary(HandleRec* composite, CompositeSummary* summary);

// Inventory pictures of items: the model file's interface image, dyed
// through its mask when the colour is not the identity. The id is a
// composite id with ITEM_FLAG_COMPOSITE (its geometry for the controlled
// player's sex is used). Without a file: a white texture, logged; without
// a picture: the standard picture, logged.
HGrTexture LoadUiTexture(uint32_t fileId, uint32_t itemFlags, uint32_t color, uint32_t colorByte);
HGrTexture CompositeLoadItemUiTexture(uint32_t itemId);
HGrTexture CompositeLoadUiTexture(uint32_t fileId, uint32_t itemFlags);
HGrTexture CompositeLoadUiTextureDyed(uint32_t fileId, uint32_t itemFlags, uint32_t color, uint32_t colorByte);
HGrTexture CompositeLoadUiTextureFile(uint32_t fileId);
// The stand-alone model of a composite item, painted for the controlled
// player's sex; a model of no file (logged) for what cannot be shown.
HModel     CompositeCreateItemModel(uint32_t itemId, const GrPoint3& position);
