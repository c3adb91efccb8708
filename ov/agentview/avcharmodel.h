#pragma once
// Character models and equipment: the wielded weapons' animation style and
// sound class, the held-object and weapon-replacement models, the bones of
// the linked-model kinds, the material bits of equipped parts and the
// character scale from the server's class value.
#include <cstdint>

enum : uint32_t { AV_ITEM_TYPE_NONE = 46 };

struct AvWeaponChoice {
  uint32_t style;
  uint32_t soundClass;
};
// The style and weapon sound class of the main-hand and off-hand item
// types. check6: the item client's check of a type-6 item; modelSound: the
// sound class of the main-hand item's model kind (types 22 and 26).
AvWeaponChoice AvCharWeaponStyle(uint32_t mainType, uint32_t offType, bool check6, uint32_t modelSound);

// What a held object (status bits 16..23 the kind, 24..30 the selector)
// puts in the hands.
struct AvHeldChoice {
  bool     stop;        // held kind 3 without a main-hand weapon of type 2 or 27: nothing
  uint32_t mainModel;   // archive file linked as kind 9 (0: the main item stays)
  uint32_t offModel;    // archive file linked as offKind (0: the off-hand item stays)
  uint32_t offKind;
  int32_t  style;       // -1: unchanged
};
AvHeldChoice AvCharHeldObject(uint32_t heldKind, uint32_t selector, uint32_t mainType);

// The replacement model of a main-hand weapon type (status 0x8000): false
// for types without one.
bool AvCharWeaponReplacement(uint32_t mainType, uint32_t* kind, uint32_t* fileId);

// The bone a linked-model kind attaches at (0: the model's own key), and
// the second hand's bone of kinds 5 and 7.
uint32_t AvCharLinkBone(uint32_t kind, uint32_t second);
// A bone key that is 0 or unknown to the model takes the default.
constexpr uint32_t AV_BONE_DEFAULT = 0x8EBF;

// The material bits of an equipped part from its flags (8 when none).
uint32_t AvCharMaterialBits(uint32_t flags);

// The character's scale from the class value's byte 3 (percent; 0 counts
// as 100): kept strictly inside (0.05, 20), a value outside taken to the
// nearest bound, logged.
float AvCharScaleFromClassValue(uint32_t classValue);
float AvCharClampScale(float scale);
