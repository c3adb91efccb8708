// The quest detail page's layout and location line.
#include "base/rtl/log.h"
#include "ov/ui/game/quest/quest.h"

// Stacks tasks, location and description downwards from the top edge H, with y growing upwards and
// a gap of L between blocks; a negative g means no location line.
QuestPageLayout QuestPageArrange(float H, float L, float h0, float g, float d) {
  QuestPageLayout out{};
  out.tasksY = H - h0;
  float y = H - h0 - L;
  out.locationY = y;
  if (g >= 0.0f) {
    out.locationY = y - g;
    y -= g;
    // With H 100, L 10, h0 30, g 10 and d 20 the origins are 70, 50 and 20.
    if (g > 0.0f)
      y -= L;
  }
  out.descriptionY = y - d;
  out.measuredHeight = h0 + (g >= 0.0f ? L + g : 0.0f) + L + d;
  return out;
}

uint32_t QuestLocationTextId(bool haveLocation, bool haveMissionName) {
  if (haveMissionName)
    return haveLocation ? 1127 : 1126;
  return haveLocation ? 1126 : 0;
}

bool QuestDetailsHasMission(uint32_t missionId) {
  if (missionId == QUEST_MISSIONS)
    return false;
  if (missionId > QUEST_MISSIONS) {
    LogMsg(2, "Quest log: details name unknown mission %u", missionId);
    return false;
  }
  return true;
}
