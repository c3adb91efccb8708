#pragma once
// The terrain's update manager: for now the view radius that the import
// sets; the per-frame work comes with the update code.

#include <cstdint>

struct TrnTerrain;

struct TrnUpdateMgr {
  uint32_t m_viewRadius = 8;  // chunks
};

void TrnUpdateInit(TrnUpdateMgr* mgr);
void TrnUpdateFree(TrnUpdateMgr* mgr);
void TrnUpdateFlush(TrnTerrain* terrain);
// The view radius in chunks: distance / 3072 rounded, at least 3.
void TrnUpdateSetViewDistance(TrnTerrain* terrain, float distance);
void TerrainApplyPrefs(TrnTerrain* terrain);
