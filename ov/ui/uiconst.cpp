// The constant tables that the root frames read, kept apart from the
// graphics headers, which name pixel formats the same way as the tables
// (their declarations are in ov/ui/uigame.h).
#include "ov/const/const.h"

uint32_t UiGameGetMapKind(uint32_t missionId) {
  return missionId < MISSIONS ? ConstMissionGetClientData(missionId)->type : 0;
}

const wchar_t* UiGameFormatElapsed(uint32_t seconds) { return ConstTimeFormatElapsed(seconds); }

const wchar_t* UiGameKeyName(uint32_t key) { return ConstKeyGetInfoChecked(key); }
