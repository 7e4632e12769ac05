/*
 * Computes layout rules from font metrics and plain numbers, so they can be used and tested
 * without a widget.
 */
#include "platform/widgets/grid/grid_rules.h"

#include <QFontMetrics>
#include <algorithm>

namespace tovix::widgets::grid_rules {

int indicatorWidth(bool showSerialNo, bool dataSetOpen, int recordCount, const QFontMetrics &fm)
{
    if (showSerialNo && dataSetOpen)
        return fm.horizontalAdvance(QString::number(recordCount)) + 15;
    return 11;
}

int defaultColumnWidth(int fieldSize, const QFontMetrics &fm)
{
    if (fieldSize <= 0)
        return 64;
    // The cell draws its text two pixels in from either side of its grid line.
    return std::clamp(fm.horizontalAdvance(QString(fieldSize, u'0')) + 5, 40, 200);
}

int dateColumnWidth(const QFontMetrics &fm) { return fm.horizontalAdvance(QStringLiteral("0000-00-00")) + 5; }

QString serialNoText(int recNo) { return recNo > 0 ? QString::number(recNo) : QString(); }

// With the 43-pixel column above and a 28-pixel number, (43 - 28 - 11) / 2 = 2.
int serialNoX(int indicatorWidth, int textWidth) { return (indicatorWidth - textWidth - 11) / 2; }

int dataRowCount(bool fullGrid, int clientHeight, int fixedHeight, int rowHeight, bool dataSetOpen,
                 int recordCount)
{
    // This guards against a zero row height and a negative free height. For example, a 200-pixel
    // client, 40 fixed and 20 per row fit 8 rows.
    const int fit = std::max(1, rowHeight > 0 ? (clientHeight - fixedHeight) / rowHeight : 1);
    if (fullGrid)
        return fit;
    if (!dataSetOpen || recordCount <= 0)
        return 1;
    return std::min(recordCount, fit);
}

QStringList titleLevels(const QString &title) { return title.split(QLatin1Char('|')); }

bool sharesTitleCell(const QStringList &a, const QStringList &b, int level)
{
    // A column's last level is its own cell and is never shared. With {"A","B"}, level 0 can be
    // shared but level 1 cannot.
    if (level >= a.size() - 1 || level >= b.size() - 1)
        return false;
    for (int i = 0; i <= level; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace tovix::widgets::grid_rules
