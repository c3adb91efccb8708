// Random and mutated template codes (seeded with codes of the code layout's
// script) through the code window's parse on the frame system with the UI's
// controls: pasted into the skill or the equipment window, for the player,
// a hero or no agent, in an outpost or not, observing or not, with the
// party's lock, and its buttons pressed; the decoded record through the
// checks and the summary pane. No assertion, and every accepted code comes
// back the same through the converters.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/rtl/err.h"
#include "engine/controls/controls.h"
#include "engine/event/evttest.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/text/text.h"
#include "ov/account/acctemplate.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/templates/templatesapply.h"
#include "ov/ui/game/templates/templatessummary.h"
#include "ov/ui/game/templates/testing/templates_doubles.h"
#include "ov/ui/game/templates/testing/templates_frame_doubles.h"

namespace {
using namespace tpldouble;

constexpr uint32_t kPlayer = 10, kHero = 20;

struct World;
World* s_world;

struct World {
  EventContext* ctx;
  FrameId parent;
  // The frame system and the event context end before the program's own
  // context does.
  static void End() {
    FrameShutdown();
    IFrame::ReleaseFreedIds();
    TextDouble::Reset();
    EvtTestStopContext(s_world->ctx);
  }
  World() {
    ctx = EvtTestStartContext();
    GrDouble::Reset();
    TextDouble::Reset();
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1920, 1080);
    parent = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
    FrameSetRectOrigin(parent, FramePoint{0, 0}, FramePoint{800, 600});
  }
};

void Agents(uint32_t mode) {
  Reset();
  ResetFrames();
  g_controlled = kPlayer;
  Agent player;
  player.primary = 1 + mode % 10;
  player.secondary = (mode >> 4) % 11;
  player.professions = {player.primary, player.secondary};
  player.bag = 100;
  g_agents[kPlayer] = player;
  Agent hero;
  hero.primary = 1 + (mode >> 8) % 10;
  hero.bag = 200;
  g_agents[kHero] = hero;
  g_observer = (mode & 0x1000) != 0;
  g_map = (mode >> 13) & 1;
  g_pvpCharacter = (mode & 0x4000) != 0;
  g_enterLocked = (mode & 0x8000) != 0;
  g_chapterMask = mode >> 16 & 0x3F;
  g_pvpChapterMask = mode >> 20 & 0x3F;
  g_missionKind = mode >> 26 & 7;
}

template <typename Record>
void RoundTrip(const Record& r, bool (*toCode)(const Record&, CArray<wchar_t>*),
               bool (*fromCode)(const wchar_t*, Record*, uint32_t*)) {
  CArray<wchar_t> code;
  ASSERTMSG(toCode(r, &code), "an accepted code encodes");
  Record back;
  uint32_t error = 0;
  ASSERTMSG(fromCode(code.Ptr(), &back, &error), "its code decodes");
  ASSERTMSG(!memcmp(&back, &r, sizeof(r)), "to the same record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!s_world) {
    s_world = new World;
    atexit(World::End);
  }
  uint32_t mode = 0;
  for (size_t i = 0; i < 4 && i < size; ++i)
    mode |= (uint32_t)data[i] << (8 * i);
  const size_t skip = size < 4 ? size : 4;
  std::wstring code;
  for (size_t i = skip; i < size; ++i)
    code.push_back((wchar_t)data[i]);
  Agents(mode);
  const uint32_t type = mode >> 29 & 1;
  const uint32_t source = (mode >> 30) == 1 ? kPlayer : (mode >> 30) == 2 ? kHero : 0;

  // The converters and the checks.
  AccountTemplateDataSkill skill;
  AccountTemplateDataEquip equip;
  uint32_t error = 0, flags = 0, profession = 0;
  if (AcctTemplateSkillsFromCode(code.c_str(), &skill, &error)) {
    RoundTrip(skill, AcctTemplateSkillsToCode, AcctTemplateSkillsFromCode);
    TemplatesSkillsCanApply(source ? source : kPlayer, skill, &flags);
    TemplatesCanApplyErrorText(source ? source : kPlayer, flags, skill.profPrimary, skill.profSecondary);
    TemplatesSkillsApply(source ? source : kPlayer, skill);
  }
  if (AcctTemplateEquipFromCode(code.c_str(), &equip, &error)) {
    RoundTrip(equip, AcctTemplateEquipToCode, AcctTemplateEquipFromCode);
    TemplatesEquipmentCanApply(source ? source : kPlayer, equip, &flags, &profession);
    TemplatesEquipmentApply(source ? source : kPlayer, equip);
  }

  // The code window: created with the code, typed into again, the lock, the buttons.
  const UiMsgTemplateCode create = {source, type, code.c_str(), (mode & 0x100000) ? L"Name;[x]" : L""};
  const FrameId window = FrameCreate(s_world->parent, 0, 1, GmTempltCodeProc, (uintptr_t)&create, nullptr);
  FrameSetRectOrigin(window, FramePoint{0, 0}, FramePoint{600, 500});
  if (source && type == 1) {
    ItemCliEquipSpec slots = {};
    slots.count = (mode >> 8) % 8;
    for (uint32_t i = 0; i < slots.count; ++i)
      slots.entries[i] = {(mode >> i) % 9, (mode >> (i + 3)) % 400, (mode >> i) % 5, {mode % 390, 7, 8}, mode % 15};
    g_equipSpecs[source == kPlayer ? 100 : 200] = slots;
    uint32_t agent = source;  // the item client names the agent
    FrameBroadcastMessage(UI_MSG_ITEM_EQUIP_SPEC, &agent, nullptr);
  }
  const FrameId edit = FrameGetChild(window, 4);
  if (edit && code.size() > 2) {
    const std::wstring cut = code.substr(0, code.size() - 1 - (mode & 1));
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)cut.c_str(), nullptr);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)code.c_str(), nullptr);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  }
  uint32_t locked = 1;
  FrameBroadcastMessage(UI_MSG_PARTY_LOCK, &locked, nullptr);
  TextDouble::CompleteAll();
  FramePoint measured = {};
  FrameMeasure(&measured, window, FramePoint{1000, 1000});
  FrameLayoutPass();
  for (int32_t button : {1, 2, 3})
    if (const FrameId b = FrameGetChild(window, button))
      FrameNotify(b, 6, 0, nullptr);

  // The summary pane with the decoded records, for a target, with its code button.
  const FrameId summary =
      FrameCreate(s_world->parent, (mode & 0x200000) ? TEMPLATES_SUMMARY_STYLE_TIP : TEMPLATES_SUMMARY_STYLE_CODE_BUTTON,
                  2, TemplatesSummaryProc, 0, nullptr);
  FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_TARGET, (void*)(uintptr_t)source, nullptr);
  FrameSendMessage(summary, type ? TEMPLATES_SUMMARY_MSG_EQUIP : TEMPLATES_SUMMARY_MSG_SKILLS,
                   type ? (void*)&equip : (void*)&skill, nullptr);
  FrameMeasure(&measured, summary, FramePoint{(float)(mode % 700), 1000});
  if (const FrameId b = FrameGetChild(summary, TEMPLATES_SUMMARY_CHILD_CODE_BUTTON))
    FrameNotify(b, 6, 0, nullptr);
  FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_ID, nullptr, nullptr);

  FrameDestroy(summary);
  if (FrameIsValid(window))
    FrameDestroy(window);
  FrameLayoutPass();
  TextFreeScratch();
  return 0;
}
