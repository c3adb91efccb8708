#pragma once
// The cinematic client: not built yet.

// Registers the cinematic client's message tables on the game channel; until the
// client is built its messages are accepted and logged once.
void CineCliMsgRegister();

// Ends any scene, empties the script data (the mission client's reset).
void CinematicCliReset();
