#pragma once
// The credits categories: the entries the credits control's list shows
// (CreditsShowChapter in controls/gmctl.h fills it). Create parameter: the
// credits table's row (const ConstCredit*).

#include "engine/frame/frame.h"

int CreditsCategoryProc(const FrameMsgHdr* hdr, void* data, void* result);
