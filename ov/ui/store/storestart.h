#pragma once
// The start page's parts: the offer banner (create parameter: its index),
// the notice panel, a product list pane and its header (create parameter:
// the list, 0 featured or 1 by open flags).
#include "engine/frame/frame.h"

int StoreOfferBannerProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreNoticeProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreListPaneProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreListHeaderProc(const FrameMsgHdr* hdr, void* data, void* result);
