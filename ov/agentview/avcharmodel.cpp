// Character models and equipment: the tables that turn weapons and held
// objects into styles, linked models and bones, and the scale rule.
#include "ov/agentview/avcharmodel.h"

#include <cmath>

#include "base/rtl/log.h"

// Plain lookups and bit arithmetic over item types, held-object kinds and flag words; no state is
// kept, so calls may come in any order. Input a table lacks gives zeros, false or an unchanged
// style. The scale goes from class value to percent to clamp, and the clamp logs each value it has
// to change.
AvWeaponChoice AvCharWeaponStyle(uint32_t mainType, uint32_t offType, bool check6, uint32_t modelSound) {
  AvWeaponChoice c{0, 0};
  switch (mainType) {
    case 2: c = {2, 2}; break;
    case 5: c = {4, 1}; break;
    case 6: c = {check6 ? 3u : 6u, 0}; break;
    case 15: c = {3, 3}; break;
    case 22: c = {7, modelSound}; break;
    case 26: c = {8, modelSound}; break;
    case 27: c = {2, 7}; break;
    case 28:
    case 42: c = {5, 0}; break;
    case 32: c = {9, 4}; break;
    case 35: c = {10, 5}; break;
    case 36: c = {11, 6}; break;
    default: break;
  }
  // Runs after the switch and replaces the style alone: main 2 with off 24 gives {1, 2}, keeping
  // sound class 2. Main types without a row get style 1 too.
  if (offType == 24 && mainType != 22 && mainType != 36)
    c.style = 1;
  return c;
}

AvHeldChoice AvCharHeldObject(uint32_t heldKind, uint32_t selector, uint32_t mainType) {
  AvHeldChoice h{false, 0, 0, 0, -1};
  switch (heldKind) {
    case 1: h.mainModel = 369360, h.style = 11; break;
    case 2: h.mainModel = 369359, h.offModel = 369356, h.offKind = 10, h.style = 1; break;
    case 3:
      if (mainType != 2 && mainType != 27) {
        // Returns before the selector is read, so selector 1 adds no off-hand model here.
        h.stop = true;
        return h;
      }
      h.mainModel = 14392, h.style = 1;
      break;
    case 4: h.mainModel = 14392, h.offModel = 158394, h.offKind = 8, h.style = 9; break;
    case 5: h.mainModel = 14392, h.style = 2; break;
    default: break;
  }
  // The selector overrides the kind's off-hand choice: kind 4 with selector 1 ends with 175885
  // instead of 158394 but keeps style 9.
  if (selector == 1) {
    h.offModel = 175885, h.offKind = 8;
  } else if (selector == 2 && mainType == 2) {
    h.style    = 9;
    h.offModel = 230701, h.offKind = 8;
  }
  return h;
}

// Both outputs are written on a miss as well, so neither pointer may be null.
bool AvCharWeaponReplacement(uint32_t mainType, uint32_t* kind, uint32_t* fileId) {
  static const uint32_t TABLE[][3] = {{2, 9, 153621},  {5, 8, 153624},  {15, 8, 153627},
                                      {22, 9, 153630}, {26, 9, 153633}, {27, 9, 153636},
                                      {32, 7, 164529}, {35, 8, 265607}, {36, 9, 265608}};
  for (const auto& row : TABLE)
    if (row[0] == mainType) {
      *kind   = row[1];
      *fileId = row[2];
      return true;
    }
  *kind = *fileId = 0;
  return false;
}

uint32_t AvCharLinkBone(uint32_t kind, uint32_t second) {
  switch (kind) {
    case 0: return 0x5F19EA9B;
    case 2: return 0x9A20;
    case 3: return 0x8EBF;
    case 5:
    case 7: return second ? 0x5F19EA9B : 0x932B878;
    case 8: return 0x932B878;
    case 9: return 0x5F19EA9B;
    case 10: return 0x2AE38F;
    default: return 0;  // kinds 1 and 6: the model's own bone
  }
}

// Gathers scattered flags into a compact word: 0x410 has bits 4 and 10, giving 0x20 | 0x4 = 0x24.
uint32_t AvCharMaterialBits(uint32_t f) {
  uint32_t bits = 0;
  bits |= (f >> 4 & 1) << 5;
  bits |= f & 1;
  bits |= (f >> 3 & 1) << 6;
  bits |= f & 0x80;
  bits |= (f >> 10 & 1) << 2;
  bits |= (f >> 11 & 1) << 1;
  bits |= f & 0x100;
  bits |= (f >> 13 & 1) << 4;
  bits |= (f >> 14 & 1) << 9;
  // No flag maps to bit 3, so 8 can only mean that none was set.
  return bits ? bits : 8;
}

float AvCharClampScale(float scale) {
  constexpr float LOW = 0.05f, HIGH = 20.0f;
  if (std::isfinite(scale) && scale > LOW && scale < HIGH)
    return scale;
  // The bounds themselves are excluded, so nextafter picks the adjacent float inside: 20 becomes
  // the largest float below 20. NaN and the infinities become 1, not a bound.
  float out = !std::isfinite(scale) ? 1.0f : scale <= LOW ? std::nextafter(LOW, HIGH) : std::nextafter(HIGH, LOW);
  LogMsg(2, "Character view: scale %g taken as %g", (double)scale, (double)out);
  return out;
}

float AvCharScaleFromClassValue(uint32_t classValue) {
  // A byte ends at 255, or 2.55, so from here only percents 1 to 5 get corrected.
  uint32_t percent = classValue >> 24;
  return AvCharClampScale(percent ? (float)percent / 100.0f : 1.0f);
}
