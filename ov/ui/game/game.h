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
