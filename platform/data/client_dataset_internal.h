#pragma once
// Private to the client dataset's sources: what its parts share.
#include "platform/data/client_dataset.h"

namespace tovix::data {

inline QStringList splitNames(const QString &s)
{
    QStringList out;
    for (const QString &p : s.split(QLatin1Char(';'))) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

inline bool containsName(const QStringList &list, const QString &name)
{
    for (const QString &s : list)
        if (s.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Points field reads at one record (calculated fields, filters, views).
class ClientDataSet::ContextGuard {
public:
    ContextGuard(const ClientDataSet *ds, int id) : ds_(ds), saved_(ds->ctxId_) { ds->ctxId_ = id; }
    ~ContextGuard() { ds_->ctxId_ = saved_; }
    ContextGuard(const ContextGuard &) = delete;
    ContextGuard &operator=(const ContextGuard &) = delete;

private:
    const ClientDataSet *ds_;
    int saved_;
};

} // namespace tovix::data
