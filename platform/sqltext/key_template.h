#pragma once
// Statement templates keyed by one record: "%S" and "%s" stand for the quoted
// key ("delete from D1003 Where dw_id=%S").
#include <QString>

namespace tovix::sqltext {

// The template with every %S and %s replaced by QuotedStr(key), in one pass:
// what the key itself holds (%s, %, quotes) is never read as template text.
// Any other % is kept as written.
QString withQuotedKey(const QString &templateText, const QString &key);

} // namespace tovix::sqltext
