#include "shellservices.h"

ShellServices& shellServices()
{
    // Function-local static: one instance, built on the first call.
    static ShellServices services;
    return services;
}
