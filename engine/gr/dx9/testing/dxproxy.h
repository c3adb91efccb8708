#pragma once
// Counts calls of chosen Direct3D device methods and makes them fail on
// request: installed through the back end's device hook, it routes the
// device's methods through its own table (the object stays the same, so the
// runtime sees its own device).

#include <windows.h>
#include <d3d9.h>

#include <cstdint>

namespace DxProxy {

enum Method : unsigned {
  TEST_COOPERATIVE_LEVEL = 3,
  RESET                  = 16,
  PRESENT                = 17,
  BEGIN_SCENE            = 41,
  CLEAR                  = 43,
  METHODS                = 44,
};

// Wraps every device the back end creates from now on (until Remove).
void Install();
void Remove();
// Calls made since the device was created or since ClearCounts.
unsigned Count(Method method);
void     ClearCounts();
// The next `times` calls of the method return `result` without running
// (times 0xFFFFFFFF: until changed).
void Fail(Method method, HRESULT result, uint32_t times);

}  // namespace DxProxy
