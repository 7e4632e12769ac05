#include "platform/basekit/forms/report.h"

#include "platform/core/clock.h"
#include "platform/os/printer.h"

#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/files/file_chooser.h"
#include "platform/widgets/grid/db_grid.h"

#include <algorithm>

#include <QComboBox>
#include <QFontMetrics>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>

namespace tovix::basekit {

namespace {

QFont reportFont(int points, bool bold = false)
{
    QFont f;
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei"),
                   QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC")});
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

struct Layout {
    QRect page;
    int titleH, condH, headH, rowH, footH;
};

// Rows on each page, given what the first page carries above the table.
std::vector<int> paginate(const ReportContent &c, const Layout &l)
{
    std::vector<int> pages;
    const int rows = int(c.rows.size()) + (c.totals.isEmpty() ? 0 : 1);
    int top = l.page.top() + l.titleH + (c.condition.isEmpty() ? 0 : l.condH) + int(c.headLines.size()) * l.headH;
    int left = rows;
    do {
        const int avail = l.page.bottom() - l.footH - top - l.rowH; // minus the column titles
        const int fit = std::max(1, avail / l.rowH);
        pages.push_back(std::min(fit, left));
        left -= pages.back();
        top = l.page.top();
    } while (left > 0);
    return pages;
}

// Room beside a cell's text (drawn 3 in from either side).
constexpr int kCellPadding = 7;

} // namespace

std::vector<int> reportColumnEdges(const ReportContent &c, const QFontMetrics &titles, const QFontMetrics &cells,
                                   int left, int width)
{
    const size_t n = size_t(c.columns.size());
    std::vector<int> need(n);
    qint64 total = 0;
    for (size_t i = 0; i < n; ++i) {
        int w = titles.horizontalAdvance(c.columns[qsizetype(i)].title);
        auto widen = [&](const QStringList &cellsOfRow) {
            if (qsizetype(i) < cellsOfRow.size())
                w = std::max(w, cells.horizontalAdvance(cellsOfRow[qsizetype(i)]));
        };
        for (const QStringList &row : c.rows)
            widen(row);
        widen(c.totals);
        need[i] = w + kCellPadding;
        total += need[i];
    }
    std::vector<int> widths = need;
    if (total <= width) {
        // The room left, by relative width; the last column takes what rounding leaves.
        qint64 weights = 0;
        for (const auto &col : c.columns)
            weights += std::max(1, col.width);
        const qint64 room = width - total;
        qint64 given = 0;
        for (size_t i = 0; i + 1 < n; ++i) {
            const qint64 extra = room * std::max(1, c.columns[qsizetype(i)].width) / std::max<qint64>(1, weights);
            widths[i] += int(extra);
            given += extra;
        }
        if (n > 0)
            widths[n - 1] += int(room - given);
    } else if (n > 0) {
        // One cap for the widest columns: the narrower ones keep their need.
        std::vector<int> sorted = need;
        std::sort(sorted.begin(), sorted.end());
        qint64 rest = width;
        int cap = 0;
        for (size_t i = 0; i < n; ++i) {
            const qint64 share = rest / qint64(n - i);
            if (sorted[i] > share) {
                cap = int(share);
                break;
            }
            rest -= sorted[i];
            cap = sorted[i];
        }
        for (int &w : widths)
            w = std::max(1, std::min(w, cap));
    }
    std::vector<int> xs{left};
    for (int w : widths)
        xs.push_back(xs.back() + w);
    return xs;
}

int renderReport(QPagedPaintDevice &device, const ReportContent &c)
{
    QPainter p(&device);
    if (!p.isActive())
        return 0;
    const QFont titleFont = reportFont(16, true), condFont = reportFont(9), headFont = reportFont(10),
                cellFont = reportFont(9), cellBold = reportFont(9, true);
    Layout l;
    l.page = p.viewport();
    p.setFont(titleFont);
    l.titleH = p.fontMetrics().height() * 2;
    p.setFont(condFont);
    l.condH = p.fontMetrics().height() * 3 / 2;
    p.setFont(headFont);
    l.headH = p.fontMetrics().height() * 3 / 2;
    p.setFont(cellFont);
    l.rowH = p.fontMetrics().height() * 3 / 2;
    l.footH = p.fontMetrics().height() * 2;

    p.setFont(cellBold);
    const QFontMetrics titleMetrics = p.fontMetrics();
    p.setFont(cellFont);
    const std::vector<int> xs = reportColumnEdges(c, titleMetrics, p.fontMetrics(), l.page.left(), l.page.width());

    const auto pages = paginate(c, l);
    const QString printed = tovix::now().toString("yyyy-MM-dd hh:mm");
    size_t next = 0;
    for (size_t pg = 0; pg < pages.size(); ++pg) {
        if (pg > 0)
            device.newPage();
        int y = l.page.top();
        if (pg == 0) {
            p.setFont(titleFont);
            p.drawText(QRect(l.page.left(), y, l.page.width(), l.titleH), Qt::AlignCenter, c.title);
            y += l.titleH;
            if (!c.condition.isEmpty()) {
                p.setFont(condFont);
                p.drawText(QRect(l.page.left(), y, l.page.width(), l.condH), Qt::AlignLeft | Qt::AlignVCenter,
                           c.condition.trimmed());
                y += l.condH;
            }
            p.setFont(headFont);
            for (const QString &line : c.headLines) {
                p.drawText(QRect(l.page.left(), y, l.page.width(), l.headH), Qt::AlignLeft | Qt::AlignVCenter,
                           line);
                y += l.headH;
            }
        }
        // Column titles.
        p.setFont(cellBold);
        p.fillRect(QRect(l.page.left(), y, xs.back() - l.page.left(), l.rowH), QColor(0xEC, 0xEC, 0xEC));
        for (int i = 0; i < c.columns.size(); ++i) {
            const QRect r(xs[size_t(i)], y, xs[size_t(i) + 1] - xs[size_t(i)], l.rowH);
            p.drawRect(r);
            p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignCenter, c.columns[i].title);
        }
        y += l.rowH;
        p.setFont(cellFont);
        for (int n = 0; n < pages[pg]; ++n, ++next) {
            const bool totalsRow = next >= c.rows.size();
            const QStringList &cells = totalsRow ? c.totals : c.rows[next];
            if (totalsRow)
                p.setFont(cellBold);
            for (int i = 0; i < c.columns.size(); ++i) {
                const QRect r(xs[size_t(i)], y, xs[size_t(i) + 1] - xs[size_t(i)], l.rowH);
                p.drawRect(r);
                const Qt::Alignment a =
                    (c.columns[i].numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                const QString text = i < cells.size() ? cells[i] : QString();
                p.drawText(r.adjusted(3, 0, -3, 0), a,
                           p.fontMetrics().elidedText(text, Qt::ElideRight, r.width() - 6));
            }
            y += l.rowH;
        }
        p.setFont(condFont);
        const QRect foot(l.page.left(), l.page.bottom() - l.footH, l.page.width(), l.footH);
        p.drawText(foot, Qt::AlignCenter,
                   QStringLiteral("第 %1 页 共 %2 页").arg(QString::number(pg + 1), QString::number(pages.size())));
        p.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("打印时间: ") + printed);
    }
    p.end();
    return int(pages.size());
}

bool writeReportPdf(const QString &file, const ReportContent &content, bool landscape)
{
    QPdfWriter w(file);
    w.setTitle(content.title);
    w.setCreator(QStringLiteral("Tovix"));
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    w.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    w.setResolution(300);
    return renderReport(w, content) > 0;
}

// ---------------------------------------------------------------- dialog

namespace {
QMap<QString, int> &orientations()
{
    static QMap<QString, int> m;
    return m;
}
} // namespace

void TFrm_Sys_Report::setPrintTarget(const QString &pdfFile)
{
    if (pdfFile.isEmpty()) {
        os::setPrinter(nullptr);
        return;
    }
    auto pdf = std::make_shared<os::PdfPrinter>();
    pdf->file = pdfFile;
    os::setPrinter(pdf);
}

TFrm_Sys_Report::TFrm_Sys_Report(QWidget *owner) : TFrm_Base_Dialog(owner)
{
    setObjectName("Frm_Sys_Report");
    setCaption(QStringLiteral("打印"));
    auto *form = new QFormLayout;
    TitleEdit = new QLineEdit(ClientPanel);
    TitleEdit->setObjectName("TitleEdit");
    Orientation = new QComboBox(ClientPanel);
    Orientation->setObjectName("Orientation");
    Orientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    form->addRow(QStringLiteral("标题:"), TitleEdit);
    form->addRow(QStringLiteral("方向:"), Orientation);
    ClientLayout->addLayout(form);
    auto *row = new QHBoxLayout;
    btn_preview = new QPushButton(QStringLiteral("预览"), ClientPanel);
    btn_preview->setObjectName("btn_preview");
    btn_print = new QPushButton(QStringLiteral("打印"), ClientPanel);
    btn_print->setObjectName("btn_print");
    btn_pdf = new QPushButton(QStringLiteral("导出PDF"), ClientPanel);
    btn_pdf->setObjectName("btn_pdf");
    row->addWidget(btn_preview);
    row->addWidget(btn_print);
    row->addWidget(btn_pdf);
    ClientLayout->addLayout(row);
    btn_ok->hide();
    btn_Cancel->setText(QStringLiteral("关闭(Esc)"));
    connect(btn_preview, &QPushButton::clicked, this, [this] { runFormAction([this] { preview(); }); });
    connect(btn_print, &QPushButton::clicked, this, [this] {
        runFormAction([this] {
            if (print())
                setModalResult(mrOk);
        });
    });
    connect(btn_pdf, &QPushButton::clicked, this, [this] {
        runFormAction([this] {
            const QString file = tovix::widgets::chooseSaveFile(this, QStringLiteral("导出PDF"),
                                                                TitleEdit->text() + ".pdf", "PDF (*.pdf)");
            if (!file.isEmpty() && exportPdf(file))
                DISPINFO(QStringLiteral("已导出到 ") + file, MsgSuccess);
        });
    });
    connect(Orientation, &QComboBox::currentIndexChanged, this, [this](int i) { orientations()[reportKey()] = i; });
    resize(360, 160);
}

namespace {

QList<ReportColumn> columnsOf(tovix::data::ClientDataSet *ds)
{
    QList<ReportColumn> cols;
    if (!ds)
        return cols;
    for (int i = 0; i < ds->fieldCount(); ++i) {
        auto *f = ds->field(i);
        if (!f->visible())
            continue;
        cols.push_back({f->fieldName(), f->displayLabel(), std::clamp(f->size() > 0 ? f->size() * 6 : 80, 40, 240),
                        f->isNumeric()});
    }
    return cols;
}

std::vector<QStringList> rowsOf(tovix::data::ClientDataSet *ds, const QList<ReportColumn> &cols)
{
    std::vector<QStringList> rows;
    if (!ds || !ds->active())
        return rows;
    std::vector<int> idx;
    for (const auto &c : cols) {
        auto *f = ds->findField(c.field);
        idx.push_back(f ? f->index() : -1);
    }
    for (int r = 0; r < ds->recordCount(); ++r) {
        QStringList cells;
        for (int i : idx)
            cells << (i < 0 ? QString() : ds->displayTextAt(r, i));
        rows.push_back(cells);
    }
    return rows;
}

// The grid's visible columns bound to a field, and every row of its data set
// as the grid shows it; a check box column prints the field's words.
void gridTable(const tovix::widgets::TDBGridEh &grid, QList<ReportColumn> &cols, std::vector<QStringList> &rows)
{
    tovix::data::ClientDataSet *ds = grid.dataSet();
    if (!ds)
        return;
    struct Shown {
        int column, field;
        bool checkBoxes;
    };
    std::vector<Shown> shown;
    for (int i = 0; i < grid.columnCount(); ++i) {
        const auto *c = grid.column(i);
        const auto *f = ds->findField(c->FieldName);
        if (!c->Visible || !f)
            continue;
        shown.push_back({i, f->index(), c->Checkboxes});
        cols.push_back({c->FieldName, c->displayTitle(), c->Width, f->isNumeric()});
    }
    if (!ds->active())
        return;
    for (int r = 0; r < ds->recordCount(); ++r) {
        QStringList cells;
        for (const Shown &s : shown)
            cells << (s.checkBoxes ? ds->displayTextAt(r, s.field) : grid.cellText(r, s.column));
        rows.push_back(cells);
    }
}

} // namespace

void TFrm_Sys_Report::build(tovix::data::ClientDataSet *data, tovix::data::ClientDataSet *lines,
                            const QString &title, const QString &condition)
{
    content_ = {};
    content_.title = title;
    content_.condition = condition;
    if (UserParam2 == QLatin1String("B") && data && data->active() && !data->isEmpty()) {
        // One document: head from the current row, lines from slot 2.
        for (int i = 0; i < data->fieldCount(); ++i) {
            auto *f = data->field(i);
            if (f->visible())
                content_.headLines << f->displayLabel() + ": " + f->displayText();
        }
        tovix::data::ClientDataSet *lineData = lines;
        tovix::data::ClientDataSet own;
        if (!lineData && !bodyParam(2).isEmpty() && !bodyParam(4).isEmpty()) {
            auto *key = data->findField(bodyParam(4));
            if (key) {
                opensql(own, withQuotedKey(bodyParam(2), key->asString()));
                lineData = &own;
            }
        }
        content_.columns = columnsOf(lineData);
        content_.rows = rowsOf(lineData, content_.columns);
        return;
    }
    if (grid_ && grid_->dataSet() == data && grid_->columnCount() > 0) {
        gridTable(*grid_, content_.columns, content_.rows);
        return;
    }
    content_.columns = columnsOf(data);
    content_.rows = rowsOf(data, content_.columns);
}

void TFrm_Sys_Report::InitReport(tovix::data::ClientDataSet *data, tovix::data::ClientDataSet *lines,
                                  const QString &, const QString &title, const QString &condition,
                                  const QString &mode, const QString &, const QString &)
{
    build(data, lines, title, condition);
    TitleEdit->setText(title);
    Orientation->setCurrentIndex(orientations().value(reportKey(), 0));
    if (mode.compare(QLatin1String("printnotshow"), Qt::CaseInsensitive) == 0) {
        print();
        return;
    }
    ShowModal();
}

bool TFrm_Sys_Report::landscape() const { return Orientation->currentIndex() == 1; }

ReportContent TFrm_Sys_Report::current() const
{
    ReportContent c = content_;
    c.title = TitleEdit->text();
    return c;
}

void TFrm_Sys_Report::setupPrinter(QPrinter &printer) const
{
    printer.setDocName(TitleEdit->text());
    printer.setPageOrientation(landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

bool TFrm_Sys_Report::print()
{
    const ReportContent c = current();
    os::PrintJob job;
    job.name = TitleEdit->text();
    job.setUp = [this](QPrinter &printer) { setupPrinter(printer); };
    job.paint = [&c](QPrinter &printer) { return renderReport(printer, c) > 0; };
    const os::PrintResult r = os::printer().print(job);
    if (!r.ok())
        DISPINFO(r.failure, MsgFailure);
    return r.ok();
}

void TFrm_Sys_Report::preview()
{
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(printer);
    QPrintPreviewDialog dlg(&printer, this);
    dlg.setWindowTitle(QStringLiteral("打印预览"));
    const ReportContent c = current();
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [&c](QPrinter *pr) { renderReport(*pr, c); });
    dlg.exec();
}

bool TFrm_Sys_Report::exportPdf(const QString &file)
{
    if (!writeReportPdf(file, current(), landscape())) {
        DISPINFO(QStringLiteral("无法写入文件 ") + file, MsgFailure);
        return false;
    }
    return true;
}

} // namespace tovix::basekit
