#include "VornAppleseed/ParameterAlgo.h"

#include "NulCharacters.h"
#include "ParameterText.h"

#include "Vorn/CubicBasis.h"
#include "Vorn/Exception.h"
#include "Vorn/Spline.h"
#include "Vorn/TypedData.h"

#include "foundation/utility/string.h"

#include <cstddef>
#include <cstring>
#include <string_view>

namespace
{

typedef std::map<Vorn::InternedString, boost::intrusive_ptr<Vorn::Data>> ParameterMap;

using VornAppleseed::ParameterText::Text;

// Every text goes in through the string insert, so appleseed keeps it exactly as written.
void insertText(renderer::ParamArray& params, const std::string& key, const std::string& text)
{
    params.strings().insert(key.c_str(), text.c_str());
}

// Where the separator goes: only between values ("1 0.5 0"), or after each one ("0 1 "), the form
// of OSL arrays.
enum class Spacing
{
    Between,
    After
};

template <typename Scalar>
void writeScalars(Text& text, const Scalar* values, size_t count, const char* separator,
                  Spacing spacing)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (spacing == Spacing::Between && i != 0)
        {
            text << separator;
        }
        text << values[i];
        if (spacing == Spacing::After)
        {
            text << separator;
        }
    }
}

// A value's scalars (one for a float or an int, three for a colour), as typed data exposes them.
template <typename Value>
void writeValueScalars(Text& text, const Value& value, const char* separator, Spacing spacing)
{
    typedef Vorn::TypedDataBaseType<Value> Base;
    writeScalars(text, Base::data(value), Base::size(value), separator, spacing);
}

// Rows are selected by exact type id, so a class derived from a supported type is not taken.
template <typename Row, size_t N>
const Row* findRow(const Row (&rows)[N], const Vorn::Data* value)
{
    if (!value)
    {
        return nullptr;
    }
    const Vorn::TypeId typeId = value->typeId();
    for (const Row& row : rows)
    {
        if (row.typeId == typeId)
        {
            return &row;
        }
    }
    return nullptr;
}

// --- dataToString ------------------------------------------------------------------------------

template <typename DataType>
std::string componentsText(const Vorn::Data& value)
{
    Text text;
    writeValueScalars(text, static_cast<const DataType&>(value).readable(), ", ", Spacing::Between);
    return text.str();
}

// The stream's own form of a bool, without boolalpha, is that of the integer: "1" or "0".
std::string boolDigitText(const Vorn::Data& value)
{
    Text text;
    text << int(static_cast<const Vorn::BoolData&>(value).readable());
    return text.str();
}

std::string plainStringText(const Vorn::Data& value)
{
    return static_cast<const Vorn::StringData&>(value).readable();
}

struct PlainTextRow
{
    Vorn::TypeId typeId;
    std::string (*text)(const Vorn::Data& value);
};

const PlainTextRow PlainTextRows[] = {
    {Vorn::FloatDataTypeId, &componentsText<Vorn::FloatData>},
    {Vorn::IntDataTypeId, &componentsText<Vorn::IntData>},
    {Vorn::StringDataTypeId, &plainStringText},
    {Vorn::Color3fDataTypeId, &componentsText<Vorn::Color3fData>},
    {Vorn::BoolDataTypeId, &boolDigitText},
    {Vorn::V2iDataTypeId, &componentsText<Vorn::V2iData>},
};

// --- setParam ----------------------------------------------------------------------------------

// appleseed's own text of a bool, "true" or "false"; its numbers are the stream's, as above.
std::string appleseedBoolText(const Vorn::Data& value)
{
    return foundation::to_string(static_cast<const Vorn::BoolData&>(value).readable());
}

const PlainTextRow ParamRows[] = {
    {Vorn::FloatDataTypeId, &componentsText<Vorn::FloatData>},
    {Vorn::IntDataTypeId, &componentsText<Vorn::IntData>},
    {Vorn::StringDataTypeId, &plainStringText},
    {Vorn::BoolDataTypeId, &appleseedBoolText},
};

// --- convertShaderParameters -------------------------------------------------------------------

struct OslRow;

// Inserts the entries of one parameter called `name`.
typedef void (*OslInsert)(const OslRow& row, const std::string& name, const Vorn::Data& value,
                          renderer::ParamArray& params);

struct OslRow
{
    Vorn::TypeId typeId;
    // The keyword and its space; for a spline, the keyword of its values entry.
    const char* keyword;
    Spacing spacing;
    OslInsert insert;
};

template <typename DataType>
void insertOslScalars(const OslRow& row, const std::string& name, const Vorn::Data& value,
                      renderer::ParamArray& params)
{
    const DataType& data = static_cast<const DataType&>(value);
    Text text;
    // The longest number text ("-2147483648", "-1.17549e-38") and a separator per element, so
    // that writing them never reallocates.
    const size_t longestElement = 13;
    text.reserve(std::strlen(row.keyword) + longestElement * data.baseSize());
    text << row.keyword;
    writeScalars(text, data.baseReadable(), data.baseSize(), " ", row.spacing);
    insertText(params, name, text.str());
}

void insertOslString(const OslRow& row, const std::string& name, const Vorn::Data& value,
                     renderer::ParamArray& params)
{
    insertText(params, name, row.keyword + plainStringText(value));
}

// Exact equality, step first: a basis that is only close to a standard one (a rounding away, or
// the right matrix with another step) is not that basis. Catmull-Rom is the fallback, never
// compared, so every other basis is written as Catmull-Rom.
const char* oslBasisText(const Vorn::CubicBasisf& basis)
{
    struct StandardBasis
    {
        const Vorn::CubicBasisf& (*basis)();
        const char* text;
    };
    static const StandardBasis standardBases[] = {
        {&Vorn::CubicBasisf::bezier, "string bezier"},
        {&Vorn::CubicBasisf::bSpline, "string bspline"},
        {&Vorn::CubicBasisf::linear, "string linear"},
    };
    for (const StandardBasis& standard : standardBases)
    {
        const Vorn::CubicBasisf& standardBasis = standard.basis();
        if (basis.step == standardBasis.step && basis.matrix == standardBasis.matrix)
        {
            return standard.text;
        }
    }
    return "string catmull-rom";
}

template <typename DataType>
void insertOslSpline(const OslRow& row, const std::string& name, const Vorn::Data& value,
                     renderer::ParamArray& params)
{
    const typename DataType::ValueType& spline = static_cast<const DataType&>(value).readable();

    insertText(params, name + "Basis", oslBasisText(spline.basis));

    Text positions;
    Text values;
    positions << "float[] ";
    values << row.keyword;
    for (const auto& point : spline.points)
    {
        positions << point.first << ' ';
        writeValueScalars(values, point.second, " ", Spacing::After);
    }
    insertText(params, name + "Positions", positions.str());
    insertText(params, name + "Values", values.str());
}

const OslRow OslRows[] = {
    {Vorn::FloatDataTypeId, "float ", Spacing::Between, &insertOslScalars<Vorn::FloatData>},
    {Vorn::IntDataTypeId, "int ", Spacing::Between, &insertOslScalars<Vorn::IntData>},
    {Vorn::StringDataTypeId, "string ", Spacing::Between, &insertOslString},
    {Vorn::V3fDataTypeId, "vector ", Spacing::Between, &insertOslScalars<Vorn::V3fData>},
    {Vorn::Color3fDataTypeId, "color ", Spacing::Between, &insertOslScalars<Vorn::Color3fData>},
    {Vorn::M44fDataTypeId, "matrix ", Spacing::Between, &insertOslScalars<Vorn::M44fData>},
    {Vorn::FloatVectorDataTypeId, "float[] ", Spacing::After,
     &insertOslScalars<Vorn::FloatVectorData>},
    {Vorn::IntVectorDataTypeId, "int[] ", Spacing::After, &insertOslScalars<Vorn::IntVectorData>},
    {Vorn::SplineffDataTypeId, "float[] ", Spacing::After, &insertOslSpline<Vorn::SplineffData>},
    {Vorn::SplinefColor3fDataTypeId, "color[] ", Spacing::After,
     &insertOslSpline<Vorn::SplinefColor3fData>},
};

// setParam() of a checked name and value.
void insertParam(const std::string& name, const Vorn::Data& value, renderer::ParamArray& params)
{
    if (const PlainTextRow* row = findRow(ParamRows, &value))
    {
        insertText(params, name, row->text(value));
    }
}

// A value passed on its own must be there; null entries of a map are skipped instead.
void refuseNull(const Vorn::Data* value)
{
    if (!value)
    {
        throw Vorn::Exception("Value is null.");
    }
}

// appleseed keeps names and texts as C strings, which end at a NUL: "_" and "_\0x" would become
// one entry, and a string value would lose its tail. Such a name, or a string value that would be
// written, is refused, the NUL shown as \0.
void refuseNuls(const std::string& name, const Vorn::Data* value)
{
    VornAppleseed::NulCharacters::refuse("Parameter name", name);
    if (value && value->typeId() == Vorn::StringDataTypeId)
    {
        const std::string& text = static_cast<const Vorn::StringData*>(value)->readable();
        // The subject is composed only for a text that is refused.
        if (VornAppleseed::NulCharacters::holds(text))
        {
            VornAppleseed::NulCharacters::refuse(
                ("Parameter \"" + name + "\" string value").c_str(), text);
        }
    }
}

// Every entry of the map is checked before the first is inserted.
void refuseNuls(const ParameterMap& parameters)
{
    for (const auto& [name, value] : parameters)
    {
        refuseNuls(name.string(), value.get());
    }
}

} // namespace

std::string VornAppleseed::ParameterAlgo::dataToString(const Vorn::Data* value)
{
    refuseNull(value);
    const PlainTextRow* row = findRow(PlainTextRows, value);
    return row ? row->text(*value) : std::string();
}

std::string VornAppleseed::ParameterAlgo::dataToString(boost::intrusive_ptr<const Vorn::Data> value)
{
    return dataToString(value.get());
}

void VornAppleseed::ParameterAlgo::setParam(const std::string& name, const Vorn::Data* value,
                                            renderer::ParamArray& params)
{
    refuseNull(value);
    refuseNuls(name, value);
    insertParam(name, *value, params);
}

renderer::ParamArray VornAppleseed::ParameterAlgo::convertParams(const ParameterMap& parameters)
{
    refuseNuls(parameters);
    renderer::ParamArray params;
    for (const auto& [name, value] : parameters)
    {
        // A null entry is data, skipped like an unsupported type; setParam refuses null.
        if (value)
        {
            insertParam(name.string(), *value, params);
        }
    }
    return params;
}

renderer::ParamArray
VornAppleseed::ParameterAlgo::convertShaderParameters(const ParameterMap& parameters)
{
    refuseNuls(parameters);
    renderer::ParamArray params;
    for (const auto& [name, value] : parameters)
    {
        if (const OslRow* row = findRow(OslRows, value.get()))
        {
            row->insert(*row, name.string(), *value, params);
        }
    }
    return params;
}
