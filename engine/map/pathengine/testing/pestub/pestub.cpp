// The stand-in path library's objects. Errors (a mesh that does not parse,
// a query on a mesh not prepared for its shape, a slot outside the tables)
// go to the caller's error handler as ("Stub", description).
#include "engine/map/pathengine/testing/pestub/pestub.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/map/pathengine/testing/pestub/tokmesh.h"

namespace {

// Reports the call and returns, so a wrong slot shows up as a logged error and not as a crash. It
// needs Report, hence the Reporter base of each class that uses it.
#define STUB_SLOT(n) \
  void Slot##n() override { Report("a slot outside the tables: " #n); }

// Carries the caller's handler into each object. The handler is not owned and must stay valid for
// as long as an object may report; with a null handler, errors are dropped.
class Reporter {
 public:
  explicit Reporter(iPeErrorHandler* handler) : handler_(handler) {}
  // The description's characters last only for the duration of the call.
  void Report(const std::string& what) const {
    if (handler_)
      handler_->HandleError("Stub", what.c_str(), nullptr);
  }
  iPeErrorHandler* Handler() const { return handler_; }

 private:
  iPeErrorHandler* handler_;
};

// Not derived from iPeShape: its address is cast to that type and afterwards only compared.
class Shape {
 public:
  std::vector<int32_t> coordinates;
};

class Collision final : public iPeCollision, Reporter {
 public:
  // Copies the wall, because the caller's array is a local of FirstCollision.
  Collision(iPeErrorHandler* h, const int32_t wall[4]) : Reporter(h) { memcpy(line_, wall, sizeof(line_)); }
  // Deletes itself whatever the flags are, so it must come from new and not be touched afterwards.
  void Release(int32_t) override { delete this; }
  STUB_SLOT(1)
  void CollidingLine(int32_t line[4]) override { memcpy(line, line_, sizeof(line_)); }

 private:
  int32_t line_[4];
};

class Path final : public iPePath, Reporter {
 public:
  Path(iPeErrorHandler* h, const std::vector<TokPoint>& way) : Reporter(h) {
    for (const TokPoint& p : way)
      positions_.push_back(PePosition{p.x, p.y, p.cell});
  }
  void Release(int32_t) override { delete this; }
  STUB_SLOT(1)
  uint32_t Size() override { return (uint32_t)positions_.size(); }
  STUB_SLOT(3)
  STUB_SLOT(4)
  const PePosition* Positions() override { return positions_.data(); }

 private:
  // Positions hands out a pointer into this vector, valid until Release.
  std::vector<PePosition> positions_;
};

class Mesh final : public iPeMesh, Reporter {
 public:
  Mesh(iPeErrorHandler* h, TokMesh&& mesh) : Reporter(h), mesh_(std::move(mesh)) {}

  STUB_SLOT(0) STUB_SLOT(1) STUB_SLOT(2) STUB_SLOT(3) STUB_SLOT(4) STUB_SLOT(5) STUB_SLOT(6) STUB_SLOT(7)
  STUB_SLOT(8) STUB_SLOT(9) STUB_SLOT(10) STUB_SLOT(11) STUB_SLOT(12) STUB_SLOT(13) STUB_SLOT(14) STUB_SLOT(15)
  STUB_SLOT(16) STUB_SLOT(17)
  void PositionFor3DPoint(PePosition* out, const int32_t point[3]) override {
    *out = PePosition{point[0], point[1], mesh_.CellAt(point[0], point[1])};
  }
  STUB_SLOT(19) STUB_SLOT(20) STUB_SLOT(21) STUB_SLOT(22) STUB_SLOT(23) STUB_SLOT(24) STUB_SLOT(25) STUB_SLOT(26)
  STUB_SLOT(27) STUB_SLOT(28) STUB_SLOT(29)
  float HeightAtPosition(const PePosition& p) override {
    // Cells run from 0 to Cells() - 1. A caller that asks for a height without first checking for
    // cell -1 gets 0 and a reported error.
    if (p.cell < 0 || (size_t)p.cell >= mesh_.Cells()) {
      Report("a height asked off the mesh");
      return 0;
    }
    return (float)mesh_.Height(p.cell, p.x, p.y);
  }
  STUB_SLOT(31) STUB_SLOT(32) STUB_SLOT(33) STUB_SLOT(34) STUB_SLOT(35) STUB_SLOT(36) STUB_SLOT(37) STUB_SLOT(38)
  STUB_SLOT(39) STUB_SLOT(40) STUB_SLOT(41) STUB_SLOT(42) STUB_SLOT(43)
  void PrepareCollision(iPeShape* shape, const char* const*) override { collisionShape_ = shape; }
  // Only the latest shape is remembered, separately from the one for collisions, so each kind of
  // query needs its own preparation.
  void PreparePathfinding(iPeShape* shape, const char* const*) override { pathShape_ = shape; }
  STUB_SLOT(46) STUB_SLOT(47) STUB_SLOT(48) STUB_SLOT(49) STUB_SLOT(50) STUB_SLOT(51) STUB_SLOT(52) STUB_SLOT(53)
  STUB_SLOT(54) STUB_SLOT(55) STUB_SLOT(56) STUB_SLOT(57) STUB_SLOT(58) STUB_SLOT(59) STUB_SLOT(60) STUB_SLOT(61)
  STUB_SLOT(62)
  iPeCollision* FirstCollision(iPeShape* shape, void*, const PePosition& start, int32_t x, int32_t y,
                               int32_t* cell) override {
    // The null test is needed on its own: before any preparation collisionShape_ is null too, and
    // a null shape would compare equal.
    if (!shape || shape != collisionShape_) {
      Report("a collision query for a shape the mesh was not prepared for");
      return nullptr;
    }
    // Receives the cell of the start, not that of (x, y), whether or not the move is blocked.
    if (cell)
      *cell = start.cell;
    int32_t wall[4];
    // A start off the mesh looks like a free move: null without a report. The wall is read only
    // when FirstWall returns true.
    if (start.cell < 0 || !mesh_.FirstWall(start.x, start.y, x, y, wall))
      return nullptr;
    // The caller owns the collision and gives it up through Release.
    return new Collision(Handler(), wall);
  }
  STUB_SLOT(64) STUB_SLOT(65)
  iPePath* FindShortestPath(iPeShape* shape, void*, const PePosition& start, const PePosition& goal) override {
    if (!shape || shape != pathShape_) {
      Report("a path query for a shape the mesh was not prepared for");
      return nullptr;
    }
    // The cells come with the positions and are not looked up again here.
    std::vector<TokPoint> way =
        mesh_.ShortestWay(TokPoint{start.x, start.y, start.cell}, TokPoint{goal.x, goal.y, goal.cell});
    // No way is answered with null, so a Path made here holds at least one position.
    if (way.empty())
      return nullptr;
    return new Path(Handler(), way);
  }

 private:
  TokMesh   mesh_;
  iPeShape* collisionShape_ = nullptr;
  iPeShape* pathShape_      = nullptr;
};

class Engine final : public iPeEngine, Reporter {
 public:
  explicit Engine(iPeErrorHandler* h) : Reporter(h) {}

  STUB_SLOT(0) STUB_SLOT(1) STUB_SLOT(2) STUB_SLOT(3) STUB_SLOT(4) STUB_SLOT(5) STUB_SLOT(6) STUB_SLOT(7)
  iPeShape* NewShape(int32_t count, const int32_t* coordinates) override {
    // The upper limit also keeps 2 * count below small; 6 points read 12 numbers.
    if (count < 3 || count > 64 || !coordinates) {
      Report("a shape needs 3 to 64 points");
      return nullptr;
    }
    auto shape = std::make_unique<Shape>();
    shape->coordinates.assign(coordinates, coordinates + 2 * count);
    // Held by pointer, so the address handed out stays the same when the vector grows.
    shapes_.push_back(std::move(shape));
    return reinterpret_cast<iPeShape*>(shapes_.back().get());
  }
  iPeMesh* LoadMesh(const char* format, const char* data, uint32_t bytes, const char* const*) override {
    if (!format || strcmp(format, "tok") != 0) {
      Report("an unknown mesh format");
      return nullptr;
    }
    TokMesh     mesh;
    std::string error;
    // Parsed into a local first, so a mesh that fails leaves nothing behind in the engine.
    if (!mesh.Parse(data, bytes, &error)) {
      Report("the mesh does not load: " + error);
      return nullptr;
    }
    meshes_.push_back(std::make_unique<Mesh>(Handler(), std::move(mesh)));
    return meshes_.back().get();
  }
  STUB_SLOT(10) STUB_SLOT(11) STUB_SLOT(12) STUB_SLOT(13) STUB_SLOT(14) STUB_SLOT(15) STUB_SLOT(16) STUB_SLOT(17)
  // Meshes are released here; the shape stays (the caller made it once).
  void DeleteAllObjects() override { meshes_.clear(); }

 private:
  // Declared before the meshes and so destroyed after them, since a mesh keeps pointers to its
  // prepared shapes.
  std::vector<std::unique_ptr<Shape>> shapes_;
  std::vector<std::unique_ptr<Mesh>>  meshes_;
};

#undef STUB_SLOT

// Owns the engines until the program ends, as iPeEngine has no operation that frees the engine
// itself. The list is made on the first call.
std::vector<std::unique_ptr<Engine>>& Engines() {
  static std::vector<std::unique_ptr<Engine>> s;
  return s;
}

}  // namespace

// Each call adds a new engine with its own shapes and meshes, so objects made one after another
// share none.
iPeEngine* PeStubCreateEngine(iPeErrorHandler* handler) {
  Engines().push_back(std::make_unique<Engine>(handler));
  return Engines().back().get();
}
