#pragma once
// A data set's controls disabled for a scope.
#include "platform/data/client_dataset.h"

namespace tovix::data {

// The data set's controls disabled while the guard lives and enabled again
// however the scope is left (a throw included).
class ControlsDisabled {
public:
    explicit ControlsDisabled(ClientDataSet &ds) : ds_(ds) { ds_.disableControls(); }
    ~ControlsDisabled() { ds_.enableControls(); }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    ClientDataSet &ds_;
};

} // namespace tovix::data
