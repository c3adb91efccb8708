#pragma once
// Declared here for callers; built with the login and account screens.

#include "engine/frame/frame.h"

int AccountCreateProc(const FrameMsgHdr* hdr, void* data, void* result);
int AccountManageProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiSkillOfferProc(const FrameMsgHdr* hdr, void* data, void* result);
