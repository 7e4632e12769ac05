#pragma once
// Tests and benchmarks write .xlsx workbooks through the tovix_xlsx_writer
// program (libxlsxwriter): cells are collected here and handed to it.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tovix::testing {

class XlsxFixture {
public:
    XlsxFixture &constantMemory() { lines_ << "option\tconstant_memory"; return *this; }
    XlsxFixture &sheet(const QString &name = {}) { lines_ << "sheet\t" + name; return *this; }
    XlsxFixture &format(const QString &id, const QString &numberFormat)
    {
        lines_ << "format\t" + id + "\t" + numberFormat;
        return *this;
    }
    XlsxFixture &text(int row, int col, const QString &text) { return cell("s", row, col, {text}); }
    XlsxFixture &number(int row, int col, double v, const QString &formatId = {})
    {
        return cell("n", row, col, {QString::number(v, 'g', 17), formatId});
    }
    // "2024-03-05 14:30:00"; "0000-00-00 08:15:00" for a time alone.
    XlsxFixture &dateTime(int row, int col, const QString &at, const QString &formatId)
    {
        return cell("d", row, col, {at, formatId});
    }
    XlsxFixture &formula(int row, int col, const QString &formula, double cached)
    {
        return cell("f", row, col, {formula, QString::number(cached, 'g', 17)});
    }
    XlsxFixture &blank(int row, int col, const QString &formatId) { return cell("b", row, col, {formatId}); }

    // Writes the workbook; false (with the writer's message in error) when it failed.
    bool write(const QString &path, QString *error = nullptr) const
    {
        QProcess p;
        p.start(QStringLiteral(TOVIX_XLSX_WRITER), {path});
        if (!p.waitForStarted()) {
            if (error)
                *error = p.errorString();
            return false;
        }
        p.write((lines_.join(u'\n') + u'\n').toUtf8());
        p.closeWriteChannel();
        const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!ok && error)
            *error = QString::fromLocal8Bit(p.readAllStandardError());
        return ok;
    }

private:
    XlsxFixture &cell(const char *kind, int row, int col, const QStringList &rest)
    {
        QString text = QString::fromLatin1(kind) + u'\t' + QString::number(row) + u'\t' + QString::number(col);
        for (const QString &r : rest)
            text += u'\t' + QString(r).replace(u'\t', u' ').replace(u'\n', u' ');
        lines_ << text;
        return *this;
    }
    QStringList lines_;
};

} // namespace tovix::testing
