#pragma once
// A data set's rows as texts, for tests that compare what a form holds with
// the rows expected.
#include "platform/data/client_dataset.h"

#include <QStringList>

namespace tovix::testing {

// How a cell reads: as the grid shows it, or as its number.
enum class CellsAs { Shown, Numbers };

// Each row's named fields joined with "|".
inline QStringList rowsOf(const tovix::data::ClientDataSet &ds, const QStringList &fields,
                          CellsAs as = CellsAs::Shown)
{
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList cells;
        for (const QString &f : fields) {
            const int i = ds.fieldByName(f)->index();
            cells << (as == CellsAs::Shown ? ds.displayTextAt(r, i) : QString::number(ds.valueAt(r, i).toDouble()));
        }
        out << cells.join(u'|');
    }
    return out;
}

} // namespace tovix::testing
