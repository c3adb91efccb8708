#pragma once
// The engine's agents (world entities with movement tracks): what the
// game-server client and start-up use of them.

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
struct CompositeSummaryItem {
  uint32_t compositeId;
  uint32_t color;
  uint32_t third;
};
struct CompositeSummary {
  uint32_t             appearance;
  uint32_t             itemCount;
  CompositeSummaryItem items[COMPOSITE_SUMMARY_ITEMS];
};
// The player composite's summary; false without one.
bool CompositeGetSummary(CompositeSummary* out);
bool CompositeIsValidItem(uint32_t compositeId);
void CompositeClearPlayer();
