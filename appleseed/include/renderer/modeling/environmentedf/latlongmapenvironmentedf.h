/*
 * Gives access to one environment EDF model through the abstract factory interface alone: no
 * concrete model class is declared here, so callers create, hold and release its instances as
 * EnvironmentEDF.
 */
#pragma once

#include "foundation/utility/autoreleaseptr.h"
#include "main/dllsymbol.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentedf/ienvironmentedffactory.h"

namespace foundation
{
// Declared but not defined here, which is enough to declare functions returning them by value;
// code that calls the metadata methods needs the full definitions.
class Dictionary;
class DictionaryArray;
} // namespace foundation

namespace renderer
{

class ParamArray;

// Makes environment EDFs of the built-in "latlong_map_environment_edf" model.
class APPLESEED_DLLSYMBOL LatLongMapEnvironmentEDFFactory : public IEnvironmentEDFFactory
{
public:
    void release() override;

    const char* get_model() const override;
    foundation::Dictionary get_model_metadata() const override;
    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<EnvironmentEDF> create(const char* name,
                                                        const ParamArray& params) const override;
};

} // namespace renderer
