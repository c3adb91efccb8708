#pragma once
// Declared here for callers; built with the game view.

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/gr.h"

int  GmViewProc(const FrameMsgHdr* hdr, void* data, void* result);
void GmApiIconCacheAddRef();
void GmApiIconCacheRelease();
void GmApiIconCacheFlush();
void GmApiIconCachePreload(uint32_t count, const uint32_t* fileIds);
void GmCamGetStartView(float x, float y, float angle, GrPoint3* eye, GrPoint3* target);

// Declared here for callers; built with the game view's controls.
// Selection highlight of a list item: control message 71 with 1 or 0.
enum : uint32_t { GM_SELECTION_MSG_SET = 71 };
int GmCtlSelectionProc(const FrameMsgHdr* hdr, void* data, void* result);

// Declared here for callers; built with the merchants' account-name page.
// Sort compare of two list items by their names (control message 72 to
// each): case-sensitive over the length of the shorter name.
int VnAcctNameCompare(FrameId a, FrameId b);
