/*
 * Defines Data's constructors, assignment and destructor, all with the defaulted behaviour.
 */
#include "Vorn/Data.h"

namespace Vorn
{

Data::Data() = default;

Data::Data(const Data& other) = default;

Data& Data::operator=(const Data& other) = default;

Data::~Data() = default;

} // namespace Vorn
