#pragma once
// The game-server client's interface for the rest of the game: module life,
// the outgoing queue's flushing, cancellation and the authentication-server
// choice. Requests themselves are transactions (gctrans.h).

#include <cstdint>

bool GcApiInit(unsigned port);
void GcApiDestroy();
void GcApiSetAuthServer(const wchar_t* host);
void GcFlushInterval(uint32_t milliseconds);
void GcApiCancel(uint32_t kindNumber);

// The reply binders of the authentication channel and the game layer's
// hooks (GcApiInit installs them; tests too).
void GcApiInstallBinders();

// The game UI's names for the game server's figures (gcapiui.cpp): the
// newest timing sample in ms and the mean of the newest consecutive non-zero
// ones, at most 10 (0 when there are none); the server context's CPU share
// and tick rate as the mission client set them.
void GcApiGetPing(uint32_t* newest, uint32_t* average);
void GcApiGetServerContextLoad(float* cpuShare, uint32_t* tickRate);
