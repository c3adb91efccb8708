#pragma once
// The map window's rules that need neither device nor frame: the view's
// conversions, clamping and fitting, the zoom, following and holding, the
// order a press is offered in, the callout tail, which layers a window has
// (gmmapwindowrules.cpp); the marker table with its pages and hover
// (gmmapmarkersrules.cpp); flag rows, agent dots and the mission image's
// tiles (gmmaplayersrules.cpp). Map units are continent units (96 world
// units), y growing downwards; drawing uses (x, -y).

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "ov/ui/game/map/gmmap.h"

enum : uint32_t {
  GM_MAP_WIN_EMBEDDED = 0x1000,  // frame style: the world map screen's mission map
  GM_MAP_UI_FIRST     = 0x10000000,
  GM_MAP_UI_LAST      = 0x10000166,  // later UI messages never reach the layers

  GM_MAP_MARKER_PAGE_CELLS = 16,    // 4 x 4 cells of 32 x 32 on a 128 x 128 page
  GM_MAP_MARKER_CELL       = 32,
  GM_MAP_MARKER_PAGE_SIDE  = 128,
  GM_MAP_MARKER_MAX        = 4096,  // markers the layer holds; more are refused
  GM_MAP_AGENT_MAX         = 16384,  // dots a frame: 65,536 vertices of 16-bit indices
  GM_MAP_AGENT_GROUPS      = 7,
  GM_MAP_AGENT_HALF_COLOR  = 0x1,  // group flag: red, green and blue halved
  GM_MAP_AGENT_RIGHT_HALF  = 0x2,  // group flag: the dot texture's right half
  GM_MAP_IMAGE_MAX_SIDE    = 8192,  // larger mission images are refused
  GM_MAP_TILE_SIDE         = 256,
  GM_MAP_TILE_BLOCKS       = 64,  // 4 x 4 pixel blocks a tile side
  GM_MAP_TILE_BYTES        = GM_MAP_TILE_BLOCKS * GM_MAP_TILE_BLOCKS * 8,
  GM_MAP_FLAG_SLOTS        = 4,  // the party flag and three heroes
};

constexpr float GM_MAP_ZOOM_MIN      = 1.0f;
constexpr float GM_MAP_ZOOM_MAX      = 3.5f;
constexpr float GM_MAP_ZOOM_IMAGE    = 2.5f;
constexpr float GM_MAP_WHEEL_STEP    = 0.004166667f;  // 1/240 a wheel unit
constexpr float GM_MAP_DRAG_ZOOM     = 0.25f;  // a normalised unit of middle drag
constexpr float GM_MAP_HOLD          = 1.0f;
constexpr float GM_MAP_HOLD_OBSERVER = 6.0f;
constexpr float GM_MAP_MOVED_SQ      = 0.0004f;
constexpr float GM_MAP_MARKER_HOVER  = 13.0f;  // pixels around a marker
constexpr float GM_MAP_AGENT_HOVER   = 7.0f;  // a dot's half size in pixels
constexpr float GM_MAP_FLAG_NEAR_SQ  = 147456.0f;  // 384 world units, squared
constexpr float GM_MAP_EXPLORE_HALF  = 52.083332f;  // 5,000 world units

// Vertex of format 265: position, colour, one coordinate set.
struct GmMapQuadVertex {
  float    x, y, z;
  uint32_t color;
  float    u, v;
};
static_assert(sizeof(GmMapQuadVertex) == 24, "six words");

// ---------------------------------------------------------------------------
// The view.

// A normalised frame point (-1..1, y up) as a map point.
GmMapPoint GmMapWinNormToMap(float frameW, float frameH, float zoom, float cx, float cy, float nx, float ny);
// A map point as a world point of the map rectangle (MapGetRect).
GmMapPoint GmMapWinMapToWorld(const GmMapRect& origin, const MathRect& mapRect, float x, float y);
// The centre kept inside the clamp rectangle for a visible size; a visible
// extent not smaller than the rectangle's centres on it.
GmMapPoint GmMapWinClampCenter(const GmMapRect& clamp, float visW, float visH, float x, float y);

// The embedded view fitted to its frame's client rectangle: a partly clipped
// map keeps showing the same area.
struct GmMapFit {
  float w, h, cx, cy;
};
GmMapFit GmMapWinFitToClient(float w, float h, float cx, float cy, const MathRect& client);

float GmMapWinClampZoom(float zoom);  // 1..3.5; not a number gives 1
float GmMapWinWheelZoom(float zoom, int32_t delta);
float GmMapWinDragZoom(float zoom, float dy);  // dy in normalised units

// The rectangles a view starts with: the origin (its corner the conversions'
// origin) and the clamp rectangle the centre stays in.
struct GmMapViewRects {
  GmMapRect origin, clamp;
};
// An image map: both {0, 0, width, height} of the map rectangle in map units.
GmMapViewRects GmMapWinImageRects(const MathRect& mapRect);
// A continent map: the mission's rectangle (the point of its continent
// position when all zero); clamped to the continent when they overlap.
GmMapViewRects GmMapWinContinentRects(const GmMapRect& mission, uint32_t posX, uint32_t posY,
                                      const GmMapRect& continent);

// ---------------------------------------------------------------------------
// Following the target and holding after a drag.

struct GmMapFollow {
  GmMapPoint last;  // the target seen at the previous frame
  float      hold;  // while above 0 the view does not re-centre
};
// One frame: the view rectangle is the visible one after the centre spring's
// step. True when the view should re-centre on the target (not immediately).
bool GmMapWinFollowStep(GmMapFollow* follow, GmMapPoint target, float elapsed, bool dragging, bool observer,
                        const MathRect& view);

// ---------------------------------------------------------------------------
// A press: a privileged player's move (both modifier bits 2 and 4), else the
// layers from the last to the first, else a drag.
enum : uint32_t {
  GM_MAP_PRESS_MOVE = 0xFFFFFFFE,
  GM_MAP_PRESS_DRAG = 0xFFFFFFFF,
};
// The layer that took the press (its index), or one of the two above.
uint32_t GmMapWinPress(bool privileged, uint32_t modifiers, uint32_t layers, bool (*offer)(void* ctx, uint32_t layer),
                       void* ctx);
// Whether a UI message reaches the layers.
bool GmMapWinForwards(uint32_t msg);

// The embedded map's callout tail towards the anchor: the anchor and three
// corners of the inset content rectangle; one triangle towards a vertical
// side, one towards a horizontal one. Returns the index count (0, 3 or 6).
struct GmMapCallout {
  float    xy[4][2];
  uint16_t indices[6];
};
uint32_t GmMapCalloutTail(const MathRect& content, float ax, float ay, GmMapCallout* out);

// The layers of a window, chosen once at creation.
enum : uint32_t {
  GM_MAP_LAYER_WORLD   = 0x1,
  GM_MAP_LAYER_IMAGE   = 0x2,
  GM_MAP_LAYER_FLAGS   = 0x4,
  GM_MAP_LAYER_MARKERS = 0x8,
  GM_MAP_LAYER_AGENTS  = 0x10,
};
struct GmMapLayerInputs {
  bool     observer;
  uint32_t imageFileId;   // the mission row's map image
  uint32_t missionFlags;  // bit 0x40000: the mission shows its own image
  uint32_t mapKind;       // MISSION_MAP_OUTPOST (0) or another
  bool     leaderWithHenchmen;
  uint32_t activeHeroes;
};
bool     GmMapWinIsImageMap(const GmMapLayerInputs& in);
uint32_t GmMapWinChooseLayers(const GmMapLayerInputs& in);

// The arrow's direction from the camera's horizontal look vector; a camera
// looking straight down keeps the last direction.
GmMapPoint GmMapWinArrowDirection(GmMapPoint last, float lookX, float lookY);

// ---------------------------------------------------------------------------
// Markers: each id gets the next cell for the layer's life (16 a page);
// entries are kept by id in a table of at most GM_MAP_MARKER_MAX.

struct GmMapMarkerEntry {
  uint32_t id;
  uint32_t cell;  // page x 16 + cell on the page
  bool     visible;
};
struct GmMapMarkerChange {
  bool     ok;         // false: refused (the table is full)
  bool     newEntry;   // the marker took a cell
  bool     newPage;    // and that cell starts a page
  bool     dirty;      // its page's geoset must be rebuilt
  uint32_t cell;
};

class CGmMapMarkerTable {
 public:
  CGmMapMarkerTable();
  // A marker the character client holds, visible or not.
  GmMapMarkerChange Set(uint32_t id, bool visible);
  // A marker the character client no longer holds: the entry, when there is
  // one, keeps its cell with a transparent quad.
  GmMapMarkerChange Remove(uint32_t id);
  const GmMapMarkerEntry* Find(uint32_t id) const;
  uint32_t                Count() const { return m_count; }
  uint32_t                Pages() const { return (m_count + GM_MAP_MARKER_PAGE_CELLS - 1) / GM_MAP_MARKER_PAGE_CELLS; }
  // The entries in id order.
  void Sorted(CArray<GmMapMarkerEntry>* out) const;

 private:
  uint32_t Slot(uint32_t id) const;

  enum : uint32_t { SLOTS = GM_MAP_MARKER_MAX * 2 };
  CArray<GmMapMarkerEntry> m_slots;
  CArray<uint8_t>          m_used;
  uint32_t                 m_count = 0;
};

bool GmMapMarkerVisible(uint32_t flags, bool allVisible, bool explored);
// A cell's pixel corner on its page.
void GmMapMarkerCellPixel(uint32_t cell, uint32_t* x, uint32_t* y);
// The part of a marker image copied into its cell: never beyond 32 x 32.
void GmMapMarkerCellCopySize(uint32_t imageW, uint32_t imageH, uint32_t* w, uint32_t* h);
// The quad of a marker at a map point: 32 pixels at any zoom.
void GmMapMarkerQuad(GmMapPoint p, float zoom, uint32_t cell, bool visible, GmMapQuadVertex v[4]);
// The quads of one page from the entries in id order (Sorted); a marker the
// client no longer holds keeps its cell at (0, 0), transparent. Returns the
// quads.
uint32_t GmMapMarkerPageQuads(const CArray<GmMapMarkerEntry>& sorted, uint32_t page, float zoom,
                              bool (*position)(void* ctx, uint32_t id, GmMapPoint* p), void* ctx,
                              CArray<GmMapQuadVertex>* vertices, CArray<uint16_t>* indices);
// Where the followed marker's ring goes (32 pixels at any zoom); false, no
// ring, when the marker is not held by the client or the table.
bool GmMapMarkerHighlight(const CGmMapMarkerTable& table, uint32_t followed, float zoom,
                          bool (*position)(void* ctx, uint32_t id, GmMapPoint* p), void* ctx, float* x, float* y,
                          float* scale);
// The visible marker nearest to the map point within 13 / zoom, the lower id
// on ties; 0 for none. position() answers false for a marker gone.
uint32_t GmMapMarkerHitTest(const CGmMapMarkerTable& table, GmMapPoint point, float zoom,
                            bool (*position)(void* ctx, uint32_t id, GmMapPoint* p), void* ctx);

// ---------------------------------------------------------------------------
// Flags: the party flag (slot 0) and three heroes' (1 to 3).

bool     GmMapFlagShown(float x, float y);  // both finite
// Row 1 when one of the counted markers (world points) lies within 384
// world units of the flag.
uint32_t GmMapFlagRow(float x, float y, const GmMapPoint* markers, uint32_t count);
void     GmMapFlagQuad(uint32_t slot, uint32_t row, GmMapQuadVertex v[4]);

// ---------------------------------------------------------------------------
// Agent dots while observing.

struct GmMapAgentGroup {
  uint32_t kindMask, flags;
};
extern const GmMapAgentGroup kGmMapAgentGroups[GM_MAP_AGENT_GROUPS];

struct GmMapAgentDot {
  uint32_t agent;
  float    x, y;  // drawing coordinates (map y negated)
  uint32_t color;  // the agent's name colour
  uint32_t groupFlags;
};
uint32_t GmMapAgentColor(uint32_t argb, uint32_t groupFlags);
struct GmMapAgentFill {
  uint32_t quads;
  MathRect bounds;  // infinite when no dot was written
  bool     focus;   // the focus agent's dot was written
  float    ringX, ringY, ringScale, ringU;
};
// One quad a dot, at most GM_MAP_AGENT_MAX (logged when more); vertices hold
// 4 and indices 6 a quad.
GmMapAgentFill GmMapAgentFillQuads(const GmMapAgentDot* dots, uint32_t count, float zoom, uint32_t focus,
                                   GmMapQuadVertex* vertices, uint16_t* indices);
// The dot nearest to the map point within 7 / zoom, the earlier on ties;
// valid() answers whether the agent is still known. 0 for none.
uint32_t GmMapAgentHitTest(const GmMapAgentDot* dots, uint32_t count, GmMapPoint point, float zoom,
                           bool (*valid)(void* ctx, uint32_t agent), void* ctx);

// ---------------------------------------------------------------------------
// The mission image in DXT1 tiles of 256 x 256.

struct GmMapImageTiles {
  uint32_t cols, rows;
};
// False (logged) for another format, an empty side, a side above 8,192 or
// fewer bytes than the blocks need.
bool GmMapImageTiling(uint32_t format, uint32_t width, uint32_t height, uint64_t byteCount, GmMapImageTiles* out);
// The tile's blocks: those of the source, zeros beyond it.
void GmMapImageCopyTile(const uint8_t* source, uint32_t width, uint32_t height, uint32_t col, uint32_t row,
                        uint8_t tile[GM_MAP_TILE_BYTES]);
