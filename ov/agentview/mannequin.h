#pragma once
// Mannequins: player composites that the character client stands in the
// world without an agent behind them (dressed previews in outposts), drawn
// at 2.5 times their size near the viewer.
#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"
#include "engine/model/model.h"

constexpr uint32_t MANNEQUINS          = 64;
constexpr uint32_t MANNEQUIN_ITEMS_MAX = 9;  // the composite's slots
constexpr uint32_t MANNEQUIN_STAND     = 0x8985fc38;

// Builds (or rebuilds) the mannequin of an index: the appearance word, the
// items with their colours and dyes (cut at nine), the download of their
// files at priority 16. Indices come from the server: 64 and more are
// refused, logged.
void MannequinBuild(uint32_t index, uint32_t appearance, uint32_t itemCount, const uint32_t* itemIds,
                    const uint32_t* colors, const uint32_t* dyes);
// Position (x, y, z) and facing (x, y), kept for a later build.
void MannequinPlace(uint32_t index, const float* position, const float* facing);
void MannequinRelease(uint32_t index);
// Adds the models within 5,000 units of the point.
void MannequinRender(const GrPoint3& point, CArray<HGrModel>* list);
// The character client's rows (build, release, place).
void MannequinInit();
void MannequinShutdown();
// The model of an index (null without), for the tests.
HModel MannequinModel(uint32_t index);
