#pragma once
// The ground-cover clusters' built-in materials (written by gen_znmat.py
// into the build tree): material images over {atlas, light map} for devices
// without pixel programs, and the programs of the shader material.

#include <cstdint>

enum : uint32_t {
  ZN_MAT_LIGHT,            // the atlas, the light map's darkness laid over
  ZN_MAT_LIGHT_ALT,        // the same, the light map clamped (alternate materials)
  ZN_MAT_LIGHT_STAGE,      // also modulated by the light map's colour (the terrain-light stage)
  ZN_MAT_LIGHT_STAGE_ALT,
  ZN_MAT_IMAGES,
};

struct ZnMatImage {
  uint32_t       bytes;
  const uint8_t* data;
};
extern const ZnMatImage kZnMatImages[ZN_MAT_IMAGES];

// Shader model 1.1 tokens: the pixel program, and the vertex program that
// sways each prop by "znAfs" (its constants' names in register order).
enum : uint32_t {
  ZN_PROG_PIXEL,
  ZN_PROG_VERTEX,
  ZN_PROG_IMAGES,
};

struct ZnProgImage {
  uint32_t           kind;  // 0 pixel, 1 vertex
  uint32_t           bytes;
  const uint8_t*     data;
  uint32_t           constantCount;
  const char* const* constantNames;
};
extern const ZnProgImage kZnProgImages[ZN_PROG_IMAGES];
