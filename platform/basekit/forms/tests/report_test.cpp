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
#include <QDir>
#include <QHash>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <climits>
#include <memory>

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

// ---------------------------------------------------------------- layout on paper

// A paint device that keeps the texts drawn on it: where each starts and how
// wide it is, as the painter laid it out for the page.
class TextRecorder : public QPaintDevice {
public:
    struct Drawn {
        QString text;
        qreal x, y, width;
        int page;
    };
    std::vector<Drawn> drawn;
    int page = 0;

    QPaintEngine *paintEngine() const override { return engine_.get(); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 4000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 4000 * 254 / 3000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 300;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder &owner) : QPaintEngine(AllFeatures), owner_(owner) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawRects(const QRectF *, int) override {}
        void drawRects(const QRect *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawPath(const QPainterPath &) override {}
        // A text in two scripts ("POS销售") comes in one item per font: items
        // that follow on from each other are one text.
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            auto &drawn = owner_.drawn;
            if (!drawn.empty() && drawn.back().page == owner_.page && qAbs(drawn.back().y - p.y()) < 0.5 &&
                qAbs(drawn.back().x + drawn.back().width - p.x()) < 0.5) {
                drawn.back().text += item.text();
                drawn.back().width += item.width();
                return;
            }
            drawn.push_back({item.text(), p.x(), p.y(), item.width(), owner_.page});
        }
        Type type() const override { return User; }

    private:
        TextRecorder &owner_;
    };
    std::unique_ptr<Engine> engine_ = std::make_unique<Engine>(*this);
};

QString money(int i) { return QString::number(10293 + i * 977.31, 'f', 2); }

// The stock summary of 253: item columns, then 数量/均价/本金 under four
// group titles, and the footer's totals.
ReportContent stockSummary(int rows)
{
    ReportContent c;
    c.title = QStringLiteral("进出存汇总表");
    c.condition = QStringLiteral(" ●帐目日期:12-01 至 12-15 (15天)");
    c.columns = {{"wl_id", QStringLiteral("商品编号"), 100, ReportColumnKind::Code},
                 {"wl_name", QStringLiteral("商品名称"), 160, ReportColumnKind::Name},
                 {"wl_gg", QStringLiteral("规格"), 80, ReportColumnKind::Name},
                 {"dw_name", QStringLiteral("单位"), 50, ReportColumnKind::Name}};
    for (const char *group : {"期初结存", "本期收入", "本期发出", "期末结存"})
        for (const char *leaf : {"|数量", "| 均价", "|本金"})
            c.columns.push_back({leaf, QString::fromUtf8(group) + QString::fromUtf8(leaf), 70,
                                 ReportColumnKind::Number});
    for (int r = 0; r < rows; ++r) {
        QStringList row{QString("0101%1").arg(r, 6, 10, QChar('0')), QStringLiteral("好日子香辣牛肉干五连包家庭装特惠"),
                        QStringLiteral("250克*20袋"), QStringLiteral("箱")};
        for (int g = 0; g < 4; ++g)
            row << QString::number(10293 + r) << "12.3456" << money(r);
        c.rows.push_back(row);
    }
    QStringList totals{QStringLiteral("合计"), "", "", ""};
    for (int g = 0; g < 4; ++g)
        totals << "1029300" << "" << "123456789.01";
    c.footers.push_back(totals);
    return c;
}

// The classes report of 252: 25 columns, the quantities under two groups.
ReportContent stockClasses(int rows, const QString &name = QStringLiteral("山泉沙琪玛蛋黄味"))
{
    ReportContent c;
    c.title = QStringLiteral("进出存分类表");
    c.columns = {{"wl_id", QStringLiteral("商品编号"), 100, ReportColumnKind::Code},
                 {"wl_name", QStringLiteral("商品名称"), 160, ReportColumnKind::Name},
                 {"wl_gg", QStringLiteral("规格"), 80, ReportColumnKind::Name},
                 {"dw_name", QStringLiteral("单位"), 50, ReportColumnKind::Name},
                 {"BeginKc", QStringLiteral("期初结存"), 70, ReportColumnKind::Number}};
    for (const char *t : {"退料", "完工入库", "销售退", "盘盈", "调拔进", "采购入", "组装增加", "拆分增加", "进项合计"})
        c.columns.push_back({"in", QStringLiteral("本期进仓项目|") + QString::fromUtf8(t), 70, ReportColumnKind::Number});
    for (const char *t : {"领料", "销售出", "POS销售", "报废", "盘亏", "调拔出", "采购退", "组装减少", "拆分减少", "出仓合计"})
        c.columns.push_back({"ou", QStringLiteral("本期发出项目|") + QString::fromUtf8(t), 70, ReportColumnKind::Number});
    c.columns.push_back({"END_KC", QStringLiteral("期末结存"), 70, ReportColumnKind::Number});
    for (int r = 0; r < rows; ++r) {
        QStringList row{QString("0101%1").arg(r, 6, 10, QChar('0')), name, "500g", "袋"};
        for (int i = 4; i < c.columns.size(); ++i)
            row << QString::number(10293 + r * 7 + i);
        c.rows.push_back(row);
    }
    return c;
}

// A document list of 233: numbers, dates, names and an amount.
ReportContent transferList(int rows, const QString &note = QStringLiteral("月底补货"))
{
    ReportContent c;
    c.title = QStringLiteral("调拨单");
    c.columns = {{"NOID", QStringLiteral("单号"), 80, ReportColumnKind::Code},
                 {"BDATE", QStringLiteral("开单日期"), 70, ReportColumnKind::Date},
                 {"CK_NAME", QStringLiteral("调出仓库"), 90, ReportColumnKind::Name},
                 {"CK_NAME2", QStringLiteral("调入仓库"), 90, ReportColumnKind::Name},
                 {"MONEY", QStringLiteral("金额"), 60, ReportColumnKind::Number},
                 {"NOTE", QStringLiteral("备注"), 200, ReportColumnKind::Name}};
    for (int r = 0; r < rows; ++r)
        c.rows.push_back({QString("DB%1").arg(r + 1, 10, 10, QChar('0')), "2026-12-15", QStringLiteral("总店仓库"),
                          QStringLiteral("第三分店仓库"), money(r), note});
    c.footers.push_back({"", "", "", "", "9876543.21", ""});
    return c;
}

QPageLayout a4(QPageLayout::Orientation o)
{
    return QPageLayout(QPageSize(QPageSize::A4), o, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

// Printed on A4, a number, a date or a code is never cut: each cell's whole
// text is drawn inside its column, and so is each title (on two lines at
// most) and each group title over its columns; the totals follow the rows.
// Landscape comes when the columns need it; names are cut last.
TEST(ReportLayout, NumbersDatesCodesAndTitlesPrintWhole)
{
    const struct Case {
        const char *name;
        ReportContent content;
        QPageLayout::Orientation chosen;
        bool landscape, namesCut;
    } cases[] = {
        {"253 summary", stockSummary(300), QPageLayout::Portrait, true, false},
        {"253 summary, landscape chosen", stockSummary(40), QPageLayout::Landscape, true, false},
        {"252 classes", stockClasses(200), QPageLayout::Portrait, true, false},
        {"252 classes, long names", stockClasses(50, QStringLiteral("山泉沙琪玛蛋黄味家庭分享装特惠十二连包（新老包装随机发货，以实物为准）")),
         QPageLayout::Portrait, true, true},
        {"233 list", transferList(200), QPageLayout::Portrait, false, false},
        {"233 list, long remarks", transferList(50, QStringLiteral("月底补货，按分店要货单调拨，到货后请分店当日验收并回传签收单")),
         QPageLayout::Portrait, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextRecorder device;
        const ReportPlan plan = planReport(c.content, a4(c.chosen), device);
        EXPECT_EQ(plan.landscape, c.landscape);
        EXPECT_GE(plan.points, 7);
        EXPECT_EQ(plan.namesCut, c.namesCut);
        const QSize page = a4(plan.landscape ? QPageLayout::Landscape : QPageLayout::Portrait).paintRectPixels(300).size();
        ASSERT_EQ(plan.edges.size(), size_t(c.content.columns.size()) + 1);
        EXPECT_LE(plan.edges.back(), page.width());
        int pages = 0;
        {
            QPainter p(&device);
            pages = drawReport(p, c.content, plan, page, [&] { ++device.page; });
        }
        EXPECT_EQ(pages, device.page + 1);
        EXPECT_GT(pages, 1);

        // Where each text was drawn.
        QHash<QString, std::vector<std::pair<qreal, qreal>>> at;
        for (const auto &d : device.drawn)
            at[d.text].push_back({d.x, d.x + d.width});
        auto drawnWithin = [&](const QString &text, int from, int to) {
            for (const auto &[left, right] : at.value(text))
                if (left >= plan.edges[size_t(from)] - 0.5 && right <= plan.edges[size_t(to)] + 0.5)
                    return true;
            return false;
        };
        std::vector<QStringList> all = c.content.rows;
        all.insert(all.end(), c.content.footers.begin(), c.content.footers.end());
        int whole = 0;
        for (const QStringList &row : all)
            for (int i = 0; i < c.content.columns.size(); ++i) {
                if (c.content.columns[i].kind == ReportColumnKind::Name || row[i].isEmpty())
                    continue;
                ++whole;
                EXPECT_TRUE(drawnWithin(row[i], i, i + 1)) << c.content.columns[i].title.toStdString() << ": "
                                                           << row[i].toStdString();
            }
        EXPECT_GT(whole, 0);
        for (int i = 0; i < c.content.columns.size(); ++i) {
            const QString title = c.content.columns[i].title;
            const QString leaf = title.section(u'|', -1).trimmed();
            const QStringList &lines = plan.titleLines[size_t(i)];
            EXPECT_LE(lines.size(), 2);
            EXPECT_EQ(lines.join(QString()), QString(leaf).remove(u' ')) << leaf.toStdString();
            for (const QString &l : lines)
                EXPECT_TRUE(drawnWithin(l, i, i + 1)) << l.toStdString();
            // A group's title over its columns, once.
            const QString group = title.section(u'|', 0, 0);
            auto sameGroup = [&](int k) { return c.content.columns[k].title.section(u'|', 0, 0) == group; };
            if (!title.contains(u'|') || (i > 0 && sameGroup(i - 1)))
                continue;
            int last = i;
            while (last + 1 < c.content.columns.size() && sameGroup(last + 1))
                ++last;
            EXPECT_EQ(plan.groupLines[size_t(i)].join(QString()), group);
            for (const QString &l : plan.groupLines[size_t(i)])
                EXPECT_TRUE(drawnWithin(l, i, last + 1)) << l.toStdString();
        }
    }
}

// The print's pages and the PDF's are one: the summary of 253 written to a
// PDF from a portrait choice comes out on landscape pages.
TEST(ReportLayout, APdfTurnsLandscapeWhenTheColumnsNeedIt)
{
    QTemporaryDir dir;
    const struct {
        ReportContent content;
        bool landscape;
    } cases[] = {{stockSummary(30), true}, {transferList(30), false}};
    for (const auto &c : cases) {
        const QString file = dir.filePath(c.content.title + ".pdf");
        ASSERT_TRUE(writeReportPdf(file, c.content, false));
        const QByteArray pdf = readAll(file);
        const QRegularExpression box(R"(/MediaBox \[0 0 ([\d.]+) ([\d.]+)\])");
        const auto m = box.match(QString::fromLatin1(pdf));
        ASSERT_TRUE(m.hasMatch());
        EXPECT_EQ(m.captured(1).toDouble() > m.captured(2).toDouble(), c.landscape) << c.content.title.toStdString();
    }
}

// The first pages of the stock reports as PDF, for a look by eye
// (TOVIX_REPORT_PAGES=folder).
TEST(ReportLayout, PagesToLookAt)
{
    const QByteArray folder = qgetenv("TOVIX_REPORT_PAGES");
    if (folder.isEmpty())
        GTEST_SKIP();
    const QDir dir(QString::fromLocal8Bit(folder));
    EXPECT_TRUE(writeReportPdf(dir.filePath("253.pdf"), stockSummary(60)));
    EXPECT_TRUE(writeReportPdf(dir.filePath("252.pdf"), stockClasses(60)));
    EXPECT_TRUE(writeReportPdf(dir.filePath("233.pdf"), transferList(60)));
    EXPECT_TRUE(writeReportPdf(dir.filePath("252-names.pdf"),
                               stockClasses(60, QStringLiteral("山泉沙琪玛蛋黄味家庭分享装特惠十二连包（新老包装随机发货，以实物为准）"))));
}

// A text column is a code column when all its texts are single words of
// printable ASCII.
TEST(ReportLayout, CodesAreToldFromNames)
{
    const std::vector<QStringList> rows = {{"0101000001", QStringLiteral("可乐"), "DB0000000001", "A B", ""},
                                           {"", "Cola", "DB0000000002", "AB", ""}};
    const ReportColumnKind expected[] = {ReportColumnKind::Code, ReportColumnKind::Name, ReportColumnKind::Code,
                                         ReportColumnKind::Name, ReportColumnKind::Name};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(textColumnKind(rows, i), expected[i]) << i;
}

} // namespace
