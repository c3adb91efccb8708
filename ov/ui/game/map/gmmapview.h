#pragma once
// The continent renderer's rules that need no device (gmmapview.cpp): the
// player's footprint trail and the travel marker's fade near the player.

#include <cstdint>

enum : uint32_t {
  GM_MAP_FOOTPRINT_MAX_QUADS = 16384,  // 65,536 vertices of 16-bit indices
};

struct GmMapFootprintVertex {
  float x, y, z, u, v;
};

// The mission rectangle the footprint grid covers, in world-map units.
struct GmMapMissionRect {
  float x0, y0, x1, y1;
};

// The player's footprint cell (12 world-map units) at (px, py); false for an
// empty grid or a position that is not a number: no trail.
bool GmMapFootprintCell(float px, float py, const GmMapMissionRect& rect, uint32_t width, uint32_t height,
                        uint32_t* column, uint32_t* row);
// One quad 8 units wide per footprint of the grid (rows by y; bits 0-5 and
// 6-11 the position inside the cell in 63rds), at most
// GM_MAP_FOOTPRINT_MAX_QUADS; returns the quads written.
uint32_t GmMapFootprintQuads(const uint16_t* grid, uint32_t width, uint32_t height, const GmMapMissionRect& rect,
                             GmMapFootprintVertex vertices[GM_MAP_FOOTPRINT_MAX_QUADS * 4],
                             uint16_t indices[GM_MAP_FOOTPRINT_MAX_QUADS * 6]);
// The travel marker's alpha: within 36 units of the player at full amount it
// fades with the distance.
uint32_t GmMapMarkerAlpha(uint32_t alpha, float amount, float dx, float dy);

// ---------------------------------------------------------------------------
// The continent renderer (gmmaprender.cpp): the map of one world drawn in
// layers, back to front: parchment, streamed detail chunks or the satellite
// overview (chosen by the zoom blend `amount`), the frontier lines, the
// tiled and drifting overlays with the footprint trail, the border, and
// apart from them one travel marker. Coordinates are world-map units (x to
// the right, y downward); geometry lies in the plane (x, -y, 0).

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/gr/gr.h"
#include "ov/ui/game/map/gmmapchunks.h"
#include "ov/ui/game/map/gmmapexplore.h"
#include "ov/ui/game/map/gmmapfrontier.h"

enum : uint32_t {
  GM_MAP_VIEW_WORLD_MAP   = 0x1,  // flag: the world-map screen (drifting overlays)
  GM_MAP_VIEW_MAX_BATCHES = 6,
};

// One model of nx x ny quads over the rectangle (one geoset each, materials
// row-major): texel centres meet at the cell edges; with overlap neighbours
// share their edge texels. Null (logged) for an empty grid.
HGrModel GmMapViewCreateGridModel(const MathRect& rect, uint32_t nx, uint32_t ny, uint32_t tw, uint32_t th,
                                  bool overlap, const HGrMaterial* materials);
HGrModel GmMapViewCreateQuadModel(const MathRect& rect, HGrMaterial material, float su, float sv);
// The border: solid between the outer and the inner rectangle, fading to
// nothing over `width` inside the inner one (16 vertices, 48 indices).
struct GmMapBorderVertex {
  float x, y, z, u, v;
};
void      GmMapViewBuildBorderVertices(const MathRect& inner, float width, const MathRect& outer,
                                       GmMapBorderVertex vertices[16], uint16_t indices[48]);
HGrGeoset GmMapViewBuildBorderGeoset(const MathRect& inner, float width, const MathRect& outer);
HGrModel  GmMapViewCreateBorderModel(const MathRect& inner, float width, const MathRect& outer);
void      GmMapViewUpdateBorderModel(HGrModel model, const MathRect& inner, float width, const MathRect& outer);

struct GmMapMarker {
  float    x, y;  // +infinity: absent
  float    angle;
  HGrModel model;
};

class CGmMapView {
 public:
  CGmMapView(uint32_t world, uint32_t flags);
  ~CGmMapView();
  CGmMapView(const CGmMapView&)            = delete;
  CGmMapView& operator=(const CGmMapView&) = delete;

  void Update(float elapsed);
  void Render();
  void RenderMarker();
  void SetViewRect(const MathRect& rect);
  void SetRenderRect(const MathRect& rect);
  void SetWorldRect(const MathRect& rect);
  void SetMissionRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void SetPlayerPosition(float x, float y);
  void SetMarkers(int32_t quest, float x0, float y0, float x1, float y1);
  void ClearMarkers();
  void SetTransparency(float value);
  void SetAmount(float value);
  void SetMarkerScale(float value) { m_markerScale = value; }
  void SetFootprintsEnabled(uint32_t enabled) { m_footprintsEnabled = enabled; }
  void RebuildFrontiers();
  void UpdateExploration(const MathRect& rect);

  // For the windows that build on it and for tests.
  float                   Amount() const { return m_amount; }
  float                   Transparency() const { return m_transparency; }
  const GmMapMarker&      Marker(uint32_t i) const { return m_markers[i]; }
  uint32_t                MarkerToDraw() const { return m_markerToDraw; }
  uint32_t                MarkerAlpha() const { return m_markerAlpha; }
  const CGmMapChunkCache& Chunks() const { return m_chunks; }
  const GmMapChunkWindow& ChunkWindow() const { return m_window; }
  const GmMapSatellite&   Satellite() const { return m_satellite; }
  const CArray<HGrModel>& FrontierModels() const { return m_frontierModels; }
  HGrModel                ParchmentModel() const { return m_parchment; }
  HGrModel                SatelliteModel() const { return m_satelliteModel; }
  HGrModel                BorderModel() const { return m_border; }
  HGrModel                TiledOverlay() const { return m_tiled; }
  HGrModel                DriftingOverlay(uint32_t i) const { return i ? m_driftB : m_driftA; }
  HGrModel                FootprintModel() const { return m_footprintModel; }
  uint32_t                FootprintQuads() const { return m_footprintQuads; }
  const MathRect&         BorderRect() const { return m_borderRect; }
  // The models the last Render drew and where each of its batches starts.
  const CArray<HGrModel>& LastDrawList() const { return m_lastDrawList; }
  const CArray<uint32_t>& LastBatchStarts() const { return m_lastBatchStarts; }

 private:
  void BuildBorder();
  void BuildParchment();
  void BuildSatellite();
  void RebuildFootprints();
  void DetailPass(float x);
  void OverviewPass(float x);
  void EndBatch();
  void PushCamera();
  void PopCamera();

  uint32_t           m_parchmentCX = 0, m_parchmentCY = 0;
  uint32_t           m_satelliteCX = 0, m_satelliteCY = 0;
  uint32_t           m_satelliteSize = 0;
  uint32_t           m_chunkCX = 0, m_chunkCY = 0;
  CGmMapChunkCache   m_chunks;
  HGrModel           m_driftA = nullptr, m_driftB = nullptr, m_tiled = nullptr;
  uint32_t           m_flags     = 0;
  bool               m_firstPass = true;
  HGrModel           m_border    = nullptr;
  HGrTexture         m_borderTexture = nullptr;
  MathRect           m_borderRect{};
  CGmMapFrontierSet  m_frontiers;
  CArray<HGrModel>   m_frontierModels;
  GmMapChunkWindow   m_window;
  HGrDynaset         m_footprints = nullptr;
  uint32_t           m_footprintsEnabled = 0;
  HGrModel           m_footprintModel = nullptr;
  bool               m_footprintCellValid = false;
  uint32_t           m_footprintCell[2] = {0, 0};
  uint32_t           m_footprintQuads = 0;
  HGrModel           m_parchment = nullptr;
  float              m_player[2] = {0, 0};
  int32_t            m_markerQuest = -1;
  GmMapMarker        m_markers[2];
  uint32_t           m_markerToDraw = 2;
  uint32_t           m_markerAlpha  = 0;
  CArray<uint32_t>   m_batchBounds;
  CArray<HGrModel>   m_drawList;
  CArray<HGrModel>   m_lastDrawList;
  CArray<uint32_t>   m_lastBatchStarts;
  float              m_time         = 0;
  float              m_transparency = 0;
  MathRect           m_renderRect{};
  uint32_t           m_world = 0;
  GmMapSatellite     m_satellite;
  HGrModel           m_satelliteModel = nullptr;
  int32_t            m_missionRect[4] = {0, 0, 0, 0};
  MathRect           m_worldRect{};
  float              m_amount      = 1;
  float              m_markerScale = 1;
};
