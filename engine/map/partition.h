#pragma once
// The world's spatial partition as the graphics layer's light zones use it:
// a grid of square chunks over a world rectangle; a filed object embeds an
// IPartitionEntry (its partition slot). Built in engine/services.

#include "engine/services/partition.h"
