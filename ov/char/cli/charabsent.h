#pragma once
// Operations of the character client's later modules that the built ones
// call; until those modules are built they log once and do nothing.

#include <cstdint>

struct CharCliChar;

// The relation of an agent to the player (colours, targeting).
uint32_t CharCliGetAgentRelation(uint32_t agent);
// Walking of the controlled character: the move ended or was halted, a leg
// was reached, the record's timer fired.
void     CharCliCharOnMoveEnded(CharCliChar* c);
void     CharCliCharOnLegReached(CharCliChar* c, uint32_t sequence);
void     CharCliCharOnTimer(CharCliChar* c);
// Drops an agent that left the game (its display record, NPC membership...).
void     CharCliDropAgent(uint32_t agent);
