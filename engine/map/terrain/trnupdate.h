#pragma once
// The terrain's update manager: every frame it decides which chunks exist
// around the camera (the active rectangle, at most 25 x 25 chunks), at which
// level of detail each is wanted, and how much terrain work runs in this
// frame. Work is cut into task steps with fixed or computed costs in work
// units, run from the scheduler until the frame's allowance is spent.
// Finished chunk parts wait as pending parts and are installed together when
// the scheduler moves on to a newer generation, so that the chunks changed by
// one camera move appear together, stitched to each other.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"
#include "engine/map/terrain/trnchunk.h"
#include "engine/map/terrain/trngeom.h"
#include "engine/map/terrain/trnlod.h"

struct TrnTerrain;

enum : uint32_t {
  UPDATE_FLAG_NEAR_WANTS_FULL = 0x1,
  UPDATE_FLAG_DISABLED        = 0x2,
  UPDATE_FLAG_REEVALUATE      = 0x4,
  UPDATE_FLAG_SKIPPED         = 0x8,
};

constexpr uint32_t MAP_TERRAIN_BUDGET_COUNT = 3;

struct TrnUpdateMgr {
  uint32_t              m_installKey;
  TrnChunkRect          m_rect;
  uint32_t              m_generation;
  uint32_t              m_boost;
  uint32_t              m_budget;
  int32_t               m_vertexCacheCoord[2];
  GrPoint3              m_camera;
  int32_t               m_cameraChunk[2];
  int32_t               m_cameraHalfChunk[2];
  uint32_t              m_updateFlags;
  uint32_t              m_modelingCursor, m_edgeCursor, m_triangulateCursor;
  CArray<TrnChunkCoord> m_installList{32};
  CArray<TrnChunkCoord> m_modelingList{32};
  CArray<TrnEdgeEntry>  m_edgeList{21};
  CArray<TrnChunkCoord> m_triangulateList{32};
  TrnVertex             m_vertices[TRN_GRID_POINTS];
  TrnFullVertex*        m_fullVertices = nullptr;
  uint32_t              m_viewRadius   = 8;  // chunks
};

void TrnUpdateInit(TrnUpdateMgr* mgr);
void TrnUpdateFree(TrnUpdateMgr* mgr);

// Entry points of the map core.
void TerrainUpdate(TrnTerrain* terrain, const GrPoint3& eye, const GrPoint3& target, uint32_t run);
void TerrainRender(TrnTerrain* terrain, uint32_t kind, CArray<HGrModel>* models);
void TerrainSetBudget(TrnTerrain* terrain, uint32_t budget);
void TerrainEnableUpdate(TrnTerrain* terrain, bool enable);
void TerrainSetViewScale(uint32_t scale);
uint32_t TerrainGetViewScale();
// The view radius in chunks: distance / 3072 rounded, within 3..12.
void TrnUpdateSetViewDistance(TrnTerrain* terrain, float distance);

// For the other terrain code.
void TrnUpdateCamera(TrnTerrain* terrain, const GrPoint3& eye, uint32_t run);
// Runs the work loop; override 0 takes the larger of budget and boost.
void TrnUpdateRun(TrnTerrain* terrain, uint32_t override);
void TrnUpdateFlush(TrnTerrain* terrain);
void TrnUpdateWaitChunk(TrnTerrain* terrain, TrnChunk* chunk, uint32_t override);
void TrnUpdateRebuildRect(TrnTerrain* terrain, const TrnChunkRect& rect, uint32_t request);
void TrnUpdateRetextureRect(TrnTerrain* terrain, const TrnChunkRect& rect, uint32_t request);
void TrnUpdateQueueRect(TrnTerrain* terrain, const TrnChunkRect& rect, uint32_t request);
void TrnUpdateRefreshRect(TrnTerrain* terrain, const TrnChunkRect& rect, uint32_t request);
void TrnUpdateReleaseRect(TrnTerrain* terrain, const TrnChunkRect& rect);
void TrnUpdateReevaluate(TrnTerrain* terrain);
void TrnUpdateMoveRect(TrnTerrain* terrain, int32_t cx, int32_t cy);
void TrnUpdateCollectModels(TrnTerrain* terrain, uint32_t kind, CArray<HGrModel>* models);
// Work units left over by the last run of the loop (for tests and the
// benchmark).
int64_t TrnUpdateLastAllowance();

// Preferences (module-wide): 1 reflections (below 4), 2 texture quality
// (below 5). A value out of range is refused with a log line.
uint32_t TerrainGetPref(uint32_t pref);
void     TerrainSetPref(uint32_t pref, uint32_t value);
void     TerrainApplyPrefs(TrnTerrain* terrain);
