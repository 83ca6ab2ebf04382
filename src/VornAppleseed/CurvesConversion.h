#ifndef VORNAPPLESEED_CURVES_CONVERSION_H
#define VORNAPPLESEED_CURVES_CONVERSION_H

// Private to the library: what the curves conversion (CurvesAlgo.cpp, CurvesVariables.cpp) and the
// motion-sample entry of ObjectAlgo, which converts one sample of moving curves, share.

namespace VornAppleseed
{
namespace CurvesAlgo
{
namespace Detail
{

// The context of every curves warning, named as the mesh conversion's is, so that filters on the
// converters' contexts find both.
inline constexpr const char* WarningContext = "ToAppleseedCurvesConverter::doConversion";

} // namespace Detail
} // namespace CurvesAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_CURVES_CONVERSION_H
