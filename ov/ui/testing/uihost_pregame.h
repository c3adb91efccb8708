#pragma once
// What uihost_run's pregame cases share (uihost_pregame_run.cpp): the
// pregame's frames, its messages and the lines they log.
#include <cstdint>

#include "engine/frame/frame.h"

namespace uihost_pregame {

enum : int32_t { CHILD_LOGIN = 0, CHILD_SELECT = 1, CHILD_PAGE = 2 };
enum : uint32_t {
  MSG_CREATION_ENDED     = 70,  // pregame: creation cancelled, the page shown again
  MSG_PREPARE_CREATE     = 71,  // pregame: creation starts, the page hidden
  MSG_SUB_STATE          = 78,
  MSG_SELECT_AFTER_LOGIN = 80,  // pregame: login done, character select next
  MSG_SHOW               = 83,  // pregame: show or hide the current sub-state
  PREGAME_NOTIFY_CHOSEN  = 14,
};

FrameId Game();
FrameId Pregame();
FrameId Child(int32_t code);
FrameId Page();
FrameId Cards();
// "uihost: state WHEN N" with the pregame's sub-state.
void LogState(const char* when);
// "uihost: selected WHEN N" with the card selector's selected card.
void LogSelected(const char* when);
// Two seconds on (the pregame stands by then): `then`, with what the page
// chooses logged as the game root hears it ("uihost: chosen N"); without a
// pregame the run ends.
void StartWithPregame(void (*then)());
// Pictures NAME-0, NAME-025 and NAME-1 at once, 0.25 s and 1 s later (a
// fade-in's course), then `then` half a second after the last.
void FadePictures(const char* name, void (*then)());
// Character select after login, for an account of no characters: the
// pregame's page comes at once.
void EnterPage();

}  // namespace uihost_pregame
