#pragma once
// The vertex shader generator: vertex shader 1.1 token streams written at run
// time for a key word, an extended vertex format code, texture-coordinate
// descriptors and the bone palette size. Free of platform code.

#include <cstdint>

#include "base/rtl/array.h"

// Extended Direct3D FVF codes: the standard bits the generator reads, and
// three bits of their own over the texture size bits of sets 0 and 1.
enum : uint32_t {
  DX_FVF_POSITION_MASK = 0x400E,
  DX_FVF_XYZB1         = 0x6,
  DX_FVF_NORMAL        = 0x10,
  DX_FVF_DIFFUSE       = 0x40,
  DX_FVF_TANGENT       = 0x10000,
  DX_FVF_BITANGENT     = 0x20000,
  DX_FVF_TANGENT_FRAME = 0x40000,
};

// Key word: light counts, fog program and lighting flags.
enum : uint32_t {
  DX_VSKEY_DIR_MASK     = 0x7,
  DX_VSKEY_POINT_SHIFT  = 3,
  DX_VSKEY_HAZE_SHIFT   = 6,
  DX_VSKEY_DIFFUSE      = 0x100,
  DX_VSKEY_DUAL         = 0x200,
  DX_VSKEY_FACING       = 0x400,
  DX_VSKEY_HALF_LAMBERT = 0x800,
  DX_VSKEY_HALVE        = 0x1000,
};

// Texture-coordinate descriptor: coordinate in bits 0-3, space in bits 4-7.
enum : uint32_t {
  DX_TEXGEN_UNUSED     = 0xFFFFFFFF,
  DX_TEXGEN_EYE        = 8,
  DX_TEXGEN_HALF_ANGLE = 9,
  DX_TEXGEN_LIGHT      = 10,
  DX_TEXGEN_NORMAL     = 11,
  DX_TEXGEN_POSITION   = 12,
  DX_TEXGEN_PROJECTED  = 13,
  DX_TEXGEN_OBJECT     = 0x00,
  DX_TEXGEN_TANGENT    = 0x10,
  DX_TEXGEN_VIEW       = 0x20,
  DX_TEXGEN_WORLD      = 0x30,
  DX_TEXGEN_FOUR       = 0x100,
  DX_TEXGEN_THREE      = 0x200,
  DX_TEXGEN_MAP        = 0x400,
  DX_TEXGEN_REFLECT    = 0x2000,
  DX_TEXGEN_XFORM_2D   = 0x8000,
  DX_TEXGEN_XFORM_3D   = 0x10000,
  DX_TEXGEN_COLOR      = 0x20000,
  DX_TEXGEN_SWIZZLE    = 0x40000,
  DX_TEXGEN_MAX        = 7,
};

// Engine constants: named register ranges the draw code fills.
enum : uint32_t {
  DX_VSC_PROJECTION      = 0,
  DX_VSC_VIEW            = 1,
  DX_VSC_VIEW_PROJ       = 2,
  DX_VSC_WORLD           = 3,
  DX_VSC_WORLD_VIEW      = 4,
  DX_VSC_WORLD_VIEW_PROJ = 5,
  DX_VSC_LIGHT_AMBIENT   = 6,
  DX_VSC_DIR_DIFFUSE0    = 7,
  DX_VSC_DIR_DIR0        = 15,
  DX_VSC_PT_DIFFUSE0     = 23,
  DX_VSC_PT_POS0         = 31,
  DX_VSC_TEX_TRANS0      = 39,
  DX_VSC_CAMERA_POSITION = 47,
  DX_VSC_MODEL_COLOR     = 48,
  DX_VSC_TIME            = 49,
  DX_VSC_HAZE_COLOR      = 50,
  DX_VSC_HAZE_HEIGHT     = 51,
  DX_VSC_HAZE_PARAMS     = 52,
  DX_VSC_BONES           = 53,
  DX_VSC_COUNT           = 54,
  // Named constants stay below the bones' first register.
  DX_VS_MAX_NAMED        = 53,
  DX_VS_MAX_REGISTERS    = 512,
};

// The engine constants' names, by id ("grProjection" to "grBones").
extern const char* const g_dxShaderConstantNames[DX_VSC_COUNT];

// Writes one complete shader into `tokens` and its constant map, one pair
// (id, first register | count << 16) per engine constant in order of first
// use, into `constantMap`. False, logged, when the program cannot be made:
// named constants past their registers, literals over the bone palette, more
// temporaries than exist, fog program 3, too many descriptors or texture sets.
bool IDxShaderGenerate(CArray<uint32_t>* tokens, CArray<uint32_t>* constantMap, uint32_t key, uint32_t fvf,
                       uint32_t descriptorCount, const uint32_t* descriptors, uint32_t paletteSize);
