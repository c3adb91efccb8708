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
// Empties the texture caches.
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
