// Operations on the device as a whole within a frame: clear, clip planes,
// render target, viewport, read-back, capability changes and gamma.

#include <algorithm>
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dxint.h"
#include "engine/gr/gr.h"

// Keeps clip planes, viewport and render target in the context and sends them to the device. The
// Set functions for planes and viewport copy a command record into the context, and the Apply
// functions send it at once only when the record is in frame and the device is usable, so the
// values outlast a lost device. IDxDeviceSetRenderTarget steers the rest: its devRenderTarget and
// depthDisabled decide which clears are dropped, what size the viewport scales to, which surface a
// read-back takes and whether a copy is refused. DX_CHECK does not return on failure, so code
// after it may rely on success.
uint32_t IDxFormatFromD3D(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R8G8B8:
      return GR_FORMAT_RGB_888;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return GR_FORMAT_ARGB_8888;
    case D3DFMT_R5G6B5:
      return GR_FORMAT_RGB_565;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      return GR_FORMAT_ARGB_1555;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
      return GR_FORMAT_ARGB_4444;
    default:
      return DDI_INVALID_ID;
  }
}

// Opens the scene first, so even a clear whose flags are dropped leaves a scene begun. Depth is
// cleared to 1.0, the far end of the viewport's 0 to 1 range, and stencil to 0.
int IDxDeviceClear(CDxContext* context, uint32_t flags, uint32_t color) {
  ASSERTMSG(context->device, "context->device");
  int result = IDxDeviceBeginScene(context);
  if (result != DDI_OK)
    return result;
  DWORD d3dFlags = 0;
  // With compatibility bit 0x80000 the back buffer's colour is cleared even when the caller asked
  // for depth alone; texture targets are exempt.
  if ((flags & DDI_CLEAR_COLOR) ||
      (context->devRenderTarget == DDI_INVALID_ID && (context->adapter.compatFlags & 0x80000)))
    d3dFlags |= D3DCLEAR_TARGET;
  if (flags & (DDI_CLEAR_DEPTH | DDI_CLEAR_STENCIL)) {
    // Only the depth and stencil part is dropped; a colour clear in the same call still goes
    // ahead.
    if (context->depthDisabled) {
      LogMsg(2, "Clear of depth or stencil without a depth surface: dropped\n");
    } else {
      if (flags & DDI_CLEAR_DEPTH)
        d3dFlags |= D3DCLEAR_ZBUFFER;
      // Direct3D fails a stencil clear on a surface without stencil bits, and DX_CHECK would turn
      // that into a fatal error.
      if ((flags & DDI_CLEAR_STENCIL) && context->stencil)
        d3dFlags |= D3DCLEAR_STENCIL;
    }
  }
  // Zero flags mean that nothing is left to clear.
  if (d3dFlags)
    DX_CHECK(context->device->Clear(0, nullptr, d3dFlags, color, 1.0f, 0));
  return DDI_OK;
}

// Replaces the stored planes with those of the record. Both refusals come before the array is
// touched, so a refused record leaves the earlier planes in place.
int IDxDeviceSetClipPlanes(CDxContext* context, const uint8_t* record) {
  DdiCmdClipPlanes c = DdiRead<DdiCmdClipPlanes>(record);
  // The count must fit the record: the walk only vouched for its size.
  uint32_t size = c.size;
  // Dividing the size avoids multiplying the count: 0x10000000 planes of 16 bytes would wrap to 0
  // in 32 bits and pass.
  if (c.count > (size - sizeof(DdiCmdClipPlanes)) / 16) {
    LogMsg(2, "Clip planes: %u planes in a record of %u bytes\n", c.count, size);
    return DDI_FAILED;
  }
  // The device's enable word has a bit per plane.
  if (c.count > DX_MAX_CLIP_PLANES) {
    LogMsg(2, "Clip planes: %u planes, more than %u: refused\n", c.count, DX_MAX_CLIP_PLANES);
    return DDI_FAILED;
  }
  // A count of zero is valid: it empties the array, and applying it switches the planes off.
  context->clipPlaneArray.SetCount(4 * c.count);
  if (c.count)
    memcpy(context->clipPlaneArray.Ptr(), record + sizeof(DdiCmdClipPlanes), 16 * c.count);
  if (c.inFrame && !context->devLost && context->device)
    IDxDeviceApplyClipPlanes(context, nullptr);
  return DDI_OK;
}

// Sends the stored planes, transformed by the matrix when there is one. A call without a matrix
// means that the planes are new or untransformed, so it also drops the ids that tell which
// transform they were last placed for.
int IDxDeviceApplyClipPlanes(CDxContext* context, const float* matrix) {
  uint32_t count = context->clipPlaneArray.Count() / 4;
  if (count > DX_MAX_CLIP_PLANES) {
    LogMsg(2, "Clip planes: %u planes, more than %u: none applied\n", count, DX_MAX_CLIP_PLANES);
    context->clipPlaneArray.SetCount(0);
    count = 0;
  }
  context->clipPlanes = count;
  // Planes given anew: the next draw places them for its transform state.
  if (!matrix)
    context->draw.transformState = DDI_INVALID_ID;
  // With compatibility bit 0x1 the device gets no planes at all; the count in clipPlanes is still
  // kept up to date.
  if (context->adapter.compatFlags & 0x1)
    return DDI_OK;
  if (!matrix)
    context->clipFrustum = DDI_INVALID_ID;
  bool ok = true;
  // Each plane is a row vector multiplied by the matrix, so plane[j] sums p[i] * matrix[4 * i +
  // j]. A refused plane does not stop the loop; it only makes the final result DDI_NOT_POSSIBLE.
  for (uint32_t i = 0; i < count; ++i) {
    const float* p = &context->clipPlaneArray[4 * i];
    float        plane[4];
    for (int j = 0; j < 4; ++j)
      plane[j] = matrix ? p[0] * matrix[j] + p[1] * matrix[4 + j] + p[2] * matrix[8 + j] + p[3] * matrix[12 + j]
                        : p[j];
    ok &= SUCCEEDED(context->device->SetClipPlane(i, plane));
  }
  // The enable mask has a bit per plane; the device refuses planes past its
  // own limit above, and a full word must not come from a shift by 32.
  uint32_t mask = count == DX_MAX_CLIP_PLANES ? 0xFFFFFFFFu : (1u << count) - 1;
  // Three planes give mask 7. No planes give 0, which turns off those enabled by an earlier call.
  ok &= SUCCEEDED(context->device->SetRenderState(D3DRS_CLIPPLANEENABLE, mask));
  return ok ? DDI_OK : DDI_NOT_POSSIBLE;
}

// The id is stored before the planes are sent and stays even if the device refuses one. Without a
// matrix the id given is ignored.
int IDxDeviceSetClipFrustum(CDxContext* context, const float* matrix, uint32_t frustumId) {
  context->clipFrustum = matrix ? frustumId : DDI_INVALID_ID;
  return IDxDeviceApplyClipPlanes(context, matrix);
}

uint32_t IDxDeviceGetClipFrustum(const CDxContext* context) { return context->clipFrustum; }

// The corners are kept as fractions of the target in the order x0, y0, x1, y1, not as pixels, so
// the same values fit a target of another size.
int IDxDeviceSetViewport(CDxContext* context, const uint8_t* record) {
  DdiCmdViewport c     = DdiRead<DdiCmdViewport>(record);
  context->viewport[0] = c.x0;
  context->viewport[1] = c.y0;
  context->viewport[2] = c.x1;
  context->viewport[3] = c.y1;
  if (c.inFrame && !context->devLost && context->device)
    IDxDeviceApplyViewport(context);
  return DDI_OK;
}

// Scales the stored fractions to the current target: the render texture when its size can be had,
// else the back buffer.
int IDxDeviceApplyViewport(CDxContext* context) {
  float    w = (float)context->backBufferDesc.Width, h = (float)context->backBufferDesc.Height;
  uint32_t target[2];
  if (context->devRenderTarget != DDI_INVALID_ID && IDxTextureGetSize(context, context->devRenderTarget, target)) {
    w = (float)target[0];
    h = (float)target[1];
  }
  // Rows count down on the device, up in the graphics layer.
  DWORD top    = (DWORD)lroundf(h * (1 - context->viewport[3]));
  // The edges are rounded and the size is taken from their difference, so viewports that share an
  // edge meet without gap or overlap. On a height of 600, y from 0.25 to 1 gives top 0 and bottom
  // 450; on a width of 1023, halves split at 0.5 become 512 and 511 pixels wide.
  DWORD bottom = (DWORD)lroundf(h * (1 - context->viewport[1]));
  DWORD left   = (DWORD)lroundf(w * context->viewport[0]);
  DWORD right  = (DWORD)lroundf(w * context->viewport[2]);
  D3DVIEWPORT9 vp{left, top, right - left, bottom - top, 0, 1};
  return SUCCEEDED(context->device->SetViewport(&vp)) ? DDI_OK : DDI_NOT_POSSIBLE;
}

// Hands the current target's pixels to the record's callback, with the wanted format and size
// beside the source's pitch, format and size. Null bits tell the callback that nothing could be
// read. It is not called when the device is lost or the back buffer has no size. The bits are
// valid only during the callback, since the surface is unlocked right after it.
int IDxDeviceReadFrame(CDxContext* context, const uint8_t* record) {
  ASSERTMSG(context->device, "context->device");
  DdiCmdReadFrame  c       = DdiRead<DdiCmdReadFrame>(record);
  DdiReadFrameProc proc    = reinterpret_cast<DdiReadFrameProc>(c.proc);
  uint32_t         dest[2] = {c.width, c.height};
  void*            user    = DdiPtr<void>(c.user);
  if (context->devLost)
    return DDI_LOST;
  IDxDeviceEndScene(context);
  // Drawn before the pixels are fetched, so the display appears in the picture that is read.
  IDxPerfDisplayRender(context);
  IDxDrawInvalidateFormat(context);
  if (context->devRenderTarget != DDI_INVALID_ID) {
    uint32_t           format, dims[2];
    IDirect3DSurface9* surface = nullptr;
    int result = IDxTextureGetSurface(context, context->devRenderTarget, true, false, &format, dims, &surface);
    // A target without a surface or with a zero side has no usable format or size, so the callback
    // gets the wanted size and a stand-by format with its null bits.
    if (result != DDI_OK || !dims[0] || !dims[1]) {
      if (surface)
        surface->Release();
      proc(user, c.format, dest, 0, GR_FORMAT_ARGB_8888, dest, nullptr);
      return result;
    }
    D3DLOCKED_RECT locked;
    if (!surface || FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      proc(user, c.format, dest, 0, format, dims, nullptr);
    } else {
      proc(user, c.format, dest, locked.Pitch, format, dims, locked.pBits);
      DX_CHECK(surface->UnlockRect());
    }
    if (surface)
      surface->Release();
    return DDI_OK;
  }
  uint32_t width = context->backBufferDesc.Width, height = context->backBufferDesc.Height;
  // Returns success without calling the callback.
  if (!width || !height)
    return DDI_OK;
  uint32_t sourceFormat = IDxFormatFromD3D(context->backBufferDesc.Format);
  if (sourceFormat == DDI_INVALID_ID) {
    LogMsg(2, "Read-back: back buffer format %u has no pixel format\n", (unsigned)context->backBufferDesc.Format);
    proc(user, c.format, dest, 0, GR_FORMAT_ARGB_8888, dest, nullptr);
    return DDI_NOT_POSSIBLE;
  }
  IDirect3DDevice9* d = context->device;
  // GetRenderTargetData needs a destination of exactly the source's size and format, so the cached
  // system-memory surface is dropped once either has changed.
  if (context->readBack && (context->readBackSize[0] != width || context->readBackSize[1] != height ||
                            context->readBackFormat != (uint32_t)context->backBufferDesc.Format)) {
    context->readBack->Release();
    context->readBack = nullptr;
  }
  if (!context->readBack) {
    HRESULT hr = d->CreateOffscreenPlainSurface(width, height, context->backBufferDesc.Format, D3DPOOL_SYSTEMMEM,
                                                &context->readBack, nullptr);
    // Logged here because the check below does not return on failure.
    if (hr == D3DERR_INVALIDCALL)
      LogMsg(2, "(%u, %u, %u)\n", width, height, (unsigned)context->backBufferDesc.Format);
    DX_CHECK(hr);
    context->readBackSize[0] = width;
    context->readBackSize[1] = height;
    context->readBackFormat  = context->backBufferDesc.Format;
  }
  IDirect3DSurface9* bb = nullptr;
  DX_CHECK(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb));
  IDirect3DSurface9* source  = bb;
  IDirect3DSurface9* resolve = nullptr;
  // GetRenderTargetData cannot read a multisampled surface, so the back buffer is first resolved
  // into a plain render target by StretchRect.
  if (context->multisampleType) {
    HRESULT hr = d->CreateRenderTarget(width, height, context->backBufferDesc.Format, D3DMULTISAMPLE_NONE, 0, FALSE,
                                       &resolve, nullptr);
    if (FAILED(hr)) {
      // Managed textures can be loaded again from their system copies, so they give up video
      // memory for a second try.
      d->EvictManagedResources();
      hr = d->CreateRenderTarget(width, height, context->backBufferDesc.Format, D3DMULTISAMPLE_NONE, 0, FALSE,
                                 &resolve, nullptr);
    }
    // On either failure source remains the back buffer, and a failed read below reaches the
    // callback as null bits.
    if (FAILED(hr)) {
      LogMsgW(2, L"Unable to create temp resolving surface for anti-aliased back buffer. (%u, %u) %u 0x%08x", width,
              height, (unsigned)context->backBufferDesc.Format, (unsigned)hr);
      resolve = nullptr;
    } else if (FAILED(hr = d->StretchRect(bb, nullptr, resolve, nullptr, D3DTEXF_NONE))) {
      LogMsgW(2, L"StretchRect to resolve surface failed. (%u, %u) %u 0x%08x", width, height,
              (unsigned)context->backBufferDesc.Format, (unsigned)hr);
    } else {
      source = resolve;
    }
  }
  HRESULT hr = d->GetRenderTargetData(source, context->readBack);
  // Both temporary references are given back before the result is looked at, so the failure return
  // needs no clean-up of its own.
  if (resolve)
    resolve->Release();
  bb->Release();
  if (FAILED(hr)) {
    proc(user, c.format, dest, 0, sourceFormat, dest, nullptr);
    return hr == D3DERR_DEVICELOST ? DDI_LOST : hr == D3DERR_NOTAVAILABLE ? DDI_NOT_POSSIBLE : DDI_FAILED;
  }
  D3DLOCKED_RECT locked;
  uint32_t       source2[2] = {width, height};
  // A failed lock still returns DDI_OK; only the null bits tell the callback.
  if (FAILED(context->readBack->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    proc(user, c.format, dest, 0, sourceFormat, source2, nullptr);
    return DDI_OK;
  }
  proc(user, c.format, dest, locked.Pitch, sourceFormat, source2, locked.pBits);
  DX_CHECK(context->readBack->UnlockRect());
  return DDI_OK;
}

uint32_t IDxDeviceGetRenderTarget(const CDxContext* context) { return context->devRenderTarget; }

D3DFORMAT IDxDeviceGetBackBufferFormat(CDxContext* context) { return context->backBufferDesc.Format; }

// Makes a texture the render target, or the back buffer again for DDI_INVALID_ID. A nonzero
// withDepth also binds a depth surface that fits the target.
int IDxDeviceSetRenderTarget(CDxContext* context, uint32_t textureId, uint32_t withDepth) {
  if (context->devLost)
    return DDI_LOST;
  IDirect3DDevice9* d = context->device;
  if (!context->backBuffer)
    DX_CHECK(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &context->backBuffer));
  // Taken before this call binds another depth surface; fetched afterwards, it could be the one
  // made for textures. The context keeps the reference for the way back.
  if (!context->autoDepth)
    d->GetDepthStencilSurface(&context->autoDepth);
  if (textureId == DDI_INVALID_ID) {
    context->devRenderTarget = DDI_INVALID_ID;
    context->depthDisabled   = 0;
    d->SetRenderTarget(0, context->backBuffer);
    d->SetDepthStencilSurface(context->autoDepth);
    // Direct3D resets the viewport to the whole surface whenever the render target changes, so the
    // stored one is sent again.
    IDxDeviceApplyViewport(context);
    return DDI_OK;
  }
  uint32_t           format, dims[2];
  IDirect3DSurface9* surface = nullptr;
  int                result  = IDxTextureGetSurface(context, textureId, false, true, &format, dims, &surface);
  // Without a surface nothing has been changed yet, and the previous target stays in force.
  if (!surface)
    return result != DDI_OK ? result : DDI_NOT_POSSIBLE;
  context->devRenderTarget = textureId;
  context->depthDisabled   = !withDepth;
  IDirect3DSurface9* depth = nullptr;
  result                   = DDI_OK;
  // Compatibility bit 0x800000 binds a depth surface even when none was asked for; depthDisabled
  // stays set, so depth clears are still dropped.
  if (withDepth || (context->adapter.compatFlags & 0x800000)) {
    // A depth surface must be at least as large as the target and match its multisampling. The
    // back buffer's own serves smaller textures when it is not multisampled; otherwise a separate
    // one is kept.
    if (dims[0] > context->backBufferDesc.Width || dims[1] > context->backBufferDesc.Height ||
        context->multisampleType) {
      if (context->targetDepth &&
          (context->targetDepthSize[0] < dims[0] || context->targetDepthSize[1] < dims[1])) {
        // Each side grows to the larger of old and new: a 512 x 256 surface asked to serve 256 x
        // 512 becomes 512 x 512, so switching between the two targets does not rebuild it each
        // time.
        uint32_t w = std::max(context->targetDepthSize[0], dims[0]);
        uint32_t h = std::max(context->targetDepthSize[1], dims[1]);
        context->targetDepth->Release();
        context->targetDepth = nullptr;
        dims[0] = w, dims[1] = h;
      }
      if (!context->targetDepth) {
        d->EvictManagedResources();
        HRESULT hr = d->CreateDepthStencilSurface(dims[0], dims[1], (D3DFORMAT)context->depthFormat,
                                                  D3DMULTISAMPLE_NONE, 0, TRUE, &context->targetDepth, nullptr);
        if (hr == D3DERR_OUTOFVIDEOMEMORY) {
          context->targetDepth = nullptr;
          result               = DDI_OUT_OF_VIDMEM;
        } else {
          DX_CHECK(hr);
          context->targetDepthSize[0] = dims[0];
          context->targetDepthSize[1] = dims[1];
        }
      }
      depth = context->targetDepth;
    } else {
      depth = context->autoDepth;
    }
  }
  if (d->SetRenderTarget(0, surface) == D3DERR_DRIVERINTERNALERROR) {
    surface->Release();
    IDxDeviceRequestReset(context);
    return DDI_RESET_WANTED;
  }
  d->SetDepthStencilSurface(depth);
  // The device holds its own reference to the bound target, so the local one can go.
  surface->Release();
  return result;
}

// Copies the back buffer into a texture of exactly the same size. A missing surface or a different
// size gives DDI_NOT_POSSIBLE.
int IDxDeviceCopyToTexture(CDxContext* context, uint32_t textureId) {
  ASSERTMSG(context->device, "context->device");
  if (context->devLost)
    return DDI_LOST;
  IDxDeviceEndScene(context);
  IDxDrawInvalidateFormat(context);
  // The copy reads the back buffer, which is not what is being drawn while a texture is the
  // target.
  if (context->devRenderTarget != DDI_INVALID_ID) {
    LogMsg(2, "Copy to texture %u while texture %u is the render target: refused\n", textureId,
           context->devRenderTarget);
    return DDI_NOT_POSSIBLE;
  }
  IDirect3DSurface9* bb = nullptr;
  DX_CHECK(context->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb));
  uint32_t           format, dims[2];
  IDirect3DSurface9* surface = nullptr;
  IDxTextureGetSurface(context, textureId, false, false, &format, dims, &surface);
  D3DSURFACE_DESC bbDesc;
  bb->GetDesc(&bbDesc);
  int result = DDI_NOT_POSSIBLE;
  // StretchRect with no rectangles covers both surfaces whole, so equal sizes make it a plain copy
  // without scaling.
  if (surface && dims[0] == bbDesc.Width && dims[1] == bbDesc.Height) {
    HRESULT hr = context->device->StretchRect(bb, nullptr, surface, nullptr, D3DTEXF_NONE);
    // Losing the device is an ordinary event reported to the caller; other failures are logged
    // with both formats and end in DX_CHECK.
    if (hr == D3DERR_DEVICELOST) {
      result = DDI_LOST;
    } else if (FAILED(hr)) {
      D3DSURFACE_DESC desc;
      surface->GetDesc(&desc);
      LogMsg(2, "Failed to copy %u to %u.\n", (unsigned)bbDesc.Format, (unsigned)desc.Format);
      DX_CHECK(hr);
    } else {
      result = DDI_OK;
    }
  }
  if (surface)
    surface->Release();
  bb->Release();
  return result;
}

// Takes capabilities away for good in this context's adapter record. The assertion wants at least
// one of DX_CAPS_PS11, DX_CAPS_VS_IN_USE and DX_CAPS_VS11 among the bits.
int IDxDeviceDisableCaps(CDxContext* context, uint32_t bits) {
  ASSERTMSG(bits & 0xC08000, "cmd.disabledDevCaps & allowDisable");
  // Vertex shaders cannot stay in use once support for them is withdrawn.
  if (bits & DX_CAPS_VS11)
    bits |= DX_CAPS_VS_IN_USE;
  context->adapter.devCaps &= ~bits;
  uint32_t mode;
  // The metric is republished so that its readers see the reduced set. The stencil bit is added
  // from the context, as it depends on the device's surfaces.
  if (g_dxCallbacks.deviceGetMode(context->deviceIndex, &mode))
    IDxSetMetric(context, mode, GR_METRIC_CAPS,
                 context->adapter.devCaps | (context->stencil ? (uint32_t)DX_CAPS_STENCIL : 0u));
  return DDI_OK;
}

// Builds one ramp for the three channels from the gamma metric, a 16.16 fixed-point number:
// 0x20000 is gamma 2, hence exponent 0.5. Zero counts as 1, which also avoids a division by zero.
void IDxDeviceSetGamma(CDxContext* context) {
  uint32_t value;
  if (!(context->adapter.devCaps & DX_CAPS_GAMMA) ||
      !g_dxCallbacks.deviceGetMetric(context->deviceIndex, GR_METRIC_GAMMA, &value) || !context->device)
    return;
  float       gamma = value ? value / 65536.0f : 1.0f;
  D3DGAMMARAMP current, ramp;
  context->device->GetGammaRamp(0, &current);
  for (int i = 0; i < 256; ++i) {
    WORD v       = (WORD)floorf(powf(i / 255.0f, 1 / gamma) * 65535);
    ramp.red[i]  = v;
    ramp.green[i] = v;
    ramp.blue[i] = v;
  }
  // A ramp equal to the current one gets the lowest bit of its last entries flipped, 65535
  // becoming 65534, so the device is always handed a ramp that differs from the one it reports.
  if (!memcmp(&ramp, &current, sizeof(ramp))) {
    ramp.red[255] ^= 1;
    ramp.green[255] ^= 1;
    ramp.blue[255] ^= 1;
  }
  context->device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
}

// Rebuilds the Windows cursor from the cursor texture. With no texture, or no blit callback, the
// pointer stays hidden.
void IDxDeviceUpdateCursor(CDxContext* context) {
  if (context->cursor) {
    DestroyCursor(context->cursor);
    context->cursor = nullptr;
  }
  // The class cursor is cleared too, or Windows would restore it on the next mouse move over the
  // window.
  if (context->devWindow)
    SetClassLongPtrW(context->devWindow, GCLP_HCURSOR, 0);
  SetCursor(nullptr);
  auto blt = DdiSlot<DdiTextureBltProc>(g_dxCallbacks, DDI_SLOT_TEXTURE_BLT);
  if (context->cursorTexture == DDI_INVALID_ID || !blt)
    return;
  D3DFORMAT f     = context->deviceMode.Format;
  bool      deep  = f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8R8G8B8 || f == D3DFMT_R8G8B8;
  static uint8_t  s_alpha[32 * 32];
  static uint32_t s_color[32 * 32];
  blt(context->cursorTexture, s_alpha, GR_FORMAT_A_8, 32, 0);
  // The last sizes are bytes per row: 32 pixels of 4 bytes make 128, of 2 bytes 64. The 16-bit
  // case uses only the first half of the buffer.
  blt(context->cursorTexture, s_color, deep ? GR_FORMAT_ARGB_8888 : GR_FORMAT_RGB_565, deep ? 128 : 64, 0);
  uint8_t mask[32 * 4] = {};
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 32; ++x) {
      uint32_t i = y * 32 + x;
      // Alpha is cut to on or off at 128. A transparent pixel needs its mask bit set and its
      // colour zero, because Windows keeps the screen through the mask and then XORs the colour
      // in.
      if (s_alpha[i] >= 128)
        continue;
      if (deep)
        s_color[i] = 0;
      else
        reinterpret_cast<uint16_t*>(s_color)[i] = 0;
      // One bit per pixel, leftmost in the high bit: x = 10 falls in byte 1 of its row as 0x20.
      mask[y * 4 + x / 8] |= (uint8_t)(0x80 >> (x & 7));
    }
  ICONINFO info{};
  info.fIcon    = FALSE;
  info.xHotspot = (DWORD)context->cursorHotSpot[0];
  info.yHotspot = (DWORD)context->cursorHotSpot[1];
  info.hbmMask  = CreateBitmap(32, 32, 1, 1, mask);
  info.hbmColor = CreateBitmap(32, 32, 1, deep ? 32 : 16, s_color);
  context->cursor = CreateIconIndirect(&info);
  // CreateIconIndirect copies the bitmaps, so they are deleted whether or not it succeeded.
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  if (context->cursor) {
    SetCursor(context->cursor);
    SetClassLongPtrW(context->devWindow, GCLP_HCURSOR, (LONG_PTR)context->cursor);
  }
}

void IDxDeviceGetAdapterName(CDxContext* context, uint32_t* flag, uint32_t maxChars, wchar_t* name) {
  const DxAdapter& a = context->adapter;
  if (flag)
    *flag = (a.compatFlags & 0x400000) ? 0 : 1;
  if (!name || !maxChars)
    return;
  uint32_t n = 0;
  // Stops one short of the buffer to leave room for the terminator: maxChars 4 copies at most
  // three characters. The limit of 31 keeps the read inside vendorName.
  while (n + 1 < maxChars && n < 31 && a.vendorName[n]) {
    name[n] = a.vendorName[n];
    ++n;
  }
  name[n] = 0;
}
