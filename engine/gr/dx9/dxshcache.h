#pragma once
// The shader cache of a device context: owns every vertex and pixel shader
// the back end creates. Binary shaders are registered by content (equal
// blobs share one id, counted by references); vertex shaders for drawing are
// found by key, generated ones simplified step by step while the device
// refuses them.

#include <windows.h>
#include <d3d9.h>

#include <cstdint>

#include "base/rtl/array.h"

struct CDxShaderCache;

// The material constant registry: the index of a named constant of `registers`
// registers, or DX_NO_CONSTANT when it cannot be registered.
enum : uint32_t { DX_NO_CONSTANT = 0xFFFFFFFF };
typedef uint32_t (*DxConstantRegisterProc)(const char* name, uint32_t registers);

CDxShaderCache* IDxShaderCacheCreate(IDirect3DDevice9* device, DxConstantRegisterProc registerConstant = nullptr);
void            IDxShaderCacheDestroy(CDxShaderCache* cache);

// `blob`: a shader record of a checked chunk (its size word + 8 bytes, every
// offset inside). Returns its id.
uint32_t IDxShaderCacheRegister(CDxShaderCache* cache, const uint8_t* blob);
void     IDxShaderCacheRelease(CDxShaderCache* cache, uint32_t id);
// The pixel shader of a registered id, created on first use (none when the
// device refuses it), and its constant map.
IDirect3DPixelShader9* IDxShaderCacheGetPixelShader(CDxShaderCache* cache, uint32_t id,
                                                    const CArray<uint32_t>** constantMap);
// The vertex shader of a registered binary shader (vertexShaderId) or, with
// vertexShaderId -1, the generated shader of the key. None when the device
// refused even the simplest key: the draw is skipped.
IDirect3DVertexShader9* IDxShaderCacheFind(CDxShaderCache* cache, const CArray<uint32_t>** constantMap,
                                           uint32_t vertexShaderId, uint32_t key, uint32_t fvf, uint32_t genCount,
                                           const uint32_t* genWords, uint32_t maxBones);

// The engine constant id of a name, DX_VSC_COUNT when it is none.
uint32_t IDxShaderFindConstant(const char* name);
// Constant maps give constants of fixed value ids above DX_FIXED_CONSTANT
// (shbin/dxshprog.h); their value, none for other ids.
enum : uint32_t { DX_FIXED_CONSTANT = 0xFFFFFF00 };
const float* IDxShaderFixedConstant(uint32_t id);

// Tests: entries alive and their references (0 for a free id).
uint32_t IDxShaderCacheRefCount(const CDxShaderCache* cache, uint32_t id);
uint32_t IDxShaderCacheVariantCount(const CDxShaderCache* cache);
