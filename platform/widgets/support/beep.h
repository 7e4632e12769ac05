#pragma once
// The default system beep, replaceable (tests count beeps instead of sounding them).
#include <functional>

namespace tovix::widgets {

void beep();
// An empty hook restores the system beep.
void setBeepHook(std::function<void()> hook);

} // namespace tovix::widgets
