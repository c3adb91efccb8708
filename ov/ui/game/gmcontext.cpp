// The game UI context: the state several game windows share that outlives
// any one window (hero-commander slots, world-map zoom, the battle guide's
// lists, the party search tab).
#include "base/rtl/err.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmwindows.h"

namespace {
// One record for the whole life of the UI; s_context points at it while it
// exists.
GmContext  s_record;
GmContext* s_context;

void ResetList(CArray<uint16_t>* list) {
  list->SetCount(0);
  *list->New() = 0;
}
}  // namespace

void GmContextClear(GmContext* context) {
  context->firstWord = 0;
  for (uint32_t& word : context->reserved)
    word = 0;
  context->heroCommanders.SetCount(0);  // keeps the storage
  for (uint32_t& slot : context->heroCommanderSlot)
    slot = 0;
  context->partyBattleKind = GM_CONTEXT_BATTLE_KIND_DEFAULT;
  context->worldMapZoom    = 1.0f;
  ResetList(&context->battleListA);
  ResetList(&context->battleListB);
  context->partySearchTab = 0;
}

void GmContextCreate() {
  ASSERT(!s_context);
  s_context = &s_record;
  s_context->heroCommanders.Reserve(GM_CONTEXT_COMMANDER_SLOTS, 0);
  GmContextClear(s_context);
  AtnContextCreate();
  GuildContextCreate();
  HelpGuideContextCreate();
  ObContextCreate();
  GmPersonContextCreate();
}

void GmContextDestroy() {
  AtnContextDestroy();
  GuildContextDestroy();
  HelpGuideContextDestroy();
  ObContextDestroy();
  GmPersonContextDestroy();
  if (!s_context)
    return;
  s_context->battleListA.Clear();
  s_context->battleListB.Clear();
  s_context->heroCommanders.Clear();
  s_context = nullptr;
}

void GmContextReset() {
  AtnContextReset();
  GuildContextReset();
  HelpGuideContextReset();
  ObContextReset();
  GmPersonContextReset();
  SkillListContextClear();
  ASSERT(s_context);
  GmContextClear(s_context);
}

GmContext* GmContextGet() {
  ASSERT(s_context);
  return s_context;
}
