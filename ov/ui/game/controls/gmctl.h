#pragma once
// The game's skill controls: the skill image (one skill icon in its type
// frame with its state overlays), the skill stat and the selection
// highlight; and the shared skill icon texture cache behind them. Game
// thread only.

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/gr.h"

namespace Controls {
class TextureCache;
}

// ---- skill image ----
enum : uint32_t {
  // Draw the type-coloured frame (and give the duration bar the type colour).
  GM_CTL_SKILL_IMAGE_STYLE_TYPE_FRAME                  = 0x1000,
  // Show failed requirements and follow the events that change them.
  GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS = 0x2000,
};
// Control messages of the skill image (payloads in brackets).
enum : uint32_t {
  GM_SKILL_IMAGE_MSG_CAPTURE      = 70,  // -
  GM_SKILL_IMAGE_MSG_ICON_MODEL   = 71,  // result: GmSkillImageIconModel*
  GM_SKILL_IMAGE_MSG_AGENT        = 72,  // agent id
  GM_SKILL_IMAGE_MSG_CHARGE       = 73,  // const GmSkillImageCharge* or none
  GM_SKILL_IMAGE_MSG_CHARGE_TIMER = 74,  // const float* countdown (must be given)
  GM_SKILL_IMAGE_MSG_MARK         = 75,  // flag
  GM_SKILL_IMAGE_MSG_DESATURATED  = 76,  // flag
  GM_SKILL_IMAGE_MSG_DURATION     = 77,  // const GmSkillImageTime* or none
  GM_SKILL_IMAGE_MSG_DISALLOWED   = 78,  // flag
  GM_SKILL_IMAGE_MSG_HIGHLIGHT    = 79,  // flag
  GM_SKILL_IMAGE_MSG_KEY          = 80,  // key code (GM_SKILL_IMAGE_NO_KEY: none)
  GM_SKILL_IMAGE_MSG_HOVER        = 81,  // flag
  GM_SKILL_IMAGE_MSG_ACTIVE       = 82,  // flag
  GM_SKILL_IMAGE_MSG_MARK_OTHER   = 83,  // flag
  GM_SKILL_IMAGE_MSG_RECHARGE     = 84,  // const GmSkillImageTime* or none
  GM_SKILL_IMAGE_MSG_SELECTED     = 85,  // flag
  GM_SKILL_IMAGE_MSG_STANDBY      = 86,  // flag
  GM_SKILL_IMAGE_MSG_SKILL        = 87,  // skill id (0: none)
};
// Flags are passed as the payload pointer's value (null: off).
inline void* GmSkillImageFlag(bool on) { return reinterpret_cast<void*>(uintptr_t(on ? 1 : 0)); }
enum : uint32_t {
  GM_SKILL_IMAGE_NO_KEY        = 117,
  GM_SKILL_IMAGE_EMPTY_ICON    = 265559,
  GM_SKILL_IMAGE_FRAMES_ART    = 265556,
  GM_SKILL_IMAGE_NOTIFY_CLOCK  = 6,  // the recharge clock ran out (from child 12)
};
struct GmSkillImageTime {
  float remaining, total;  // seconds
};
struct GmSkillImageCharge {
  uint32_t current, required;
};
// A clone of the icon model (the caller closes it) over the unit rectangle.
struct GmSkillImageIconModel {
  HGrModel model;
  float    x0, y0, x1, y1;
};

namespace Controls {
class SkillImage {
 public:
  static int Proc(const FrameMsgHdr* hdr, void* data, void* result);
  // One quad over the rectangle with the material (which must be given);
  // sort value 6. The effect monitor draws with it.
  static HGrModel BuildQuadModel(const MathRect& rect, HGrMaterial material, const GrPoint2& texOrigin,
                                 const GrPoint2& texSize);
  // Preloads icon files (server data: the map's manifest) into the shared
  // cache, then trims its unreferenced records to GM_ICON_CACHE_PRELOAD_LIMIT.
  static void PreloadIcons(uint32_t count, const uint32_t* iconFileIdFirst);
  // Adds and gives back a holder's reference to the shared cache, which
  // exists while it has holders.
  static void AddRefIconCache();
  static void ReleaseIconCache();

  static TextureCache* s_iconTextureCache;
  static uint32_t      s_iconTextureCacheReferenceCount;
};
}  // namespace Controls
int GmCtlSkillImageProc(const FrameMsgHdr* hdr, void* data, void* result);

enum : uint32_t {
  GM_ICON_CACHE_TRIM_LIMIT    = 100,  // when the game view closes
  GM_ICON_CACHE_PRELOAD_LIMIT = 256,  // after a map's preload list
};

// ---- skill stat ----
// Create parameter: {skill id, kind 0..9}.
struct GmSkillStatParam {
  uint32_t skill, kind;
};
enum : uint32_t { GM_SKILL_STAT_KINDS = 10 };
int GmCtlSkillStatProc(const FrameMsgHdr* hdr, void* data, void* result);
// What a stat shows: its icon, its value text (coded, valid until the next
// TextFreeScratch) and its tip text id. Skills and kinds beyond the tables
// show kind 0 of no skill, logged.
struct GmSkillStatTexts {
  uint32_t       icon;
  const wchar_t* value;
  uint32_t       tipText;
};
GmSkillStatTexts GmSkillStatDescribe(uint32_t skill, uint32_t kind);

// The game's edit box that gives up the keyboard focus when it reports
// notification 9, 10 or 11 to itself, unless its class flags (given to
// FrameSubclass) keep it: 1, 2 or 4 respectively.
int GmCtlFocusDropEditProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- selection highlight (GmCtlSelectionProc, ov/ui/game/game.h) ----
enum : uint32_t { GM_SELECTION_MSG_HOVER = 70 };
