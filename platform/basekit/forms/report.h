#pragma once
// TFrm_Sys_Report: print, preview and PDF export of a list, a report or one
// document, as a table with the caption, the condition text, page numbers and
// Chinese fonts. Layout options are kept per report key (the module id, with
// the suffix the callers append to UserParam1).
#include "platform/basekit/forms/dialog_form.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class QPrinter;
class QPainter;
class QPagedPaintDevice;
class QComboBox;
class QFontMetrics;
class QLineEdit;

namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::basekit {

struct ReportColumn {
    QString field;
    QString title;
    int width = 80; // relative width
    bool numeric = false;
};

// What goes on paper.
struct ReportContent {
    QString title;
    QString condition;           // line under the title
    QStringList headLines;       // "label: value" lines of a document head
    QList<ReportColumn> columns; // table columns
    std::vector<QStringList> rows;
    QStringList totals;          // one text per column, empty for none
};

// The table's column edges across width from left (one more than columns):
// where the page has room, every column is as wide as its widest text (the
// title measured with titles, the cells with cells, plus the cell padding) and
// the room left is shared out by the columns' relative widths; on a page too
// narrow the widest columns give way first, so short codes and numbers stay
// whole.
std::vector<int> reportColumnEdges(const ReportContent &content, const QFontMetrics &titles,
                                   const QFontMetrics &cells, int left, int width);

// Draws the content on a paged device (printer or PDF writer), page by page;
// returns the number of pages.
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
