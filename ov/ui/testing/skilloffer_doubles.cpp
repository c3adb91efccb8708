// The game view's skill descriptions for the offer's tests: a literal naming
// the skill and the form, and the requests in call order.
#include <string>
#include <vector>

#include "engine/text/text.h"
#include "ov/ui/game/gmskill.h"

std::vector<std::pair<uint32_t, bool>> g_skillDescriptionCalls;

const wchar_t* GmSkillGetDescription(uint32_t skill, bool concise) {
  g_skillDescriptionCalls.push_back({skill, concise});
  return TextEncode(concise ? 7001 : 7002);
}
