#ifndef VORN_DATA_H
#define VORN_DATA_H

#include "Vorn/Object.h"

namespace Vorn
{

// The base of every typed data class (TypedData<T>): a value that converters read by type id.
class Data : public Object
{
public:
    VORN_DECLARE_OBJECT(Data, Object, DataTypeId);

    Data();
    Data(const Data& other);
    Data& operator=(const Data& other);

protected:
    ~Data() override;
};

VORN_DECLARE_PTR(Data)

} // namespace Vorn

#endif // VORN_DATA_H
