#pragma once

#include "foundation/math/matrix.h"

namespace foundation
{

// A pair of matrices, local-to-parent and its inverse parent-to-local. Nothing checks that the
// two are inverses of each other. The default constructor leaves them uninitialised.
template <typename T>
class Transform
{
public:
    typedef T ValueType;
    typedef Matrix<T, 4, 4> MatrixType;

    Transform() = default;

    Transform(const MatrixType& local_to_parent, const MatrixType& parent_to_local)
        : m_local_to_parent(local_to_parent), m_parent_to_local(parent_to_local)
    {
    }

    static Transform make_identity()
    {
        return Transform(MatrixType::identity(), MatrixType::identity());
    }

    // The identity, built once (thread-safe).
    static const Transform& identity()
    {
        static const Transform result = make_identity();
        return result;
    }

    void set_local_to_parent(const MatrixType& m) { m_local_to_parent = m; }
    void set_parent_to_local(const MatrixType& m) { m_parent_to_local = m; }
    const MatrixType& get_local_to_parent() const { return m_local_to_parent; }
    const MatrixType& get_parent_to_local() const { return m_parent_to_local; }

    bool operator==(const Transform& rhs) const
    {
        return m_local_to_parent == rhs.m_local_to_parent &&
               m_parent_to_local == rhs.m_parent_to_local;
    }
    bool operator!=(const Transform& rhs) const { return !(*this == rhs); }

private:
    MatrixType m_local_to_parent;
    MatrixType m_parent_to_local;
};

typedef Transform<float> Transformf;
typedef Transform<double> Transformd;

} // namespace foundation
