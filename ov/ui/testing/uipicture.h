#pragma once
// Pictures written by the UI (screenshots), read back through GDI+ for
// tests under Wine.
#include <windows.h>
// GDI+ needs the OLE types that a lean windows.h leaves out.
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <string>
#include <vector>

// ARGB pixels in rows from the top; empty when the file cannot be read.
inline std::vector<uint32_t> UiTestPicturePixels(const std::wstring& path, uint32_t* w, uint32_t* h) {
  std::vector<uint32_t> out;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (Gdiplus::DllExports::GdipCreateBitmapFromFile(path.c_str(), &bitmap) == Gdiplus::Ok) {
    UINT width = 0, height = 0;
    Gdiplus::DllExports::GdipGetImageWidth(bitmap, &width);
    Gdiplus::DllExports::GdipGetImageHeight(bitmap, &height);
    *w = width;
    *h = height;
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x) {
        Gdiplus::ARGB argb = 0;
        Gdiplus::DllExports::GdipBitmapGetPixel(bitmap, (INT)x, (INT)y, &argb);
        out.push_back(argb);
      }
    Gdiplus::DllExports::GdipDisposeImage(bitmap);
  }
  Gdiplus::GdiplusShutdown(token);
  return out;
}

// Writes rows of pixels from the top (alpha ignored) as a PNG file; false
// when GDI+ cannot.
inline bool UiTestWritePng(const std::wstring& path, const std::vector<uint32_t>& pixels, uint32_t w, uint32_t h) {
  if (pixels.size() != (size_t)w * h || !w)
    return false;
  static const CLSID kPng = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  std::vector<uint32_t> rows(pixels);
  Gdiplus::GpBitmap* bitmap = nullptr;
  bool written = Gdiplus::DllExports::GdipCreateBitmapFromScan0((INT)w, (INT)h, (INT)(4 * w), PixelFormat32bppRGB,
                                                                 reinterpret_cast<BYTE*>(rows.data()),
                                                                 &bitmap) == Gdiplus::Ok;
  if (written) {
    written = Gdiplus::DllExports::GdipSaveImageToFile(bitmap, path.c_str(), &kPng, nullptr) == Gdiplus::Ok;
    Gdiplus::DllExports::GdipDisposeImage(bitmap);
  }
  Gdiplus::GdiplusShutdown(token);
  return written;
}
