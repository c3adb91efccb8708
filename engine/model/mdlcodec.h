#pragma once
// Compact forms of stored model files: the two variable-length delta codecs
// (16-bit words relative to a previous value; non-decreasing 32-bit key
// times as deltas of deltas), rotation keys stored as three angle codes,
// packed unit vectors, texture-coordinate fractions and run-length coded
// integer parts. Every decoder reads through a cursor that it never moves
// past the end and reports a damaged stream (logged) instead.
#include <cstdint>

// One signed delta word: out = previous -/+ magnitude (mod 65536). Advances
// *cursor over its 1 to 3 bytes; false (logged with the level) when a byte
// is past end or the third byte is above 7.
bool ExpandSignedDeltaVLEToWord(const uint8_t** cursor, const uint8_t* end, uint16_t* out, uint32_t previous);

// count non-decreasing values into (*write)[0..count-1], advancing *write
// by count. False (logged) on a cut stream, a fifth byte of 32 or more, or a
// value below the one before it.
bool ExpandUnsignedDeltaDeltaVLEToDword(uint32_t** write, const uint8_t** cursor, const uint8_t* end,
                                        uint32_t count);

// count key times, then count unit quaternions (x, y, z, w as float bits),
// 5 x count words, advancing *write by that. False (logged) on a damaged
// stream or a quaternion whose squared length is not within 0.1 of 1.
bool MdlExpandRotationKeys(uint32_t** write, const uint8_t** cursor, const uint8_t* end, uint32_t count);

// The angle of a rotation code: 0 is -pi, 65535 is +pi.
float MdlAngleFromCode(uint16_t code);
// The unit quaternion (x, y, z, w) of the rotation I x Rx(a) x Ry(b) x Rz(c)
// (row vectors), without the sign continuity of a track.
void  MdlQuaternionFromAngles(float a, float b, float c, float q[4]);

// count packed unit vectors (4 bytes each) to three floats each. False
// (logged) when a vector's squared length is not within 0.14 of 1.
bool MdlUnpackUnitVectors(uint32_t count, const uint8_t* packed, float* out);

// A texture-coordinate fraction: f / 65535.
inline float MdlTexFraction(uint16_t f) { return (float)f * 0.000015259022f; }

// Expands runCount runs (16-bit lengths, parallel signed 16-bit values; both
// read unaligned) to count integer parts. False (logged) unless the lengths
// add up to count exactly.
bool MdlExpandRuns(uint32_t count, uint32_t runCount, const uint8_t* lengths, const uint8_t* values, int16_t* out);
