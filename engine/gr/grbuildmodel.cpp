// Ready-made geometry as models of one geoset and one material.
#include "base/rtl/err.h"
#include "engine/gr/grbuild.h"

namespace {

// Turns freshly built geosets into models of one submodel: each function builds its shape and
// passes it with the caller's material to ModelOf, which also passes on a refusal as a null model.
constexpr uint32_t KEY_MATERIAL = HandleKey("grmt");

// The model holds the geoset; the builder's own reference goes.
HGrModel ModelOf(HGrGeoset geoset, HGrMaterial material) {
  if (!geoset)
    return nullptr;
  HGrModel model = GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr);
  // Released whether or not the model came about, so a failed creation does not leave the geoset
  // behind.
  HandleRelease(geoset);
  return model;
}

}  // namespace

HGrModel GrBuildDisc(const GrPoint3& centre, float radius, unsigned segments, unsigned mapping,
                     HGrMaterial material) {
  ASSERTMSG(material && HandleGetObject(material, KEY_MATERIAL), "materialPtr");
  return ModelOf(IGrBuildDiscGeoset(centre, radius, segments, mapping), material);
}

HGrModel GrBuildCylinder(const GrPoint2& centre, float radius, float z0, float z1, unsigned segments,
                         HGrMaterial material) {
  return ModelOf(GrBuildCylinderGeoset(centre, radius, z0, z1, segments), material);
}

HGrModel GrBuildQuad(const MathRect& rect, float z, unsigned mapping, HGrMaterial material) {
  return ModelOf(GrBuildQuadGeoset(rect, z, mapping), material);
}
