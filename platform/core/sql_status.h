#pragma once
// How a data call ended, as every layer from the engine to the forms sees it:
// it ran, it failed with SQL Server's error number and text, or it was not
// carried (no connection, no answer).
#include <QString>

namespace tovix::sql {

// SQL Server's error numbers the system knows by name.
namespace errnum {
inline constexpr int kNone = 0;                // no number given
inline constexpr int kDuplicateKey = 2627;     // PRIMARY KEY or UNIQUE constraint
inline constexpr int kDuplicateIndexKey = 2601; // unique index
inline constexpr int kConstraint = 547;        // FOREIGN KEY or CHECK constraint
inline constexpr int kNotNull = 515;
inline constexpr int kTruncation = 8152;
inline constexpr int kRaised = 50000;          // RAISERROR with a text: a rule of the database
inline constexpr int kLockTimeout = 1222;
} // namespace errnum

enum class CallStatus {
    Ok,
    Failed,    // the server ran the call and refused it: number and text say why
    Transport, // the call did not reach the server or its answer did not come back
};

struct ExecOutcome {
    CallStatus status = CallStatus::Ok;
    int number = errnum::kNone; // SQL Server's error number when Failed
    QString text;               // "Y" when Ok, else the error text

    bool ok() const { return status == CallStatus::Ok; }
    static ExecOutcome success() { return {CallStatus::Ok, errnum::kNone, QStringLiteral("Y")}; }
    static ExecOutcome failed(const QString &text, int number = errnum::kNone)
    {
        return {CallStatus::Failed, number, text};
    }
    static ExecOutcome transport(const QString &text) { return {CallStatus::Transport, errnum::kNone, text}; }
};

} // namespace tovix::sql
