// The character client's model of players, classes and per-agent display
// records.
#include "base/rtl/mem.h"
#include "ov/char/cli/charcliint.h"

namespace {
void FreeMonsterClass(CharCliMonsterClass* mc) {
  FREE(mc->name);
  FREE(mc->compositeIds);
  MemZero(mc, sizeof(*mc));
}
void FreePlayer(CharCliPlayer* p) {
  FREE(p->displayName);
  FREE(p->charName);
  MemZero(p, sizeof(*p));
}
}  // namespace

const uint32_t* CharCliClassDataFind(uint32_t classId) {
  const CharCliContext* context = CharCliGetContext();
  const uint32_t        index   = classId & ~CHAR_CLASS_BASE_MASK;
  switch (classId & CHAR_CLASS_BASE_MASK) {
    case CHAR_CLASS_MONSTER_BASE:
      return index < context->monsterClasses.Count() ? context->monsterClasses[index].classData : nullptr;
    case CHAR_CLASS_PLAYER_BASE:
      return index < context->players.Count() ? context->players[index].classData : nullptr;
    default: return nullptr;
  }
}

void CharCliDisplayClear(uint32_t agent) {
  CharCliContext* context = CharCliGetContext();
  if (agent >= context->displays.Count())
    return;
  CharCliAgentDisplay* d = &context->displays[agent];
  FREE(d->name);
  MemZero(d, sizeof(*d));
}

void CharCliModelReset(CharCliContext* context) {
  if (context->acctNameData) {
    FREE(context->acctNameData->name);
    FREE(context->acctNameData);
    context->acctNameData = nullptr;
  }
  FREE(context->controlledName);
  context->controlledName = nullptr;
  for (CharCliAgentDisplay& d : context->displays)
    FREE(d.name);
  context->displays.Clear();
  for (CharCliMonsterClass& mc : context->monsterClasses)
    FreeMonsterClass(&mc);
  context->monsterClasses.Clear();
  for (CharCliPlayer& p : context->players)
    FreePlayer(&p);
  context->players.Clear();
}
