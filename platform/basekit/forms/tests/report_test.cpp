// Report dialog: PDF output of a list and of one document.
#include "tests/support/form_testing/form_test.h"

#include "platform/basekit/forms/report.h"
#include "platform/os/printer.h"
#include "platform/data/client_dataset.h"
#include "tests/support/fake_file_chooser.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace tovix::basekit;
using tovix::testing::DbFormTest;
using tovix::testing::FormTest;
using tovix::data::ClientDataSet;
using tovix::data::FieldType;

namespace {

// The document title of a PDF: its literal string decoded (UTF-16 with BOM).
QString pdfTitle(const QByteArray &pdf)
{
    int i = pdf.indexOf("/Title (");
    if (i < 0)
        return {};
    i += 8;
    QByteArray raw;
    while (i < pdf.size() && pdf[i] != ')') {
        char c = pdf[i++];
        if (c == '\\' && i < pdf.size()) {
            char e = pdf[i++];
            if (e >= '0' && e <= '7') {
                int v = e - '0';
                for (int k = 0; k < 2 && i < pdf.size() && pdf[i] >= '0' && pdf[i] <= '7'; ++k)
                    v = v * 8 + (pdf[i++] - '0');
                c = char(v);
            } else {
                c = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
            }
        }
        raw += c;
    }
    if (raw.startsWith("\xFE\xFF")) {
        QString s;
        for (int k = 2; k + 1 < raw.size(); k += 2)
            s += QChar(ushort((uchar(raw[k]) << 8) | uchar(raw[k + 1])));
        return s;
    }
    return QString::fromLatin1(raw);
}

QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int pageCount(const QByteArray &pdf) { return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ")) ; }

class Report : public DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        TFrm_Sys_Report::setPrintTarget({});
        DbFormTest::TearDown();
    }
    QTemporaryDir dir;
};

void fillOrders(ClientDataSet &ds, int rows)
{
    ds.addField("NOID", FieldType::String, 12)->setDisplayLabel("单号");
    ds.addField("KG_NAME", FieldType::String, 40)->setDisplayLabel("客户简称");
    ds.addField("MONEY", FieldType::Float)->setDisplayLabel("金额");
    ds.createDataSet();
    for (int i = 0; i < rows; ++i) {
        ds.append();
        ds.fieldByName("NOID")->setAsString(QString("SO%1").arg(i, 4, 10, QChar('0')));
        ds.fieldByName("KG_NAME")->setAsString("华联超市");
        ds.fieldByName("MONEY")->setAsFloat(i * 1.5);
        ds.post();
    }
}

TEST_F(Report, ListsPrintToPdfWithCaptionAndPages)
{
    struct Case {
        int rows;
        bool manyPages;
    };
    for (const Case c : {Case{3, false}, Case{400, true}}) {
        SCOPED_TRACE(c.rows);
        ClientDataSet ds;
        fillOrders(ds, c.rows);
        const QString file = dir.filePath(QString("list%1.pdf").arg(c.rows));
        TFrm_Sys_Report::setPrintTarget(file);
        TFrm_Sys_Report rep;
        rep.SetUserParam("201", "Q", "", "", "", "1");
        rep.InitReport(&ds, nullptr, "1", "销售订单", " ●开单日期:02-01 至 02-29 (29天)", "printnotshow");
        const QByteArray pdf = readAll(file);
        ASSERT_FALSE(pdf.isEmpty());
        EXPECT_TRUE(pdf.startsWith("%PDF"));
        EXPECT_EQ(pdfTitle(pdf), "销售订单");
        EXPECT_EQ(rep.content().rows.size(), size_t(c.rows));
        EXPECT_EQ(rep.content().columns.size(), 3);
        EXPECT_EQ(rep.content().columns[2].title, "金额");
        EXPECT_EQ(pageCount(pdf) > 1, c.manyPages) << pageCount(pdf);
    }
}

TEST_F(Report, DocumentPrintsHeadAndItsLines)
{
    db->run("INSERT INTO D8101A (NOID, WL_ID, SL) VALUES ('SO0001','A1',2), ('SO0001','A2',3), ('SO0002','B1',9);");
    ClientDataSet head;
    fillOrders(head, 3);
    head.setRecNo(2);
    const QString file = dir.filePath("doc.pdf");
    TFrm_Sys_Report::setPrintTarget(file);
    TFrm_Sys_Report rep;
    rep.SetUserParam("201", "B", "", "", "", "1");
    QStringList body(17);
    body[1] = "select WL_ID, SL from D8101A where NOID=%S";
    body[3] = "NOID";
    rep.SetBodyParam(body);
    rep.InitReport(&head, nullptr, "1", "销售订单", "", "printnotshow");
    ASSERT_EQ(rep.content().rows.size(), 2u);
    EXPECT_EQ(rep.content().rows[0][0], "A1");
    EXPECT_TRUE(rep.content().headLines.contains("单号: SO0001"));
    EXPECT_EQ(calls->queries.back(), "select WL_ID, SL from D8101A where NOID='SO0001'");
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(Report, DialogExportsPdfAndKeepsOrientationPerKey)
{
    ClientDataSet ds;
    fillOrders(ds, 2);
    const QString file = dir.filePath("export.pdf");
    tovix::testing::ScopedFakeFileChooser chooser;
    chooser->answers << file;
    {
        TFrm_Sys_Report rep;
        rep.SetUserParam("2721", "Q", "", "", "", "1");
        ScopedModalDriver driver([&](TFrm_Base &f) {
            rep.Orientation->setCurrentIndex(1);
            rep.TitleEdit->setText("销售明细表");
            rep.btn_pdf->click();
            f.Close();
        });
        rep.InitReport(&ds, nullptr, "1", "明细", "", "");
    }
    EXPECT_EQ(pdfTitle(readAll(file)), "销售明细表");
    EXPECT_EQ(sink->lastText(), "已导出到 " + file);
    TFrm_Sys_Report again;
    again.SetUserParam("2721", "Q", "", "", "", "1");
    ScopedModalDriver driver([&](TFrm_Base &f) { f.Close(); });
    again.InitReport(&ds, nullptr, "1", "明细", "", "");
    EXPECT_EQ(again.Orientation->currentIndex(), 1);
    TFrm_Sys_Report other;
    other.SetUserParam("2720", "Q", "", "", "", "1");
    other.InitReport(&ds, nullptr, "1", "明细", "", "");
    EXPECT_EQ(other.Orientation->currentIndex(), 0);
}

// "打印" with a printer that fails or none at all says so and keeps the
// dialog open; a printer that takes the pages closes it.
TEST_F(Report, PrintThatFailsIsShownAndTheDialogStays)
{
    ClientDataSet ds;
    fillOrders(ds, 2);
    auto printer = std::make_shared<tovix::os::PdfPrinter>();
    printer->folder = dir.path();
    const auto old = tovix::os::setPrinter(printer);
    struct Case {
        const char *failure;
        bool closed;
    } const cases[] = {
        {"没有可用的打印机!", false},
        {"打印失败!打印机 POS58 没有接受打印任务,请检查打印机和打印服务是否开启。", false},
        {"", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failure);
        printer->failure = QString::fromUtf8(c.failure);
        sink->clear();
        TFrm_Sys_Report rep;
        rep.SetUserParam("201", "Q", "", "", "", "1");
        bool stayed = false;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            rep.btn_print->click();
            stayed = f.ModalResult() == tovix::basekit::mrNone;
            if (stayed)
                f.Close();
        });
        rep.InitReport(&ds, nullptr, "1", "销售订单", "", "");
        EXPECT_EQ(stayed, !c.closed);
        if (c.closed) {
            EXPECT_TRUE(sink->messages().empty());
        } else {
            ASSERT_EQ(sink->messages().size(), 1u);
            EXPECT_EQ(sink->lastText(), QString::fromUtf8(c.failure));
        }
    }
    EXPECT_EQ(printer->printed.size(), 1);
    tovix::os::setPrinter(old);
}

// Columns take the width their texts need where the page has room (the
// item numbers and barcodes of a price-tag list were cut short when the grid's
// widths were scaled to the page); a page too narrow narrows the widest.
TEST(ReportColumns, TextsKeepTheirWidthWhereThePageHasRoom)
{
    ReportContent c;
    c.columns = {{"WL_ID", QStringLiteral("商品编号"), 10, false},
                 {"WL_NAME", QStringLiteral("商品名称"), 300, false},
                 {"SJ", QStringLiteral("售价"), 10, true}};
    c.rows = {{"0101000001", QStringLiteral("好日子香辣牛肉干五连包家庭装"), "15.5"},
              {"6930000000073", QStringLiteral("山泉沙琪玛"), "1234.56"}};
    QFont font;
    font.setPointSize(9);
    const QFontMetrics m(font);
    auto need = [&](int col) {
        int w = m.horizontalAdvance(c.columns[col].title);
        for (const auto &row : c.rows)
            w = std::max(w, m.horizontalAdvance(row[col]));
        return w + 6;
    };
    const struct {
        const char *what;
        int width;
        bool nameWhole;
    } pages[] = {
        {"room for all", need(0) + need(1) + need(2) + 400, true},
        {"too narrow", need(0) * 2 + need(2) + 10, false},
    };
    for (const auto &page : pages) {
        SCOPED_TRACE(page.what);
        const std::vector<int> xs = reportColumnEdges(c, m, m, 20, page.width);
        ASSERT_EQ(xs.size(), 4u);
        EXPECT_EQ(xs.front(), 20);
        EXPECT_EQ(xs.back(), 20 + page.width);
        EXPECT_GE(xs[1] - xs[0], need(0));
        EXPECT_GE(xs[3] - xs[2], need(2));
        EXPECT_EQ(xs[2] - xs[1] >= need(1), page.nameWhole);
    }
}

} // namespace
