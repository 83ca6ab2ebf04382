#ifndef VORNAPPLESEED_PARAMETER_ALGO_H
#define VORNAPPLESEED_PARAMETER_ALGO_H

#include "VornAppleseed/Export.h"

#include "Vorn/Data.h"
#include "Vorn/InternedString.h"

#include "renderer/api/utility.h"

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <string>

// Toolkit values as appleseed parameter text.
//
// Principles:
// - The kind of a value is its exact typeId(); a derived class of a supported type is not
//   supported. Values of unsupported types, and null entries of a map, are skipped without a
//   message: they give the empty string or no entry. A null value passed on its own is refused.
// - Numbers are written as a default-constructed standard string stream writes them: integers in
//   decimal; floats widened to double, six significant digits, no trailing zeros ("1", "0.1",
//   "1e+06", "1e-07"); not-a-number and the infinities as the stream spells them ("nan", "-nan",
//   "inf", "-inf"). The stream follows the global C++ locale: while that is the classic one,
//   numbers are written directly, with the same text at a fraction of a stream's cost; under any
//   other global locale they go through a stream, grouping and decimal point included.
// - Inputs are only read; returned arrays belong to the caller and hold string entries only.
// - appleseed stores keys and texts as C strings, which end at a NUL character: "_" and "_\0x"
//   would become one entry, and a string value would lose its tail. So setParam, convertParams and
//   convertShaderParameters refuse a parameter name holding a NUL, and a string value holding one
//   that they would write, before they insert anything (a map is checked whole first; a null or
//   unsupported entry's name is checked too). The NUL is shown as \0. dataToString returns a
//   string value whole, NULs included.
// - Thrown (Vorn::Exception), besides allocation failures and appleseed's exceptions, which pass
//   through:
//   - "Value is null."
//   - "Parameter name \"<name>\" contains a NUL character."
//   - "Parameter \"<name>\" string value \"<text>\" contains a NUL character."
// - Safe to call from several threads at once: the only shared data are the toolkit's standard
//   spline bases, which the toolkit builds once, guarded, on first use.

namespace VornAppleseed
{
namespace ParameterAlgo
{

// The text of one value: floats and ints as numbers, strings unchanged, bools as "1"/"0", colours
// as "r, g, b" and integer pairs as "x, y". The empty string for every other type.
// Throws Vorn::Exception:
// - "Value is null."
VORNAPPLESEED_API std::string dataToString(const Vorn::Data* value);
// The same, for a held value.
VORNAPPLESEED_API std::string dataToString(boost::intrusive_ptr<const Vorn::Data> value);

// Inserts the text of `value` under `name`, replacing an entry of that name: floats and ints as
// numbers, strings unchanged, bools as "true"/"false". Any other type (colours and integer pairs
// too) leaves `params` as it was. Throws Vorn::Exception, leaving `params` as it was:
// - "Value is null."
// - "Parameter name \"<name>\" contains a NUL character."
// - "Parameter \"<name>\" string value \"<text>\" contains a NUL character."
VORNAPPLESEED_API void setParam(const std::string& name, const Vorn::Data* value,
                                renderer::ParamArray& params);

// A new array holding setParam() of every entry of `parameters`, in the map's order; null entries
// are skipped. Throws the NUL refusals of setParam (for any entry, before the first is inserted).
VORNAPPLESEED_API renderer::ParamArray
convertParams(const std::map<Vorn::InternedString, boost::intrusive_ptr<Vorn::Data>>& parameters);

// A new array of typed OSL parameter texts for an appleseed OSL shader, one entry per value of a
// supported type, under the parameter's name:
// - float: "float 0.5"; int: "int -2"; string: "string text" (unquoted);
// - V3f: "vector x y z"; colour: "color r g b";
// - 4x4 matrix: "matrix" and sixteen elements row by row (no trailing space);
// - float and int arrays: "float[] a b " and "int[] a b ", each element followed by a space; an
//   empty array gives the keyword alone, "float[] ", which appleseed's parser refuses;
// - a float or colour spline called `name`: three entries instead of one, its points in
//   ascending position:
//   - `name`Basis: "string bezier", "string bspline" or "string linear" when the basis equals
//     that standard basis exactly, step and matrix, else "string catmull-rom";
//   - `name`Positions: "float[] " then each position and a space;
//   - `name`Values: "float[] " or "color[] " then each value's components, each followed by a
//     space;
// - bools, doubles, integer pairs, 3x3 matrices, arrays of other elements and null values: no
//   entry.
// Throws the NUL refusals of setParam, for a name of any entry or a string value, before the
// first entry is inserted.
VORNAPPLESEED_API renderer::ParamArray convertShaderParameters(
    const std::map<Vorn::InternedString, boost::intrusive_ptr<Vorn::Data>>& parameters);

} // namespace ParameterAlgo
} // namespace VornAppleseed

#endif // VORNAPPLESEED_PARAMETER_ALGO_H
