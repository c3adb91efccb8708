#pragma once
// The player composite's choice of assets: whether a race, sex and
// profession have everything a character needs, the search for a
// combination that does, and the height scale of an appearance.

#include <cstdint>

#include "ov/const/const.h"

enum : uint32_t {
  COMPOSITE_RACES           = 3,
  COMPOSITE_CREATE_ALT_SKEL = 0x1,  // the alternative skeleton (type 2)
};

// What the combination lacks ("Missing skeleton", "Missing face", "Missing
// hair", "Missing skin color", "Missing hair color", "Missing base
// composite", "Missing base geometry"), or null when it has everything.
const char* CompositeAssetsMissing(uint32_t race, uint32_t sex, uint32_t profession, uint32_t createFlags);
// From the given combination (logging what it lacks) through the other
// races, then the other sex, then the next professions: the first that has
// everything; a substitute is logged. False (logged) when none has; a
// profession past 10 reads as 0.
bool        CompositeFindAssets(uint32_t createFlags, uint32_t* race, uint32_t* sex, uint32_t* profession);
// The model scale of a profession (past 10: 0), sex and signed height
// (-8..7): from base - 0.08 to base + 0.08 of the profession's base scale,
// both 0.06 lower for sex 1.
float       CompositeHeightScale(uint32_t profession, uint32_t sex, int32_t height);

// The parts an appearance word chooses for a character of race, sex and
// profession (compositeappear.cpp). A face value counts through the faces
// of races 0, 1 and 2 in turn (past them all: the character's own race);
// hair styles and colours name their race through the character tables.
// A chosen race without the list falls back to the character's race; none
// there either gives 0 (false for colours), logged. A profession past 10
// reads as 0.
uint32_t CompositeChooseFace(uint32_t appearance, uint32_t race, uint32_t sex, uint32_t profession);
uint32_t CompositeChooseHairStyle(uint32_t appearance, uint32_t race, uint32_t sex, uint32_t profession);
bool     CompositeChooseHairColour(uint32_t appearance, uint32_t race, uint32_t sex, uint32_t profession,
                                   ConstColorEntry* colour);
bool     CompositeChooseSkinColour(uint32_t appearance, uint32_t race, uint32_t sex, uint32_t profession,
                                   ConstColorEntry* colour);

// The component a composite item takes on a player composite of the
// profession (compositeplayeritem.cpp); 8 (logged) when it is refused: not
// in the catalogue, made for another profession, a DEV item or a type
// without component.
uint32_t CompositePlayerItemComponent(uint32_t compositeId, uint32_t profession);
// The geometry file of a composite item for the sex: its complete model
// (file slot 10) when it has one, else the sex's geometry; 0 (logged) for
// no item or no geometry.
uint32_t CompositeGetCompositeGeometry(uint32_t compositeId, uint32_t sex);
