#pragma once
// The receipt forms and the opening-balance register, timed in-process.
#include "platform/basekit/messages.h"
#include "platform/sqlserver/engine.h"

namespace tovix::bench::finance {

// db: the served copy (deliveries are added to it); the forms' messages go to sink.
void measureForms(tovix::sql::Database &db, int runs, tovix::basekit::RecordingSink &sink);

} // namespace tovix::bench::finance
