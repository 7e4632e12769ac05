#pragma once
// What a list opens its records with: a record card or a document editor.
#include <QString>

namespace tovix::data {
class ClientDataSet;
}

namespace tovix::basekit {

class RecordEditor {
public:
    virtual ~RecordEditor() = default;
    // Opens the list's current row (or a new one) in a mode, modally; true
    // when the record was saved.
    virtual bool OpenRecord(const QString &mode, tovix::data::ClientDataSet *listData) = 0;
};

} // namespace tovix::basekit
