#pragma once
// Ghosts: free-standing effect models placed at a point or following an
// agent, living for a duration or one play of their action, then playing
// their ending.
#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"
#include "engine/model/model.h"
#include "ov/agentview/avtrigger.h"

enum : uint32_t {
  GHOST_FLAG_CENTER_ON_BODY = 0x1,
  GHOST_FLAG_NO_PRELOAD     = 0x2,
  GHOST_FLAG_MODEL_OPTION   = 0x4,
  GHOST_FLAG_WATER_EFFECT   = 0x8,
  GHOST_FLAG_ENDING         = 0x10,
  GHOST_FLAG_BEAM           = 0x20,
  GHOST_FLAG_DIRTY          = 0x40,
  GHOST_FLAG_FOLLOW_AGENT   = 0x80,
  GHOST_FLAG_FACE_TARGET    = 0x100,
};

struct CGhost;
typedef void (*GhostEndingProc)(CGhost* ghost);
struct CGhost {
  uint32_t                 followAgent = 0;
  uint32_t                 actionPoint = 0;
  GhostEndingProc          onEnding    = nullptr;
  GrPoint2                 direction{1, 0};
  uint32_t                 flags  = 0;
  HModel                   model  = nullptr;
  uint32_t                 target = 0;
  GrPoint3                 position{};
  IAgentView::CTriggerList triggers;
  GrPoint3                 beamEnds[2]{};  // the last placed ends
};

// Duration: seconds, 0 one play of the action, +infinity until AvGhostEnd.
CGhost* AvGhostCreate(uint32_t modelFileId, uint32_t action, float duration, const GrPoint3& position, uint32_t flags);
CGhost* AvGhostCreateFromModel(HModel model, uint32_t action, float duration, const GrPoint3& position,
                               uint32_t flags);
CGhost* AvGhostCreateOnAgent(HModel model, uint32_t action, float duration, uint32_t agent, uint32_t flags);
void    AvGhostFollowAgent(CGhost* ghost, uint32_t agent);
void    AvGhostSetBeamTarget(CGhost* ghost, uint32_t agent);
void    AvGhostFaceAgent(CGhost* ghost, uint32_t agent);
void    AvGhostSetDirection(CGhost* ghost, float dx, float dy);
void    AvGhostSetScale(CGhost* ghost, float scale);
// The model's blit texture 0 shifted by the fill of the team colour
// (ids above 7 as 7; 0 and a model without the texture: nothing).
void    AvGhostTint(CGhost* ghost, uint32_t colorId);
void    AvGhostSetAction(CGhost* ghost, uint32_t action);
CGhost* AvGhostFindWaterEffect(uint32_t agent);
void    AvGhostEnd(CGhost* ghost, float delay);
void    AvGhostDestroy(CGhost* ghost);
bool    AvGhostUpdateAll(float seconds, CArray<HGrModel>* renderList);
void    AvGhostShutdown();
uint32_t AvGhostActiveCount();
// The active ghosts by index (null past the last).
CGhost*  AvGhostActiveAt(uint32_t index);
bool    AvGhostIsActive(const CGhost* ghost);
