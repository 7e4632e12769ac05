#pragma once
// Hooks for the engine's own tests: they let a test put another session's
// work between two steps of a call. Not for other use.
#include <functional>
#include <string>

namespace tovix::sql::detail {

// Runs after each translation, before the translation is cached; empty: none.
// Set it only while no call runs.
void setAfterTranslateHook(std::function<void()> hook);

// Runs when a call reading a snapshot (SET TRANSACTION ISOLATION LEVEL
// SNAPSHOT) reaches its outermost BEGIN TRAN: its snapshot still open, the
// write turn not yet taken. Empty: none. Set it only while no call runs.
void setSnapshotTurnHook(std::function<void()> hook);

// Runs between two steps of a BACKUP DATABASE copy; empty: none.
// Set it only while no call runs.
void setBackupStepHook(std::function<void()> hook);

// Runs with the SQL of every statement SQLite is asked to prepare; empty:
// none. Set it only while no call runs.
void setPrepareHook(std::function<void(const std::string &sql)> hook);

// Whether a text met for the first time is translated with its literals as
// parameters (on unless a test compares with the text as written). A
// database's translations made before stay. Set it only while no call runs.
void setLiftFirstSeen(bool on);

// Whether a grouping over a view or a UNION derived table runs through its
// partial aggregates (translator_partial_groups.cpp); on unless a test
// compares with the plain way. A database's translations made before stay.
void setPartialGroups(bool on);
// How many cores have been written through their partial aggregates.
int partialGroupsWritten();

} // namespace tovix::sql::detail
