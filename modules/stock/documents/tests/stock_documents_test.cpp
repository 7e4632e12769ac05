// The stock documents through their lists, editors and filters on the real
// schema: a new document, an edit and a copy of each, the lines re-priced at
// the items' average cost, the editor's rules and the filter's condition.
#include "lookup/dialogs/sys_link.h"
#include "modules/documents/document_steps.h"
#include "modules/stock/documents/assembly_steps.h"
#include "modules/stock/documents/stock_documents.h"
#include "modules/stock/documents/stock_forms.h"
#include "modules/stock/documents/transfer_steps.h"
#include "platform/basekit/forms/filter_description.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/form_testing/document_form_test.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/typing.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

using namespace tovix::basekit;
using namespace tovix::documents;
using namespace tovix::stock;
using tovix::data::ClientDataSet;
using tovix::testing::typeText;

namespace {

struct Member {
    int code;
    const DocumentDescriptor &(*descriptor)();
    std::function<StockList *()> make;
};

const std::vector<Member> &members()
{
    static const std::vector<Member> m = {
        {217, &materialIssue, [] { return new TCK217; }},
        {218, &issueReturn, [] { return new TCK218; }},
        {219, &goodsIntoStock, [] { return new TCK219; }},
        {232, &scrap, [] { return new TCK232; }},
        {233, &transfer, [] { return new TCK233; }},
    };
    return m;
}

tovix::widgets::TColumnEh *columnOf(tovix::widgets::TDBGridEh *grid, const char *field)
{
    for (int i = 0; i < grid->columnCount(); ++i)
        if (isColumn(grid->column(i), field))
            return grid->column(i);
    return nullptr;
}

class StockDocuments : public tovix::testing::DocumentFormTestOn<tovix::testing::DbFormTest, StockEditor> {
protected:
    void SetUp() override
    {
        DocumentFormTestOn::SetUp();
        // A1 costs 2.5 per base unit and counts in dozens (ABASE 12).
        db->run("INSERT INTO D1801 (WL_ID, WL_NAME, WL_YS, DJ) VALUES ('A1','螺丝',1,2.5), ('A2','螺母',1,1);"
                "SET IDENTITY_INSERT D1801DW ON;"
                "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T, TM) VALUES (1,'A1','01',12,1,'69001'),"
                " (2,'A2','01',1,1,'69002');"
                "SET IDENTITY_INSERT D1801DW OFF;"
                "INSERT INTO D1802 (WL_ID, CK_ID, KC) VALUES ('A1','01',100), ('A2','01',20);"
                "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('02','分仓');"
                "UPDATE sys_co SET CK_END_DATE='2024-01-01';");
        U_glo().G_SKSTR = "1";
        driveModals();
    }

    static Trecord recordOf(int code, bool cost = true)
    {
        Trecord r = tovix::testing::moduleRecord(code, tovix::testing::kAllRights);
        r.qsrecord.qs.fill(true);
        r.qsrecord.qs[6] = cost;
        r.str[5] = cost ? "1" : "0"; // cost and profit shown
        return r;
    }

    // Opens the editor with action and runs work in it.
    void through(QAction *action, const std::function<void(StockEditor &)> &work)
    {
        onEditor = [&](StockEditor &e) { work(e); };
        action->trigger();
        onEditor = nullptr;
    }
    // The same, then F2 saves.
    void savedThrough(QAction *action, const std::function<void(StockEditor &)> &work)
    {
        through(action, [&](StockEditor &e) {
            work(e);
            QTest::keyClick(e.Edit1, Qt::Key_F2);
        });
    }

    static void addLine(StockEditor &e, const QString &item, const QString &qty)
    {
        ClientDataSet &l = *e.AdoQry_Main;
        l.append();
        if (!item.isEmpty())
            l.fieldByName("WL_ID")->setText(item);
        l.fieldByName("SL")->setText(qty);
        l.post();
    }
    // An item of the cost given in its one unit (row adw), stocked in warehouse 01.
    void seedItem(const QString &code, const QString &name, int adw, double cost)
    {
        db->run(QString("INSERT INTO D1801 (WL_ID, WL_NAME, WL_YS, DJ) VALUES (%1,%2,1,%3);"
                        "SET IDENTITY_INSERT D1801DW ON;"
                        "INSERT INTO D1801DW (ADW, WL_ID, DW_ID, ABASE, T) VALUES (%4,%1,'01',1,1);"
                        "SET IDENTITY_INSERT D1801DW OFF;"
                        "INSERT INTO D1802 (WL_ID, CK_ID, KC) VALUES (%1,'01',0);")
                    .arg(QuotedStr(code), QuotedStr(name), QString::number(cost), QString::number(adw)));
    }

    // Document L1 of today: A1, 2 at 5.
    void seedL1()
    {
        db->run(QString("INSERT INTO D8401 (NOID, T, CK_ID, BDATE, USER_ID) VALUES ('L1','0','01',GETDATE(),%1);"
                        "INSERT INTO D8401A (NOID, CK_ID, WL_ID, ADW, SL, DJ, MONEY) VALUES ('L1','01','A1',1,2,5,10);")
                    .arg(QuotedStr(QString(tovix::testing::TestDatabase::kUser))));
    }
    static void clearLines(StockEditor &e)
    {
        ClientDataSet &l = *e.AdoQry_Main;
        l.checkBrowseMode();
        while (!l.isEmpty()) {
            l.first();
            l.deleteRecord();
        }
    }
};

// Each member adds, edits and copies its documents; every save re-prices the
// lines at the items' average cost in their unit, whatever the grid held.
TEST_F(StockDocuments, EachMemberAddsEditsAndCopiesItsDocuments)
{
    for (const Member &m : members()) {
        const DocumentDescriptor &d = m.descriptor();
        SCOPED_TRACE(m.code);
        std::unique_ptr<StockList> list(m.make());
        list->InitForm(recordOf(m.code));
        EXPECT_EQ(list->windowTitle(), d.list.caption);
        const QString head = d.headTable, lines = d.lineTable;

        QString number;
        savedThrough(list->Act_Add, [&](StockEditor &e) {
            number = e.Edit1->text();
            EXPECT_EQ(e.FirstControl, static_cast<QWidget *>(e.BDATE));
            EXPECT_EQ(e.CK_ID->text(), "01");
            EXPECT_EQ(e.BDATE->value(), tovix::today());
            EXPECT_TRUE(e.EDATE->text().isEmpty());
            // One unit per item: no unit picker nor button; scrap's unit column is read-only.
            auto *unit = columnOf(e.DBGridEh, "DW_NAME");
            ASSERT_TRUE(unit);
            EXPECT_FALSE(unit->ShowEditButton);
            EXPECT_TRUE(e.UnitPicker.isNull());
            EXPECT_EQ(unit->Tag, m.code == 232 ? 0 : 1);
            if (m.code == 232) {
                EXPECT_TRUE(unit->ReadOnly);
            }
            if (auto *receiving = e.findChild<tovix::widgets::TLinkEdit *>("CK_ID_IN"))
                typeText(receiving, "02");
            typeText(e.findChild<QLineEdit *>("STRPARAM1"), "王'五");
            typeText(e.NOTE, "n1");
            addLine(e, "A1", "3");
            addLine(e, "A2", "2");
            e.AdoQry_Main->first();
            e.AdoQry_Main->edit();
            e.AdoQry_Main->fieldByName("DJ")->setText("7");
            e.AdoQry_Main->post();
        });
        ASSERT_FALSE(number.isEmpty());
        EXPECT_EQ(db->table("select NOID, T, CK_ID, STRPARAM1, NOTE, USER_ID, EDATE from " + head),
                  number + ":1:01:王'五:n1:" + tovix::testing::TestDatabase::kUser + ":null");
        EXPECT_EQ(db->table("select NOID, CK_ID, WL_ID, ADW, SL, DJ, MONEY from " + lines + " order by WL_ID"),
                  number + ":01:A1:1:3:30:90 " + number + ":01:A2:2:2:1:2");
        EXPECT_EQ(list->AdoQry_Main->fieldByName("NOID")->asString(), number);
        EXPECT_EQ(list->AdoQry_Main->fieldByName("T")->asString(), "0");

        // An edit: the head updated, EDATE the server's time, the lines written again.
        db->clock().advanceSecs(60);
        savedThrough(list->Act_Edit, [&](StockEditor &e) {
            EXPECT_EQ(e.Edit1->text(), number);
            EXPECT_EQ(e.EditLockList, "EDIT1,CK_ID");
            EXPECT_EQ(e.FirstControl, static_cast<QWidget *>(e.BDATE));
            e.BDATE->setValue(QDate(2024, 6, 1));
            e.AdoQry_Main->first();
            e.AdoQry_Main->edit();
            e.AdoQry_Main->fieldByName("SL")->setText("4");
            e.AdoQry_Main->post();
            e.AdoQry_Main->last();
            e.AdoQry_Main->deleteRecord();
        });
        EXPECT_EQ(db->table("select WL_ID, SL, DJ, MONEY from " + lines), "A1:4:30:120");
        EXPECT_NE(db->value("select EDATE from " + head), "null");
        EXPECT_TRUE(db->value("select BDATE from " + head).startsWith("2024-06-01"));

        // A copy: a new number, today, the default warehouse, the note and lines of its source.
        QString copy;
        savedThrough(list->Act_CopyAdd, [&](StockEditor &e) {
            copy = e.Edit1->text();
            EXPECT_EQ(e.BDATE->value(), tovix::today());
            EXPECT_EQ(e.NOTE->text(), "n1");
        });
        ASSERT_NE(copy, number);
        EXPECT_EQ(db->table("select WL_ID, SL, DJ, MONEY from " + lines + " where NOID=" + QuotedStr(copy)),
                  "A1:4:30:120");
        EXPECT_TRUE(db->value("select BDATE from " + head + " where NOID=" + QuotedStr(copy))
                        .startsWith(tovix::today().toString(Qt::ISODate)));
    }
}

// Without the cost right the price and amount arrive as 0 and stay hidden;
// the save still stores the average cost.
TEST_F(StockDocuments, WithoutTheCostRightPricesAreHiddenAndStillStored)
{
    seedL1();
    TCK217 list;
    list.InitForm(recordOf(217, false));
    savedThrough(list.Act_Edit, [&](StockEditor &e) {
        EXPECT_EQ(e.AdoQry_Main->fieldByName("DJ")->asFloat(), 0);
        EXPECT_EQ(e.AdoQry_Main->fieldByName("MONEY")->asFloat(), 0);
        EXPECT_FALSE(columnOf(e.DBGridEh, "DJ")->Visible);
        EXPECT_FALSE(columnOf(e.DBGridEh, "MONEY")->Visible);
        e.AdoQry_Main->edit();
        e.AdoQry_Main->fieldByName("SL")->setText("3");
        e.AdoQry_Main->post();
    });
    EXPECT_EQ(db->table("select SL, DJ, MONEY from D8401A"), "3:30:90");
}

// A taken number typed into a new document is replaced without a word; an
// edit whose document another user deleted meanwhile is refused, shown, and
// leaves the tables and the list row as they were.
TEST_F(StockDocuments, ATakenNumberIsReplacedAndAnEditOfADeletedDocumentFails)
{
    seedL1();
    TCK217 list;
    list.InitForm(recordOf(217));
    through(list.Act_Add, [&](StockEditor &e) {
        typeText(e.Edit1, "L1");
        e.Edit1Exit();
        EXPECT_NE(e.Edit1->text(), "L1");
        EXPECT_FALSE(e.Edit1->text().isEmpty());
        e.Act_Quit->trigger();
    });
    through(list.Act_Edit, [&](StockEditor &e) {
        db->run("DELETE FROM D8401 WHERE NOID='L1'");
        e.AdoQry_Main->first();
        e.AdoQry_Main->edit();
        e.AdoQry_Main->fieldByName("SL")->setText("9");
        e.AdoQry_Main->post();
        QTest::keyClick(e.Edit1, Qt::Key_F2);
        EXPECT_TRUE(e.isVisible());
        EXPECT_EQ(sink->lastText(), deletedDocumentText());
        e.Act_Quit->trigger();
    });
    EXPECT_EQ(db->value("select count(*) from D8401A"), "0");
    EXPECT_EQ(list.AdoQry_Main->fieldByName("NOID")->asString(), "L1");
}

// A typed amount gives the quantity (over the price) on an issue and the
// price (over the quantity) on goods into stock; over 0 nothing changes.
TEST_F(StockDocuments, ATypedAmountGivesTheQuantityOrThePrice)
{
    struct Case {
        int code;
        const char *sl, *dj;
        double slAfter, djAfter;
    };
    const Case cases[] = {
        {217, "4", "5", 8, 5},
        {217, "4", "0", 4, 0},
        {219, "4", "5", 4, 10},
        {219, "0", "5", 0, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.sl + " " + c.dj);
        const Member &m = *std::find_if(members().begin(), members().end(), [&](const Member &x) { return x.code == c.code; });
        std::unique_ptr<StockList> list(m.make());
        list->InitForm(recordOf(c.code));
        through(list->Act_Add, [&](StockEditor &e) {
            ClientDataSet &l = *e.AdoQry_Main;
            l.append();
            l.fieldByName("WL_ID")->setText("A2");
            l.fieldByName("SL")->setText(c.sl);
            l.fieldByName("DJ")->setText(c.dj);
            l.fieldByName("MONEY")->setText("40");
            l.post();
            EXPECT_DOUBLE_EQ(l.fieldByName("SL")->asFloat(), c.slAfter);
            EXPECT_DOUBLE_EQ(l.fieldByName("DJ")->asFloat(), c.djAfter);
            EXPECT_DOUBLE_EQ(l.fieldByName("MONEY")->asFloat(), 40);
            // the handlers are attached again: a quantity gives the amount
            l.edit();
            l.fieldByName("SL")->setText("2");
            l.fieldByName("DJ")->setText("3");
            l.post();
            EXPECT_DOUBLE_EQ(l.fieldByName("MONEY")->asFloat(), 6);
            e.Act_Quit->trigger();
        });
    }
}

// The line rules before a save, one table: the blank current line among
// several is dropped, a blank item elsewhere or a quantity not above 0 is
// refused, an item on two lines is refused.
TEST_F(StockDocuments, TheLineRulesBeforeASave)
{
    struct Case {
        std::vector<std::pair<QString, QString>> lines; // item, quantity; the last line current
        QString refusal;                                // "" passes; "*" any refusal
        int left;
    };
    const Case cases[] = {
        {{{"A1", "2"}, {"", "0"}}, "", 1},
        {{{"", "1"}, {"A1", "2"}}, "单据明细不可保存空白的商品编号!请将此行删除!", 2},
        {{{"A1", "0"}}, "数量必须大于0", 1},
        {{{"A1", "1"}, {"A2", "-1"}}, "数量必须大于0", 2},
        {{{"A1", "1"}, {"A1", "2"}}, "*", 2},
    };
    TCK217 list;
    list.InitForm(recordOf(217));
    through(list.Act_Add, [&](StockEditor &e) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.refusal.toStdString() + " " + std::to_string(c.lines.size()));
            clearLines(e);
            for (const auto &[item, qty] : c.lines)
                addLine(e, item, qty);
            const size_t before = sink->messages().size();
            bool refused = false;
            try {
                e.AllCheck();
            } catch (const tovix::SilentAbort &) {
                refused = true;
            }
            EXPECT_EQ(refused, !c.refusal.isEmpty());
            if (c.refusal == "*") {
                EXPECT_GT(sink->messages().size(), before);
            } else if (!c.refusal.isEmpty()) {
                EXPECT_EQ(sink->lastText(), c.refusal);
            }
            EXPECT_EQ(e.AdoQry_Main->recordCount(), c.left);
        }
        e.Act_Quit->trigger();
    });
}

// The lines' numbers go out in the fixed form of their kind: a quantity of 3
// with the format "0.00" is 18 wide.
TEST_F(StockDocuments, LineNumbersAreWrittenEighteenWide)
{
    U_glo().G_QtyFormat = "0.00";
    ClientDataSet lines;
    for (const char *f : {"WL_ID", "NOTE"})
        lines.addField(f, tovix::data::FieldType::String, 20);
    for (const char *f : {"ADW"})
        lines.addField(f, tovix::data::FieldType::Integer);
    for (const char *f : {"SL", "DJ", "MONEY"})
        lines.addField(f, tovix::data::FieldType::Float);
    lines.createDataSet();
    lines.append();
    lines.fieldByName("WL_ID")->setAsString("A1");
    lines.fieldByName("ADW")->setAsInteger(1);
    lines.fieldByName("SL")->setAsFloat(3);
    lines.post();
    const std::vector<SaveLine> saved = linesToSave(materialIssue(), lines, false);
    ASSERT_EQ(saved.size(), 1u);
    const auto sl = std::find_if(saved[0].values.begin(), saved[0].values.end(),
                                 [](const ColumnValue &v) { return v.column == "SL"; });
    ASSERT_NE(sl, saved[0].values.end());
    EXPECT_EQ(sl->value, QString(14, u' ') + "3.00");
}

// The filter's caption and condition, run by the engine: only the documents
// of the days, the warehouse and the numbers asked for come back.
TEST_F(StockDocuments, TheFilterSelectsTheDocumentsItDescribes)
{
    db->run(QString("INSERT INTO D8401 (NOID, T, CK_ID, BDATE, USER_ID) VALUES"
            " ('L0','0','01','2024-02-29',@U), ('L1','0','01','2024-03-01',@U), ('L''2','0','01','2024-03-05',@U),"
            " ('L3','0','02','2024-03-03',@U), ('L4','0','01','2024-03-06',@U);")
                .replace("@U", QuotedStr(QString(tovix::testing::TestDatabase::kUser))));
    struct Case {
        QDate from, to;
        QString warehouse, fromNumber, toNumber;
        QString rows, caption;
    };
    const Case cases[] = {
        {{2024, 3, 1}, {2024, 3, 5}, "", "", "", "L'2 L1 L3", " ●开单日期:03-01 至 03-05 (5天)"},
        {{2024, 3, 5}, {2024, 3, 5}, "", "", "", "L'2", "(1天)"},
        {{2024, 2, 1}, {2024, 3, 31}, "02", "", "", "L3", " ●仓库代号:02"},
        {{2024, 2, 1}, {2024, 3, 31}, "", "L3", "", "L3 L4", " ●领料单号:L3 至 "},
        {{2024, 2, 1}, {2024, 3, 31}, "", "L'2", "L'2", "L'2", ""},
    };
    const DocumentDescriptor &d = materialIssue();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        const FilterOutcome out = filterCondition(
            documentFilter(d),
            {.from = c.from, .to = c.to, .texts = {{"CK_ID", c.warehouse}, {"Edit1", c.fromNumber}, {"Edit2", c.toNumber}}});
        ASSERT_TRUE(out.ok());
        EXPECT_TRUE(out.description.contains(c.caption)) << out.description.toStdString();
        const QString sql = d.list.headQuery(QString()) + " WHERE " + out.condition + " ORDER BY d8401.noid";
        QStringList got;
        for (const auto &row : db->rows(sql).rows)
            got << row[0].toString();
        EXPECT_EQ(got.join(u' '), c.rows);
    }
    const FilterOutcome reversed =
        filterCondition(documentFilter(d), {.from = QDate(2024, 3, 5), .to = QDate(2024, 3, 1)});
    EXPECT_EQ(reversed.refusal, "开始日期不能大于结束日期!");
}

// With warehouse rights on, a document of a warehouse the user has no row
// for is not listed; with approval off there are no approval columns.
TEST_F(StockDocuments, TheListShowsTheUsersWarehousesAndTheApprovalColumnsWithApproval)
{
    const QString user = QuotedStr(QString(tovix::testing::TestDatabase::kUser));
    db->run(QString("INSERT INTO sys_USER_CK (USER_ID, CK_ID) VALUES (@U,'01');"
             "INSERT INTO D8401 (NOID, T, CK_ID, BDATE, USER_ID) VALUES ('L1','0','01',GETDATE(),@U),"
             " ('L2','0','02',GETDATE(),@U);")
                .replace("@U", user));
    for (const bool approval : {false, true}) {
        SCOPED_TRACE(approval);
        U_glo().G_CHKCK = true;
        U_glo().G_SK = approval;
        TCK217 list;
        list.InitForm(recordOf(217));
        QStringList shown;
        for (list.AdoQry_Main->first(); !list.AdoQry_Main->eof(); list.AdoQry_Main->next())
            shown << list.AdoQry_Main->fieldByName("NOID")->asString();
        EXPECT_EQ(shown.join(u' '), "L1");
        EXPECT_EQ(columnOf(list.DBGridEh, "SK") != nullptr, approval);
        EXPECT_EQ(columnOf(list.DBGridEh, "SDATE") != nullptr, approval);
    }
}

TEST(TransferSteps, TheSameWarehouseInAnyCaseOrWithBlanksIsTheSame)
{
    struct Case {
        const char *sending, *receiving;
        bool same;
    };
    for (const Case &c : {Case{"01", "01", true}, Case{"a1 ", " A1", true}, Case{"", "", true}, Case{" ", "", true},
                          Case{"01", "02", false}, Case{"01", "", false}}) {
        SCOPED_TRACE(std::string(c.sending) + "|" + c.receiving);
        EXPECT_EQ(sameWarehouses(c.sending, c.receiving), c.same);
    }
}

// A transfer between two warehouses: the receiving one shown and saved with
// its own name, the shelf-life date stored or NULL, the same warehouse twice
// and an unknown receiving warehouse refused; an edit after the arrival
// check is refused while the arrival is confirmed, and otherwise keeps the
// received quantities of the items it keeps.
TEST_F(StockDocuments, ATransferEditKeepsWhatWasEnteredUnlessTheArrivalIsConfirmed)
{
    seedItem("A3", "垫片", 3, 2);
    db->run("UPDATE D1802 SET KC=10 WHERE WL_ID='A3'"); // the transfer takes one out of 01
    TCK233 list;
    list.InitForm(recordOf(233));
    QString number;
    savedThrough(list.Act_Add, [&](StockEditor &editor) {
        auto &e = static_cast<TCK233_1 &>(editor);
        number = e.Edit1->text();
        EXPECT_TRUE(e.CK_ID_IN->text().isEmpty());
        EXPECT_EQ(e.CK_ID_IN->CheckParam1, 1007);
        addLine(e, "A1", "3");
        addLine(e, "A2", "2");
        e.AdoQry_Main->first();
        e.AdoQry_Main->edit();
        e.AdoQry_Main->fieldByName("BDATE")->setAsDateTime(QDateTime(QDate(2025, 1, 31), QTime()));
        e.AdoQry_Main->post();
        for (const char *refused : {" 01", "99"}) {
            SCOPED_TRACE(refused);
            typeText(e.CK_ID_IN, refused);
            QTest::keyClick(e.Edit1, Qt::Key_F2);
            EXPECT_EQ(db->value("select count(*) from D8303"), "0");
            EXPECT_TRUE(e.isVisible());
        }
        EXPECT_TRUE(sink->lastText().contains("99"));
        typeText(e.CK_ID_IN, "02");
    });
    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(db->table("select CK_ID, CK_ID_IN, T from D8303"), "01:02:1");
    EXPECT_EQ(db->table("select WL_ID, SL, DJ, MONEY, CONVERT(varchar(10), BDATE, 23) from D8303A order by WL_ID"),
              "A1:3:30:90:2025-01-31 A2:2:1:2:null");
    EXPECT_EQ(list.AdoQry_Main->fieldByName("CK_NAME_IN")->asString(), "分仓");
    EXPECT_EQ(list.AdoQry_Main->fieldByName("CK_NAME")->asString(), "总仓");

    // Entered on arrival, then edited: A1 changes, A2 goes, A3 comes. While
    // the arrival is confirmed the edit is refused and nothing changes; once
    // it is not (given back, or not yet confirmed) the edit keeps what was
    // entered of the items it keeps.
    db->run("UPDATE D8303A SET SL_Y=SL;");
    for (const bool confirmed : {true, false}) {
        SCOPED_TRACE(confirmed);
        db->run(QStringLiteral("UPDATE D8303 SET y=%1, y_wc=0;").arg(confirmed ? 1 : 0));
        sink->clear();
        through(list.Act_Edit, [&](StockEditor &editor) {
            auto &e = static_cast<TCK233_1 &>(editor);
            EXPECT_EQ(e.CK_ID_IN_NAME->text(), "分仓");
            EXPECT_EQ(e.CK_NAME->text(), "总仓");
            e.AdoQry_Main->first();
            e.AdoQry_Main->edit();
            e.AdoQry_Main->fieldByName("SL")->setText("5");
            e.AdoQry_Main->post();
            e.AdoQry_Main->last();
            e.AdoQry_Main->deleteRecord();
            addLine(e, "A3", "1");
            QTest::keyClick(e.Edit1, Qt::Key_F2);
            if (confirmed) {
                EXPECT_TRUE(e.isVisible());
                EXPECT_EQ(sink->lastText(), receivedTransferText());
                sink->answer("n");
                e.Act_Quit->trigger();
            }
        });
        EXPECT_EQ(db->table("select WL_ID, SL, SL_Y from D8303A order by WL_ID"),
                  confirmed ? "A1:3:3 A2:2:2" : "A1:5:3 A3:1:0");
        EXPECT_EQ(db->table("select y, CK_ID_IN from D8303"), confirmed ? "true:02" : "false:02");
    }
    EXPECT_EQ(receivedTransferText(), QStringLiteral("该调拨单已确认收货,不能修改!"));
}

// The transfer's own check of its two warehouses comes before the exit
// checks of the head's edits: a new transfer without a default warehouse,
// saved at once with both warehouses empty (F2, or yes to the question of
// the quit), stops with the transfer's notice alone, not with an empty
// edit's. Nothing is stored.
TEST_F(StockDocuments, ATransferWithBothWarehousesEmptyIsRefusedAsTheSameFirst)
{
    U_glo().G_ckid.clear();
    U_glo().G_CkName.clear();
    TCK233 list;
    list.InitForm(recordOf(233));
    through(list.Act_Add, [&](StockEditor &editor) {
        auto &e = static_cast<TCK233_1 &>(editor);
        ASSERT_TRUE(e.CK_ID->text().isEmpty());
        ASSERT_TRUE(e.CK_ID_IN->text().isEmpty());
        addLine(e, "A1", "3");
        QWidget *focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        const std::vector<std::function<void()>> saves = {
            [&] { QTest::keyClick(focused, Qt::Key_F2); },
            [&] {
                sink->answer("y"); // 是否保存所做的修改?
                e.Act_Quit->trigger();
            },
        };
        for (size_t i = 0; i < saves.size(); ++i) {
            SCOPED_TRACE(i);
            sink->clear();
            saves[i]();
            settle();
            QStringList texts;
            for (const auto &m : sink->messages())
                if (m.kind != MsgQuestion)
                    texts << m.text;
            EXPECT_EQ(texts, QStringList{sameWarehousesText()});
            EXPECT_TRUE(e.isVisible());
            EXPECT_EQ(db->value("select count(*) from D8303"), "0");
        }
        sink->clear();
        sink->answer("n");
        e.Act_Quit->trigger();
    });
}

// With warehouse rights on, the sending warehouse's lookup lists the
// warehouses the user may write to, the receiving one's every warehouse.
TEST_F(StockDocuments, TheTransfersWarehouseLookupsListWhatEachEditAsksFor)
{
    db->run(QString("INSERT INTO sys_USER_CK (USER_ID, CK_ID, W) VALUES (%1,'01',1);")
                .arg(QuotedStr(QString(tovix::testing::TestDatabase::kUser))));
    U_glo().G_CHKCK = true;
    TCK233 list;
    list.InitForm(recordOf(233));
    through(list.Act_Add, [&](StockEditor &editor) {
        auto &e = static_cast<TCK233_1 &>(editor);
        for (const auto &[edit, listed] : {std::pair{e.CK_ID, "01"}, std::pair{e.CK_ID_IN, "01 02"}}) {
            SCOPED_TRACE(edit->objectName().toStdString());
            auto *lookup = qobject_cast<tovix::lookup::TFrm_Sys_LINK_CK *>(edit->MyForm.data());
            ASSERT_TRUE(lookup);
            lookup->RefreshDate(false);
            QStringList codes;
            ClientDataSet &rows = *lookup->AdoQry_Tmp;
            for (rows.first(); !rows.eof(); rows.next())
                codes << rows.fieldByName("CK_ID")->asString();
            EXPECT_EQ(codes.join(u' '), listed);
        }
        e.Act_Quit->trigger();
    });
}

TEST_F(StockDocuments, TheTransferFilterTakesTheReceivingWarehouse)
{
    db->run(QString("INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('03','三仓');"
                    "INSERT INTO D8303 (NOID, T, CK_ID, CK_ID_IN, BDATE, USER_ID) VALUES"
                    " ('T1','0','01','02','2024-03-01',%1), ('T2','0','01','03','2024-03-02',%1),"
                    " ('T3','0','02','03','2024-03-02',%1);")
                .arg(QuotedStr(QString(tovix::testing::TestDatabase::kUser))));
    const DocumentDescriptor &d = transfer();
    struct Case {
        QString sending, receiving, rows, caption;
    };
    for (const Case &c : {Case{"", "03", "T2 T3", " ●调入仓库=03"}, Case{"01", "03", "T2", " ●调出仓库:01"},
                          Case{"", "", "T1 T2 T3", " ●开单日期:"}}) {
        SCOPED_TRACE(c.caption.toStdString());
        const FilterOutcome out =
            filterCondition(documentFilter(d), {.from = QDate(2024, 3, 1),
                                                .to = QDate(2024, 3, 31),
                                                .texts = {{"CK_ID", c.sending}, {"ck_id1", c.receiving}}});
        ASSERT_TRUE(out.ok());
        EXPECT_TRUE(out.description.contains(c.caption)) << out.description.toStdString();
        QStringList got;
        for (const auto &row :
             db->rows(d.list.headQuery(QString()) + " WHERE " + out.condition + " ORDER BY d8303.noid").rows)
            got << row[0].toString();
        EXPECT_EQ(got.join(u' '), c.rows);
    }
    TCK233 list;
    list.InitForm(recordOf(233));
    auto *filter = list.findChild<DocumentFilter *>();
    ASSERT_TRUE(filter && filter->ck_id1);
    EXPECT_TRUE(filter->ck_id1->isEnabled());
    EXPECT_FALSE(filter->CK1Lookup.isNull());
    EXPECT_EQ(filter->windowTitle(), "CK233F");
}

// The assembly's head totals from its lines (10, 20 and 30), shown with up
// to 15 significant digits; a head quantity not above 0 is refused.
TEST(AssemblySteps, TheHeadTotalsFollowTheLines)
{
    struct Case {
        double lines, quantity;
        const char *money, *price;
    };
    for (const Case &c : {Case{60, 4, "60", "15"}, Case{60, 8, "60", "7.5"}, Case{10, 3, "10", "3.33333333333333"}}) {
        SCOPED_TRACE(c.quantity);
        const auto totals = headTotals(c.lines, c.quantity);
        ASSERT_TRUE(totals);
        EXPECT_EQ(totals->money, c.money);
        EXPECT_EQ(totals->price, c.price);
    }
    for (const double refused : {0.0, -2.0}) {
        EXPECT_FALSE(headTotals(60, refused));
        EXPECT_EQ(headQuantityRefusal(refused), QString("数量必须大于0"));
    }
    // A line's amount typed from 20 to 50: the footer still holds the 20.
    const HeadTotals running = runningHeadTotals(60, 50, 20, 6);
    EXPECT_EQ(running.money, "90");
    EXPECT_EQ(running.price, "15");
    EXPECT_TRUE(runningHeadTotals(60, 50, 20, 0).price.isEmpty());
}

TEST(AssemblySteps, ASubItemMayNotBeTheMainItem)
{
    struct Case {
        const char *line, *main;
        bool refused;
    };
    for (const Case &c : {Case{"A1", "A1", true}, Case{"a1 ", " A1", true}, Case{"A1", "A2", false}}) {
        SCOPED_TRACE(std::string(c.line) + "|" + c.main);
        const auto refusal = subItemRefusal(c.line, c.main);
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            EXPECT_EQ(*refusal, "组装或折分子项不能和主项相同");
        }
    }
}

// An assembly: the main item and its unit picked through the head's
// lookups, the totals kept from the lines, the head saved with them and the
// lines as typed (no re-pricing); the head's and the lines' refusals.
TEST_F(StockDocuments, AnAssemblyKeepsItsHeadTotalsAndRefusesWhatCannotBeSaved)
{
    seedItem("M1", "组件", 5, 9);
    TCK221 list;
    list.InitForm(recordOf(221));
    QString number;
    savedThrough(list.Act_Add, [&](StockEditor &editor) {
        auto &e = static_cast<AssemblyEditor &>(editor);
        number = e.Edit1->text();
        EXPECT_EQ(e.windowTitle(), "组装单");
        typeText(e.wl_id, "M1");
        // the unit picked from the lookup of the main item's units
        e.DW_ID->setFocus();
        QTest::keyClick(e.DW_ID, Qt::Key_F3);
        settle();
        ASSERT_TRUE(e.DWLookup->isVisible());
        QTest::keyClick(e.DW_ID, Qt::Key_Down);
        settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        EXPECT_EQ(e.ADW->text(), "5");
        typeText(e.sl, "4");
        for (const auto &[item, qty, price] : {std::tuple{"A1", "2", "5"}, std::tuple{"A2", "1", "20"}}) {
            ClientDataSet &l = *e.AdoQry_Main;
            l.append();
            l.fieldByName("WL_ID")->setText(item);
            l.fieldByName("SL")->setText(qty);
            l.fieldByName("DJ")->setText(price);
            l.post();
        }
        EXPECT_EQ(e.money->text(), "30");
        EXPECT_EQ(e.dj->text(), "7.5");

        struct Refusal {
            std::function<void()> make, undo;
            QString text;
        };
        const Refusal refusals[] = {
            {[&] { typeText(e.sl, "0"); }, [&] { typeText(e.sl, "4"); }, "数量必须大于0"},
            {[&] { e.ADW->setText("1"); }, [&] { e.ADW->setText("5"); }, mainUnitText()},
            {[&] { addLine(e, "m1 ", "1"); }, [&] { e.AdoQry_Main->last(); e.AdoQry_Main->deleteRecord(); },
             "组装或折分子项不能和主项相同"},
            {[&] { addLine(e, "", "1"); }, [&] { e.AdoQry_Main->last(); e.AdoQry_Main->deleteRecord(); },
             "单据明细不可保存空白的商品编号!请将此行删除!"},
        };
        for (const Refusal &r : refusals) {
            SCOPED_TRACE(r.text.toStdString());
            r.make();
            QTest::keyClick(e.Edit1, Qt::Key_F2);
            EXPECT_EQ(sink->lastText(), r.text);
            EXPECT_EQ(db->value("select count(*) from D8304"), "0");
            r.undo();
        }
    });
    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(db->table("select NOID, CK_ID, WL_ID, ADW, SL, DJ, MONEY from D8304"), number + ":01:M1:5:4:7.5:30");
    EXPECT_EQ(db->table("select WL_ID, ADW, SL, DJ, MONEY from D8304A order by WL_ID"), "A1:1:2:5:10 A2:2:1:20:20");
    EXPECT_EQ(list.AdoQry_Main->fieldByName("WL_NAME")->asString(), "组件");

    // An edit shows the main item; a new document starts without one.
    through(list.Act_Edit, [&](StockEditor &editor) {
        auto &e = static_cast<AssemblyEditor &>(editor);
        EXPECT_EQ(e.wl_id->text(), "M1");
        EXPECT_EQ(e.ADW->text(), "5");
        EXPECT_EQ(e.money->text(), "30");
        e.Act_Quit->trigger();
    });
    through(list.Act_Add, [&](StockEditor &editor) {
        auto &e = static_cast<AssemblyEditor &>(editor);
        EXPECT_TRUE(e.wl_id->text().isEmpty());
        EXPECT_TRUE(e.ADW->text().isEmpty());
        e.Act_Quit->trigger();
    });

    TCK222 splits;
    splits.InitForm(recordOf(222));
    QStringList values;
    for (int i = 0; i < splits.DBGridEh->columnCount(); ++i)
        for (const char *f : {"SL", "DJ", "MONEY"})
            if (isColumn(splits.DBGridEh->column(i), f))
                values << f;
    EXPECT_EQ(values.join(u' '), "MONEY DJ SL");
}

TEST(StockDocumentModules, EachRowOpensItsOwnList)
{
    std::vector<ModuleRow> rows = stockDocumentModules();
    rows.push_back(transferModule());
    std::vector<int> codes;
    for (const ModuleRow &row : rows)
        codes.push_back(row.code);
    ASSERT_EQ(codes, (std::vector<int>{217, 218, 219, 232, 221, 222, 233}));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].code);
        EXPECT_EQ(rows[i].kind, ModuleRow::Kind::List);
        std::unique_ptr<TFrm_Base_Common> form(rows[i].create(nullptr));
        auto *list = qobject_cast<StockList *>(form.get());
        ASSERT_TRUE(list);
        const std::map<int, const DocumentDescriptor *> described = {
            {217, &materialIssue()}, {218, &issueReturn()}, {219, &goodsIntoStock()}, {232, &scrap()},
            {221, &assembly()},      {222, &split()},       {233, &transfer()}};
        EXPECT_EQ(&list->Document, described.at(rows[i].code));
    }
}

} // namespace
