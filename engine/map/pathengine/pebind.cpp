// The external path engine's binding: the library loaded by full path from
// the program's folder (a copy in the current folder is never taken), its
// engine made with the program's error handler and the agent shape, the
// chunk's mesh prepared for that shape, and the walk, path and altitude
// queries. Nothing the library answers is trusted: positions out of the
// whole-unit range, heights that are not finite and paths without their
// positions are refused, logged.
#include <cmath>
#include <cstring>
#include <cwchar>
#include <new>

#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "base/rtl/path.h"
#include "engine/map/pathengine/pebind.h"
#include "engine/map/pathengine/peiface.h"
#include "engine/map/pathengine/pewalk.h"

namespace {

// Coordinates the library takes: whole units in the signed 22-bit range.
constexpr float PE_RANGE = 2097151.0f;

// The agent: a hexagon of whole units.
constexpr int32_t PE_AGENT_SHAPE[12] = {0, 10, 10, 3, 10, -3, 0, -10, -10, -3, -10, 3};

// The library may pass null texts, which must not reach the %s of the log.
const char* Text(const char* s) { return s ? s : ""; }

// Logs the library's errors and lets it continue.
class PathErrorHandler final : public iPeErrorHandler {
 public:
  // The handler deletes itself, so it must come from new and not be used after this call.
  void    Destroy() override { delete this; }
  // The precisions in the format cap how much of the library's text goes into one log line.
  int32_t HandleError(const char* type, const char* description, const char* const*) override {
    LogMsg(2, "Path error (%.200s): %.400s", Text(type), Text(description));
    return 0;
  }
};

// The range is symmetric, and the limit is a whole number that a float holds exactly, so the casts
// lose nothing.
bool InRange(int32_t v) { return v >= -(int32_t)PE_RANGE && v <= (int32_t)PE_RANGE; }

// A float coordinate to whole units; false when not finite or out of range.
bool ToUnits(float v, int32_t* out) {
  // Written as a negated comparison so that a value that is not a number fails too. The check must
  // come before the conversion, and on failure out keeps its old value.
  if (!(std::fabs(v) <= PE_RANGE))
    return false;
  *out = MathFloatToFixed22S(v);
  return true;
}

}  // namespace

// One chunk's hold on the library. The pointers are filled in order from library to mesh, and a
// null one means that loading stopped there; PeUnload copes with each such state.
struct PeObject {
  iPeEngine*          engine  = nullptr;
  iPeMesh*            mesh    = nullptr;
  iPeShape*           shape   = nullptr;
  iPeErrorHandler*    handler = nullptr;
  void*               library = nullptr;
  PeEntryPoint        entry   = nullptr;
  const PeLibraryOps* ops     = nullptr;
};

namespace {

// Fills the object as far as it gets and reports failure only through the null pointers left
// behind. The object stays valid without a mesh, and queries on it give no result.
void PeLoad(PeObject* object, const PeLibraryOps* ops, const wchar_t* folder) {
  object->ops = ops;
  wchar_t path[MAX_PATH];
  size_t  folderChars = wcslen(folder), nameChars = wcslen(PE_LIBRARY_NAME);
  // The sum must stay below MAX_PATH to leave room for the terminator: with 260, a folder of 250
  // and a name of 9 characters just fit.
  if (folderChars + nameChars >= MAX_PATH) {
    LogMsg(2, "Path engine: the program's folder is too long for the library's path");
    return;
  }
  // The two parts are joined without a separator between them. The second copy takes the
  // terminator along.
  wmemcpy(path, folder, folderChars);
  wmemcpy(path + folderChars, PE_LIBRARY_NAME, nameChars + 1);
  object->library = ops->load(path);
  if (!object->library) {
    LogMsg(1, "Path engine: no library in the program's folder; the map's own path data answers");
    return;
  }
  object->entry = ops->entry(object->library);
  if (!object->entry) {
    LogMsg(2, "Path engine: the library has no entry point (ordinal 1)");
    // Without an entry point the library is of no use and is released at once, so PeUnload finds
    // nothing left to release.
    ops->release(object->library);
    object->library = nullptr;
    return;
  }
  // The engine gets a pointer to this handler, so the handler must stay alive as long as the
  // engine does.
  object->handler = new PathErrorHandler;
  object->engine  = object->entry(object->handler);
  if (!object->engine) {
    LogMsg(2, "Path engine: the library gave no engine");
    return;
  }
  // Six corners, given as x and y pairs in the twelve numbers.
  object->shape = object->engine->NewShape(6, PE_AGENT_SHAPE);
  if (!object->shape)
    LogMsg(2, "Path engine: the library gave no agent shape");
}

bool PeSetMesh(PeObject* object, uint32_t bytes, const void* data) {
  if (object->mesh) {
    object->engine->DeleteAllObjects();
    object->mesh = nullptr;
  }
  // No data, no engine or no shape is not an error: the object is kept without a mesh, and
  // PeHasMesh answers false.
  if (!bytes || !object->engine || !object->shape)
    return true;
  // The option lists end with a null pointer, so this one is empty.
  static const char* const s_noOptions[] = {nullptr};
  object->mesh = object->engine->LoadMesh("tok", static_cast<const char*>(data), bytes, s_noOptions);
  if (!object->mesh)
    return false;
  // Both preparations use the same shape that the collision and path queries pass later.
  object->mesh->PrepareCollision(object->shape, s_noOptions);
  object->mesh->PreparePathfinding(object->shape, s_noOptions);
  return true;
}

// The order matters: the engine's objects go first, then the handler they may report to, and the
// library last, since the engine's code lives in it. It also works on an object that was only
// partly loaded.
void PeUnload(PeObject* object) {
  if (object->engine)
    object->engine->DeleteAllObjects();
  object->engine = nullptr;
  object->mesh   = nullptr;
  object->shape  = nullptr;
  if (object->handler)
    object->handler->Destroy();
  object->handler = nullptr;
  if (object->library)
    object->ops->release(object->library);
  object->library = nullptr;
}

// The library's position of a whole-unit point; cell -1 when it is off the
// mesh or the library answered a position out of range.
PePosition Locate(iPeMesh* mesh, int32_t x, int32_t y) {
  const int32_t point[3] = {x, y, PE_LOOKUP_HEIGHT};
  // Starting with cell -1 makes the point count as off the mesh if the library leaves the position
  // unwritten.
  PePosition    p{0, 0, -1};
  mesh->PositionFor3DPoint(&p, point);
  // Any negative cell is turned into exactly -1, which is the value the callers compare with.
  if (p.cell < 0)
    return PePosition{x, y, -1};
  if (!InRange(p.x) || !InRange(p.y)) {
    LogMsg(2, "Path engine: the library placed (%d, %d) out of range: refused", x, y);
    return PePosition{x, y, -1};
  }
  return p;
}

// The mesh queries the direction walk needs.
class LibraryMesh final : public PeWalkMesh {
 public:
  LibraryMesh(iPeMesh* mesh, iPeShape* shape) : mesh_(mesh), shape_(shape) {}
  // The leading :: selects the free function; the plain name would find this member instead.
  PePosition Locate(int32_t x, int32_t y) override { return ::Locate(mesh_, x, y); }
  bool       FirstCollision(const PePosition& from, int32_t x, int32_t y, int32_t edge[4]) override {
    int32_t       cell      = -1;
    iPeCollision* collision = mesh_->FirstCollision(shape_, nullptr, from, x, y, &cell);
    if (!collision)
      return false;
    // The line is copied into a local array before the collision is released. Without a collision,
    // edge is left untouched.
    int32_t line[4] = {0, 0, 0, 0};
    collision->CollidingLine(line);
    collision->Release(1);
    memcpy(edge, line, sizeof(line));
    return true;
  }

 private:
  iPeMesh*  mesh_;
  iPeShape* shape_;
};

}  // namespace

PeObject* PeCreateIn(const PeLibraryOps* ops, const wchar_t* folder, bool withMesh, uint32_t dataLength,
                     const void* data) {
  // A length without data is refused before the library is loaded; a length of zero passes and
  // gives an object without a mesh.
  if (withMesh && dataLength && !data) {
    LogMsg(2, "Path engine: a chunk of %u bytes without its data refused", dataLength);
    return nullptr;
  }
  PeObject* object = new PeObject;
  PeLoad(object, ops, folder);
  // This fails only when a working engine rejects the data. A missing library still yields an
  // object, so the caller can tell it from a bad chunk by the null result.
  if (withMesh && !PeSetMesh(object, dataLength, data)) {
    LogMsg(2, "Path engine: the library loaded no mesh from the chunk (%u bytes)", dataLength);
    PeDestroy(object);
    return nullptr;
  }
  return object;
}

namespace {
// Taking the array by reference fixes its size at MAX_PATH, which matches the length passed on.
const wchar_t* ProgramFolder(wchar_t (&folder)[MAX_PATH]) {
  PathGetProgramDir(folder, MAX_PATH);
  return folder;
}
}  // namespace

PeObject* PeCreate() {
  wchar_t folder[MAX_PATH];
  return PeCreateIn(PeSystemLibrary(), ProgramFolder(folder), false, 0, nullptr);
}

PeObject* PeCreateFromData(uint32_t dataLength, const void* data) {
  wchar_t folder[MAX_PATH];
  return PeCreateIn(PeSystemLibrary(), ProgramFolder(folder), true, dataLength, data);
}

void PeDestroy(PeObject* object) {
  if (!object)
    return;
  PeUnload(object);
  delete object;
}

// Accepts null, so the queries need no separate check of the object.
bool PeHasMesh(const PeObject* object) { return object && object->mesh; }

void PeMoveDir(PeObject* object, const PathPoint& start, const float move[2], bool stopAtCollision,
               uint32_t maxCount, uint32_t* count, PathPoint* points) {
  *count = 0;
  if (!PeHasMesh(object))
    return;
  // The adapter lives only for this call.
  LibraryMesh mesh(object->mesh, object->shape);
  *count = PeWalk(&mesh, start, move, stopAtCollision, maxCount, points);
}

void PeFindPath(PeObject* object, const PathPoint& start, const PathPoint& goal, uint32_t maxCount, uint32_t* count,
                PathPoint* points) {
  *count = 0;
  int32_t sx, sy, gx, gy;
  if (!PeHasMesh(object))
    return;
  // All four coordinates must convert before the mesh is asked.
  if (!ToUnits(start.x, &sx) || !ToUnits(start.y, &sy) || !ToUnits(goal.x, &gx) || !ToUnits(goal.y, &gy)) {
    LogMsg(2, "Path engine: a path between points out of range refused");
    return;
  }
  const PePosition from = Locate(object->mesh, sx, sy), to = Locate(object->mesh, gx, gy);
  if (from.cell == -1 || to.cell == -1)
    return;
  iPePath* path = object->mesh->FindShortestPath(object->shape, nullptr, from, to);
  if (!path)
    return;
  const uint32_t    size      = path->Size();
  const PePosition* positions = size ? path->Positions() : nullptr;
  // A path longer than the array is cut at its end: of 12 points with room for 8, the first 8 are
  // returned and the goal is missing.
  uint32_t          n         = size < maxCount ? size : maxCount;
  if (n && !positions) {
    LogMsg(2, "Path engine: a path of %u points without its points refused", size);
    n = 0;
  }
  for (uint32_t i = 0; i < n; ++i) {
    // One bad position discards the whole path. Points copied before it remain in the array, but
    // the count of 0 tells the caller to ignore them.
    if (!InRange(positions[i].x) || !InRange(positions[i].y)) {
      LogMsg(2, "Path engine: a path with a point out of range refused");
      n = 0;
      break;
    }
    points[i] = PathPoint{(float)positions[i].x, (float)positions[i].y, 0, 0};
  }
  // The positions are read from the path object, so it is released only after the copy, and on the
  // refused paths as well.
  path->Release(1);
  *count = n;
}

bool PeQueryAltitude(PeObject* object, const PathPoint& point, float* altitude) {
  *altitude = 0;
  int32_t x, y;
  if (!PeHasMesh(object) || !ToUnits(point.x, &x) || !ToUnits(point.y, &y))
    return false;
  const PePosition p = Locate(object->mesh, x, y);
  if (p.cell == -1)
    return false;
  // The library's heights have the opposite sign to the map's altitudes: a height of 120 is
  // returned as -120.
  const float height = object->mesh->HeightAtPosition(p);
  // On refusal the altitude keeps the 0 set at the start.
  if (!std::isfinite(height)) {
    LogMsg(2, "Path engine: the library's height at (%d, %d) is not finite: refused", x, y);
    return false;
  }
  *altitude = -height;
  return true;
}
