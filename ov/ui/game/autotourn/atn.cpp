// The window's context: remembered instances and the instance choice.
#include "base/rtl/log.h"
#include "ov/ui/game/autotourn/atn.h"

uint32_t AtnContext::Remembered(uint32_t tournamentId) const {
  auto it = m_instances.find(tournamentId);
  return it == m_instances.end() ? 0 : it->second;
}

void AtnContext::Remember(uint32_t tournamentId, uint32_t instance) { m_instances[tournamentId] = instance; }

uint32_t AtnSelectInstance(AtnContext* context, uint32_t tournamentId, uint32_t asked, uint32_t instanceCount,
                           uint32_t ownInstance) {
  uint32_t instance = asked;
  if (!instance) {
    // Instances 1..instanceCount are offered, so the last one is taken too.
    const uint32_t remembered = context->Remembered(tournamentId);
    if (remembered && remembered <= instanceCount)
      instance = remembered;
    else
      instance = ownInstance ? ownInstance : 1;
  }
  context->Remember(tournamentId, instance);
  return instance;
}
