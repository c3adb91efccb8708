#pragma once
// The guild cape control: one guild's cape drawn flat in a frame. Composing
// a cape texture is expensive, so equal capes share one rendered material
// through a reference-counted registry keyed by the cape's full description;
// each control holds an id in it.
#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/gr.h"

struct ConstTabard;

enum : uint32_t {
  UI_TABARD_MSG_SET    = 70,  // data: const UiTabardRequest*
  UI_TABARD_MSG_GET_ID = 71,  // result: uint32_t, the cape id held (0: none)
  // Frame styles.
  UI_TABARD_STYLE_OWN_GUILD    = 0x1000,  // follows the own guild's cape
  UI_TABARD_STYLE_FULL_RES     = 0x2000,  // the 256 x 128 texture
  UI_TABARD_STYLE_SECOND_LAYER = 0x4000,  // a second texture layer over the cape
  // Description flags.
  UI_TABARD_NO_DESIGN    = 1,
  UI_TABARD_FULL_RES     = 2,
  UI_TABARD_SECOND_LAYER = 4,
  UI_TABARD_DESC_WORDS   = 9,
};

// Message data and create parameter: a team colour id (0: none) and a
// design (copied; null: none).
struct UiTabardRequest {
  uint32_t           teamColorId;
  const ConstTabard* design;
};

// The registry's key, compared byte for byte: {team colour id, flags,
// the design's seven words (zero without design)}.
struct UiTabardDesc {
  uint32_t words[UI_TABARD_DESC_WORDS];
};

int UiTabardProc(const FrameMsgHdr* hdr, void* data, void* result);
// The control's cape material, rendered on first use; a new reference, or
// none when the control holds no cape or the cape cannot be drawn.
HGrMaterial UiTabardRender(FrameId frameId);

// The registry. A request with neither colour nor design describes no cape.
bool     UiTabardDescribe(const UiTabardRequest& request, uint32_t frameStyles, UiTabardDesc* out);
// The id of the description's record (made when there is none), with one
// more reference.
uint32_t UiTabardAcquire(const UiTabardDesc& desc);
// Drops a reference of a held id (asserts it is held); the last one frees
// the record, its material and its id.
void     UiTabardRelease(uint32_t tabardId);
// For tests: records alive, references of an id (0 when not held), the
// control's id (0: none).
uint32_t UiTabardRecordCount();
uint32_t UiTabardRefCount(uint32_t tabardId);
uint32_t UiTabardGetId(FrameId frameId);

// Measure: the cape is half as wide as high, at most 64 wide, fitted into
// what is available.
FramePoint UiTabardMeasure(float availWidth, float availHeight);
