#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/uid.h"
#include "main/dllsymbol.h"
#include "renderer/utility/paramarray.h"

#include <string>

namespace renderer
{

// Base of every scene entity: a unique id, the id of its class, a name, a parent (not owned) and a
// private copy of its parameters. Concrete classes implement release().
class APPLESEED_DLLSYMBOL Entity : public foundation::Identifiable, public foundation::IUnknown
{
public:
    explicit Entity(const foundation::UniqueID class_uid);
    Entity(const foundation::UniqueID class_uid, const ParamArray& params);

    foundation::UniqueID get_class_uid() const;

    // A null name is stored as the empty name.
    void set_name(const char* name);
    const char* get_name() const;

    void set_parent(Entity* parent);
    Entity* get_parent() const;

    ParamArray& get_parameters();
    const ParamArray& get_parameters() const;

protected:
    ~Entity() override;

    const foundation::UniqueID m_class_uid;
    Entity* m_parent;
    ParamArray m_params;

private:
    std::string m_name;
};

} // namespace renderer
