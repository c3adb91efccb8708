// uihost_run's texts over agents case ("agenttext-play"), against the
// realm's "texts" world with its agents on: the test account plays Bram
// onto the game map, where the NPCs 101 and 102 stand before the player's
// agent (100). Once the agent view knows all three and the screen's art is
// in, the game's clock is made steady (16 ms a frame) and the case sends
// what the agent view and the character client would: names over the three
// agents (the player's with a description), a speech bubble over the NPC
// 101; once the bubble's text is decoded and shown, rising numbers over the
// NPCs (123 over 101, -42 over 102) and, 0.6 s later on the steady clock
// (both numbers at full opacity), the picture "agenttext" of the whole
// window (halved) and "agenttext-detail" of the NPC 102's name and number
// at full size. The log gets:
//   agenttext ready                      the texts sent
//   agenttext name A X0 Y0 X1 Y1         each name's frame at the picture
//   agenttext bubble X0 Y0 X1 Y1         the bubble's
//   agenttext number A X0 Y0 X1 Y1       each number's
//   agenttext view X0 Y0 X1 Y1           the game view's
//   agenttext numbers N                  the rising numbers alive then
//   agenttext waiting ...                what was missing when time ran out
#include <windows.h>

#include <cstring>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/ui/game/agenttext/atframe.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { PLAYER = 100, NPC1 = 101, NPC2 = 102, TICKS_MAX = 200 };
constexpr uint32_t kFollowers = 0x3000000, kSpeech = 0x2000000, kFloaters = 0x1000000;

bool     s_artAsked, s_sent, s_numbers, s_pictured, s_done;
uint32_t s_sentTicks, s_numbersTicks;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}

bool AgentsReady() {
  return View() && CharCliAgentGetControlled() == PLAYER && AvValidate(PLAYER) && AvValidate(NPC1) &&
         AvValidate(NPC2);
}

const wchar_t* Literal(const wchar_t* text) { return TextEncodeF(8, TEXT_PARAM_STR1, text, 0); }

void Name(uint32_t agent, const wchar_t* name, const wchar_t* description, int32_t layer) {
  const std::wstring coded = Literal(name);
  const std::wstring desc = description ? Literal(description) : L"";
  UiMsgAtName msg{agent, 1, 1, coded.c_str(), layer, 0xFFFFFFFF, 0, 0, description ? desc.c_str() : nullptr,
                  0xFFC0C0C0, 0};
  FrameBroadcastMessage(0x10000019, &msg, nullptr);
}

void Finish() {
  LogMsg(1, "uihost: agenttext case done");
  s_done = true;
}

void Picture() {
  for (uint32_t agent : {PLAYER, NPC1, NPC2}) {
    MathRect r{};
    const FrameId name = FrameGetChild(View(), (int32_t)(kFollowers + agent));
    if (name && FrameIsShown(name))
      FrameGetRect(&r, name);
    LogMsg(1, "uihost: agenttext name %u %.0f %.0f %.0f %.0f", agent, (double)r.x0, (double)r.y0, (double)r.x1,
           (double)r.y1);
  }
  MathRect b{};
  if (const FrameId bubble = FrameGetChild(View(), (int32_t)(kSpeech + NPC1)))
    FrameGetRect(&b, bubble);
  LogMsg(1, "uihost: agenttext bubble %.0f %.0f %.0f %.0f", (double)b.x0, (double)b.y0, (double)b.x1, (double)b.y1);
  uint32_t numbers = 0;
  for (uint32_t agent : {NPC1, NPC2}) {
    const FrameId f = FrameGetChild(View(), (int32_t)(kFloaters + agent));
    MathRect      r{};
    if (f)
      FrameGetRect(&r, f);
    LogMsg(1, "uihost: agenttext number %u %.0f %.0f %.0f %.0f", agent, (double)r.x0, (double)r.y0, (double)r.x1,
           (double)r.y1);
    numbers += f ? 1 : 0;
  }
  MathRect view;
  FrameGetRect(&view, View());
  LogMsg(1, "uihost: agenttext view %.0f %.0f %.0f %.0f", (double)view.x0, (double)view.y0, (double)view.x1,
         (double)view.y1);
  // The name and the number only: the NPC's pose below them follows an
  // animation that began on the real clock.
  const MathRect detail{440, 790, 560, 920};
  UiHostPicture("agenttext-detail", &detail, 1);
  LogMsg(1, "uihost: agenttext numbers %u", numbers);
  UiHostPicture("agenttext", nullptr, 2);
  UiHostAfter(0.5f, Finish);
}

void Numbers() {
  const UiMsgAtModelNumber up{NPC1, 0, nullptr, 0, 0, 0, PLAYER, 123};
  const UiMsgAtModelNumber down{NPC2, 0, nullptr, 0, 0, 0, PLAYER, -42};
  FrameBroadcastMessage(0x1000000f, const_cast<UiMsgAtModelNumber*>(&up), nullptr);
  FrameBroadcastMessage(0x1000000f, const_cast<UiMsgAtModelNumber*>(&down), nullptr);
  s_numbersTicks = UiHostSteadyTicks();
}

void Send() {
  UiHostSteadyClock(16);
  Name(PLAYER, L"Bram", L"Warrior", -2);
  Name(NPC1, L"Ostler Mave", nullptr, -3);
  Name(NPC2, L"Warden Tull", nullptr, -3);
  const std::wstring     line = Literal(L"Well met, traveller!");
  const AtMonologueParam bubble{NPC1, line.c_str(), 10000, 0};
  FrameBroadcastMessage(0x10000017, const_cast<AtMonologueParam*>(&bubble), nullptr);
  LogMsg(1, "uihost: agenttext ready");
  s_sent      = true;
  s_sentTicks = UiHostSteadyTicks();
}

}  // namespace

UiHostCaseStep UiHostAgentTextCase(const char* name, unsigned tick) {
  if (strcmp(name, "agenttext-play"))
    return UIHOST_CASE_NOT_MINE;
  if (s_done)
    return UIHOST_CASE_DONE;
  bool                 inPlay;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "agenttext-play", tick, TICKS_MAX, L"UiHostAgentText", L"Bram", &inPlay);
  if (!inPlay) {
    if (start == UIHOST_CASE_DONE)
      LogMsg(1, "uihost: agenttext waiting: view %d controlled %u agents %d %d %d", View() ? 1 : 0,
             CharCliAgentGetControlled(), AvValidate(PLAYER) ? 1 : 0, AvValidate(NPC1) ? 1 : 0,
             AvValidate(NPC2) ? 1 : 0);
    return start;
  }
  if (!s_artAsked) {
    if (!AgentsReady())
      return UIHOST_CASE_GOES_ON;
    s_artAsked = true;
    UiHostWhenArtReady(Send);
    return UIHOST_CASE_GOES_ON;
  }
  // The numbers once the bubble shows its decoded line and the frames'
  // smoothed time step has settled on the steady clock (64 ticks): the step
  // carries what the real clock did before, which would make the numbers
  // rise further in one run than in another.
  if (s_sent && !s_numbers && UiHostSteadyTicks() - s_sentTicks >= 64) {
    const FrameId bubble = FrameGetChild(View(), (int32_t)(kSpeech + NPC1));
    if (bubble && FrameIsShown(bubble) && AtMonologText(bubble)) {
      s_numbers = true;
      Numbers();
    }
  }
  // 0.6 s later on the steady clock (38 of its 16-ms ticks), however long
  // the frames took: the numbers have risen alike in every run.
  if (s_numbers && !s_pictured && UiHostSteadyTicks() - s_numbersTicks >= 38) {
    s_pictured = true;
    Picture();
  }
  return UIHOST_CASE_GOES_ON;
}
