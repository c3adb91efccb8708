#pragma once
// The action and effect modules of the character views as they call each
// other (avcharaction, avcharattack, avchareffect, avchardamage).
#include <cstdint>

#include "ov/agentview/avchar.h"

// Records: freeing an action frees its bound effects and runs the deferred
// calls then at the head of the action order.
void   AvActFreeAction(IAgentView::ActionChar* action);
void   AvActFreeEffect(IAgentView::EffectChar* effect);
void   AvActLeaveOrder(IAgentView::ActionChar* action);
void   AvActCountEffect();
// The current effect source (code 0 and agent 0: none).
void   AvActSetSource(uint32_t code, uint32_t agent);
void   AvActSource(uint32_t* code, uint32_t* agent);
float& AvActPendingActivation();
bool   AvActStoppedAtLimit();
// Plays the effects bound to the action, each on its own view (at the
// action's release).
void   AvActPlayBoundEffects(IAgentView::ActionChar* action);
// Effect models on a view: placed at once when preloaded, else waiting.
void   AvActPlaceGhostName(AvCharView* view, const wchar_t* name, uint32_t target);
void   AvActPlaceGhostFile(AvCharView* view, uint32_t fileId, uint32_t target, uint32_t placement,
                           uint32_t ghostFlags, const float* position, float duration, uint32_t tint);
void   AvActDropPendingGhosts(AvCharView* view);
// Ends the agent's dancer ghost (agent 0: forgets every dancer).
void   AvCharDancersEnd(uint32_t agent);
uint32_t AvActPendingGhostCount();
// The actions riding on a trigger of the character views (null for others).
IAgentView::ActList* AvActAttached(IAgentView::CTrigger* trigger);
// Random numbers through the base runtime's generator.
float    AvActRandom01();
uint32_t AvActRandom32();
