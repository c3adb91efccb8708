#pragma once
// The template browser's windows that other windows place (its own windows
// are the game view's floating dialogs, gmwindows.h).

#include "engine/frame/frame.h"

// The storage menu ("SaveLoad" in the equipment panel): a drop-down button
// of what can be done with templates of a type for an agent. Control
// message 70 {agent} and 71 {template type}.
enum : uint32_t {
  TEMPLATES_MENU_MSG_AGENT = 70,
  TEMPLATES_MENU_MSG_TYPE = 71,
};
int TemplatesStorageMenuProc(const FrameMsgHdr* hdr, void* data, void* result);
