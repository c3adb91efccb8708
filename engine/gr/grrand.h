#pragma once
// The effects' random numbers (clouds, lightning, streaks): values 0 to 32767,
// as the C library's generator on Windows gives them. Tests hand in a scripted
// source so that an independent model replays the same numbers.

#include <cstdint>

#define GR_RAND_MAX 32767

int GrRand();

// A scripted source for tests; nullptr restores the C library's generator.
typedef int (*GrRandProc)(void* param);
void GrRandSetSource(GrRandProc proc, void* param);
