#ifndef VORNAPPLESEED_CURVES_CONVERSION_H
#define VORNAPPLESEED_CURVES_CONVERSION_H

// Private to the library: what the curves conversion (CurvesVariables.cpp, whose channels warn)
// and the motion-sample entry of ObjectAlgo (ObjectAlgo.cpp, which converts one sample of moving
// curves and says so) share.

namespace VornAppleseed
{
namespace Detail
{

// The context of every curves warning, named as the mesh conversion's is, so that filters on the
// converters' contexts find both.
inline constexpr const char* CurvesWarningContext = "ToAppleseedCurvesConverter::doConversion";

} // namespace Detail
} // namespace VornAppleseed

#endif // VORNAPPLESEED_CURVES_CONVERSION_H
