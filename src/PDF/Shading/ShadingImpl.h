#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Common/Matrix2D.h"
#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/Rect.h"
#include "PDF/Shading/GouraudMesh.h"
#include "SDF/SharedResource.h"

namespace plx::PDF::Shd {

// The implementation behind a Shading handle: one virtual interface for the seven shading
// kinds, with the entries every kind shares (ColorSpace, BBox, Background, AntiAlias) and
// the fixed failures of the operations a kind does not support.
//
// A shading keeps the object it was built from (borrowed from its document, or from
// whoever made a free-standing object; the cache key) and its colour space, built from
// /ColorSpace when the shading is built and never changed afterwards. The common
// operations read the dictionary again on every call and keep no state. The mesh kinds
// read their streams on first request, under locks of their own, so one shading may be
// used from several threads.
class ShadingImpl : public SDF::SharedResource {
public:
    // GetType codes: ShadingType - 1.
    enum Type : int32_t {
        e_function_shading = 0,
        e_axial_shading = 1,
        e_radial_shading = 2,
        e_free_form_gouraud_shading = 3,
        e_lattice_form_gouraud_shading = 4,
        e_coons_shading = 5,
        e_tensor_shading = 6,
    };

    // Builds the colour space of the required /ColorSpace (shared through the cache).
    explicit ShadingImpl(SDF::Obj* obj);
    ~ShadingImpl() override;

    SDF::Obj* GetSDFObj() const override { return mp_obj; }
    virtual Type GetType() const = 0;
    // The shading's own colour space, as built from /ColorSpace.
    const ColorSpace& GetBaseColorSpace() const { return m_base_cs; }

    bool HasBBox() const;
    // /BBox as read (not normalised), or four zeros without it.
    Rect GetBBox() const;
    bool HasBackground() const;
    // The /Background components as read (unclamped, unconverted), or a default value
    // without it. Raises "Invalid background color in shading dictionary" when their
    // count differs from the colour space's.
    ColorValue GetBackground() const;
    // /AntiAlias, false without it.
    bool GetAntialias() const;

    // Axial and radial shadings: /Domain (0, 1 without it) and /Extend (false without it).
    virtual double GetParamStart() const;
    virtual double GetParamEnd() const;
    virtual bool IsExtendStart() const;
    virtual bool IsExtendEnd() const;
    // Function-based shadings: the colour at a point of the shading's domain.
    virtual void GetColor(double x, double y, ColorValue& out) const;
    // Axial and radial shadings: the colour at a parameter.
    virtual void GetColor(double t, ColorValue& out) const;
    // Radial shadings: the two circles.
    virtual void GetCoords(double& x0, double& y0, double& r0, double& x1, double& y1,
                           double& r1) const;
    // Axial shadings: the axis.
    virtual void GetCoords(double& x0, double& y0, double& x1, double& y1) const;
    // Function-based shadings: /Domain and /Matrix.
    virtual void GetDomain(double& xmin, double& xmax, double& ymin, double& ymax) const;
    virtual Common::Matrix2D GetMatrix() const;
    // Triangle-mesh shadings: the mesh, read from the stream on the first request. The
    // view stays valid as long as the shading.
    virtual GouraudMesh GetGouraudMesh() const;
    // Patch-mesh shadings: one mesh per visible patch for a device matrix, a device clip,
    // a tolerance in device units and whether folded patches are resolved. The views stay
    // valid until the next request on the same shading.
    virtual void GetGouraudMeshes(std::vector<GouraudMesh>& out, const Common::Matrix2D& device,
                                  const Rect& clip, double tolerance, bool fold);

    // A new shading of the object's kind by its required /ShadingType, owned by the
    // caller; the cache is not consulted. Raises "Unknown shading type." for a type
    // outside 1 to 7, and the kind's or the object model's error for a malformed object.
    // Mesh kinds read no stream data here.
    static std::unique_ptr<ShadingImpl> Create(SDF::Obj* obj);

protected:
    ColorSpace m_base_cs;

private:
    SDF::Obj* mp_obj;
};

} // namespace plx::PDF::Shd
