/*
 * Unpacks a matrix into its six numbers for the pure virtual overloads, which implementations
 * supply.
 */
#include "PDF/Content/GState.h"

namespace plx::PDF {

GState::~GState() = default;

void GState::SetTransform(const Common::Matrix2D& mtx) {
    SetTransform(mtx.m_a, mtx.m_b, mtx.m_c, mtx.m_d, mtx.m_h, mtx.m_v);
}

void GState::Concat(const Common::Matrix2D& mtx) {
    Concat(mtx.m_a, mtx.m_b, mtx.m_c, mtx.m_d, mtx.m_h, mtx.m_v);
}

} // namespace plx::PDF
