#pragma once
// Battle music intensity: once a second the strength of the foes near the
// camera against the party's; the music turns to battle while the party
// fights near strong foes, and back after quiet. Also the music cues the
// server names. Game thread only.
#include <cstdint>

enum : uint32_t {
  MUSIC_VAR_STRONG_FOE = 0xCCBDD8BD,
  MUSIC_VAR_INTENSE    = 0x44F40CE5,
  MUSIC_VAR_IN_BATTLE  = 0x8F249BB0,
  MUSIC_HANDLER        = 0x4F262824,
};

void AvMusicInit();
void AvMusicUpdate(float seconds);
void AvMusicShutdown();
// A combat event (a fight between the party and others): the time since
// the last one starts again.
void AvMusicResetTotal();
// The sound system's call while music plays: a battle whose intensity has
// fallen to 0.2 ends.
void AvMusicCallback(void* user);
// The music cue of the table (0..22) from a server message; other indices
// do nothing.
void AvMusicPlayCue(int32_t index);

// The state, for tests.
float AvMusicIntensity();
bool  AvMusicInBattle();
