#pragma once
// TFrm_Sys_Report: print, preview and PDF export of a list, a report or one
// document, as a table with the caption, the condition text, page numbers and
// Chinese fonts. Layout options are kept per report key (the module id, with
// the suffix the callers append to UserParam1).
#include "platform/basekit/forms/dialog_form.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QPrinter;
class QPainter;
class QPagedPaintDevice;
class QComboBox;
class QFontMetrics;
class QPageLayout;
class QPaintDevice;
class QSize;
class QLineEdit;

namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::basekit {

// What a column holds, for the layout on paper: numbers, dates and codes
// always print whole; only names may be cut, and only when nothing else fits.
enum class ReportColumnKind { Name, Code, Number, Date };

struct ReportColumn {
    QString field;
    QString title;  // "期初结存|数量": the group's title over its columns, then the column's
    int width = 80; // relative width
    ReportColumnKind kind = ReportColumnKind::Name;
    bool numeric() const { return kind == ReportColumnKind::Number; }
};

// What goes on paper.
struct ReportContent {
    QString title;
    QString condition;           // line under the title
    QStringList headLines;       // "label: value" lines of a document head
    QList<ReportColumn> columns; // table columns
    std::vector<QStringList> rows;
    std::vector<QStringList> footers; // the grid's footer rows (sums, counts), after the last row
};

// A text column holds codes when every text in it is one word of printable
// ASCII (item numbers, document numbers, barcodes); otherwise names.
ReportColumnKind textColumnKind(const std::vector<QStringList> &rows, int column);

// How the content goes on the page: the first of these that keeps every
// number, date, code and title whole: the orientation chosen; landscape; a
// smaller font down to 7 pt; the titles on two lines; the names cut. Should
// even that not fit, the font goes on shrinking.
struct ReportPlan {
    bool landscape = false;
    qreal points = 9;                    // the table's font
    bool titlesWrapped = false;          // some titles on two lines
    bool namesCut = false;               // some names narrower than their texts
    std::vector<int> edges;              // column edges across the paint rect, from 0
    std::vector<QStringList> titleLines; // each column's own title, one or two lines
    std::vector<QStringList> groupLines; // the group title over each column ("" none)
    int groupBandLines = 0;              // lines of the group titles' band (0: no groups)
    int titleBandLines = 1;              // lines of the columns' own titles
};

// The plan for a page layout (the orientation in it is the one chosen) on a
// device of this resolution; metrics measures the texts at that resolution.
ReportPlan planReport(const ReportContent &content, const QPageLayout &page, const QPaintDevice &metrics);

// Draws the content as planned on pages of the painter's device (each page
// the paint rect of size pageSize), calling newPage between pages; returns
// the number of pages.
int drawReport(QPainter &painter, const ReportContent &content, const ReportPlan &plan, const QSize &pageSize,
               const std::function<void()> &newPage);

// Plans the content on a paged device (printer or PDF writer), turns the
// device to landscape when the plan needs it and draws page by page; returns
// the number of pages.
int renderReport(QPagedPaintDevice &device, const ReportContent &content);
// Writes the content to a PDF file; false when the file cannot be written.
bool writeReportPdf(const QString &file, const ReportContent &content, bool landscape = false);

class TFrm_Sys_Report : public TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TFrm_Sys_Report(QWidget *owner = nullptr);

    // Prepares a report. UserParam2 "B": one document, the head from the
    // current row of data and the lines from body slot 2 with %S the quoted key
    // (slot 4); otherwise the rows of data. mode "printnotshow" prints at once
    // without preview; any other mode shows the dialog (print, preview, PDF).
    void InitReport(tovix::data::ClientDataSet *data, tovix::data::ClientDataSet *lines,
                    const QString &kind, const QString &title, const QString &condition,
                    const QString &mode, const QString &p7 = {}, const QString &p8 = {});
    // The grid a list shows its rows in: the report prints the grid's visible
    // columns, each cell as the grid shows it (formats, zeros shown empty, the
    // form's own cell texts). None: the data set's visible fields.
    void setGrid(const tovix::widgets::TDBGridEh *grid) { grid_ = grid; }

    // The content of the last InitReport.
    const ReportContent &content() const { return content_; }
    // The key layouts are kept under.
    QString reportKey() const { return UserParam1; }

    // "打印": false, with the printer's answer shown, when it did not take the pages.
    bool print();
    void preview();
    bool exportPdf(const QString &file);

    // Tests and headless runs: prints go to this PDF file instead of a printer
    // (the printer of platform/os replaced; empty: the system's again).
    static void setPrintTarget(const QString &pdfFile);

    QLineEdit *TitleEdit = nullptr;
    QComboBox *Orientation = nullptr;
    QPushButton *btn_print = nullptr;
    QPushButton *btn_preview = nullptr;
    QPushButton *btn_pdf = nullptr;

private:
    void build(tovix::data::ClientDataSet *data, tovix::data::ClientDataSet *lines,
               const QString &title, const QString &condition);
    bool landscape() const;
    void setupPrinter(QPrinter &printer) const;
    ReportContent current() const;
    const tovix::widgets::TDBGridEh *grid_ = nullptr; // the owning list's
    ReportContent content_;
};

} // namespace tovix::basekit
