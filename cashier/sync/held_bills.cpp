#include "cashier/sync/held_bills.h"

#include "platform/data/client_dataset.h"

#include <QDir>

#include <exception>

namespace tovix::cashier {

HeldBills::HeldBills(const QString &programFolder) : folder_(programFolder) {}

QString HeldBills::filePath(int number) const
{
    return QDir(folder_).filePath(QStringLiteral("R/") + QString::number(number));
}

bool HeldBills::hold(tovix::widgets::ClientDataSet &lines, int number, QString *description) const
{
    try {
        QDir(folder_).mkpath(QStringLiteral("R"));
        lines.checkBrowseMode();
        lines.saveToFile(filePath(number));
    } catch (const std::exception &) {
        return false;
    }
    QString text;
    lines.last();
    while (!lines.isEmpty()) {
        text += lines.fieldByName(QStringLiteral("wl_name"))->asString() + QStringLiteral(" / ");
        lines.deleteRecord();
        lines.last();
    }
    if (description)
        *description = text.left(100);
    return true;
}

bool HeldBills::recall(tovix::widgets::ClientDataSet &lines, int number) const
{
    try {
        lines.loadFromFile(filePath(number));
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

} // namespace tovix::cashier
