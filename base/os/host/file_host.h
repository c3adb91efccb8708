#pragma once
// Test control of the host stand-in for the platform's file requests.

// Waits until the worker has carried out every queued request, with those
// that completion procedures queue in turn.
void HostFileDrain();
