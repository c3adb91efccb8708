#pragma once
// Inside the game controls: the skill image's overlay children, their
// procedures and the rules they follow, the icon materials; the edit boxes'
// focus rule.

#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/ui/game/controls/gmctl.h"

// Child codes of the skill image's overlays.
enum : int32_t {
  GM_SKFX_MARK         = 0,
  GM_SKFX_CHARGE       = 1,
  GM_SKFX_CAPTURE      = 2,
  GM_SKFX_DURATION     = 3,
  GM_SKFX_DISALLOWED   = 4,
  GM_SKFX_HIGHLIGHT    = 5,
  GM_SKFX_KEY          = 6,
  GM_SKFX_PENDING      = 7,
  GM_SKFX_HOVER        = 8,
  GM_SKFX_ACTIVE       = 9,
  GM_SKFX_MARK_OTHER   = 10,
  GM_SKFX_STANDBY      = 11,
  GM_SKFX_RECHARGE     = 12,
  GM_SKFX_REQUIREMENTS = 13,
  GM_SKFX_SELECTED     = 14,
  GM_SKFX_CHILDREN     = 15,
};
// The overlay's procedure and its layer among the skill image's children.
FrameProc GmSkillEffectProc(int32_t child);
int32_t   GmSkillEffectLayer(int32_t child);

// Messages of the overlays.
enum : uint32_t {
  GM_SKFX_MSG_SET   = 70,  // fraction, colour, key code, {remaining, total}; requirements: query
  GM_SKFX_MSG_SET2  = 71,  // countdown, {remaining, total}; requirements: update
};
// The requirement overlay's payload; indices as the marks: provided and
// required combo 0..5 (6 none), weapon 0..8 (9 none).
struct GmSkillRequirements {
  uint32_t provided, required, weapon;
  uint32_t failed;
};
enum : uint32_t {
  GM_SKILL_COMBO_NONE  = 6,
  GM_SKILL_WEAPON_NONE = 9,  // SKILL_STIPULATIONS_WEAPON_TYPES
  GM_SKILL_KEYS        = 117,
};

// The charge fill's blink: the countdown runs down by dt; within its last
// four seconds the fill blinks, faster as the end nears, and stays blank
// at the end. True when the fill changed.
struct GmChargeBlink {
  float countdown = __builtin_huge_valf();
  float nextBlink = 0;
  bool  blink     = false;
};
bool GmChargeBlinkStep(GmChargeBlink* b, float dt);
void GmChargeBlinkSet(GmChargeBlink* b, float seconds);
// The glyph of a key code in the key label's list; -1: none.
int32_t  GmSkillKeyGlyph(uint32_t key);
// The recharge clock's elapsed time for {remaining, total}, within [0, total].
float    GmSkillClockElapsed(float remaining, float total);
// A time payload that can be drawn: finite, total not negative.
bool     GmSkillTimeIsSound(const GmSkillImageTime& t);
// The images of the requirement marks; -1: none.
int32_t  GmSkillProvidedImage(uint32_t provided);
int32_t  GmSkillRequiredImage(uint32_t required);
int32_t  GmSkillWeaponImage(uint32_t weapon);
// The requirement marks drawn for a payload in a content rectangle: the
// failed mark (layer 0), the provided-combo mark, and the weapon mark or,
// without one, the required-combo mark (layer 5).
enum : uint32_t { GM_SKILL_MARK_FAILED, GM_SKILL_MARK_PROVIDED, GM_SKILL_MARK_WEAPON, GM_SKILL_MARK_REQUIRED };
struct GmSkillMark {
  uint32_t list, image;
  MathRect rect;
};
uint32_t GmSkillRequirementMarks(const GmSkillRequirements& req, const MathRect& rect, GmSkillMark out[3]);
// The charge fill's two quads: the image's edge row stretched over the
// empty part (quad 0), the image's lower part over the filled part (quad 1).
struct GmChargeQuad {
  MathRect   rect;
  FramePoint uvSize;
};
void GmChargeFillQuads(const MathRect& rect, float fraction, bool blink, const FramePoint& texSize,
                       GmChargeQuad out[2]);
// The duration bar's colour for a skill (0: none) and the image's styles.
uint32_t GmSkillTypeColor(uint32_t skill, uint32_t styles);
// The icon quad for a skill (0: none) and the image's styles.
uint32_t GmSkillIconQuad(uint32_t skill, uint32_t styles);
// The requirements a skill shows for an agent under the image's styles.
GmSkillRequirements GmSkillEvaluate(uint32_t skill, uint32_t agent, uint32_t styles);
// The icon file of a skill (the alternative one where the territory asks
// for it); 0: none.
uint32_t GmSkillIconFile(uint32_t skill);

// The icon materials' images (material file format): normal, desaturated.
struct GmCtlMatImage {
  uint32_t       bytes;
  const uint8_t* data;
};
enum : uint32_t { GM_CTL_MAT_NORMAL = 0, GM_CTL_MAT_DESATURATED = 1, GM_CTL_MAT_IMAGES = 2 };
extern const GmCtlMatImage kGmCtlMatImages[GM_CTL_MAT_IMAGES];
enum : uint32_t { GM_CTL_MAT_FLAGS = 0x3E2 };

// Margins narrowed by fixed amounts kept a valid rectangle (the frame
// system asserts it): a frame smaller than its fixed parts leaves nothing
// for the rest instead.
inline MathRect* GmCtlValidMargins(MathRect* m) {
  if (m->x1 < m->x0)
    m->x1 = m->x0;
  if (m->y1 < m->y0)
    m->y1 = m->y0;
  return m;
}

// The edit boxes' focus rule: notification 9, 10 or 11 to itself lets the
// keyboard focus go unless the keep bits hold its bit (1, 2 or 4; 0 for the
// other notifications, which never do).
uint32_t    GmCtlEditFocusKeepBit(uint32_t notifyId);
inline bool GmCtlEditDropsFocus(uint32_t notifyId, uint32_t keepBits) {
  const uint32_t bit = GmCtlEditFocusKeepBit(notifyId);
  return bit && !(keepBits & bit);
}
// Cancels the game edit box's pending focus drop (a box layered over it
// keeps the focus).
void GmCtlEditKeepFocus(FrameId edit);
