#pragma once
// The world map screen's rules that need neither device nor frame
// (gmmapworldrules.cpp): which images a location tag stacks and what each
// resolves to, the camera's rectangle, clamp and zoom phases, which tags a
// world wants and where tags and the travel panel go, and the travel
// requests and the panel's destination. Continent units, y downward; frame
// pixels from the lower-left corner, y upward.

#include <cstdint>

#include "base/rtl/math.h"
#include "ov/ui/game/map/gmmap.h"

enum : uint32_t {
  GM_MAP_IMAGE_LISTS   = 58,
  GM_MAP_TAG_TOKEN_MAX = 8,  // the most a rule stacks

  GM_MAP_TOKEN_FILL_BACKGROUND = 0,  // list 14's image tinted with the faction's colour
  GM_MAP_TOKEN_FILL_EMBLEM     = 1,  // the controlling alliance's emblem
  GM_MAP_TOKEN_COLOR           = 2,  // a flat placeholder
  GM_MAP_TOKEN_LIST            = 3,  // an image of an image list
  GM_MAP_TOKEN_PULSES          = 1,  // token flag
  GM_MAP_FILL_LIST             = 14,
  GM_MAP_FILL_MARK             = 58,  // the list word of the two fill tokens

  // Mission row flags.
  GM_MAP_ROW_HIDDEN    = 0x20,
  GM_MAP_ROW_PORTS     = 0x10000,   // reached through a port list
  GM_MAP_ROW_MODE      = 0x10000000,  // shown in the party's mission mode
  GM_MAP_ROW_SPECIAL   = 0x8000000,   // stands for its successor

  GM_MAP_KIND_GUILD_HALL = 4,
  GM_MAP_TAG_CHILD_FIRST = 8,  // tag of mission m: child 8 + m

  // Screen states.
  GM_MAP_STATE_DRAGGING = 0,
  GM_MAP_STATE_DETAIL   = 2,
  GM_MAP_STATE_OVERVIEW = 3,
  GM_MAP_STATE_ZOOM_IN  = 4,
  GM_MAP_STATE_ZOOM_OUT = 5,
  GM_MAP_STATE_NEW      = 6,

  GM_MAP_LARGE_WORLD = 2048,  // continent units a side beyond which a world has an overview
  GM_MAP_CURSOR_ZOOM_OUT = 52795,
  GM_MAP_CURSOR_ZOOM_IN  = 52793,
  GM_MAP_CURSOR_GRAB     = 89821,
  GM_MAP_CURSOR_TRAVEL   = 36880,

  GM_MAP_LANGUAGE_NONE  = 18,
  GM_MAP_TERRITORY_NONE = 7,
};

constexpr float GM_MAP_ZOOM_SECONDS = 0.4f;
constexpr float GM_MAP_HOLD_SECONDS = 0.2f;
constexpr float GM_MAP_DRAG_SQ      = 9.0f;  // 3 pixels
constexpr float GM_MAP_PANEL_GAP    = 28.0f;
constexpr float GM_MAP_SPRING_T     = 0.25f;

struct GmMapImageToken {
  uint32_t type, list, image, flags;
  bool     operator==(const GmMapImageToken& o) const {
    return type == o.type && list == o.list && image == o.image && flags == o.flags;
  }
  bool operator!=(const GmMapImageToken& o) const { return !(*this == o); }
};

// What the token rules read of a location, gathered from the clients.
struct GmMapTagState {
  uint32_t mission;
  uint32_t chapter;  // row word 0
  uint32_t kind;     // the kind the location shows (locked: 10)
  uint32_t flags;    // row flags word
  bool     hover, overview, mode;
  bool     completed, bonus;  // the location's bits in the completed and bonus masks
  uint32_t test;              // 0..3: 2 completed, plus 1 bonus
  bool     locationBit;       // the character's per-location bit
  uint32_t faction;           // 0, 1, or 4 for none
};

bool     GmMapTagIsPlayable(uint32_t chapter, uint32_t kind, bool completed, uint32_t test);
// The tokens a location stacks, bottom first; returns their count.
uint32_t GmMapTagTokens(const GmMapTagState& s, GmMapImageToken out[GM_MAP_TAG_TOKEN_MAX]);

// The 58 image lists: art file, single image, format, layout.
struct GmMapImageListRow {
  uint32_t file;
  bool     single;
  uint32_t format, layout, op;
};
struct GmMapImageLayout {
  uint32_t artW, artH, imageW, imageH;
  uint32_t insets[4];  // left, top, right, bottom
  uint32_t anchorX, anchorY;
};
const GmMapImageListRow& GmMapImageList(uint32_t list);  // list < GM_MAP_IMAGE_LISTS
const GmMapImageLayout&  GmMapImageListLayout(uint32_t list);
// Images a list holds: 1 for a single image, else the art's cells.
uint32_t                 GmMapImageListCount(uint32_t list);

// A token's geometry (resolved without texture); false for a token that
// names no image (its list or image out of range, an emblem image other
// than 0 or 1): nothing is drawn for it.
struct GmMapTokenGeometry {
  float    anchorX, anchorY, width, height;
  uint32_t insets[4];
};
bool GmMapTokenResolve(const GmMapImageToken& t, GmMapTokenGeometry* out);
// The tag image control's measure: the largest size without insets.
GmMapPoint GmMapTagMeasure(const GmMapImageToken* tokens, uint32_t count);

// ---------------------------------------------------------------------------
// The camera.

struct GmMapCameraRect {
  float x0, y0, x1, y1;
};
// The rectangle shown at zoom blend m (1 detail, 0 overview).
GmMapCameraRect GmMapCameraGetRect(float m, float fw, float fh, const GmMapRect& world, float cx, float cy);
// The target kept so that the frame stays inside the world (or on its middle).
GmMapPoint      GmMapCameraClamp(float fw, float fh, const GmMapRect& world, float tx, float ty);
float           GmMapZoomBlend(float phase);  // 3p^2 - 2p^3, clamped to 0..1
bool            GmMapIsLargeWorld(const GmMapRect& world);
GmMapPoint      GmMapPixelToWorld(const GmMapCameraRect& r, float fw, float fh, float px, float py);
GmMapPoint      GmMapWorldToPixel(const GmMapCameraRect& r, float fw, float fh, float x, float y);

// One step of a zoom transition: the phase advanced by t, the tag phase and
// what happened.
enum : uint32_t {
  GM_MAP_ZOOM_RESTYLE   = 0x1,  // the tag phase changed
  GM_MAP_ZOOM_FADE_TAGS = 0x2,  // tags fade in (0.08 s zooming in, 0.16 s out)
  GM_MAP_ZOOM_DONE      = 0x4,
};
struct GmMapZoomStep {
  float    phase, blend;
  int32_t  tagPhase;
  uint32_t events;
};
GmMapZoomStep GmMapZoomInStep(float phase, int32_t tagPhase, float t);
GmMapZoomStep GmMapZoomOutStep(float phase, int32_t tagPhase, float t);
bool          GmMapTagsOverviewStyle(int32_t state, int32_t tagPhase);
bool          GmMapTagsEnabled(int32_t state);

// ---------------------------------------------------------------------------
// Tags and the travel panel.

// The area tags are built for: the camera rectangle widened by 200 pixels'
// worth left and right and 100 above and below.
GmMapCameraRect GmMapTagArea(const GmMapCameraRect& r, float fw, float fh);

// What decides whether a location gets a tag.
struct GmMapTagWish {
  bool     presence;     // any continent data
  uint32_t flags, kind;  // row flags, row kind
  uint32_t travelFlags;  // GmMapGetTravelFlags
  bool     inArea;       // its location inside the area (always true when building all)
};
struct GmMapTagWorld {
  bool     hasPorts, hallsOnly;
  uint32_t ownHall;  // MISSIONS when none
};
bool GmMapTagWanted(uint32_t mission, const GmMapTagWish& w, const GmMapTagWorld& world);
bool GmMapHallsOnly(uint32_t world, bool pvp, bool hasPorts);

// The corner of a panel (or mission map) of size (w, h) beside pixel
// (px, py) of a frame (fw, fh): 28 pixels away, on the side with more room.
GmMapPoint GmMapPanelOrigin(float px, float py, float w, float h, float fw, float fh);
// The embedded mission map's rectangle beside the mission's position.
GmMapCameraRect GmMapMissionMapRect(float px, float py, const GmMapRect& world, float mapW, float mapH);

// The travel request that reaches the game root (UI message 0x1000017A).
struct GmMapTravelRequest {
  uint32_t mission;
  int32_t  territory, language, district;
};
// The destination the travel panel edits (its control message 70).
struct GmMapTravelDestination {
  int32_t  language, district;
  uint32_t mission;
  int32_t  territory;
};
