#include "VornAppleseed/Version.h"

#include <cstring>
#include <iostream>

int main()
{
    std::cout << "VornAppleseed " << VornAppleseed::version() << "\n";
    return std::strlen(VornAppleseed::version()) > 0 ? 0 : 1;
}
