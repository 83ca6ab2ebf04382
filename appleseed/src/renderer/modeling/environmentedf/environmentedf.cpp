/*
 * Holds what environment EDFs have in common: a class id, a name, a transform sequence and the
 * "cast_shadows" switch, which the base factory also describes as an input.
 */
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentedf/ienvironmentedffactory.h"

#include "foundation/utility/containers/dictionary.h"
#include "renderer/modeling/entity/inputmetadata.h"
#include "renderer/utility/paramarray.h"

namespace renderer
{

foundation::UniqueID EnvironmentEDF::get_class_uid()
{
    static const foundation::UniqueID class_uid = foundation::new_guid();
    return class_uid;
}

EnvironmentEDF::EnvironmentEDF(const char* name, const ParamArray& params)
    : ConnectableEntity(get_class_uid(), params)
{
    set_name(name);
}

EnvironmentEDF::~EnvironmentEDF() = default;

int EnvironmentEDF::get_flags() const
{
    // An unset "cast_shadows" counts as true, which matches the default published by
    // add_common_input_metadata(); change the two together.
    return m_params.get_optional<bool>("cast_shadows", true) ? CastShadows : 0;
}

// Gives access to the member itself, so edits made through the reference change this EDF.
TransformSequence& EnvironmentEDF::transform_sequence()
{
    return m_transform_sequence;
}

const TransformSequence& EnvironmentEDF::transform_sequence() const
{
    return m_transform_sequence;
}

void IEnvironmentEDFFactory::add_common_input_metadata(foundation::DictionaryArray& metadata)
{
    metadata.push_back(input_metadata::boolean("cast_shadows", "Cast Shadows", "true"));
}

} // namespace renderer
