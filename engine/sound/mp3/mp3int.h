#pragma once
// Shared between the stream handling and the Layer III frame decoding.

#include "engine/sound/mp3/mp3.h"

extern bool s_mp3Started;

// Builds and frees the Layer III tables.
void Mp3L3InitTables();
void Mp3L3FreeTables();

// Parses the side information held in headerBuf after the header (and CRC).
void Mp3L3ParseSideInfo(Mp3Stream* mp);

// Decodes the accepted frame whose header and side information were read; the
// main data follows at the read position. Fills the PCM area. false only when
// the reservoir bookkeeping is invalid.
bool Mp3L3DecodeFrame(Mp3Stream* mp);
