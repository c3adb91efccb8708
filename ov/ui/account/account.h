#pragma once
// Declared here for callers; built with the login and account screens.

#include "engine/frame/frame.h"

int AccountCreateProc(const FrameMsgHdr* hdr, void* data, void* result);
int AccountManageProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiSkillOfferProc(const FrameMsgHdr* hdr, void* data, void* result);

// The login frame, child 0 of the pregame screen, and the password it logs
// in with when the game root logs in automatically.
int  AccountLoginFrame(const FrameMsgHdr* hdr, void* data, void* result);
void AccountLoginFrameForward(FrameId frame, const wchar_t* email, const wchar_t* password,
                              const wchar_t* characterName);
