#pragma once
// A recording double of the positioned-sound functions: every call is kept
// with its arguments; each played sound is a live handle of its own.
#include <string>
#include <vector>

#include "engine/sound/snd.h"

namespace SndDouble {

struct Call {
  std::string  what;   // "play", "play3d", "start", "var", "global" (flags: key), "music" (flags: mode), "position", "volume" (position[0]), "stop" (flags: fade ms), "close"
  std::wstring name;   // play3d: the file name
  uint32_t     flags;  // play3d: flags; var: key
  uint32_t     value;  // var: value
  float        position[3];
  float        distance;
  unsigned     sound;  // 1-based number of the sound in play order
};
std::vector<Call>& Calls();
// Sounds still open.
unsigned Live();
// The next plays answer none while set.
bool&    Refuse();
// The sound (1-based play number) has ended: moving it answers false.
void     End(unsigned sound);
// The seconds the sound (1-based play number) has left (0 until set, and
// once it has ended).
void     SetTimeLeft(unsigned sound, float seconds);
void     Reset();
// The music mode SndGetMusicMode answers (SndMusicSetMode sets it; Reset
// keeps it); the handler of the id called (false without one).
uint32_t& MusicMode();
bool      InvokeHandler(uint32_t id);
// The detail setting SndGetQuality answers (2 at first; Reset keeps it).
uint32_t& Quality();
// What SndPlay and SndSetVolume record (each in an object file of its own,
// so that tests with doubles of their own of either keep them).
HSound   Play(const wchar_t* fileName, uint32_t flags);
void     Volume(HSound sound, float volume);

}  // namespace SndDouble
