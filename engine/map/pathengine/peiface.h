#pragma once
// The external path library's objects as the program calls them. Each class
// lists its operation table in slot order (slot n is the n-th virtual
// function); the slots the program never calls are placeholders. Virtual
// destructors are avoided: they take more than one slot on some compilers.
// A library built against this header offers these tables; the program
// trusts none of the values it gets back (pebind.cpp checks them).

#include <cstdint>

#include "engine/map/pathengine/pewalk.h"  // PePosition

// Points looked up on the mesh are given this height.
constexpr int32_t PE_LOOKUP_HEIGHT = 50000;

#define PE_SLOT(n) virtual void Slot##n() = 0;

// The library's agent shape; the program only hands it back.
class iPeShape;

// The program's error handler, called by the library.
class iPeErrorHandler {
 public:
  virtual void    Destroy() = 0;  // 0: frees the object
  virtual int32_t HandleError(const char* type, const char* description,
                              const char* const* attributes) = 0;  // 1
};

// A blocking edge found by a straight move.
class iPeCollision {
 public:
  virtual void Release(int32_t flags) = 0;  // 0
  PE_SLOT(1)
  virtual void CollidingLine(int32_t line[4]) = 0;  // 2: x0, y0, x1, y1
};

// A path found by a search.
class iPePath {
 public:
  virtual void Release(int32_t flags) = 0;  // 0
  PE_SLOT(1)
  virtual uint32_t Size() = 0;  // 2
  PE_SLOT(3)
  PE_SLOT(4)
  virtual const PePosition* Positions() = 0;  // 5
};

class iPeMesh {
 public:
  PE_SLOT(0) PE_SLOT(1) PE_SLOT(2) PE_SLOT(3) PE_SLOT(4) PE_SLOT(5) PE_SLOT(6) PE_SLOT(7) PE_SLOT(8) PE_SLOT(9)
  PE_SLOT(10) PE_SLOT(11) PE_SLOT(12) PE_SLOT(13) PE_SLOT(14) PE_SLOT(15) PE_SLOT(16) PE_SLOT(17)
  // 18: the position of (x, y, height) on the mesh (cell -1: not on it).
  virtual void PositionFor3DPoint(PePosition* out, const int32_t point[3]) = 0;
  PE_SLOT(19) PE_SLOT(20) PE_SLOT(21) PE_SLOT(22) PE_SLOT(23) PE_SLOT(24) PE_SLOT(25) PE_SLOT(26) PE_SLOT(27)
  PE_SLOT(28) PE_SLOT(29)
  virtual float HeightAtPosition(const PePosition& position) = 0;  // 30
  PE_SLOT(31) PE_SLOT(32) PE_SLOT(33) PE_SLOT(34) PE_SLOT(35) PE_SLOT(36) PE_SLOT(37) PE_SLOT(38) PE_SLOT(39)
  PE_SLOT(40) PE_SLOT(41) PE_SLOT(42) PE_SLOT(43)
  virtual void PrepareCollision(iPeShape* shape, const char* const* options) = 0;    // 44
  virtual void PreparePathfinding(iPeShape* shape, const char* const* options) = 0;  // 45
  PE_SLOT(46) PE_SLOT(47) PE_SLOT(48) PE_SLOT(49) PE_SLOT(50) PE_SLOT(51) PE_SLOT(52) PE_SLOT(53) PE_SLOT(54)
  PE_SLOT(55) PE_SLOT(56) PE_SLOT(57) PE_SLOT(58) PE_SLOT(59) PE_SLOT(60) PE_SLOT(61) PE_SLOT(62)
  // 63: the first edge blocking the straight move to (x, y), or none.
  virtual iPeCollision* FirstCollision(iPeShape* shape, void* context, const PePosition& start, int32_t x, int32_t y,
                                       int32_t* cell) = 0;
  PE_SLOT(64) PE_SLOT(65)
  // 66: the shortest path between two positions, or none.
  virtual iPePath* FindShortestPath(iPeShape* shape, void* context, const PePosition& start,
                                    const PePosition& goal) = 0;
};

class iPeEngine {
 public:
  PE_SLOT(0) PE_SLOT(1) PE_SLOT(2) PE_SLOT(3) PE_SLOT(4) PE_SLOT(5) PE_SLOT(6) PE_SLOT(7)
  // 8: a shape of `count` points given as 2 x count coordinates.
  virtual iPeShape* NewShape(int32_t count, const int32_t* coordinates) = 0;
  // 9: a mesh from bytes in the named format, or none.
  virtual iPeMesh* LoadMesh(const char* format, const char* data, uint32_t bytes, const char* const* options) = 0;
  PE_SLOT(10) PE_SLOT(11) PE_SLOT(12) PE_SLOT(13) PE_SLOT(14) PE_SLOT(15) PE_SLOT(16) PE_SLOT(17)
  virtual void DeleteAllObjects() = 0;  // 18
};

#undef PE_SLOT

// The library's export with ordinal 1: the engine, given the error handler.
using PeEntryPoint = iPeEngine* (*)(iPeErrorHandler* handler);
