#pragma once
// Hooks for the engine's own tests: they let a test put another session's
// work between two steps of a call. Not for other use.
#include <functional>

namespace tovix::sql::detail {

// Runs after each translation, before the translation is cached; empty: none.
// Set it only while no call runs.
void setAfterTranslateHook(std::function<void()> hook);

// Runs between two steps of a BACKUP DATABASE copy; empty: none.
// Set it only while no call runs.
void setBackupStepHook(std::function<void()> hook);

// Whether a grouping over a view or a UNION derived table runs through its
// partial aggregates (translator_partial_groups.cpp); on unless a test
// compares with the plain way. A database's translations made before stay.
void setPartialGroups(bool on);
// How many cores have been written through their partial aggregates.
int partialGroupsWritten();

} // namespace tovix::sql::detail
