#pragma once
// Colour helpers: the average of RGB byte triples, and RGB <-> HSL on floats
// from 0 to 1.

#include <cstdint>

// pixels: count triples of bytes (count at least 1); each byte of the result is
// the mean of that position, rounded up.
void  ColorAverage(unsigned count, const uint8_t* pixels, uint8_t outPixel[3]);
void  ColorRgbToHsl(float r, float g, float b, float* h, float* s, float* l);
void  ColorHslToRgb(float h, float s, float l, float* r, float* g, float* b);
float ColorHueToChannel(float p, float q, float t);
