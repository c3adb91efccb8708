// The agent name plate's profession text.
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/const/const.h"
#include "ov/ui/game/gmposseroster.h"

namespace {
// Builds the text that names an agent's professions and level. GmAgentProfessionText reads the
// values from the agent view and hands them to GmProfessionText, which lets GmProfessionTextChoose
// pick the text id and then encodes that id with the parameters it takes. A negative level leaves
// the number out of texts 825 and 826.
enum : uint32_t { LEVEL_NONE_REPORTED = 255 };

const wchar_t* Abbrev(uint32_t profession) { return TextEncode(ConstCharGetProfessionAbbrev(profession)); }
}  // namespace

const wchar_t* GmProfessionText(uint32_t primary, uint32_t secondary, int32_t level) {
  const GmProfessionTextParts t = GmProfessionTextChoose(primary, secondary, level);
  const uint32_t              n = (uint32_t)t.level;
  switch (t.textId) {
    case 826:
      return t.level >= 0 ? TextEncodeF(826, TEXT_PARAM_SEG1, Abbrev(t.primary), TEXT_PARAM_SEG1 + 1,
                                        Abbrev(t.secondary), TEXT_PARAM_NUM1, n, 0)
                          : TextEncodeF(826, TEXT_PARAM_SEG1, Abbrev(t.primary), TEXT_PARAM_SEG1 + 1,
                                        Abbrev(t.secondary), 0);
    case 825:
      return t.level >= 0 ? TextEncodeF(825, TEXT_PARAM_SEG1, Abbrev(t.primary), TEXT_PARAM_NUM1, n, 0)
                          : TextEncodeF(825, TEXT_PARAM_SEG1, Abbrev(t.primary), 0);
    case 705: return TextEncodeF(705, TEXT_PARAM_NUM1, n, 0);
    default: return TextEncode(t.textId);
  }
}

const wchar_t* GmAgentProfessionText(uint32_t agent, bool withLevel) {
  uint32_t primary = 0, secondary = 0;
  // An agent the view cannot answer for is treated as having professions 0 and 0.
  if (!AvGetProfessions(agent, &primary, &secondary))
    primary = secondary = 0;
  const uint32_t level = withLevel ? AvGetLevel(agent) : LEVEL_NONE_REPORTED;
  // 255 becomes -1 here, so that it is not printed as a level; 20 passes through as 20.
  return GmProfessionText(primary, secondary, level == LEVEL_NONE_REPORTED ? -1 : (int32_t)level);
}

