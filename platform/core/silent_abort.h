#pragma once
// The silent stop: thrown to end the current user action without a message.
// Whoever already told the user (or has nothing to tell) throws it; the
// application's event handler catches it and does nothing more.
#include <exception>

namespace tovix {

class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "silent abort"; }
};

} // namespace tovix
