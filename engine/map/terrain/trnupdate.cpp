// The update manager: camera, active rectangle, work loop and task steps.
#include "engine/map/terrain/trnupdate.h"

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/img.h"
#include "engine/map/map.h"
#include "engine/map/mapvis.h"
#include "engine/map/terrain/trnlight.h"
#include "engine/map/terrain/trnterrain.h"

using ITerrain::BuildTask;
using ITerrain::ChunkTask;
using ITerrain::DecimateTask;
using ITerrain::Task;
using ITerrain::TextureTask;

namespace {

// Keeps the terrain chunks around the camera built, textured and modelled within a bounded amount
// of work per call. A camera move shifts the active rectangle, which releases the chunks that fall
// out of it and queues tasks for those that enter; changes to the terrain queue tasks through the
// rectangle calls. TrnUpdateRun then spends an allowance on steps of the active task, and a step
// the allowance cannot pay ends the run. Progress between runs lives in task phases, chunk flags
// and the manager's lists and cursors. Finished chunks wait in the install list until the task key
// changes.
uint32_t s_viewScale = 1;
// What the last run left unspent. It is written at the end of the work loop, so a run that returns
// early keeps the older value.
int64_t  s_lastAllowance;

// In thousands of cost units, since TrnUpdateRun multiplies by 1000: the first setting allows
// 3,000,000 units a run. The larger of budget and boost counts, so a boost of 10 changes nothing
// at these settings, while a boost of 5000 still lifts the first one.
constexpr uint32_t kBudgets[MAP_TERRAIN_BUDGET_COUNT] = {3000, 5000, 5000000};

TrnTerrain* Client(TrnTerrain* t) {
  ASSERTMSG(t, "terrainPtr");
  ASSERTMSG(t->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
  return t;
}

TrnChunk* ChunkAt(TrnTerrain* t, uint32_t x, uint32_t y) { return TrnChunkGridGet(&t->chunkGrid, {x, y}); }

// Sets all the given flags, then creates one task for each queue flag among them; other flags,
// such as CHUNK_FLAG_NEW, just stay on the chunk. Nothing here looks for a task that is already
// queued, so callers test the queue flags first. The decimate task is not per chunk and is created
// by the caller after its whole rectangle.
void CreateChunkTasks(TrnTerrain* t, TrnChunk* c, uint32_t flags) {
  TrnUpdateMgr* m = &t->updateMgr;
  c->FlagSet(flags);
  if (flags & CHUNK_FLAG_QUEUED_BUILD)
    TrnTaskCreate(&t->taskMgr, TASK_BUILD, m->m_generation, c->m_coord.x, c->m_coord.y);
  if (flags & CHUNK_FLAG_QUEUED_PREDECIMATE)
    TrnTaskCreate(&t->taskMgr, TASK_PREDECIMATE, m->m_generation, c->m_coord.x, c->m_coord.y);
  if (flags & CHUNK_FLAG_QUEUED_LIGHT)
    TrnTaskCreate(&t->taskMgr, TASK_LIGHT, m->m_generation, c->m_coord.x, c->m_coord.y);
  if (flags & CHUNK_FLAG_QUEUED_TEXTURE)
    TrnTaskCreate(&t->taskMgr, TASK_TEXTURE, m->m_generation, c->m_coord.x, c->m_coord.y);
}

constexpr uint32_t kRebuildFlags = CHUNK_FLAG_QUEUED_BUILD | CHUNK_FLAG_QUEUED_PREDECIMATE | CHUNK_FLAG_QUEUED_TEXTURE;

// The flag keeps a chunk in the list once however often it is marked. Unbuilt chunks are passed
// over because InstallAll asserts that what it finds is built.
void MarkInstall(TrnUpdateMgr* m, TrnChunk* c) {
  if (ChunkIsBuilt(c) && !c->FlagTest(CHUNK_FLAG_AWAITING_INSTALL)) {
    c->FlagSet(CHUNK_FLAG_AWAITING_INSTALL);
    m->m_installList.Add(c->m_coord);
  }
}

// Phase 2 of the decimate task walks this list; the flag keeps out duplicates here too.
void MarkModeling(TrnUpdateMgr* m, TrnChunk* c) {
  if (!c->FlagTest(CHUNK_FLAG_AWAITING_MODELING)) {
    c->FlagSet(CHUNK_FLAG_AWAITING_MODELING);
    m->m_modelingList.Add(c->m_coord);
  }
}

// Joins a chunk to its built neighbours in both directions. Directions are ordered -x, +x, -y, +y,
// so opposites differ in the lowest bit and d ^ 1 is the way back: 0 and 1, 2 and 3.
void LinkNeighbours(TrnTerrain* t, TrnChunk* c) {
  const uint32_t x = c->m_coord.x, y = c->m_coord.y;
  const int32_t  dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
  for (uint32_t d = 0; d < DIRECTIONS; ++d) {
    // Signed 64-bit, so that the neighbour left of column 0 is -1 and fails the range test instead
    // of wrapping to a huge column.
    const int64_t nx = (int64_t)x + dx[d], ny = (int64_t)y + dy[d];
    TrnChunk*     n  = nullptr;
    if (nx >= 0 && ny >= 0 && nx < t->chunks.x && ny < t->chunks.y)
      n = ChunkAt(t, (uint32_t)nx, (uint32_t)ny);
    if (!ChunkIsBuilt(n)) {
      c->m_neighbours[d] = nullptr;
      continue;
    }
    const uint32_t back   = d ^ 1;
    c->m_neighbours[d]    = n;
    n->m_neighbours[back] = c;
    // Splits already recorded on either side of the shared edge are noted as pending at the other
    // side, under the direction they come from.
    if (c->m_edgeSplits[d].m_count)
      n->m_pendingFrom |= (uint8_t)(1u << back);
    if (n->m_edgeSplits[back].m_count)
      c->m_pendingFrom |= (uint8_t)(1u << d);
  }
}

// The reverse of LinkNeighbours. The neighbour's pending bit goes with its pointer, or it would
// still expect splits from a chunk that no longer exists. The chunk's own pending bits stay, as
// its one caller destroys it next.
void Unlink(TrnChunk* c) {
  for (uint32_t d = 0; d < DIRECTIONS; ++d)
    if (TrnChunk* n = c->m_neighbours[d]) {
      n->m_neighbours[d ^ 1] = nullptr;
      n->m_pendingFrom &= (uint8_t)~(1u << (d ^ 1));
      c->m_neighbours[d] = nullptr;
    }
}

// ---------------------------------------------------------------- steps

// Each step checks its cost first: false (nothing charged) when the
// allowance cannot pay it.
bool Afford(int64_t* allowance, int64_t cost) {
  if (*allowance < cost)
    return false;
  *allowance -= cost;
  return true;
}

// Builds the chunk of the head task in two separately charged phases: 0 fills a vertex buffer held
// by the manager, 1 turns that buffer into the geoset. The buffer is not kept per chunk, so no
// other build may come between the two phases.
bool StepBuild(TrnTerrain* t, int64_t* allowance) {
  TrnUpdateMgr* m    = &t->updateMgr;
  BuildTask*    task = (BuildTask*)TrnTaskHead(&t->taskMgr, TASK_BUILD);
  ASSERTMSG(task, "task");
  TrnChunk* c = ChunkAt(t, task->x, task->y);
  ASSERTMSG(c, "chunk");
  // Sampled on entry to either phase. Phase 1 picks its buffer by it, so the flag must still be as
  // it was when phase 0 filled one; the assert on m_fullVertices catches a chunk that became full
  // in between.
  const bool full = c->FlagTest(CHUNK_FLAG_FULL);
  switch (task->phase) {
    case 0: {
      // A chunk built now is evaluated now: charge as it will be then.
      if (!ChunkIsBuilt(c)) {
        const TrnChunkCoord coord = {task->x, task->y};
        const bool          wouldBeFull = full;
        if (!Afford(allowance, wouldBeFull ? 1000 : 120))
          return false;
        TrnChunkSetCoord(c, coord, t->rect);
        LinkNeighbours(t, c);
        const CTiled2d<float>& h    = t->mapMgr.heights;
        // A chunk spans 32 height cells and shares its edge points with its neighbours: chunk
        // column 2 takes its corners from points 64 and 96. The corners go x first, then y.
        const uint32_t         sx   = 32 * coord.x, sy = 32 * coord.y;
        const float corners[4] = {h.At(sx, sy), h.At(sx + 32, sy), h.At(sx, sy + 32), h.At(sx + 32, sy + 32)};
        TrnChunkSetCorners(c, corners);
        TrnChunkEvalLevel(c, t, m->m_camera);
        // Set after coordinate, links, corners and level are in place, because other steps and
        // neighbours use a chunk as soon as it counts as built.
        c->FlagSet(CHUNK_FLAG_BUILT);
      } else if (!Afford(allowance, full ? 1000 : 120)) {
        return false;
      }
      // The flag is read again here because `full` was sampled before the evaluation above.
      if (c->FlagTest(CHUNK_FLAG_FULL))
        TrnBuildFullVertices(m, t, c->m_coord);
      else
        TrnBuildVertices(m, t, c->m_coord);
      // Cleared between the phases rather than at the end, so a change arriving before phase 1 can
      // queue another build. GEOMETRY marks the gap: TrnUpdateReleaseRect relies on it to finish
      // the half-done task and free its vertices.
      c->FlagClear(CHUNK_FLAG_QUEUED_BUILD);
      c->FlagSet(CHUNK_FLAG_GEOMETRY);
      task->phase = 1;
      return true;
    }
    case 1: {
      // The first-time errors and peaks make up 870 of the cost: 1000 against 130 for a full
      // chunk, 970 against 100 for a plain one.
      const int64_t cost = c->FlagTest(CHUNK_FLAG_NEW) ? (full ? 1000 : 970) : (full ? 130 : 100);
      if (!Afford(allowance, cost))
        return false;
      // Errors and peaks are kept across rebuilds for level or camera changes. TrnUpdateQueueRect
      // sets NEW again when the request's bit 1 asks for them to be recomputed.
      if (c->FlagTest(CHUNK_FLAG_NEW)) {
        TrnChunkComputeErrors(t, c);
        TrnChunkComputePeaks(t, c);
        c->FlagClear(CHUNK_FLAG_NEW);
      }
      HGrGeoset geoset;
      if (full) {
        ASSERTMSG(m->m_fullVertices, "vertex");
        // This index list passes to the geoset together with the vertices, by the two OWN flags,
        // so it is not freed here.
        uint16_t* quads = (uint16_t*)ALLOC(TRN_QUAD_INDICES * sizeof(uint16_t));
        TrnQuadIndicesFill(quads);
        geoset = GrGeosetCreate(TRN_FULL_VERTICES, TRN_FVF_FULL, m->m_fullVertices, TRN_QUAD_INDICES, quads,
                                GR_GEOSET_OWN_INDICES | GR_GEOSET_OWN_VERTICES);
        // The geoset owns the vertices now; a pointer left here would be freed a second time by
        // TrnUpdateFree or TrnUpdateReleaseRect.
        m->m_fullVertices = nullptr;
      } else {
        // No ownership flags: m_vertices stays with the manager for the next chunk. The geoset
        // starts without indices, which the decimate task builds later.
        geoset = GrGeosetCreate(TRN_GRID_POINTS, TRN_FVF_NORMAL, m->m_vertices, 0, nullptr, 0);
      }
      TrnChunkSetGeoset(c, geoset);
      if (geoset)
        HandleRelease(geoset);
      c->FlagClear(CHUNK_FLAG_GEOMETRY);
      c->FlagSet(CHUNK_FLAG_RETRIANGULATE);
      MarkInstall(m, c);
      TrnTaskFinish(&t->taskMgr, TASK_BUILD);
      return true;
    }
    default:
      FATAL("No valid case for switch variable 'phase'");
      return false;
  }
}

// Feeds the decimate task: TrnChunkPredecimate is handed the triangulate list that phase 0 of
// StepDecimate walks. The 45 units are charged before the chunk is looked up, so a task whose
// chunk is not built costs the same.
bool StepPredecimate(TrnTerrain* t, int64_t* allowance) {
  ChunkTask* task = (ChunkTask*)TrnTaskHead(&t->taskMgr, TASK_PREDECIMATE);
  ASSERTMSG(task, "task");
  if (!Afford(allowance, 45))
    return false;
  TrnChunk* c = ChunkAt(t, task->x, task->y);
  if (ChunkIsBuilt(c)) {
    c->FlagClear(CHUNK_FLAG_QUEUED_PREDECIMATE);
    TrnChunkPredecimate(c, t->updateMgr.m_camera, &t->updateMgr.m_triangulateList);
  }
  TrnTaskFinish(&t->taskMgr, TASK_PREDECIMATE);
  return true;
}

// Lists and cursors are reset together, since a cursor left past the end of an emptied list would
// skip the first entries of the next batch. The install list is left alone; InstallAll empties it.
void FinishDecimate(TrnTerrain* t) {
  TrnUpdateMgr* m = &t->updateMgr;
  TrnTaskFinish(&t->taskMgr, TASK_DECIMATE);
  m->m_edgeList.Clear();
  m->m_triangulateList.Clear();
  m->m_modelingList.Clear();
  m->m_modelingCursor = m->m_edgeCursor = m->m_triangulateCursor = 0;
}

// Works through three lists: phase 0 triangulates chunks, phase 1 passes edge splits to
// neighbours, phase 2 builds index lists. The cursors live in the manager, so a run that cannot
// pay for an entry stops there and the next run resumes at that entry. The result is false when
// the call got nothing done, which ends the work loop.
bool StepDecimate(TrnTerrain* t, int64_t* allowance) {
  TrnUpdateMgr* m    = &t->updateMgr;
  DecimateTask* task = (DecimateTask*)TrnTaskHead(&t->taskMgr, TASK_DECIMATE);
  ASSERTMSG(task, "task");
  bool progress = false;
  switch (task->phase) {
    case 0:
      // The count is read anew each round and the entry is copied out, because TrnChunkTriangulate
      // is given this same list and may append to it.
      while (m->m_triangulateCursor < m->m_triangulateList.Count()) {
        const TrnChunkCoord co = m->m_triangulateList[m->m_triangulateCursor];
        TrnChunk*           c  = ChunkAt(t, co.x, co.y);
        if (ChunkIsBuilt(c)) {
          const int64_t leaves = c->m_newTree.leafCount;
          // 200 units plus about 1.4 per leaf: 100 leaves give (143300 + 204800) / 1024 = 339.
          // From 572 leaves on the cost stays at 1000, which keeps a large chunk payable by the
          // smallest allowance.
          const int64_t cost   = (leaves * 1433 + 204800) / 1024;
          if (!Afford(allowance, cost < 1000 ? cost : 1000))
            return progress;
          // An entry whose chunk no longer awaits triangulation has been paid for but is passed
          // over, so a repeated entry does no harm.
          if (c->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)) {
            TrnChunkTriangulate(c, t->chunks, &m->m_triangulateList, &m->m_edgeList);
            TrnChunkRequestSplits(c, &m->m_edgeList);
            MarkModeling(m, c);
            MarkInstall(m, c);
          }
        }
        ++m->m_triangulateCursor;
        progress = true;
      }
      // Without edge entries there is nothing to pass on, so phase 1 is left out.
      task->phase = m->m_edgeList.IsEmpty() ? 2 : 1;
      return true;
    case 1:
      while (m->m_edgeCursor < m->m_edgeList.Count()) {
        if (!Afford(allowance, 5))
          return progress;
        const TrnEdgeEntry e = m->m_edgeList[m->m_edgeCursor];
        TrnChunk*          c = ChunkAt(t, e.x, e.y);
        TrnChunk*          n = ChunkIsBuilt(c) ? c->m_neighbours[e.direction] : nullptr;
        if (ChunkIsBuilt(c) && ChunkIsBuilt(n)) {
          TrnChunkSendSplits(c, t->chunks, n, e.direction, &m->m_edgeList);
          // A neighbour that still has to be triangulated is not marked; one that already has its
          // triangles needs new indices and a new install for the splits it received.
          if (!n->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION | CHUNK_FLAG_UNTRIANGULATED)) {
            MarkModeling(m, n);
            MarkInstall(m, n);
          }
        } else if (c) {
          // Nobody is there to receive the splits, so the request for this direction is dropped
          // instead of staying open on the chunk.
          c->m_splitsToBeSent &= (uint8_t)~(1u << e.direction);
        }
        ++m->m_edgeCursor;
        progress = true;
      }
      task->phase = 2;
      return true;
    case 2:
      while (m->m_modelingCursor < m->m_modelingList.Count()) {
        const TrnChunkCoord co = m->m_modelingList[m->m_modelingCursor];
        TrnChunk*           c  = ChunkAt(t, co.x, co.y);
        if (ChunkIsBuilt(c) && c->FlagTest(CHUNK_FLAG_AWAITING_MODELING)) {
          // Costs one unit per leaf plus 100, capped at 1000 from 900 leaves on. The leaves are
          // those of m_tree, while phase 0 charges by m_newTree.
          const int64_t cost = (int64_t)c->m_tree->leafCount + 100;
          if (!Afford(allowance, cost < 1000 ? cost : 1000))
            return progress;
          // A list from an earlier batch that was never installed goes.
          FREE(c->m_indexBuffer.indices);
          c->m_indexBuffer = TrnIndexBuffer{};
          TrnChunkBuildIndices(c);
        }
        ++m->m_modelingCursor;
        progress = true;
      }
      FinishDecimate(t);
      return true;
    default:
      FATAL("No valid case for switch variable 'phase'");
      return false;
  }
}

// Relights the height points of one chunk in a single step. Tasks made by TrnUpdateRefreshRect
// carry no QUEUED_LIGHT flag, so clearing it may find it already clear.
bool StepLight(TrnTerrain* t, int64_t* allowance) {
  ChunkTask* task = (ChunkTask*)TrnTaskHead(&t->taskMgr, TASK_LIGHT);
  ASSERTMSG(task, "task");
  if (!Afford(allowance, 1000))
    return false;
  TrnChunk* c = ChunkAt(t, task->x, task->y);
  if (ChunkIsBuilt(c)) {
    c->FlagClear(CHUNK_FLAG_QUEUED_LIGHT);
    c->FlagSet(CHUNK_FLAG_LIGHTING);
    // A half-open range of points, 33 to a side because both edges count: chunk column 2 covers
    // points 64 to 96. A terrain of dims.x cells has dims.x + 1 points, which is where the range
    // is cut.
    uint32_t rect[4] = {32 * task->x, 32 * task->y, 32 * task->x + 33, 32 * task->y + 33};
    rect[2] = rect[2] < t->dims.x + 1 ? rect[2] : t->dims.x + 1;
    rect[3] = rect[3] < t->dims.y + 1 ? rect[3] : t->dims.y + 1;
    TrnIntensityUpdateChunk(t, rect);
    c->FlagClear(CHUNK_FLAG_LIGHTING);
  }
  TrnTaskFinish(&t->taskMgr, TASK_LIGHT);
  return true;
}

// The texture task: its phases are texturing's (trntex); the chunk is
// marked for install when they are over.
bool StepTexture(TrnTerrain* t, int64_t* allowance) {
  TextureTask* task = (TextureTask*)TrnTaskHead(&t->taskMgr, TASK_TEXTURE);
  ASSERTMSG(task, "task");
  if (task->phase != 0) {
    ASSERTMSG(task->x < t->chunkGrid.m_gridDims.x, "coord.x < m_gridDims.x");
    ASSERTMSG(task->y < t->chunkGrid.m_gridDims.y, "coord.y < m_gridDims.y");
  }
  // 0 means no progress, which ends the work loop; 2 means the task is over; other results ask to
  // be called again.
  const uint32_t r = TrnTexStep(t, task, allowance);
  if (r == 2) {
    TrnChunk* c = task->x < t->chunks.x && task->y < t->chunks.y ? ChunkAt(t, task->x, task->y) : nullptr;
    // A task that ends while still in phase 0 is just finished: nothing is installed and no
    // TEXTURING flag is cleared.
    if (c && task->phase != 0) {
      MarkInstall(&t->updateMgr, c);
      c->FlagClear(CHUNK_FLAG_TEXTURING);
    }
    TrnTaskFinish(&t->taskMgr, TASK_TEXTURE);
  }
  return r != 0;
}

// Installs the waiting chunks as one batch. The list holds coordinates, so a released chunk must
// be taken out of it first, as TrnUpdateReleaseRect does, or the assert fires.
void InstallAll(TrnTerrain* t) {
  TrnUpdateMgr* m = &t->updateMgr;
  for (const TrnChunkCoord& co : m->m_installList) {
    TrnChunk* c = ChunkAt(t, co.x, co.y);
    ASSERTMSG(ChunkIsBuilt(c) && c->FlagTest(CHUNK_FLAG_AWAITING_INSTALL),
              "ChunkIsBuilt(chunk) && chunk->FlagTest(CHUNK_FLAG_AWAITING_INSTALL)");
    TrnChunkInstall(c, t);
  }
  m->m_installList.Clear();
}

// Runs the decimate task to its end (its lists name chunks about to go).
void DecimateFlush(TrnTerrain* t) {
  // An allowance of its own, not charged to the current run. A single entry costs at most 1000, so
  // this pays for at least 5000 of them.
  int64_t allowance = 5000000;
  while (TrnTaskHead(&t->taskMgr, TASK_DECIMATE) && t->taskMgr.m_activeTask == TASK_DECIMATE)
    if (!StepDecimate(t, &allowance))
      break;
}

void ForEach(TrnTerrain* t, const TrnChunkRect& r, void (*fn)(TrnTerrain*, TrnChunk*, void*), void* ctx) {
  TrnChunkGridCheckRect(&t->chunkGrid, r);
  for (uint32_t y = r.y0; y < r.y1; ++y)
    for (uint32_t x = r.x0; x < r.x1; ++x)
      fn(t, ChunkAt(t, x, y), ctx);
}

}  // namespace

// ---------------------------------------------------------------- lifetime

void TrnUpdateInit(TrnUpdateMgr* m) {
  // Puts the manager into a state in which the first camera update counts as a move.
  TrnBoxTablesInit();
  m->m_installKey  = 0;
  m->m_rect        = {0, 0, 0, 0};
  m->m_generation  = 0;
  m->m_boost       = 3;
  m->m_budget      = 3;
  // -1 stands for no cached chunk.
  m->m_vertexCacheCoord[0] = m->m_vertexCacheCoord[1] = -1;
  m->m_camera      = {-50000.0f, 50000.0f, 0.0f};
  // TrnUpdateCamera limits its half-chunk numbers to 100,000,000 either way, so this value cannot
  // equal a real position and the first update sets up the rectangle.
  m->m_cameraChunk[0] = m->m_cameraChunk[1] = (int32_t)0x80000000;
  m->m_cameraHalfChunk[0] = m->m_cameraHalfChunk[1] = (int32_t)0x80000000;
  m->m_updateFlags = 0;
  m->m_modelingCursor = m->m_edgeCursor = m->m_triangulateCursor = 0;
  m->m_installList.Clear();
  m->m_modelingList.Clear();
  m->m_edgeList.Clear();
  m->m_triangulateList.Clear();
  m->m_fullVertices = nullptr;
  m->m_viewRadius   = 8;
  TrnSplitListsAdd(4);
}

// Clear empties each list and Trim then gives up its storage. m_fullVertices is still set when a
// full build was stopped between its two phases.
void TrnUpdateFree(TrnUpdateMgr* m) {
  m->m_installList.Clear();
  m->m_installList.Trim();
  m->m_modelingList.Clear();
  m->m_modelingList.Trim();
  m->m_edgeList.Clear();
  m->m_edgeList.Trim();
  m->m_triangulateList.Clear();
  m->m_triangulateList.Trim();
  FREE(m->m_fullVertices);
  m->m_fullVertices = nullptr;
  TrnSplitPoolFree();
}

int64_t TrnUpdateLastAllowance() { return s_lastAllowance; }

// ---------------------------------------------------------------- settings

void TerrainSetBudget(TrnTerrain* terrain, uint32_t budget) {
  ASSERTMSG(budget < MAP_TERRAIN_BUDGETS, "budget < MAP_TERRAIN_BUDGETS");
  Client(terrain)->updateMgr.m_budget = kBudgets[budget];
}

void TerrainEnableUpdate(TrnTerrain* terrain, bool enable) {
  // Stops TrnUpdateRun alone. The camera is still followed while disabled, so chunks are released
  // and tasks pile up until updates are enabled again.
  uint32_t& f = Client(terrain)->updateMgr.m_updateFlags;
  f = enable ? f & ~UPDATE_FLAG_DISABLED : f | UPDATE_FLAG_DISABLED;
}

// Shared by all terrains. 0 becomes 1 because the scale multiplies the view radius; a change shows
// at the next TrnUpdateMoveRect.
void TerrainSetViewScale(uint32_t scale) { s_viewScale = scale ? scale : 1; }
uint32_t TerrainGetViewScale() { return s_viewScale; }

void TrnUpdateSetViewDistance(TrnTerrain* terrain, float distance) {
  ASSERT(terrain);
  // Stored distances are untrusted: clamp before converting.
  float chunks = distance / 3072.0f;
  // Written as a negation so that NaN, which fails every comparison, also ends up at 3.
  if (!(chunks >= 3.0f))
    chunks = 3.0f;
  if (chunks > 12.0f)
    chunks = 12.0f;
  const uint32_t r = MathFloatToFixed22(chunks);
  terrain->updateMgr.m_viewRadius = r < 3 ? 3 : r;
}

// ---------------------------------------------------------------- camera

void TrnUpdateCamera(TrnTerrain* t, const GrPoint3& p, uint32_t run) {
  // Takes in a new camera position: sets the boost for the next run, and queues work when the
  // camera has crossed into another half chunk. Columns count from the left edge x0, rows from y1
  // downwards, in halves of 1536 units: 5000 units from the left edge is half column 3, the right
  // half of chunk column 1.
  TrnUpdateMgr* m  = &t->updateMgr;
  const double  fx = std::floor(((double)p.x - t->rect.x0) / 1536.0);
  const double  fy = std::floor(((double)t->rect.y1 - p.y) / 1536.0);
  // Cameras far off the map stay far off it.
  const int32_t hx = fx < -1e8 ? -100000000 : fx > 1e8 ? 100000000 : (int32_t)fx;
  const int32_t hy = fy < -1e8 ? -100000000 : fy > 1e8 ? 100000000 : (int32_t)fy;
  // Shifting rounds down where division would round towards 0: half column -1 belongs to chunk -1,
  // not to chunk 0.
  const int32_t cx = hx >> 1, cy = hy >> 1;  // floor halves
  // Bit 0 is the right half of the chunk, bit 1 the half with the higher rows. The table lists the
  // four chunks meeting at the corner nearest the camera: half chunk (3, 4) is quadrant 1 of chunk
  // (1, 2) and gives (1, 1), (2, 1), (2, 2) and (1, 2).
  const uint32_t quadrant = (uint32_t)(hx & 1) + 2 * (uint32_t)(hy & 1);
  static const int32_t kNear[4][4][2] = {{{-1, -1}, {0, -1}, {-1, 0}, {0, 0}},
                                         {{0, -1}, {1, -1}, {1, 0}, {0, 0}},
                                         {{-1, 0}, {-1, 1}, {0, 1}, {0, 0}},
                                         {{1, 0}, {0, 1}, {1, 1}, {0, 0}}};
  bool nearWants = false;
  for (uint32_t i = 0; i < 4 && !nearWants; ++i) {
    const int32_t x = cx + kNear[quadrant][i][0], y = cy + kNear[quadrant][i][1];
    if (x < 0 || y < 0 || (uint32_t)x >= t->chunks.x || (uint32_t)y >= t->chunks.y)
      continue;
    const TrnChunk* c = ChunkAt(t, (uint32_t)x, (uint32_t)y);
    nearWants         = c && c->FlagTest(CHUNK_FLAG_WANTS_FULL);
  }
  if (nearWants)
    m->m_updateFlags |= UPDATE_FLAG_NEAR_WANTS_FULL;
  else
    m->m_updateFlags &= ~UPDATE_FLAG_NEAR_WANTS_FULL;

  const float dx = m->m_camera.x - p.x, dy = m->m_camera.y - p.y;
  // 2359296 is 1536 squared: a jump of more than half a chunk since the last update earns one very
  // large run. m_camera must still hold the old position here, so it is stored last.
  uint32_t    boost = dx * dx + dy * dy > 2359296.0f ? 5000 : nearWants ? 10 : 3;
  // The last update did not run, so its boost was never spent; the larger of the two is kept, or a
  // jump made while not running would lose its large run.
  if (m->m_updateFlags & UPDATE_FLAG_SKIPPED) {
    m->m_updateFlags &= ~UPDATE_FLAG_SKIPPED;
    boost = boost > m->m_boost ? boost : m->m_boost;
  }
  m->m_boost = boost;
  if (!run)
    m->m_updateFlags |= UPDATE_FLAG_SKIPPED;

  if (hx != m->m_cameraHalfChunk[0] || hy != m->m_cameraHalfChunk[1]) {
    // Raised before the rectangle moves, because the tasks queued there are stamped with the new
    // generation.
    ++m->m_generation;
    m->m_cameraHalfChunk[0] = hx;
    m->m_cameraHalfChunk[1] = hy;
    if (cx != m->m_cameraChunk[0] || cy != m->m_cameraChunk[1]) {
      m->m_cameraChunk[0] = cx;
      m->m_cameraChunk[1] = cy;
      TrnUpdateMoveRect(t, cx, cy);
    }
    // Only noted here. TrnUpdateRun re-evaluates when it has no tasks or when the task key
    // changes, by which time m_camera holds the new position.
    m->m_updateFlags |= UPDATE_FLAG_REEVALUATE;
  }
  m->m_camera = p;
}

void TerrainUpdate(TrnTerrain* terrain, const GrPoint3& eye, const GrPoint3&, uint32_t run) {
  // With run at 0 the camera is followed and tasks are queued, but no work is done.
  Client(terrain);
  TrnUpdateCamera(terrain, eye, run);
  if (run)
    TrnUpdateRun(terrain, 0);
}

// ---------------------------------------------------------------- rectangles

namespace {
TrnChunkRect Intersect(const TrnChunkRect& a, const TrnChunkRect& b) {
  TrnChunkRect r = {a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1,
                    a.y1 < b.y1 ? a.y1 : b.y1};
  // Rectangles that do not meet would get an end before their start; pulling the end back makes
  // them plainly empty.
  if (r.x1 < r.x0)
    r.x1 = r.x0;
  if (r.y1 < r.y0)
    r.y1 = r.y0;
  return r;
}

// The parts of `outer` outside `inner` (inside it): left and right strips
// over the full height, then above and below within inner's columns.
void Strips(const TrnChunkRect& o, const TrnChunkRect& i, TrnChunkRect out[4]) {
  // The four parts do not overlap, so a chunk is released or queued once. Moving from columns 0-10
  // to 2-12 leaves columns 0-2 as the one part of the old rectangle that is not empty.
  out[0] = {o.x0, o.y0, i.x0, o.y1};
  out[1] = {i.x1, o.y0, o.x1, o.y1};
  out[2] = {i.x0, o.y0, i.x1, i.y0};
  out[3] = {i.x0, i.y1, i.x1, o.y1};
}
}  // namespace

// Centres the active rectangle on the camera's chunk and handles just the difference from the old
// one; chunks in both keep their state.
void TrnUpdateMoveRect(TrnTerrain* t, int32_t cx, int32_t cy) {
  TrnUpdateMgr* m = &t->updateMgr;
  uint32_t      r = m->m_viewRadius * s_viewScale;
  // A radius of 12 gives 25 chunks across, the size of the visibility grid that
  // TrnUpdateCollectModels reads.
  if (r > 12)
    r = 12;
  auto Clamp = [](int64_t v, uint32_t hi) { return (uint32_t)(v < 0 ? 0 : v > hi ? hi : v); };
  // The end is exclusive, hence the + 1: camera column 5 with radius 8 on a map of 64 columns
  // gives 0 to 14.
  TrnChunkRect n = {Clamp((int64_t)cx - r, t->chunks.x), Clamp((int64_t)cy - r, t->chunks.y),
                    Clamp((int64_t)cx + r + 1, t->chunks.x), Clamp((int64_t)cy + r + 1, t->chunks.y)};
  // A camera far off the map gives empty rectangles at various edges; one common form lets the
  // comparison below see that nothing changed.
  if (n.IsEmpty())
    n = {0, 0, 0, 0};
  const TrnChunkRect old = m->m_rect;
  if (n.x0 == old.x0 && n.y0 == old.y0 && n.x1 == old.x1 && n.y1 == old.y1)
    return;
  const TrnChunkRect in = Intersect(old, n);
  if (in.IsEmpty()) {
    if (!old.IsEmpty())
      TrnUpdateReleaseRect(t, old);
    m->m_rect = {0, 0, 0, 0};
    if (!n.IsEmpty())
      TrnUpdateQueueRect(t, n, 0);
  } else {
    TrnChunkRect s[4];
    Strips(old, in, s);
    for (const TrnChunkRect& r4 : s)
      if (!r4.IsEmpty())
        TrnUpdateReleaseRect(t, r4);
    Strips(n, in, s);
    for (const TrnChunkRect& r4 : s)
      if (!r4.IsEmpty())
        TrnUpdateQueueRect(t, r4, 0);
  }
  m->m_rect = n;
}

// Creates the chunks of the rectangle and queues their full rebuild. Request bit 1 also has errors
// and peaks recomputed, bit 2 adds a light task. A chunk whose build is still queued is left as it
// is.
void TrnUpdateQueueRect(TrnTerrain* t, const TrnChunkRect& r, uint32_t request) {
  TrnChunkGridCheckRect(&t->chunkGrid, r);
  bool queued = false;
  for (uint32_t y = r.y0; y < r.y1; ++y)
    for (uint32_t x = r.x0; x < r.x1; ++x) {
      TrnChunk* c = TrnChunkGridCreate(&t->chunkGrid, {x, y});
      c->m_coord  = {x, y};
      if (c->FlagTest(CHUNK_FLAG_QUEUED_BUILD))
        continue;
      uint32_t flags = kRebuildFlags;
      if (request & 1)
        flags |= CHUNK_FLAG_NEW;
      if (request & 2)
        flags |= CHUNK_FLAG_QUEUED_LIGHT;
      CreateChunkTasks(t, c, flags);
      queued = true;
    }
  // One decimate task serves the whole rectangle, and none is made when no chunk was queued.
  if (queued)
    TrnTaskCreateDecimate(&t->taskMgr, TASK_DECIMATE, t->updateMgr.m_generation);
}

// Touches built chunks alone and creates none. Request bit 2 relights them; bit 1 rebuilds those
// that are full, and the remaining ones get a texture task unless one is queued.
void TrnUpdateRefreshRect(TrnTerrain* t, const TrnChunkRect& r, uint32_t request) {
  TrnChunkGridCheckRect(&t->chunkGrid, r);
  bool rebuild = false;
  for (uint32_t y = r.y0; y < r.y1; ++y)
    for (uint32_t x = r.x0; x < r.x1; ++x) {
      TrnChunk* c = ChunkAt(t, x, y);
      if (!ChunkIsBuilt(c))
        continue;
      if (request & 2)
        TrnTaskCreate(&t->taskMgr, TASK_LIGHT, t->updateMgr.m_generation, x, y);
      if ((request & 1) && c->FlagTest(CHUNK_FLAG_FULL) && !c->FlagTest(CHUNK_FLAG_QUEUED_BUILD)) {
        CreateChunkTasks(t, c, kRebuildFlags);
        rebuild = true;
      } else if (!c->FlagTest(CHUNK_FLAG_QUEUED_TEXTURE)) {
        CreateChunkTasks(t, c, CHUNK_FLAG_QUEUED_TEXTURE);
      }
    }
  if (rebuild)
    TrnTaskCreateDecimate(&t->taskMgr, TASK_DECIMATE, t->updateMgr.m_generation);
}

// Also refreshes the chunks up to two columns right of the rectangle, within its rows and the
// active rectangle: rebuilding columns 4-6 and rows 4-6 refreshes columns 6-8 of the same rows.
void TrnUpdateRebuildRect(TrnTerrain* t, const TrnChunkRect& r, uint32_t request) {
  TrnUpdateMgr* m = &Client(t)->updateMgr;
  ++m->m_generation;
  TrnUpdateQueueRect(t, r, request);
  const TrnChunkRect a = m->m_rect;
  if (r.x1 < a.x1) {
    TrnChunkRect s = {a.x0 > r.x1 ? a.x0 : r.x1, a.y0 > r.y0 ? a.y0 : r.y0, r.x1 + 2 < a.x1 ? r.x1 + 2 : a.x1,
                      r.y1 < a.y1 ? r.y1 : a.y1};
    if (!s.IsEmpty())
      TrnUpdateRefreshRect(t, s, 1);
  }
}

void TrnUpdateRetextureRect(TrnTerrain* t, const TrnChunkRect& r, uint32_t request) {
  ++Client(t)->updateMgr.m_generation;
  TrnUpdateRefreshRect(t, r, request);
}

// Evaluates the level of each built active chunk for the current camera. Report bit 1 asks for a
// rebuild, bit 2 for new textures.
void TrnUpdateReevaluate(TrnTerrain* t) {
  TrnUpdateMgr* m = &t->updateMgr;
  m->m_updateFlags &= ~UPDATE_FLAG_REEVALUATE;
  const TrnChunkRect r = m->m_rect;
  bool               visited = false;
  for (uint32_t y = r.y0; y < r.y1; ++y)
    for (uint32_t x = r.x0; x < r.x1; ++x) {
      TrnChunk* c = ChunkAt(t, x, y);
      if (!ChunkIsBuilt(c))
        continue;
      visited               = true;
      const uint32_t report = TrnChunkEvalLevel(c, t, m->m_camera);
      if ((report & 1) && !c->FlagTest(CHUNK_FLAG_QUEUED_BUILD))
        CreateChunkTasks(t, c, kRebuildFlags);
      else if ((report & 2) && !c->FlagTest(CHUNK_FLAG_QUEUED_TEXTURE))
        CreateChunkTasks(t, c, CHUNK_FLAG_QUEUED_TEXTURE);
      // Tested after the rebuild above, which queues this task itself. Every chunk visited needs
      // it, since a new camera position can change the triangles even where the level stays.
      if (!c->FlagTest(CHUNK_FLAG_QUEUED_PREDECIMATE))
        CreateChunkTasks(t, c, CHUNK_FLAG_QUEUED_PREDECIMATE);
    }
  if (visited)
    TrnTaskCreateDecimate(&t->taskMgr, TASK_DECIMATE, m->m_generation);
}

// Destroys the chunks of a rectangle. Everything that refers to them goes first: half-done and
// queued tasks, the install list and the neighbours' links.
void TrnUpdateReleaseRect(TrnTerrain* t, const TrnChunkRect& r) {
  TrnUpdateMgr* m = &t->updateMgr;
  TrnChunkGridCheckRect(&t->chunkGrid, r);
  if (t->taskMgr.m_activeTask == TASK_DECIMATE)
    DecimateFlush(t);
  // Otherwise a later chunk at the same coordinate could be taken for the cached one. An empty
  // cache reads as column 4294967295, outside any chunk rectangle.
  if (r.Contains((uint32_t)m->m_vertexCacheCoord[0], (uint32_t)m->m_vertexCacheCoord[1]))
    m->m_vertexCacheCoord[0] = -1;
  for (uint32_t y = r.y0; y < r.y1; ++y)
    for (uint32_t x = r.x0; x < r.x1; ++x) {
      TrnChunk* c = ChunkAt(t, x, y);
      if (!c)
        continue;
      if (c->FlagTest(CHUNK_FLAG_GEOMETRY)) {
        // Its build task is the active head between its two phases.
        TrnTaskFinish(&t->taskMgr, TASK_BUILD);
        c->FlagClear(CHUNK_FLAG_GEOMETRY);
        FREE(m->m_fullVertices);
        m->m_fullVertices = nullptr;
      } else if (c->FlagTest(CHUNK_FLAG_TEXTURING)) {
        // Texturing stopped between phases still holds scratch memory, which goes before its task
        // is finished.
        TrnTexFreeScratch(&t->tex);
        TrnTaskFinish(&t->taskMgr, TASK_TEXTURE);
        c->FlagClear(CHUNK_FLAG_TEXTURING);
      }
      static const uint32_t kQueued[4]  = {CHUNK_FLAG_QUEUED_BUILD, CHUNK_FLAG_QUEUED_PREDECIMATE,
                                           CHUNK_FLAG_QUEUED_LIGHT, CHUNK_FLAG_QUEUED_TEXTURE};
      static const int32_t  kTypes[4]   = {TASK_BUILD, TASK_PREDECIMATE, TASK_LIGHT, TASK_TEXTURE};
      for (uint32_t k = 0; k < 4; ++k)
        if (c->FlagTest(kQueued[k]))
          TrnTaskRemoveChunk(&t->taskMgr, kTypes[k], x, y);
      // Refresh requests queue light and texture tasks without the flag.
      TrnTaskRemoveChunk(&t->taskMgr, TASK_LIGHT, x, y);
      TrnTaskRemoveChunk(&t->taskMgr, TASK_TEXTURE, x, y);
      c->FlagClear(kQueued[0] | kQueued[1] | kQueued[2] | kQueued[3]);
      if (c->FlagTest(CHUNK_FLAG_AWAITING_INSTALL)) {
        for (uint32_t i = 0; i < m->m_installList.Count(); ++i)
          if (m->m_installList[i].x == x && m->m_installList[i].y == y) {
            // MarkInstall adds a chunk once, so the search can stop here, and the order of
            // installs does not matter.
            m->m_installList.RemoveUnordered(i);
            break;
          }
      }
      // Must come before the destruction, or the neighbours would keep pointers to a freed chunk.
      Unlink(c);
      TrnChunkGridDestroy(&t->chunkGrid, {x, y});
    }
}

// ---------------------------------------------------------------- work loop

void TrnUpdateRun(TrnTerrain* t, uint32_t override) {
  // Spends one allowance on the active task, step by step. An override other than 0 replaces both
  // budget and boost, in the same thousands of units. What is left at the end is not carried into
  // the next run.
  TrnUpdateMgr* m = &t->updateMgr;
  if (m->m_updateFlags & UPDATE_FLAG_DISABLED)
    return;
  // With no tasks left, a pending re-evaluation is what creates new ones; if it creates none,
  // there is nothing to run.
  if (!t->taskMgr.m_taskCount && (m->m_updateFlags & UPDATE_FLAG_REEVALUATE)) {
    TrnUpdateReevaluate(t);
    if (!t->taskMgr.m_taskCount)
      return;
  }
  // 1000 x 5,000,000 does not fit 32 bits: form it in 64.
  const uint64_t units = override ? override : (m->m_budget > m->m_boost ? m->m_budget : m->m_boost);
  int64_t        allowance = (int64_t)(1000 * units);
  // The boost of 5000 serves one run. Smaller ones fade by 1 a run, from 10 down to 3, unless a
  // camera update sets the boost anew.
  m->m_boost = m->m_boost == 5000 ? 3 : m->m_boost > 4 ? m->m_boost - 1 : 3;
  if (allowance <= 0)
    return;
  bool progress = true;
  while (progress && allowance >= 1) {
    const uint32_t key = TrnTaskCurrentKey(&t->taskMgr);
    // A new key means the previous batch is over: its chunks are installed together, before the
    // first step of the next batch.
    if (key != m->m_installKey) {
      InstallAll(t);
      m->m_installKey = key;
      if (m->m_updateFlags & UPDATE_FLAG_REEVALUATE)
        TrnUpdateReevaluate(t);
    }
    switch (t->taskMgr.m_activeTask) {
      case TASK_BUILD:
        progress = StepBuild(t, &allowance);
        break;
      case TASK_PREDECIMATE:
        progress = StepPredecimate(t, &allowance);
        break;
      case TASK_DECIMATE:
        progress = StepDecimate(t, &allowance);
        break;
      case TASK_LIGHT:
        progress = StepLight(t, &allowance);
        break;
      case TASK_TEXTURE:
        progress = StepTexture(t, &allowance);
        break;
      case TASK_NONE:
        progress = false;
        break;
      default:
        FATAL("No valid case for switch variable 'taskType'");
    }
    if (!t->taskMgr.m_taskCount) {
      // With no tasks left, the generation can start again from 0. The changed install key makes
      // the next round see a difference and install the last batch, which would otherwise wait for
      // new work.
      m->m_generation = 0;
      m->m_installKey = 0xFFFFFFFF;
    }
  }
  s_lastAllowance = allowance;
}

void TrnUpdateFlush(TrnTerrain* t) {
  // A single run of 5,000,000 units: a larger backlog stays queued, and nothing happens while
  // updates are disabled.
  if (Client(t)->taskMgr.m_taskCount)
    TrnUpdateRun(t, 5000);
}

// The map core's name for the flush.
void TerrainFlush(TrnTerrain* terrain) { TrnUpdateFlush(terrain); }

// Runs updates until the chunk has its first triangles or no tasks are left, even while updates
// are disabled. After a camera jump one large run is made instead, whatever the override.
void TrnUpdateWaitChunk(TrnTerrain* t, TrnChunk* c, uint32_t override) {
  TrnUpdateMgr*  m     = &Client(t)->updateMgr;
  const uint32_t saved = m->m_updateFlags;
  m->m_updateFlags &= ~UPDATE_FLAG_DISABLED;
  if (m->m_boost == 5000) {
    TrnUpdateRun(t, 5000);
  } else {
    while (c->FlagTest(CHUNK_FLAG_UNTRIANGULATED) && t->taskMgr.m_taskCount)
      TrnUpdateRun(t, override);
  }
  // Only the DISABLED bit is restored; the runs may have changed the others, such as REEVALUATE,
  // and those changes must stand.
  m->m_updateFlags = (m->m_updateFlags & ~UPDATE_FLAG_DISABLED) | (saved & UPDATE_FLAG_DISABLED);
}

// ---------------------------------------------------------------- drawing

void TrnUpdateCollectModels(TrnTerrain* t, uint32_t kind, CArray<HGrModel>* models) {
  TrnUpdateMgr*      m = &t->updateMgr;
  const TrnChunkRect r = m->m_rect;
  if (r.IsEmpty())
    return;
  // Room for two models per chunk, its own and the debug one.
  models->Reserve(models->Count() + 2 * (r.x1 - r.x0) * (r.y1 - r.y0), models->Count());
  const uint32_t* bits = MapGetVisBits(kind, MAP_VIS_MIP_LEVELS - 1);
  for (uint32_t y = r.y0; y < r.y1; ++y) {
    // The visibility bits form a grid of 25 x 25 chunks with the camera's chunk at row and column
    // 12: with the camera in row 40, chunk rows 28 to 52 map to 0 to 24.
    const int64_t row = (int64_t)y - m->m_cameraChunk[1] + 12;
    if (row < 0 || row >= 25)
      continue;
    for (uint32_t x = r.x0; x < r.x1; ++x) {
      const int64_t col = (int64_t)x - m->m_cameraChunk[0] + 12;
      if (col < 0 || col >= 25 || !((bits[row] >> col) & 1))
        continue;
      TrnChunk* c = ChunkAt(t, x, y);
      if (!ChunkIsBuilt(c))
        continue;
      if (c->m_model)
        models->Add(c->m_model);
      TrnChunkDebugModel(c, t);
      if (c->m_debugModel)
        models->Add(c->m_debugModel);
    }
  }
}

void TerrainRender(TrnTerrain* terrain, uint32_t kind, CArray<HGrModel>* models) {
  Client(terrain);
  ASSERTMSG(models, "models");
  TrnUpdateCollectModels(terrain, kind, models);
}
