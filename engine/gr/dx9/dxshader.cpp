// Generated vertex shaders: the generator's token stream handed to the device.
#include "base/rtl/log.h"
#include "engine/gr/dx9/dxint.h"

// Runs the generator into a local token array and creates a device shader from the result. Null
// means that generation failed, which is not logged here, or that the device refused the tokens,
// which is. The caller owns the returned shader's reference.
IDirect3DVertexShader9* IDxShaderCreateGenerated(CDxContext* context, uint32_t key, uint32_t fvf,
                                                 uint32_t descriptorCount, const uint32_t* descriptors,
                                                 uint32_t paletteSize, CArray<uint32_t>* constantMap) {
  CArray<uint32_t> tokens(512);
  if (!IDxShaderGenerate(&tokens, constantMap, key, fvf, descriptorCount, descriptors, paletteSize))
    return nullptr;
  IDirect3DVertexShader9* shader = nullptr;
  HRESULT result = context->device->CreateVertexShader(reinterpret_cast<const DWORD*>(tokens.Ptr()), &shader);
  if (FAILED(result)) {
    LogMsg(2, "The device refused the vertex shader for key 0x%x, format 0x%x (0x%x).\n", key, fvf, (unsigned)result);
    return nullptr;
  }
  return shader;
}
