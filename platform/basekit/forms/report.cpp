#include "platform/basekit/forms/report.h"

#include "platform/core/clock.h"
#include "platform/os/printer.h"

#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/files/file_chooser.h"
#include "platform/widgets/grid/db_grid.h"

#include <algorithm>
#include <cmath>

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
#include <QSet>

namespace tovix::basekit {

namespace {

QFont reportFont(qreal points, bool bold = false)
{
    QFont f;
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei"),
                   QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC")});
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The sizes a table's font may take, the last of them the legible floor;
// below it only when nothing else fits.
constexpr qreal kPoints[] = {9, 8, 7};
constexpr qreal kBelowFloor[] = {6.5, 6, 5.5, 5};
constexpr int kWidestKept = 8; // texts of a column measured again at each size

QString groupOf(const QString &title)
{
    const qsizetype bar = title.indexOf(u'|');
    return bar < 0 ? QString() : title.left(bar).trimmed();
}

QString leafOf(const QString &title)
{
    const qsizetype bar = title.indexOf(u'|');
    return (bar < 0 ? title : title.mid(bar + 1)).trimmed();
}

// The title on two lines as narrow as they go: a break between two words,
// or else between two characters.
QStringList twoLines(const QString &text, const QFontMetricsF &m)
{
    if (text.size() < 2)
        return {text};
    qreal best = m.horizontalAdvance(text);
    qsizetype at = -1;
    const bool words = text.contains(u' ');
    for (qsizetype k = 1; k < text.size(); ++k) {
        if (text[k].isLowSurrogate() || (words && text[k - 1] != u' '))
            continue;
        const qreal w = std::max(m.horizontalAdvance(text.left(k).trimmed()), m.horizontalAdvance(text.mid(k).trimmed()));
        if (w < best) {
            best = w;
            at = k;
        }
    }
    if (at < 0)
        return {text};
    return {text.left(at).trimmed(), text.mid(at).trimmed()};
}

qreal linesWidth(const QStringList &lines, const QFontMetricsF &m)
{
    qreal w = 0;
    for (const QString &l : lines)
        w = std::max(w, m.horizontalAdvance(l));
    return w;
}

struct Attempt {
    bool landscape;
    qreal points;
    bool wrap;
    bool cut;
};

// Spacing, in device pixels at a resolution.
int cellInset(int dpi) { return std::max(2, int(std::lround(dpi * 0.6 / 25.4))); } // 0.6 mm each side
int rowHeight(const QFontMetricsF &m) { return int(std::ceil(m.height() * 1.4)); }

} // namespace

ReportColumnKind textColumnKind(const std::vector<QStringList> &rows, int column)
{
    bool any = false;
    for (const QStringList &row : rows) {
        if (column >= row.size())
            continue;
        const QString &t = row[column];
        if (t.isEmpty())
            continue;
        any = true;
        if (t.size() > 30)
            return ReportColumnKind::Name;
        for (QChar ch : t)
            if (ch.unicode() <= 0x20 || ch.unicode() >= 0x7F)
                return ReportColumnKind::Name;
    }
    return any ? ReportColumnKind::Code : ReportColumnKind::Name;
}

ReportPlan planReport(const ReportContent &c, const QPageLayout &page, const QPaintDevice &metrics)
{
    const int dpi = metrics.logicalDpiX();
    const int n = int(c.columns.size());
    QPageLayout portrait = page, landscape = page;
    portrait.setOrientation(QPageLayout::Portrait);
    landscape.setOrientation(QPageLayout::Landscape);
    const int portraitWidth = portrait.paintRectPixels(dpi).width();
    const int landscapeWidth = landscape.paintRectPixels(dpi).width();
    const int pad = 2 * cellInset(dpi) + 1;

    // Each column's widest texts, found once at the largest size; the rows
    // in the table's font, the footers in bold.
    std::vector<QStringList> widestCells(static_cast<size_t>(n)), widestFooters(static_cast<size_t>(n));
    {
        const QFontMetricsF m(reportFont(kPoints[0]), &metrics);
        auto keep = [&](std::vector<QStringList> &out, const std::vector<QStringList> &rows) {
            for (int i = 0; i < n; ++i) {
                std::vector<std::pair<qreal, QString>> seen;
                QSet<QString> distinct;
                for (const QStringList &row : rows)
                    if (i < row.size() && !row[i].isEmpty())
                        distinct.insert(row[i]);
                for (const QString &t : distinct)
                    seen.emplace_back(m.horizontalAdvance(t), t);
                const size_t k = std::min<size_t>(seen.size(), kWidestKept);
                std::partial_sort(seen.begin(), seen.begin() + qsizetype(k), seen.end(),
                                  [](const auto &a, const auto &b) { return a.first > b.first; });
                for (size_t j = 0; j < k; ++j)
                    out[size_t(i)] << seen[j].second;
            }
        };
        keep(widestCells, c.rows);
        keep(widestFooters, c.footers);
    }

    // The groups: runs of neighbouring columns under one group title.
    struct Span {
        int first, last;
        QString title;
    };
    std::vector<Span> spans;
    for (int i = 0; i < n; ++i) {
        const QString g = groupOf(c.columns[i].title);
        if (g.isEmpty())
            continue;
        if (!spans.empty() && spans.back().last == i - 1 && spans.back().title == g)
            spans.back().last = i;
        else
            spans.push_back({i, i, g});
    }

    std::vector<Attempt> attempts;
    const bool chosenLandscape = page.orientation() == QPageLayout::Landscape;
    if (!chosenLandscape)
        attempts.push_back({false, kPoints[0], false, false});
    for (qreal pt : kPoints)
        attempts.push_back({true, pt, false, false});
    attempts.push_back({true, kPoints[std::size(kPoints) - 1], true, false});
    attempts.push_back({true, kPoints[std::size(kPoints) - 1], true, true});
    for (qreal pt : kBelowFloor)
        attempts.push_back({true, pt, true, true});

    ReportPlan plan;
    for (size_t a = 0; a < attempts.size(); ++a) {
        const Attempt &at = attempts[a];
        const QFontMetricsF cells(reportFont(at.points), &metrics), bold(reportFont(at.points, true), &metrics);
        const int width = at.landscape ? landscapeWidth : portraitWidth;
        std::vector<qreal> need(static_cast<size_t>(n)), least(static_cast<size_t>(n));
        std::vector<QStringList> titles(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const ReportColumn &col = c.columns[i];
            qreal text = 0;
            for (const QString &t : widestCells[size_t(i)])
                text = std::max(text, cells.horizontalAdvance(t));
            for (const QString &t : widestFooters[size_t(i)])
                text = std::max(text, bold.horizontalAdvance(t));
            const QString leaf = leafOf(col.title);
            titles[size_t(i)] = {leaf};
            qreal title = bold.horizontalAdvance(leaf);
            // Titles wider than their texts go on two lines.
            if (at.wrap && title > text) {
                titles[size_t(i)] = twoLines(leaf, bold);
                title = linesWidth(titles[size_t(i)], bold);
            }
            need[size_t(i)] = std::ceil(std::max(text, title)) + pad;
            least[size_t(i)] = need[size_t(i)];
            if (at.cut && col.kind == ReportColumnKind::Name)
                least[size_t(i)] = std::ceil(std::max(title, std::min(text, cells.horizontalAdvance(QStringLiteral("国国国"))))) + pad;
        }
        std::vector<QStringList> groups(static_cast<size_t>(n));
        bool groupWrapped = false;
        for (const Span &s : spans) {
            QStringList lines{s.title};
            qreal w = bold.horizontalAdvance(s.title) + pad;
            qreal have = 0;
            for (int i = s.first; i <= s.last; ++i)
                have += least[size_t(i)];
            if (at.wrap && w > have) {
                lines = twoLines(s.title, bold);
                w = linesWidth(lines, bold) + pad;
            }
            groupWrapped = groupWrapped || lines.size() > 1;
            // A group title wider than its columns widens them alike.
            if (w > have) {
                const qreal extra = std::ceil((w - have) / (s.last - s.first + 1));
                for (int i = s.first; i <= s.last; ++i) {
                    least[size_t(i)] += extra;
                    need[size_t(i)] = std::max(need[size_t(i)], least[size_t(i)]);
                }
            }
            for (int i = s.first; i <= s.last; ++i)
                groups[size_t(i)] = lines;
        }
        qreal leastTotal = 0, needTotal = 0;
        for (int i = 0; i < n; ++i) {
            leastTotal += least[size_t(i)];
            needTotal += need[size_t(i)];
        }
        const bool last = a + 1 == attempts.size();
        if (leastTotal > width && !last)
            continue;

        // The widths: each its need, the names cut to share what is left
        // when the needs do not fit; the room left by the relative widths.
        std::vector<qreal> w = need;
        bool cut = false;
        if (needTotal > width) {
            qreal fixed = 0, names = 0;
            for (int i = 0; i < n; ++i) {
                if (least[size_t(i)] < need[size_t(i)])
                    names += need[size_t(i)] - least[size_t(i)];
                fixed += least[size_t(i)];
            }
            const qreal share = names > 0 ? std::max<qreal>(0, width - fixed) / names : 0;
            for (int i = 0; i < n; ++i)
                w[size_t(i)] = least[size_t(i)] + (need[size_t(i)] - least[size_t(i)]) * std::min<qreal>(1, share);
            cut = true;
            if (leastTotal > width) // past every size: all columns narrowed alike
                for (qreal &x : w)
                    x = x * width / leastTotal;
        }
        qreal used = 0;
        for (qreal x : w)
            used += x;
        if (used < width && n > 0) {
            qint64 weights = 0;
            for (const auto &col : c.columns)
                weights += std::max(1, col.width);
            const qreal room = width - used;
            for (int i = 0; i < n; ++i)
                w[size_t(i)] += room * std::max(1, c.columns[i].width) / qreal(std::max<qint64>(1, weights));
        }
        plan.landscape = at.landscape;
        plan.points = at.points;
        plan.namesCut = cut;
        plan.titleLines = titles;
        plan.groupLines = groups;
        plan.titlesWrapped = groupWrapped;
        plan.titleBandLines = 1;
        for (const QStringList &t : titles)
            if (t.size() > 1) {
                plan.titleBandLines = 2;
                plan.titlesWrapped = true;
            }
        plan.groupBandLines = spans.empty() ? 0 : (groupWrapped ? 2 : 1);
        plan.edges = {0};
        qreal x = 0;
        for (int i = 0; i < n; ++i) {
            x += w[size_t(i)];
            plan.edges.push_back(i + 1 == n ? std::min(int(std::floor(x)), width) : int(std::floor(x)));
        }
        break;
    }
    return plan;
}

int drawReport(QPainter &p, const ReportContent &c, const ReportPlan &plan, const QSize &pageSize,
               const std::function<void()> &newPage)
{
    const int dpi = p.device()->logicalDpiX();
    const int inset = cellInset(dpi);
    const QRect page(QPoint(0, 0), pageSize);
    const QFont titleFont = reportFont(16, true), condFont = reportFont(9), headFont = reportFont(10),
                cellFont = reportFont(plan.points), cellBold = reportFont(plan.points, true);
    const QFontMetricsF titleM(titleFont, p.device()), condM(condFont, p.device()), headM(headFont, p.device()),
        cellM(cellFont, p.device()), boldM(cellBold, p.device());
    const int titleH = int(std::ceil(titleM.height() * 2));
    const int condH = int(std::ceil(condM.height() * 1.5));
    const int headH = int(std::ceil(headM.height() * 1.5));
    const int rowH = rowHeight(cellM);
    const int footH = int(std::ceil(condM.height() * 2));
    const int lineH = int(std::ceil(boldM.height()));
    const int groupH = plan.groupBandLines * lineH + (plan.groupBandLines > 0 ? 2 * inset : 0);
    const int leafH = plan.titleBandLines * lineH + 2 * inset;
    const int headerH = groupH + leafH;
    const int n = int(c.columns.size());
    const std::vector<int> &xs = plan.edges;

    // Rows on each page, given what the first page carries above the table.
    std::vector<int> pages;
    {
        const int rows = int(c.rows.size() + c.footers.size());
        int top = titleH + (c.condition.isEmpty() ? 0 : condH) + int(c.headLines.size()) * headH;
        int left = rows;
        do {
            const int avail = page.bottom() - footH - top - headerH;
            const int fit = std::max(1, avail / rowH);
            pages.push_back(std::min(fit, left));
            left -= pages.back();
            top = 0;
        } while (left > 0);
    }

    auto drawLines = [&](const QRect &r, const QStringList &lines) {
        const int h = int(lines.size()) * lineH;
        int y = r.top() + (r.height() - h) / 2;
        for (const QString &l : lines) {
            p.drawText(QRect(r.left() + inset, y, r.width() - 2 * inset, lineH), Qt::AlignCenter, l);
            y += lineH;
        }
    };

    const QString printed = tovix::now().toString("yyyy-MM-dd hh:mm");
    size_t next = 0;
    for (size_t pg = 0; pg < pages.size(); ++pg) {
        if (pg > 0)
            newPage();
        int y = 0;
        if (pg == 0) {
            p.setFont(titleFont);
            p.drawText(QRect(0, y, page.width(), titleH), Qt::AlignCenter, c.title);
            y += titleH;
            if (!c.condition.isEmpty()) {
                p.setFont(condFont);
                p.drawText(QRect(0, y, page.width(), condH), Qt::AlignLeft | Qt::AlignVCenter, c.condition.trimmed());
                y += condH;
            }
            p.setFont(headFont);
            for (const QString &line : c.headLines) {
                p.drawText(QRect(0, y, page.width(), headH), Qt::AlignLeft | Qt::AlignVCenter, line);
                y += headH;
            }
        }
        // Column titles: a group's title over its columns, then each column's.
        p.setFont(cellBold);
        p.fillRect(QRect(0, y, xs.back(), headerH), QColor(0xEC, 0xEC, 0xEC));
        for (int i = 0; i < n; ++i) {
            const QStringList &group = plan.groupLines[size_t(i)];
            const bool grouped = !group.isEmpty() && !group.first().isEmpty();
            if (grouped && (i == 0 || groupOf(c.columns[i - 1].title) != groupOf(c.columns[i].title))) {
                int last = i;
                while (last + 1 < n && groupOf(c.columns[last + 1].title) == groupOf(c.columns[i].title))
                    ++last;
                const QRect g(xs[size_t(i)], y, xs[size_t(last) + 1] - xs[size_t(i)], groupH);
                p.drawRect(g);
                drawLines(g, group);
            }
            const QRect r = grouped ? QRect(xs[size_t(i)], y + groupH, xs[size_t(i) + 1] - xs[size_t(i)], leafH)
                                    : QRect(xs[size_t(i)], y, xs[size_t(i) + 1] - xs[size_t(i)], headerH);
            p.drawRect(r);
            drawLines(r, plan.titleLines[size_t(i)]);
        }
        y += headerH;
        p.setFont(cellFont);
        for (int k = 0; k < pages[pg]; ++k, ++next) {
            const bool footer = next >= c.rows.size();
            const QStringList &cells = footer ? c.footers[next - c.rows.size()] : c.rows[next];
            p.setFont(footer ? cellBold : cellFont);
            const QFontMetricsF &m = footer ? boldM : cellM;
            for (int i = 0; i < n; ++i) {
                const QRect r(xs[size_t(i)], y, xs[size_t(i) + 1] - xs[size_t(i)], rowH);
                p.drawRect(r);
                const ReportColumn &col = c.columns[i];
                const Qt::Alignment a = (col.numeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                QString text = i < cells.size() ? cells[i] : QString();
                const QRect inner = r.adjusted(inset, 0, -inset, 0);
                // Only a name is cut.
                if (col.kind == ReportColumnKind::Name)
                    text = m.elidedText(text, Qt::ElideRight, inner.width());
                p.drawText(inner, a, text);
            }
            y += rowH;
        }
        p.setFont(condFont);
        const QRect foot(0, page.bottom() - footH, page.width(), footH);
        p.drawText(foot, Qt::AlignCenter,
                   QStringLiteral("第 %1 页 共 %2 页").arg(QString::number(pg + 1), QString::number(pages.size())));
        p.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("打印时间: ") + printed);
    }
    return int(pages.size());
}

int renderReport(QPagedPaintDevice &device, const ReportContent &c)
{
    const ReportPlan plan = planReport(c, device.pageLayout(), device);
    if (plan.landscape && device.pageLayout().orientation() != QPageLayout::Landscape)
        device.setPageOrientation(QPageLayout::Landscape);
    QPainter p(&device);
    if (!p.isActive())
        return 0;
    const QRect rect = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const int pages = drawReport(p, c, plan, rect.size(), [&] { device.newPage(); });
    p.end();
    return pages;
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

ReportColumnKind kindOf(const tovix::data::Field &f)
{
    if (f.isNumeric())
        return ReportColumnKind::Number;
    if (f.dataType() == tovix::data::FieldType::DateTime)
        return ReportColumnKind::Date;
    return ReportColumnKind::Name; // a text: its cells tell codes from names
}

// Text columns holding codes, as their cells show.
void settleTextKinds(ReportContent &c)
{
    for (int i = 0; i < c.columns.size(); ++i)
        if (c.columns[i].kind == ReportColumnKind::Name)
            c.columns[i].kind = textColumnKind(c.rows, i);
}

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
                        kindOf(*f)});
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

// The grid's visible columns bound to a field, every row of its data set as
// the grid shows it (a check box column prints the field's words), and the
// footer rows that show a text.
void gridTable(const tovix::widgets::TDBGridEh &grid, ReportContent &content)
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
        content.columns.push_back({c->FieldName, c->displayTitle(), c->Width, kindOf(*f)});
    }
    if (!ds->active())
        return;
    for (int r = 0; r < ds->recordCount(); ++r) {
        QStringList cells;
        for (const Shown &s : shown)
            cells << (s.checkBoxes ? ds->displayTextAt(r, s.field) : grid.cellText(r, s.column));
        content.rows.push_back(cells);
    }
    for (int f = 0; f < grid.FooterRowCount(); ++f) {
        QStringList cells;
        bool any = false;
        for (const Shown &s : shown) {
            cells << grid.footerText(s.column, f);
            any = any || !cells.back().isEmpty();
        }
        if (any)
            content.footers.push_back(cells);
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
    } else if (grid_ && grid_->dataSet() == data && grid_->columnCount() > 0) {
        gridTable(*grid_, content_);
    } else {
        content_.columns = columnsOf(data);
        content_.rows = rowsOf(data, content_.columns);
    }
    settleTextKinds(content_);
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
    const ReportContent c = current();
    // The pages the print makes: landscape when the columns need it.
    if (planReport(c, printer.pageLayout(), printer).landscape)
        printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog dlg(&printer, this);
    dlg.setWindowTitle(QStringLiteral("打印预览"));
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
