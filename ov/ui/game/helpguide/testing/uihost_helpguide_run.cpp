// uihost_run's help guide case ("helpguide"), against the realm's outpost
// world: the test account logs in and character select plays Bram; in the
// outpost the case notes two skills seen (1 and 2) and asks the game view
// to open the guide as the chat window does (0x10000196). The log gets:
//   helpguide groups G...      the topic groups shown, in order (types)
//   helpguide missions N       the recent missions' links
//   helpguide skills N         the recent skills' links
//   helpguide case done
// Picture "helpguide": the window once the art is in.
#include <windows.h>

#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/helpguide/helpguidewnd.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 120, PLAYER = 100, UI_OPEN = 0x10000196 };
enum : int32_t { HELP_DIALOG = 18 + 16 };

unsigned s_inPlayAt, s_openAt;
bool     s_done;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Window() { return View() ? FrameGetChild(View(), HELP_DIALOG) : 0; }
FrameId Content() {
  FrameId page = 0;
  if (FrameId view = FrameGetChild(Window(), HELP_CHILD_VIEW))
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}
uint32_t Shown(FrameId list, uint32_t code) {
  uint32_t shown = 0;
  if (list)
    FrameSendMessage(list, CTL_FRAMELIST_MSG_IS_SHOWN, reinterpret_cast<void*>((uintptr_t)code), &shown);
  return shown;
}
uint32_t Links(uint32_t type) {
  FrameId topics = FrameGetChild(Content(), HELP_CONTENT_LIST_TOPICS), group = 0;
  if (topics)
    FrameSendMessage(topics, CTL_FRAMELIST_MSG_GET_ITEM, reinterpret_cast<void*>((uintptr_t)type), &group);
  FrameId              list = group ? FrameGetChild(group, HELP_GROUP_CHILD_LIST) : 0, item = 0;
  int32_t              code = 0;
  uint32_t             n    = 0;
  CtlFrameListRelative r    = {CTL_FRAMELIST_FIRST, 0, &item, &code};
  if (list)
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
  while (item) {
    n += Shown(list, (uint32_t)code);
    FrameId              next  = 0;
    CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &next, &code};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
    item = next;
  }
  return n;
}

void Report() {
  std::string   groups;
  const FrameId topics = FrameGetChild(Content(), HELP_CONTENT_LIST_TOPICS);
  for (uint32_t type : kHelpListedGroups)
    if (Shown(topics, type))
      groups += (groups.empty() ? "" : " ") + std::to_string(type);
  LogMsg(1, "uihost: helpguide groups %s", groups.c_str());
  LogMsg(1, "uihost: helpguide missions %u", Links(HELP_GROUP_MISSIONS));
  LogMsg(1, "uihost: helpguide skills %u", Links(HELP_GROUP_SKILLS));
  UiHostWhenArtReady([] {
    MathRect r;
    FrameGetRect(&r, Window());
    UiHostPicture("helpguide", &r, 1);
    UiHostAfter(0.5f, [] {
      LogMsg(1, "uihost: helpguide case done");
      s_done = true;
    });
  });
}

}  // namespace

UiHostCaseStep UiHostHelpGuideCase(const char* name, unsigned tick) {
  bool                 inPlay;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "helpguide", tick, TICKS_MAX, L"UiHostHelpGuide", L"Bram", &inPlay);
  if (!inPlay)
    return start;
  if (s_done)
    return UIHOST_CASE_DONE;
  if (!s_inPlayAt) {
    if (!View() || CharCliAgentGetControlled() != PLAYER)
      return UIHOST_CASE_GOES_ON;
    s_inPlayAt = tick;
    HelpGuideAddSkill(1);
    HelpGuideAddSkill(2);
    return UIHOST_CASE_GOES_ON;
  }
  if (tick == s_inPlayAt + 2)
    FrameBroadcastMessage(UI_OPEN, nullptr, nullptr);
  if (!s_openAt && Window() && Content()) {
    s_openAt = tick;
    FrameSetRectOrigin(Window(), FramePoint{60, 80}, FramePoint{360, 520});
    UiHostAfter(1.0f, Report);
  }
  return UIHOST_CASE_GOES_ON;
}
