/*
 * Keeps the state in a function-local static; resetGlobals assigns fresh defaults.
 */
#include "platform/basekit/u_glo.h"

namespace tovix::basekit {

GlobalState &U_glo()
{
    static GlobalState state;
    return state;
}

void resetGlobals()
{
    U_glo() = GlobalState{};
}

} // namespace tovix::basekit
