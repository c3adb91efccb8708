// The double's SndPlay, apart from the rest of it.
#include "engine/sound/testing/snddouble.h"

HSound SndPlay(const wchar_t* fileName, uint32_t flags) { return SndDouble::Play(fileName, flags); }
