// The double's SndSetVolume, apart from the rest of it.
#include "engine/sound/testing/snddouble.h"

void SndSetVolume(HSound sound, float volume) { SndDouble::Volume(sound, volume); }
