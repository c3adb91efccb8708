#pragma once
// Player composites: a character of race, sex and profession built from the
// catalogue's skeleton and base parts chosen by its appearance word, with
// composite items replacing parts, every part painted into the model's skin,
// armour and emblem textures and all visible geometry combined on the
// skeleton.

#include <cstdint>

#include "ov/composite/composite.h"
#include "ov/composite/compositebase.h"
#include "ov/composite/compositecomp.h"
#include "ov/composite/compositevisibility.h"

enum : uint32_t {
  COMPOSITE_MAX_GEOMETRIES     = 16,
  COMPOSITE_CLASS_NONE         = 255,
  COMPOSITE_MODEL_ARMOR_ONLY   = 0x1,  // player model: the armour texture alone
  COMPOSITE_ENV_CUBE_FILE      = 296939,
  COMPOSITE_DYE_THIRD_DEFAULT  = 43,   // a dyed slot's colour byte 0 in summaries
};

class CICompositePlayer : public CIComposite {
 public:
  // Chooses the assets (substituting another race, sex or profession when
  // the appearance's lack them; none at all leaves the composite without a
  // model, logged), makes the model and sets the base parts. scale
  // (optional) receives the height scale.
  CICompositePlayer(uint32_t createFlags, uint32_t resolution, uint32_t appearance, const GrPoint3& position,
                    float* scale);
  ~CICompositePlayer() override;

  CICompositePlayer* GetPlayer() override { return this; }
  uint32_t GetItemClassFlags(uint32_t slot) override;
  void     ApplySlot(uint32_t slot) override;
  void     RefreshSlot(uint32_t slot) override;
  void     RemoveItem(uint32_t slot) override;
  bool     Rebuild() override;
  bool     AcceptLinkModel(HModel model) override;
  uint32_t GetProfession() override { return m_profession; }

  // A composite item straight into its component (0, unknown, other
  // professions, DEV items and types without component: logged, nothing).
  void SetItem(uint32_t compositeId, uint32_t color, uint32_t itemFlags, uint32_t colorByte);
  // False when the new word needs a new composite (profession, race or sex
  // changed, or no model).
  bool SetAppearance(uint32_t appearance, float* scale);
  void SetVisibility(uint32_t setBase, uint32_t clearBase, uint32_t setItem, uint32_t clearItem);
  // Paints the tabard or team colour into the emblem texture and shows the
  // emblem part.
  void SetEmblem(uint32_t teamColorId, const uint32_t* tabard);
  void RemoveEmblem();
  void ClearItems();

  uint32_t            m_appearance = 0;
  CompositeComponent  m_componentBase[COMPOSITE_COMPONENTS];
  uint32_t            m_classFlags[COMPOSITE_MAX_GEOMETRIES] = {};
  uint8_t             m_componentClassIndex[COMPOSITE_COMPONENTS];
  CompositeComponent  m_componentItem[COMPOSITE_COMPONENTS];
  CompositeVisibility m_visibility;  // visibility and the dirty masks
  uint32_t            m_pendingMask = 0;
  uint32_t            m_createFlags = 0;
  uint32_t            m_profession  = 0;
  uint32_t            m_resolution  = 0;
  uint32_t            m_race        = 0;
  uint32_t            m_sex         = 0;
  uint32_t            m_paintedBlits = 0;  // blit ids whose textures hold painting
  HGrTexture          m_canvas[2]    = {};  // the uncompressed skin and armour painting

 private:
  void SetBase(uint32_t component, uint32_t compositeId);
  void SetBaseParts(bool face, bool hair, bool skinOnly);
  // The hair and skin colours of the appearance (false where none).
  bool HairColour(ConstColorEntry* colour) const;
  bool SkinColour(ConstColorEntry* colour) const;
  uint32_t SlotId(uint32_t slot) const { return m_slotItemId[slot] ? m_slotItemData[slot].fileId : 0; }
};

// A character model on the skeleton's geometry file with its modifiable
// skin, armour and emblem textures (armour alone with
// COMPOSITE_MODEL_ARMOR_ONLY) at the resolution and the environment's cube
// map; none (logged) when the model layer gives none.
HModel CompositeCreatePlayerModel(uint32_t skeletonFileId, uint32_t resolution, const GrPoint3& position,
                                  uint32_t modelFlags);
// The player composite of a handle, or of the controlled player for none;
// null (logged with the call's name) when neither is a player composite.
CICompositePlayer* CompositeGetPlayerOrControlled(HandleRec* composite, const char* call);
// The controlled player's composite, or null.
CICompositePlayer* CompositeControlledPlayer();
