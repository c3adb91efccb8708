#pragma once
// The engine's agents (world entities with movement tracks): what the
// game-server client and start-up use of them.

#include <cstdint>

struct MsgConn;

// Destroys all agents of both worlds.
void AgentsClear(bool advanceTimeFirst);
// Hands the game-server message connection to the agent module; none once
// it has closed.
void AgentSetConnection(MsgConn* connection);

// The composite-model layer: start-up reads its data file; shut-down
// flushes its cache and frees its handles (also when never started).
void CompositeStartup();
void CompositeShutdown();

// Declared here for callers; built with the agents, agent view and composites.
#include <cstdint>

#include "base/rtl/math.h"

void AvInit();
void AvShutdown();
void AvActivate();
void AvDeactivate();
void AgentSetWorldRect(const MathRect& rect);

enum : uint32_t { COMPOSITE_SUMMARY_ITEMS = 5 };
struct CompositeSummary {
  uint32_t appearance;
  uint32_t itemCount;
  uint32_t compositeIds[COMPOSITE_SUMMARY_ITEMS];
  uint32_t colors[COMPOSITE_SUMMARY_ITEMS];
  uint32_t thirdValues[COMPOSITE_SUMMARY_ITEMS];
};
// A composite's summary (null: the player's); false without one.
bool CompositeGetSummary(const void* composite, CompositeSummary* out);
bool CompositeIsValidItem(uint32_t compositeId);
void CompositeClearPlayer();
// Built with the agent view.
// The shadow preference (index 0).
void     AvSetShadowPref(uint32_t index, uint32_t value);
uint32_t AvGetShadowPref(uint32_t index);

// Declared here for callers; built with the composites (the pregame scene).
// The composite's kind (20 for 0 or out of range); item composites are of
// kind 14 and above.
uint32_t CompositeGetKind(uint32_t compositeId);
bool     CompositeIsItem(uint32_t compositeId);
// The archive files the composites need; their count (at most the capacity).
uint32_t CompositeManifest(const uint32_t* compositeIds, uint32_t count, uint32_t* fileIds, uint32_t capacity);
void     CompositeUpdate(float seconds);
