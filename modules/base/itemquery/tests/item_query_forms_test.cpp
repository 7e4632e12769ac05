// The item filter, the price-tag query with its options and the picture
// browser driven as a user drives them, on the real schema.
#include "lookup/dialogs/sys_link.h"
#include "modules/base/itemquery/item_filter_form.h"
#include "modules/base/itemquery/picture_forms.h"
#include "modules/base/itemquery/tag_forms.h"
#include "modules/base/itemquery/tests/item_query_fixture.h"
#include "modules/base/tests/base_form_test.h"
#include "platform/basekit/forms/report.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/fake_file_chooser.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace tovix::base;
using namespace tovix::basekit;
using tovix::base::testing::columnOf;

using tovix::testing::typeText;
namespace {

class ItemQueryForms : public tovix::base::testing::BaseFormTest {
protected:
    void SetUp() override
    {
        BaseFormTest::SetUp();
        tovix::base::testing::seedItemShop(*db);
    }

    // Opens the price tags as the host does; the options dialog that opens
    // at once is answered by options().
    TB001A *openTags()
    {
        return openHosted<TB001A>(102, QStringLiteral("11111111111"),
                                  [&](TFrm_Base &f) { options(dynamic_cast<TB001AF &>(f)); });
    }
    std::function<void(TB001AF &)> options = [](TB001AF &f) { f.setModalResult(mrCancel); };

    static QStringList rowsOf(tovix::data::ClientDataSet *ds, const QString &field)
    {
        QStringList out;
        for (ds->first(); !ds->eof(); ds->next())
            out << ds->fieldByName(field)->asString().trimmed();
        return out;
    }
};

TEST_F(ItemQueryForms, FilterRefusesWithoutValidityThenBuildsTheCondition)
{
    TB001F f;
    f.InitForm();
    int round = 0;
    ScopedModalDriver driver([&](TFrm_Base &) {
        activate(&f);
        EXPECT_EQ(QApplication::focusWidget(), f.Edit1);
        QTest::keyClicks(f.Edit1, "abc");
        EXPECT_EQ(f.Edit1->text(), "ABC");
        typeText(f.Edit1, "0001");
        QTest::mouseClick(f.YS, Qt::LeftButton);
        QTest::keyClick(f.Edit1, Qt::Key_F2);
        ++round;
        // Refused: the notice, and the dialog stays open.
        ASSERT_EQ(texts(), std::vector<QString>{QStringLiteral("有效和无效必须选定一个")});
        EXPECT_EQ(f.ModalResult(), mrNone);
        QTest::mouseClick(f.NO, Qt::LeftButton);
        QTest::keyClick(f.Edit1, Qt::Key_F2);
    });
    ASSERT_EQ(f.ShowModal(), mrOk);
    EXPECT_EQ(round, 1);
    EXPECT_EQ(f.ConditionCaption, QStringLiteral(" ●编码/条码 包含 0001"));
    // Only the items out of use whose number or barcode holds the text.
    const auto rs = db->rows("SELECT D1801.WL_ID FROM D1801 INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID "
                             "AND (D1801DW.T = 1) where " +
                             f.Condition);
    EXPECT_TRUE(columnOf(rs, "WL_ID").isEmpty());
    db->run("UPDATE D1801 SET WL_YS = 0 WHERE WL_ID = '02000001'");
    EXPECT_EQ(columnOf(db->rows("SELECT D1801.WL_ID FROM D1801 INNER JOIN D1801DW ON D1801.WL_ID = D1801DW.WL_ID "
                                "AND (D1801DW.T = 1) where " +
                                f.Condition),
                       "WL_ID"),
              QStringList{"02000001"});
}

TEST_F(ItemQueryForms, EscClosesTheOpenDropDownFirst)
{
    TB001F filter;
    TB001A tags;
    tags.SetUserParam("102", "", "", "", "", "1");
    TB001AF &options = *new TB001AF(&tags);
    options.InitForm();
    const struct Case {
        TFrm_Base_Dialog *dialog;
        tovix::widgets::TLinkEdit *edit;
        tovix::widgets::TBase_Link *link;
    } cases[] = {{&filter, filter.CLASS_ID, filter.ClassLink}, {&options, options.CK_ID1, options.StoreLink}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dialog->objectName().toStdString());
        ASSERT_TRUE(c.link);
        ScopedModalDriver driver([&](TFrm_Base &) {
            activate(c.dialog);
            c.edit->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(c.edit, Qt::Key_F3);
            ASSERT_TRUE(c.link->isVisible());
            QTest::keyClick(c.edit, Qt::Key_Escape);
            EXPECT_FALSE(c.link->isVisible());
            EXPECT_EQ(c.dialog->ModalResult(), mrNone);
            QTest::keyClick(c.edit, Qt::Key_Escape);
        });
        EXPECT_EQ(c.dialog->ShowModal(), mrCancel);
    }
}

TEST_F(ItemQueryForms, TagsOpenWithTheirOptionsAndListTheChosenKind)
{
    TagKind expectedKind = TagKind::WarehousePrices;
    options = [&](TB001AF &f) {
        activate(&f);
        EXPECT_TRUE(f.CHK1->isChecked());
        EXPECT_FALSE(f.chk3_1->isEnabled());
        QTest::mouseClick(f.CHK3, Qt::LeftButton);
        EXPECT_TRUE(f.chk3_1->isEnabled());
        EXPECT_TRUE(f.chk3_1->isChecked());
        typeText(f.CK_ID1, "0001");
        f.btn_ok->click();
    };
    TB001A *tags = openTags();
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->Caption(), QStringLiteral("商品标签"));
    EXPECT_EQ(tags->Tag, 102);
    EXPECT_EQ(tags->Options->Kind, expectedKind);
    // The default rows without warehouse stay with a warehouse chosen.
    EXPECT_EQ(rowsOf(tags->AdoQry_Main, "CK_ID"), QStringList{""});
    EXPECT_EQ(tags->AdoQry_Main->indexFieldNames(), QStringLiteral("wl_id;DW_ID;CK_ID"));
    EXPECT_EQ(tags->Lab_Condition->text(),
              QStringLiteral("不同区域不同售价商品查询 (售价不同) 仅列出不同售价商品 ●仓库代号=0001"));

    // Space opens the options again; every unit in every warehouse, in order.
    options = [&](TB001AF &f) {
        activate(&f);
        QTest::mouseClick(f.chk3_2, Qt::LeftButton);
        f.CK_ID1->clear();
        QTest::keyClick(f.wl_id, Qt::Key_F2);
    };
    {
        ScopedModalDriver driver([&](TFrm_Base &f) { options(dynamic_cast<TB001AF &>(f)); });
        activate(tags);
        tags->DBGridEh->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    }
    EXPECT_EQ(tags->Options->Kind, TagKind::AllWarehouseRows);
    EXPECT_EQ(rowsOf(tags->AdoQry_Main, "WL_ID"),
              (QStringList{"01000001", "01000001", "01000001", "01000001", "01000002", "01000002", "02000001",
                           "02000001"}));

    // F3 with the shared barcodes, ordered by barcode.
    options = [&](TB001AF &f) {
        QTest::mouseClick(f.CHK2, Qt::LeftButton);
        f.btn_ok->click();
    };
    {
        ScopedModalDriver driver([&](TFrm_Base &f) { options(dynamic_cast<TB001AF &>(f)); });
        tags->Act_Locate->trigger();
    }
    EXPECT_EQ(rowsOf(tags->AdoQry_Main, "WL_ID"), (QStringList{"01000002", "02000001"}));
    EXPECT_EQ(tags->AdoQry_Main->indexFieldNames(), QStringLiteral("TM;wl_id"));
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
}

TEST_F(ItemQueryForms, TagRefreshWithoutOptionsAsksForThem)
{
    TB001A *tags = openTags(); // the options cancelled
    ASSERT_TRUE(tags);
    EXPECT_FALSE(tags->AdoQry_Main->active());
    tags->Act_Refresh->trigger();
    EXPECT_EQ(sink->lastText(), QStringLiteral("您还没选择任何查询参数,请按【F3/空格】呼出查询选项!"));
    EXPECT_FALSE(tags->Act_Filter->isVisible());
}

TEST_F(ItemQueryForms, WarehouseFixedForReadingLeavesTheWarehouseOut)
{
    U_glo().G_CKCOUNT_R = true;
    options = [&](TB001AF &f) {
        EXPECT_FALSE(f.CK_ID1->isEnabled());
        EXPECT_FALSE(f.StoreLink);
        QTest::mouseClick(f.CHK3, Qt::LeftButton);
        f.CK_ID1->setText("0001");
        f.btn_ok->click();
    };
    TB001A *tags = openTags();
    ASSERT_TRUE(tags);
    EXPECT_EQ(rowsOf(tags->AdoQry_Main, "CK_ID"), (QStringList{"", "0002"}));
}

// What the options take as typed: an item code or barcode as long as the
// barcode column (D1801DW.TM, 30), a warehouse code of ten characters
// although the code column holds four (a longer code lists no rows).
TEST_F(ItemQueryForms, TagOptionsTakeTheTypedLengths)
{
    const QString barcode = db->value("SELECT TOP 1 TM FROM D1801DW ORDER BY TM");
    const int barcodeBytes = 30; // D1801DW.TM varchar(30)
    const struct {
        const char *name;
        const char *edit;
        QString typed, kept;
    } cases[] = {
        {"a barcode to its column's length", "wl_id", QString(40, u'7'), QString(barcodeBytes, u'7')},
        {"a warehouse code beyond its column", "CK_ID1", "000123456789", "0001234567"},
    };
    options = [&](TB001AF &f) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            auto *e = f.findChild<QLineEdit *>(QLatin1String(c.edit));
            ASSERT_TRUE(e);
            typeText(e, c.typed);
            EXPECT_EQ(e->text(), c.kept);
        }
        // The warehouse typed beyond the column finds none of its rows.
        QTest::mouseClick(f.CHK3, Qt::LeftButton);
        QTest::mouseClick(f.chk3_2, Qt::LeftButton);
        typeText(f.wl_id, barcode);
        typeText(f.CK_ID1, "00012");
        f.btn_ok->click();
    };
    TB001A *tags = openTags();
    ASSERT_TRUE(tags);
    EXPECT_TRUE(rowsOf(tags->AdoQry_Main, "CK_ID").isEmpty());
}

TEST_F(ItemQueryForms, TagsPrintThroughTheReportDialog)
{
    options = [](TB001AF &f) {
        typeText(f.wl_id, "01000001");
        f.btn_ok->click();
    };
    TB001A *tags = openTags();
    ASSERT_TRUE(tags);
    ASSERT_EQ(tags->AdoQry_Main->recordCount(), 2);
    QTemporaryDir dir;
    const QString file = dir.filePath("tags.pdf");
    tovix::testing::ScopedFakeFileChooser chooser;
    chooser->answers << file;
    {
        ScopedModalDriver driver([&](TFrm_Base &f) {
            auto &rep = dynamic_cast<TFrm_Sys_Report &>(f);
            rep.btn_pdf->click();
            f.Close();
        });
        tags->Act_Print->trigger();
    }
    ASSERT_TRUE(tags->ReportForm);
    const ReportContent &content = tags->ReportForm->content();
    EXPECT_EQ(content.title, QStringLiteral("商品标签"));
    EXPECT_EQ(content.condition, QStringLiteral("查询所有商品 (默认售价列出) ●商品编号/条码=01000001"));
    EXPECT_EQ(content.rows.size(), 2u);
    QStringList fields;
    for (const ReportColumn &c : content.columns)
        fields << c.field.toUpper();
    // The visible columns only.
    EXPECT_EQ(fields, (QStringList{"WL_ID", "TM", "WL_NAME", "WL_GG", "CLASS_NAME", "DW_NAME", "SJ", "VIPSJ", "CD",
                                   "WL_YS", "CK_ID", "CK_NAME"}));
    // The Boolean "有效" prints in words, as the screen says it.
    const int valid = int(fields.indexOf("WL_YS"));
    for (const QStringList &row : content.rows)
        EXPECT_EQ(row[valid], QStringLiteral("是"));
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
}

TEST_F(ItemQueryForms, EachTagKindPrintsToPdfThroughTheReportDialog)
{
    const struct Case {
        const char *kind, *sub, *store;
        QStringList ids, stores; // the printed rows' item numbers and warehouses
        QString condition;
    } cases[] = {
        {"CHK1", nullptr, "", {"01000001", "01000001", "01000002", "02000001"}, {"", "", "", ""},
         QStringLiteral("查询所有商品 (默认售价列出)")},
        {"CHK2", nullptr, "", {"01000002", "02000001"}, {"", ""},
         QStringLiteral("相同条码不同商品查询 (默认售价列出)")},
        {"CHK3", "chk3_1", "0002", {"01000001", "01000001"}, {"", "0002"},
         QStringLiteral("不同区域不同售价商品查询 (售价不同) 仅列出不同售价商品 ●仓库代号=0002")},
        {"CHK3", "chk3_2", "0001", {"01000001", "01000001", "01000002", "02000001"}, {"0001", "0001", "0001", "0001"},
         QStringLiteral("不同区域不同售价商品查询 (售价不同) 列出所有商品及售价 ●仓库代号=0001")},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.sub ? c.sub : ""));
        options = [&](TB001AF &f) {
            activate(&f);
            QTest::mouseClick(f.findChild<QRadioButton *>(c.kind), Qt::LeftButton);
            if (c.sub)
                QTest::mouseClick(f.findChild<QRadioButton *>(c.sub), Qt::LeftButton);
            typeText(f.CK_ID1, c.store);
            f.btn_ok->click();
        };
        TB001A *tags = openTags();
        ASSERT_TRUE(tags);
        const QString file = dir.filePath(QString(c.kind) + (c.sub ? c.sub : "") + ".pdf");
        tovix::testing::ScopedFakeFileChooser chooser;
        chooser->answers << file;
        {
            ScopedModalDriver driver([&](TFrm_Base &f) {
                dynamic_cast<TFrm_Sys_Report &>(f).btn_pdf->click();
                f.Close();
            });
            tags->Act_Print->trigger();
        }
        ASSERT_TRUE(tags->ReportForm);
        const ReportContent &content = tags->ReportForm->content();
        EXPECT_EQ(content.condition, c.condition);
        int idColumn = -1, storeColumn = -1;
        for (int i = 0; i < content.columns.size(); ++i) {
            if (content.columns[i].field.toUpper() == "WL_ID")
                idColumn = i;
            if (content.columns[i].field.toUpper() == "CK_ID")
                storeColumn = i;
        }
        ASSERT_GE(idColumn, 0);
        ASSERT_GE(storeColumn, 0);
        QStringList ids, stores;
        for (const QStringList &row : content.rows) {
            ids << row[idColumn].trimmed();
            stores << row[storeColumn].trimmed();
        }
        ids.sort();
        stores.sort();
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(stores, c.stores);
        QFile pdf(file);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
        // Only the export's own notice.
        EXPECT_EQ(sink->lastText(), QStringLiteral("已导出到 ") + file);
        sink->clear();
        host.reset();
    }
}

QByteArray jpeg(QColor color)
{
    QImage img(160, 120, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG");
    return bytes;
}

TEST_F(ItemQueryForms, BrowserShowsThePlaceholderForNoPictureAndPrintsTheSheet)
{
    const QByteArray real = jpeg(Qt::blue), placeholder = jpeg(Qt::gray);
    ASSERT_GE(real.size(), 100);
    db->run("INSERT INTO sys_co (co) VALUES ('店')");
    db->run("UPDATE sys_co SET mod_pict = " + sqlValue(placeholder));
    db->run("UPDATE D1801 SET PICT = " + sqlValue(real) + " WHERE WL_ID = '01000001'");
    db->run("UPDATE D1801 SET PICT = " + sqlValue(QByteArray(99, 'x')) + " WHERE WL_ID = '01000002'");
    const QString query = QStringLiteral(" SELECT d1801.wl_id,d1801.wl_name,D1801.PICT FROM d1801 INNER JOIN d1801dw "
                                         "ON d1801.wl_id = d1801dw.wl_id AND (D1801DW.T = 1)");
    tB001_4 browser;
    browser.SetUserParam("101", "", "", "", "", "1");
    browser.InitForm(query, 0, 1);
    ASSERT_EQ(browser.rows().size(), 4u);
    std::map<QString, QByteArray> shown;
    for (const PictureRow &r : browser.rows())
        shown[r.id] = r.pict;
    EXPECT_EQ(shown["01000001"], real);
    EXPECT_EQ(shown["01000002"], placeholder);
    EXPECT_EQ(shown["02000001"], placeholder);
    // The browser's copy only.
    const auto stored = db->rows("SELECT PICT FROM D1801 WHERE WL_ID IN ('01000002', '02000001') ORDER BY WL_ID");
    ASSERT_EQ(stored.rows.size(), 2u);
    EXPECT_EQ(stored.rows[0][0].toByteArray(), QByteArray(99, 'x'));
    EXPECT_TRUE(stored.rows[1][0].isNull());
    // Six a row, with number and name.
    EXPECT_EQ(browser.Grid->columnCount(), 6);
    EXPECT_EQ(browser.Grid->rowCount(), 1);
    EXPECT_EQ(browser.Grid->item(0, 0)->text(), QStringLiteral("01000001\n可乐"));
    EXPECT_FALSE(browser.Grid->item(0, 0)->icon().isNull());
    // The picture sits on top of its cell, the number and name under it.
    activate(&browser);
    const QImage cells = browser.Grid->viewport()->grab().toImage();
    const QRect first = browser.Grid->visualRect(browser.Grid->model()->index(0, 0));
    const QColor top = cells.pixelColor(first.center().x(), first.top() + 12);
    EXPECT_GT(top.blue(), 200);
    EXPECT_LT(top.red(), 60);

    // One page of the list's paging.
    tB001_4 page;
    page.SetUserParam("101", "", "", "", "", "1");
    page.InitForm(query, 3, 2);
    ASSERT_EQ(page.rows().size(), 1u);
    EXPECT_EQ(page.rows()[0].id, QStringLiteral("02000002"));

    QTemporaryDir dir;
    const QString file = dir.filePath("sheet.pdf");
    int pages = -1;
    tb001_4p::setPreviewSeam([&](tb001_4p &sheet) {
        pages = sheet.render(*std::make_unique<QPdfWriter>(dir.filePath("draft.pdf")));
        EXPECT_TRUE(sheet.exportPdf(file));
    });
    activate(&browser);
    QTest::mouseClick(browser.btn_print, Qt::LeftButton);
    tb001_4p::setPreviewSeam({});
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(browser.findChildren<tb001_4p *>().isEmpty()) << "the sheet is freed after its preview";
}

TEST_F(ItemQueryForms, BrowserOpensOnThreeHundredPicturesAndNotOnMore)
{
    db->run("INSERT INTO sys_co (co) VALUES ('店')");
    db->run("UPDATE sys_co SET mod_pict = " + sqlValue(jpeg(Qt::gray)));
    const QByteArray pict = jpeg(Qt::blue);
    QString batch;
    for (int i = 0; i < 297; ++i)
        batch += QStringLiteral("INSERT INTO D1801 (WL_ID, WL_NAME, CLASS_ID, USER_ID, PICT) VALUES ('P%1', '图%1', '01', "
                                "'TEST', %2);INSERT INTO D1801DW (WL_ID, DW_ID, T, TM) VALUES ('P%1', '01', 1, 'T%1');")
                     .arg(i, 3, 10, QLatin1Char('0'))
                     .arg(sqlValue(pict));
    db->run(batch);
    const QString query = QStringLiteral(" SELECT d1801.wl_id,d1801.wl_name,D1801.PICT FROM d1801 INNER JOIN d1801dw "
                                         "ON d1801.wl_id = d1801dw.wl_id AND (D1801DW.T = 1) WHERE D1801.WL_YS = 1");
    const auto rows = [&] { return db->count("SELECT COUNT(*) FROM (" + query + ") T"); };
    ASSERT_EQ(rows(), 300);
    EXPECT_EQ(pictureBrowserRefusal(rows()), QString());
    tB001_4 browser;
    browser.SetUserParam("101", "", "", "", "", "1");
    browser.InitForm(query, 0, 1);
    EXPECT_EQ(browser.rows().size(), 300u);
    EXPECT_EQ(browser.Grid->rowCount(), 50);
    EXPECT_FALSE(browser.Grid->item(49, 5)->icon().isNull());

    db->run("INSERT INTO D1801 (WL_ID, WL_NAME, CLASS_ID, USER_ID) VALUES ('P999', '图999', '01', 'TEST');"
            "INSERT INTO D1801DW (WL_ID, DW_ID, T, TM) VALUES ('P999', '01', 1, 'T999')");
    ASSERT_EQ(rows(), 301);
    EXPECT_EQ(pictureBrowserRefusal(rows()), QStringLiteral("记录大于300会造成大量数据,请更改检索条件!"));
}

} // namespace
