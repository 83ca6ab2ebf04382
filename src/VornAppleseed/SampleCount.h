#ifndef VORNAPPLESEED_SAMPLE_COUNT_H
#define VORNAPPLESEED_SAMPLE_COUNT_H

// Private to the library: the test of a motion sample count, shared by the motion-sample entry of
// ObjectAlgo (may the samples become keys as they are?) and by the deformation keys of MeshAlgo
// (may they become keys at all?).

#include <cstddef>

namespace VornAppleseed
{
namespace Detail
{

// True when `count` samples can stand for appleseed's motion keys as they are: a power of two.
// Zero passes too, as the callers refuse it with a message of their own.
inline bool isPowerOfTwoOrZero(size_t count)
{
    return (count & (count - 1)) == 0;
}

} // namespace Detail
} // namespace VornAppleseed

#endif // VORNAPPLESEED_SAMPLE_COUNT_H
