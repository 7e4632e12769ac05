// Built when this tree has no data-access calls yet: the program can show
// its windows but cannot log in.
#include "platform/host/host_session.h"

namespace tovix::host {

std::unique_ptr<HostData> makeBasekitData()
{
    return nullptr;
}

} // namespace tovix::host
