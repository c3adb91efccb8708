#pragma once
// Handles of the graphics layer as the event system sees them: a device
// handle names one graphics device; none means the default device.

#include "base/rtl/handle.h"

DECLARE_HANDLE_TYPE(HGrDevice);  // 'grdv'
