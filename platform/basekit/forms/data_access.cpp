#include "platform/basekit/forms/data_access.h"

#include <stdexcept>

namespace tovix::basekit {

namespace {
std::shared_ptr<DataAccess> &slot()
{
    static std::shared_ptr<DataAccess> d;
    return d;
}
} // namespace

std::shared_ptr<DataAccess> setDataAccess(std::shared_ptr<DataAccess> access)
{
    std::swap(slot(), access);
    return access;
}

DataAccess *dataAccess() { return slot().get(); }

DataAccess &requireDataAccess()
{
    if (!slot())
        throw std::logic_error("no data access installed");
    return *slot();
}

} // namespace tovix::basekit
