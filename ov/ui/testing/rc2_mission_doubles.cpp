// The mission client's current map and district.
#include "ov/mission/missioncli.h"
#include "ov/ui/testing/rc2_doubles.h"

using Rc2Doubles::ShellState;

uint32_t MissionCliGetMissionId() { return ShellState().currentMission; }
uint32_t MissionCliGetDistrictLanguage() { return ShellState().currentLanguage; }
uint32_t MissionCliGetDistrictValue() { return ShellState().currentInstance; }
