#pragma once
// The option pages of the options dialog: general, graphics (which hosts the
// advanced graphics page as its child 0) and sound. Each page writes every
// change into the preferences and the live system the moment its control
// reports it; only a display-mode change is confirmed, within 15 seconds.
#include <cstdint>

#include "engine/frame/frame.h"

// Class procedures of the pages. The general page's create parameter, when
// not 0, keeps its chat filter list disabled.
int DlgOptGeneralProc(const FrameMsgHdr* hdr, void* data, void* result);
int DlgOptGrProc(const FrameMsgHdr* hdr, void* data, void* result);
int DlgOptGrAdvProc(const FrameMsgHdr* hdr, void* data, void* result);
int DlgOptSoundProc(const FrameMsgHdr* hdr, void* data, void* result);
// The sound page's music-service status icon.
int CantariaStatusProc(const FrameMsgHdr* hdr, void* data, void* result);

// Control messages and notifications of the pages.
enum : uint32_t {
  DLG_OPT_GR_ADV_MSG_READ = 70,    // the advanced page re-reads every control
  DLG_OPT_GR_ADV_NOTIFY_APPLIED = 6,  // to the graphics page after each apply
  // Broadcast when the chat filter level changed; data: const uint32_t*.
  DLG_OPT_MSG_CHAT_FILTER = 0x1000013D,
};

// Child codes of the pages' controls.
enum : int32_t {
  // General page.
  DLG_OPT_GEN_CHILD_CLOCK          = 4,
  DLG_OPT_GEN_CHILD_LANGUAGES      = 30,
  DLG_OPT_GEN_CHILD_LANGUAGES_AUDIO = 31,
  DLG_OPT_GEN_CHILD_FILTER         = 32,
  DLG_OPT_GEN_CHILD_FLOATER_SCALE  = 33,
  DLG_OPT_GEN_CHILD_CAMERA_FOV     = 34,
  DLG_OPT_GEN_CHILD_CAMERA_ROTATE  = 35,
  // Graphics page.
  DLG_OPT_GR_CHILD_ADVANCED   = 0,
  DLG_OPT_GR_CHILD_COUNTDOWN  = 8,
  DLG_OPT_GR_CHILD_NOTICE     = 9,
  DLG_OPT_GR_CHILD_RESOLUTION = 11,
  DLG_OPT_GR_CHILD_REFRESH    = 12,
  DLG_OPT_GR_CHILD_MULTISAMPLE = 13,
  DLG_OPT_GR_CHILD_QUALITY    = 14,
  DLG_OPT_GR_CHILD_SCALE      = 15,
  // Advanced graphics page.
  DLG_OPT_ADV_CHILD_FORCE_FILTERING = 8,
  DLG_OPT_ADV_CHILD_POST_PROCESS    = 9,
  DLG_OPT_ADV_CHILD_VSYNC           = 10,
  DLG_OPT_ADV_CHILD_PLAYER_RES      = 11,
  DLG_OPT_ADV_CHILD_NO_LOD          = 12,
  DLG_OPT_ADV_CHILD_INTERFACE       = 13,
  DLG_OPT_ADV_CHILD_AUTO_DETECT     = 14,
  DLG_OPT_ADV_CHILD_TERRAIN         = 15,
  DLG_OPT_ADV_CHILD_REFLECTIONS     = 16,
  DLG_OPT_ADV_CHILD_TEXTURE         = 17,
  DLG_OPT_ADV_CHILD_SHADOWS         = 18,
  DLG_OPT_ADV_CHILD_SHADER          = 19,
  DLG_OPT_ADV_CHILD_FPS             = 20,
  DLG_OPT_ADV_CHILD_GAMMA           = 21,
  // Sound page.
  DLG_OPT_SND_CHILD_MASTER       = 2,
  DLG_OPT_SND_CHILD_FOCUS        = 13,
  DLG_OPT_SND_CHILD_QUALITY      = 17,
  DLG_OPT_SND_CHILD_STEREO       = 18,
  DLG_OPT_SND_CHILD_DEVICE       = 19,
  DLG_OPT_SND_CHILD_HARDWARE_3D  = 20,
  DLG_OPT_SND_CHILD_EAX          = 21,
  DLG_OPT_SND_CHILD_RESTORE      = 22,
  DLG_OPT_SND_CHILD_MUSIC_STATUS = 23,
};

// A row of a drop-list table.
struct DlgOptListRow {
  uint32_t stringId;
  uint32_t data;
};
// Appends one item per row with the row's data.
void DlgOptFillDropList(FrameId list, uint32_t count, const DlgOptListRow* rows);
// Selects the first item whose data equals data; false, leaving the
// selection, when none does.
bool DlgOptSelectByData(FrameId list, uint32_t data);
// Selects the item whose data is nearest to data (the first of equals);
// false for an empty list.
bool DlgOptSelectNearest(FrameId list, uint32_t data);
// The data of the selected item; false without a selection.
bool DlgOptSelectedData(FrameId list, uint32_t* data);

// Conversions between live values and the pages' controls.
// Gamma slider 0..1000 spans gamma 0.5 to 3.5 (16.16 fixed point, 0 read as
// 1.0): read floors after adding 0.005 and clamps, so that 1.0 reads 166;
// apply rounds, so that reading back what a position wrote gives it again.
uint32_t DlgOptGammaToSlider(uint32_t gamma);
uint32_t DlgOptSliderToGamma(uint32_t slider);
// A volume 0..1 as the 0..100 of the sliders and preferences, rounded and
// clamped (anything not a number reads 0).
uint32_t DlgOptVolumeToPercent(float volume);
// The quality slider's position 0..3 from terrain texture quality (0 reads
// as position 0, 4 and above as 2), post-processing, reflections and shadows.
uint32_t DlgOptGrQualityLevel(uint32_t terrain, bool postProcess, uint32_t reflections, uint32_t shadows);
