#pragma once
// The event loop's graphics hook: attaches the graphics device to the event
// system. Asserts that no device is attached yet ("!s_grDevice"), keeps a
// reference to the device, registers its close procedure with
// EventSetCloseHook and validates the device ("Failed to validate Gr
// device"); the close procedure, called once when the interactive context is
// freed, releases the reference. Called by FrameInit.

#include "engine/gr/grhandle.h"

void EvtGrAttachDevice(HGrDevice device);
