// The start-up tests run the graphics layer on the recording back end
// (engine/gr/testing/ddirec.cpp); the event loop's device hook is left out.
#include "engine/event/evtgr/evtgr.h"

void EvtGrAttachDevice(HGrDevice) {}
