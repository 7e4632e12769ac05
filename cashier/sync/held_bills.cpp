/*
 * Parks a bill's lines in a numbered file under R/ in the program folder and reads them back.
 * numbers() lists the files whose names are canonical numbers. stored() and nextNumber() are built
 * on it, and describe() rebuilds the text shown for each held bill.
 */
#include "cashier/sync/held_bills.h"

#include "platform/data/client_dataset.h"

#include <QDir>

#include <algorithm>
#include <exception>

namespace tovix::cashier {

namespace {

// Item names from the last line to the first, each followed by " / ".
QString describe(tovix::data::ClientDataSet &lines)
{
    QString text;
    for (int r = lines.recordCount() - 1; r >= 0; --r)
        text += lines.valueAt(r, lines.fieldByName(QStringLiteral("wl_name"))->index()).toString() +
                QStringLiteral(" / ");
    // The text is cut only after joining, so the last name may end mid-word.
    return text.left(100);
}

} // namespace

HeldBills::HeldBills(const QString &programFolder) : folder_(programFolder) {}

QString HeldBills::filePath(int number) const
{
    return QDir(folder_).filePath(QStringLiteral("R/") + QString::number(number));
}

bool HeldBills::hold(tovix::data::ClientDataSet &lines, int number, QString *description) const
{
    try {
        QDir(folder_).mkpath(QStringLiteral("R"));
        lines.checkBrowseMode();
        // The file is written before any line is deleted, so a failure returns false with the bill
        // intact.
        lines.saveToFile(filePath(number));
    } catch (const std::exception &) {
        return false;
    }
    const QString text = describe(lines);
    lines.last();
    while (!lines.isEmpty()) {
        lines.deleteRecord();
        lines.last();
    }
    if (description)
        *description = text;
    return true;
}

bool HeldBills::recall(tovix::data::ClientDataSet &lines, int number) const
{
    try {
        lines.loadFromFile(filePath(number));
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

bool HeldBills::remove(int number) const
{
    return QFile::remove(filePath(number));
}

// File names that are a hold number as hold() writes it.
std::vector<int> HeldBills::numbers() const
{
    std::vector<int> out;
    const QStringList names = QDir(QDir(folder_).filePath(QStringLiteral("R"))).entryList(QDir::Files);
    for (const QString &name : names) {
        bool ok = false;
        const int n = name.toInt(&ok);
        // Only canonical names count: "007" parses as 7 but differs from "7", and "12.bak" fails
        // to parse. The upper bound keeps back()+1 in nextNumber within int.
        if (ok && n >= 0 && n < 1000000000 && QString::number(n) == name)
            out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<StoredHeldBill> HeldBills::stored() const
{
    std::vector<StoredHeldBill> out;
    for (int n : numbers()) {
        tovix::data::ClientDataSet lines;
        // Files that fail to load, or that lack a wl_name field, are left out.
        if (!recall(lines, n) || !lines.findField(QStringLiteral("wl_name")))
            continue;
        out.push_back({n, describe(lines)});
    }
    return out;
}

int HeldBills::nextNumber() const
{
    const std::vector<int> n = numbers();
    // Gaps are not reused, so with files 0 and 5 the next hold is 6.
    return n.empty() ? 0 : n.back() + 1;
}

} // namespace tovix::cashier
