#pragma once
// The cinematic client: plays the scripted scenes the game server streams
// (messages 253 to 260), owning the game view's camera while one runs.

#include <cstdint>

// Registers the cinematic client's message tables on the game channel.
void CineCliMsgRegister();

// True while a script exists.
bool CinematicCliIsRunning();
// Asks the server to skip the scene (message 97) when a script exists;
// returns 0.
uint32_t CinematicCliRequestSkip();
// Called by the game camera once a frame while a scene runs: advances the
// script by the seconds and gives its camera (position, look-at point,
// field of view in radians). Out flag 2: the look-at point moves; out flag
// 1: the scene ended in this call (also without a script: nothing runs).
void CinematicCliUpdate(float seconds, float position[3], float lookAt[3], float* fov, uint32_t* flags);
// Ends any scene (without its UI message), empties the script data and
// forgets the cinematic agent (the mission client's reset).
void CinematicCliReset();
// The agent id of the cinematic agent (definition 5), 0 for none.
uint32_t CinematicCliGetAgent();
// Registers agent definition 5 (the context's creation does it).
void CinematicCliRegisterAgents();
