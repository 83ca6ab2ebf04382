/*
 * Passes entity names to the shared NUL check, labelled "Entity name".
 */
#include "VornAppleseed/EntityAlgo.h"

#include "NulCharacters.h"

void VornAppleseed::EntityAlgo::Detail::refuseNulInName(const std::string& name)
{
    NulCharacters::refuse("Entity name", name);
}
