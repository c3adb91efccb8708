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
// Subclasses the game root: what the page chose is logged "uihost: chosen N".
void SpyOnGame();
// Character select after login, for an account of no characters: the
// pregame's page comes at once.
void EnterPage();

}  // namespace uihost_pregame
