// The collation and functions of runtime::install() as a SQLite loadable
// extension, so that the sqlite3 shell can read a database of the system:
//
//     sqlite3 pos.db
//     sqlite> .load /path/to/tovix_sqlite_ext
//     sqlite> PRAGMA integrity_check;
//
// The runtime calls the SQLite library it is linked with, so the extension
// works only in a program that uses that same shared library (the
// distribution's sqlite3 shell does); it refuses to load into one that carries
// its own copy of SQLite.
#define SQLITE_CORE 1 // the routine table's type, without its call macros
#include <sqlite3ext.h>

#include "platform/sqlserver/runtime/runtime.h"

namespace {

int initialize(sqlite3 *db, char **errorOut, const sqlite3_api_routines *api)
{
    // One library, one copy of its static data: the version text is at one address.
    if (api->libversion() != sqlite3_libversion()) {
        if (errorOut)
            *errorOut = api->mprintf("tovix_sqlite_ext: this program has its own copy of SQLite %s; "
                                     "load the extension in one that uses the shared library %s",
                                     api->libversion(), sqlite3_libversion());
        return SQLITE_ERROR;
    }
    const int rc = tovix::sql::runtime::install(db, nullptr);
    if (rc != SQLITE_OK && errorOut)
        *errorOut = api->mprintf("tovix_sqlite_ext: %s", sqlite3_errstr(rc));
    return rc;
}

} // namespace

// The entry point SQLite looks for in a file named tovix_sqlite_ext.so, and the generic one.
extern "C" __attribute__((visibility("default"))) int sqlite3_tovixsqliteext_init(sqlite3 *db, char **errorOut,
                                                                                  const sqlite3_api_routines *api)
{
    return initialize(db, errorOut, api);
}

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3 *db, char **errorOut,
                                                                             const sqlite3_api_routines *api)
{
    return initialize(db, errorOut, api);
}
