#pragma once
// The DirectSound sound device: the sound device interface on DirectSound 8,
// loaded by name from "dsound.dll" at Init.

#include "engine/sound/snddev.h"

SndDevice* SndDsDevice();

// Tests: the DirectSoundCreate8 that Init calls instead of the library's
// (null: the library's again). Same signature as DirectSoundCreate8.
typedef long(__stdcall* DsCreateProc)(const void* guid, void** directSound, void* outer);
void DsDeviceSetCreateForTesting(DsCreateProc create);
// Tests: the listener fault count.
int DsDeviceListenerFaultsForTesting();
