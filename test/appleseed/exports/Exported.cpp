// links: a program using what appleseed exports: factories, objects, writers, the logger and the
// entity ids. Triangle::None is only read, never bound to a reference.
#include "foundation/curve/curvebasis.h"
#include "renderer/api/log.h"
#include "renderer/api/object.h"
#include "renderer/api/utility.h"

#include <cstdint>

int main()
{
    foundation::auto_release_ptr<renderer::MeshObject> mesh(static_cast<renderer::MeshObject*>(
        renderer::MeshObjectFactory().create("mesh", renderer::ParamArray()).release()));
    mesh->push_vertex(renderer::GVector3(0.0f));
    mesh->push_triangle(renderer::Triangle(0, 0, 0));
    const std::uint32_t none = renderer::Triangle::None;
    foundation::auto_release_ptr<renderer::CurveObject> curves(static_cast<renderer::CurveObject*>(
        renderer::CurveObjectFactory().create("curves", renderer::ParamArray()).release()));
    curves->push_basis(foundation::CurveBasis::BSpline);
    // Null paths: each writer logs an error and returns false, writing nothing.
    renderer::global_logger().set_verbosity_level(foundation::LogMessage::Fatal);
    const bool written = renderer::MeshObjectWriter::write(mesh.ref(), "mesh", nullptr) ||
                         renderer::CurveObjectWriter::write(curves.ref(), nullptr);
    const bool sound = mesh->get_triangle(0).m_n0 == none && curves->get_curve_count() == 0 &&
                       mesh->get_class_uid() == curves->get_class_uid() && !written;
    return sound ? 0 : 1;
}
