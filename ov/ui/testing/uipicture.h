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
