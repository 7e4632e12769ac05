/*
 * Turns a grid's visible, field-bound columns into an export. gridSheet builds a workbook sheet
 * with a title, header rows, body rows and footer rows; gridCsv builds the same table as CSV text;
 * exportGrid picks one by the file suffix and writes it. Both builders start from shownColumns,
 * read each body cell through shownText and take footer rows from shownFooterRows, so the sheet
 * and the CSV have the same columns and rows. A sheet cell is typed as a number or date only when
 * the grid's text equals the value formatted in the column's format.
 */
#include "platform/basekit/forms/grid_export.h"

#include "platform/data/client_dataset.h"
#include "platform/text/delphi_format.h"
#include "platform/text/gbk.h"
#include "platform/widgets/grid/db_grid.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tovix::basekit {

using tovix::workbook::OutCell;
using tovix::workbook::OutRange;
using tovix::workbook::OutSheet;
using tovix::widgets::FooterValueType;
using tovix::widgets::TColumnEh;
using tovix::widgets::TDBGridEh;

WorkbookNumberFormat workbookNumberFormat(const QString &displayFormat)
{
    // Only the first section of a format like "#,##0.00;-#,##0.00" is examined; a blank section
    // yields an empty format with no rounding.
    const QString section = displayFormat.section(u';', 0, 0);
    if (section.trimmed().isEmpty())
        return {};
    // Counts the 0 and # digits right after the point. "0.##" gives zeros 0 and hashes 2, so the
    // result is no format, rounded to 2 places. "0.00" has zeros, so the whole display format
    // passes through unrounded, as does a format with no point such as "0".
    const qsizetype point = section.indexOf(u'.');
    if (point >= 0) {
        int zeros = 0, hashes = 0;
        for (qsizetype i = point + 1; i < section.size() && (section[i] == u'0' || section[i] == u'#'); ++i)
            (section[i] == u'0' ? zeros : hashes)++;
        if (zeros == 0 && hashes > 0)
            return {QString(), hashes};
    }
    return {displayFormat, -1};
}

QString workbookDateFormat(const QString &displayFormat)
{
    // The format is lowercased before replacing, so "AMPM" and "ampm" both become AM/PM. Each n
    // then becomes m, so "yyyy-MM-dd hh:nn" turns into "yyyy-mm-dd hh:mm".
    QString out = displayFormat.toLower();
    out.replace(QLatin1String("ampm"), QLatin1String("AM/PM"));
    out.replace(u'n', u'm'); // minutes
    return out;
}

namespace {

// One exported column: its index in the grid, the column itself and the data set field it is bound
// to.
struct Shown {
    int column;
    const TColumnEh *col;
    const tovix::data::Field *field;
};

std::vector<Shown> shownColumns(const TDBGridEh &grid)
{
    std::vector<Shown> shown;
    tovix::data::ClientDataSet *ds = grid.dataSet();
    // A column is kept only when it is visible and its FieldName resolves to a field; with no data
    // set no column is kept, so both exports come out without columns.
    for (int i = 0; i < grid.columnCount(); ++i) {
        const TColumnEh *c = grid.column(i);
        const tovix::data::Field *f = ds ? ds->findField(c->FieldName) : nullptr;
        if (c->Visible && f)
            shown.push_back({i, c, f});
    }
    return shown;
}

QString shownText(const TDBGridEh &grid, const Shown &s, int row)
{
    // Checkbox columns take the data set's display text of the field instead of the grid's cell
    // text.
    return s.col->Checkboxes ? grid.dataSet()->displayTextAt(row, s.field->index()) : grid.cellText(row, s.column);
}

OutCell numberCell(double v, const QString &displayFormat, bool bold)
{
    const WorkbookNumberFormat f = workbookNumberFormat(displayFormat);
    // Rounding happens before the cell is made: roundTo 2 turns 3.14159 into round(314.159)/100 =
    // 3.14.
    if (f.roundTo >= 0) {
        const double scale = std::pow(10.0, f.roundTo);
        v = std::round(v * scale) / scale;
    }
    return OutCell::ofNumber(v, f.format, bold);
}

// A number the cell shows as typed ("1,234.50"), else none.
std::optional<double> shownNumber(QString text)
{
    // Thousands separators are dropped before parsing, so "1,234.50" reads as 1234.5; text that
    // still fails to parse gives no number.
    text.remove(u',');
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// The cell as the grid shows it: a number or a date typed when the grid
// shows the field's value in its format, a text otherwise.
OutCell bodyCell(const TDBGridEh &grid, const Shown &s, int row)
{
    const QString text = shownText(grid, s, row);
    // An empty shown text gives an empty cell, whatever the stored value.
    if (text.isEmpty())
        return {};
    tovix::data::ClientDataSet &ds = *grid.dataSet();
    const QVariant v = ds.valueAt(row, s.field->index());
    // The column's DisplayFormat wins over the field's.
    const QString format = !s.col->DisplayFormat.isEmpty() ? s.col->DisplayFormat : s.field->displayFormat();
    if (s.field->isNumeric() && !v.isNull() && !s.col->Checkboxes) {
        // Typing is checked by reproducing the grid's text: formatFloat of the value with a
        // format, the data set's display text without one. If the grid shows something else, the
        // shown text is parsed as a plain number; only when that fails does it become a text cell.
        const QString expected = format.isEmpty() ? ds.displayTextAt(row, s.field->index())
                                                  : tovix::text::formatFloat(format, v.toDouble());
        if (text == expected)
            return numberCell(v.toDouble(), format, false);
        if (const auto n = shownNumber(text))
            return numberCell(*n, QString(), false);
        return OutCell::ofText(text);
    }
    if (s.field->dataType() == tovix::data::FieldType::DateTime && !v.isNull()) {
        const QDateTime at = v.toDateTime();
        const QString expected =
            format.isEmpty() ? ds.displayTextAt(row, s.field->index()) : tovix::text::formatDateTime(format, at);
        if (text == expected) {
            // Without a format, a midnight time gets a date-only format and any other time a date
            // and time format.
            const QString shown = !format.isEmpty()                  ? workbookDateFormat(format)
                                  : at.time() == QTime(0, 0) ? QStringLiteral("yyyy-mm-dd")
                                                                     : QStringLiteral("yyyy-mm-dd hh:mm:ss");
            return OutCell::ofDate(at, shown);
        }
    }
    return OutCell::ofText(text);
}

OutCell footerCell(const TDBGridEh &grid, const Shown &s, int footerRow)
{
    const QString text = grid.footerText(s.column, footerRow);
    // Empty footer text, or a footer row beyond the column's Footers, gives an empty cell.
    if (text.isEmpty() || footerRow >= int(s.col->Footers.size()))
        return {};
    const auto &footer = s.col->Footers[size_t(footerRow)];
    // Sum and Count footers are written as bold numbers from footerSum, in the footer's own
    // format; other kinds keep their text.
    if (footer.ValueType == FooterValueType::Sum || footer.ValueType == FooterValueType::Count)
        return numberCell(grid.footerSum(s.column, footerRow), footer.DisplayFormat, true);
    return OutCell::ofText(text, true);
}

// The footer rows that show a text.
std::vector<int> shownFooterRows(const TDBGridEh &grid, const std::vector<Shown> &shown)
{
    std::vector<int> rows;
    // A footer row is exported when at least one shown column has text in it.
    for (int f = 0; f < grid.FooterRowCount(); ++f)
        if (std::any_of(shown.begin(), shown.end(),
                        [&](const Shown &s) { return !grid.footerText(s.column, f).isEmpty(); }))
            rows.push_back(f);
    return rows;
}

QString groupOf(const QString &title)
{
    // Splits at the first bar: "Price|Retail" gives group "Price" and leaf "Retail"; "Name" gives
    // no group and leaf "Name"; "A|B|C" gives group "A" and leaf "B|C".
    const qsizetype bar = title.indexOf(u'|');
    return bar < 0 ? QString() : title.left(bar).trimmed();
}

QString leafOf(const QString &title)
{
    const qsizetype bar = title.indexOf(u'|');
    return (bar < 0 ? title : title.mid(bar + 1)).trimmed();
}

} // namespace

OutSheet gridSheet(const TDBGridEh &grid, const QString &title)
{
    OutSheet sheet;
    sheet.name = title;
    const std::vector<Shown> shown = shownColumns(grid);
    const int n = int(shown.size());
    tovix::data::ClientDataSet *ds = grid.dataSet();
    // Without shown columns the sheet has only its name and no rows.
    if (n == 0)
        return sheet;

    // Row 0 holds the title, merged across all n columns when there is more than one.
    sheet.rows.push_back({OutCell::ofText(title, true)});
    if (n > 1)
        sheet.merged.push_back({0, 0, 0, n - 1});

    // The titles: a group's title over its columns when there are groups.
    bool groups = false;
    for (const Shown &s : shown)
        groups = groups || !groupOf(s.col->displayTitle()).isEmpty();
    const int top = int(sheet.rows.size());
    // Builds two header rows. Example titles "P|Cost", "P|Sale", "Name" give an upper row of "P",
    // empty, "Name" and a lower row of "Cost", "Sale", empty. The merges span the upper cells of
    // columns 0 to 1, and rows top to top+1 of column 2.
    if (groups) {
        std::vector<OutCell> upper(static_cast<size_t>(n)), lower(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const QString t = shown[size_t(i)].col->displayTitle();
            const QString g = groupOf(t);
            if (g.isEmpty()) {
                upper[size_t(i)] = OutCell::ofText(leafOf(t), true);
                sheet.merged.push_back({top, i, top + 1, i});
                continue;
            }
            lower[size_t(i)] = OutCell::ofText(leafOf(t), true);
            // Only the first column of a run of adjacent columns with the same group writes the
            // group title and merges over the run; the same group appearing after another group
            // starts a new run.
            if (i > 0 && groupOf(shown[size_t(i) - 1].col->displayTitle()) == g)
                continue;
            upper[size_t(i)] = OutCell::ofText(g, true);
            int last = i;
            while (last + 1 < n && groupOf(shown[size_t(last) + 1].col->displayTitle()) == g)
                ++last;
            if (last > i)
                sheet.merged.push_back({top, i, top, last});
        }
        sheet.rows.push_back(std::move(upper));
        sheet.rows.push_back(std::move(lower));
    } else {
        std::vector<OutCell> titles;
        for (const Shown &s : shown)
            titles.push_back(OutCell::ofText(s.col->displayTitle(), true));
        sheet.rows.push_back(std::move(titles));
    }

    // Body and footer rows come only from an active data set; otherwise the sheet ends after the
    // headers.
    if (ds && ds->active()) {
        for (int r = 0; r < ds->recordCount(); ++r) {
            std::vector<OutCell> cells;
            cells.reserve(size_t(n));
            for (const Shown &s : shown)
                cells.push_back(bodyCell(grid, s, r));
            sheet.rows.push_back(std::move(cells));
        }
        for (int f : shownFooterRows(grid, shown)) {
            std::vector<OutCell> cells;
            for (const Shown &s : shown)
                cells.push_back(footerCell(grid, s, f));
            sheet.rows.push_back(std::move(cells));
        }
    }
    // Widths in characters, from the grid's (about 7 pixels a character).
    for (const Shown &s : shown)
        sheet.columnWidths.push_back(std::max(6.0, s.col->Width / 7.0));
    return sheet;
}

QString gridCsv(const TDBGridEh &grid)
{
    auto csv = [](QString s) {
        // A field with a comma, quote or newline is quoted, with inner quotes doubled: a"b becomes
        // "a""b".
        if (s.contains(u',') || s.contains(u'"') || s.contains(u'\n'))
            s = "\"" + s.replace("\"", "\"\"") + "\"";
        return s;
    };
    const std::vector<Shown> shown = shownColumns(grid);
    QStringList lines, head;
    for (const Shown &s : shown)
        head << csv(s.col->displayTitle());
    // The header line is written even with no columns, giving an empty first line.
    lines << head.join(u',');
    tovix::data::ClientDataSet *ds = grid.dataSet();
    if (ds && ds->active()) {
        for (int r = 0; r < ds->recordCount(); ++r) {
            QStringList cells;
            for (const Shown &s : shown)
                cells << csv(shownText(grid, s, r));
            lines << cells.join(u',');
        }
        for (int f : shownFooterRows(grid, shown)) {
            QStringList cells;
            for (const Shown &s : shown)
                cells << csv(grid.footerText(s.column, f));
            lines << cells.join(u',');
        }
    }
    // Lines are joined with CR LF, and the text ends with one more CR LF.
    return lines.join("\r\n") + "\r\n";
}

QString exportGrid(const TDBGridEh &grid, const QString &title, const QString &file)
{
    // Any suffix other than csv in any case, including no suffix, goes to the xlsx writer, whose
    // result is returned as is.
    if (QFileInfo(file).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0)
        return tovix::workbook::writeXlsx(file, gridSheet(grid, title));
    // QSaveFile writes into a temporary file and replaces the target only on commit. A failed
    // open, a short write or a failed commit leaves the old file in place and returns the error
    // text.
    QSaveFile f(file);
    const QByteArray bytes = tovix::text::toGbk(gridCsv(grid));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return f.errorString();
    return {};
}

} // namespace tovix::basekit
