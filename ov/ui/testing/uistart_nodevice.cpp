// The start-up tests never reach a graphics device: the back end and the
// event loop's device hook are stubs that refuse everything.
#include "engine/event/evtgr/evtgr.h"
#include "engine/gr/ddi.h"

int  DdiSubmit(uint32_t, uint32_t, const void*) { return 0; }
void EvtGrAttachDevice(HGrDevice) {}
