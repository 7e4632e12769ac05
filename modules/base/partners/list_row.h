#pragma once
// Reading and writing the list's current row from a card: a missing row or
// field reads as "" and is not written.
#include "platform/data/client_dataset.h"

#include <QString>

namespace tovix::base {

inline QString rowText(const tovix::widgets::ClientDataSet *ds, const QString &field)
{
    if (!ds || !ds->active() || ds->isEmpty())
        return {};
    const tovix::widgets::Field *f = ds->findField(field);
    return f ? f->asString() : QString();
}

inline void setRowText(tovix::widgets::ClientDataSet *ds, const QString &field, const QString &value)
{
    if (!ds || !ds->active())
        return;
    if (tovix::widgets::Field *f = ds->findField(field))
        f->setAsString(value);
}

} // namespace tovix::base
