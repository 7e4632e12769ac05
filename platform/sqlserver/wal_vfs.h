#pragma once
// The name of the engine's SQLite file layer (registered on first use): the
// default one, with each WAL frame written in one write instead of two.
namespace tovix::sql::detail {
const char *walVfsName();
}
