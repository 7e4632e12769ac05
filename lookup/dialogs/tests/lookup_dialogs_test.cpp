#include "lookup/dialogs/lookup_sql.h"
#include "lookup/dialogs/sys_link.h"
#include "lookup/dialogs/sys_link_bj.h"
#include "platform/basekit/data/dataset_calls.h"
#include "platform/basekit/forms/lookup_dialogs.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "tests/support/form_testing/test_database.h"
#include "tests/support/form_testing/typing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <optional>
#include <set>

using namespace tovix::lookup;
using namespace tovix::widgets;
using tovix::data::ClientDataSet;
using Codes = std::set<QString>;
using tovix::testing::locateRow;
namespace records = tovix::basekit::records;
using tovix::basekit::hangLookupDialog;
using tovix::basekit::kAccountsButTheSystems;
using tovix::basekit::kCustomersOnly;
using tovix::basekit::kReadableWarehouses;
using tovix::basekit::kSuppliersOnly;
using tovix::basekit::kWritableWarehouses;

namespace {

// The three rows every pattern lookup's table holds: one found by code, one by
// name, one by pinyin initials.
const char *const kRows[][3] = {{"A1", "甲方", "JF"}, {"B2", "乙方", "YF"}, {"C3", "丙类", "BL"}};

struct PatternTable {
    PatternKind kind;
    const char *table;
    const char *codeColumn;
    const char *nameColumn;
    bool pymColumn;
    bool byPinyin; // users and terminals are found by code and name only
};

const PatternTable kTables[] = {
    {PatternKind::US, "SYS_USER", "USER_ID", "USER_NAME", true, false},
    {PatternKind::KH, "D1102", "KH_GYS_ID", "KG_NAME", true, true},
    {PatternKind::YW, "D1101", "YW_ID", "YW_NAME", true, true},
    {PatternKind::BM, "D1008", "BM_ID", "BM_NAME", true, true},
    {PatternKind::CL, "D1004", "CLASS_ID", "CLASS_NAME", true, true},
    {PatternKind::FS, "D1012", "FF_ID", "FF_NAME", true, true},
    {PatternKind::ZD, "D701", "ZD_ID", "ZD_NAME", false, false},
    {PatternKind::SE, "D1011", "SEND_ID", "SEND_NAME", true, true},
    {PatternKind::JY, "D1010", "JY_ID", "JY_NAME", true, true},
};

QString q(const QString &s) { return tovix::basekit::QuotedStr(s); }

QString seedSql()
{
    QStringList sql;
    // The fixture's own user stays: the server logs a connection out once
    // its user is gone, and a slow run reaches that check.
    sql << QStringLiteral("DELETE FROM SYS_USER WHERE USER_ID <> 'TEST'");
    for (const char *t : {"D1102", "D1103", "D1101", "D1008", "D1004", "D1012", "D701", "D1011",
                          "D1010", "D1003", "D1007", "sys_USER_CK", "D1801", "D1801DW", "D1802", "D8100", "D8100A",
                          "D8102", "D8102A"})
        sql << QStringLiteral("DELETE FROM %1").arg(QLatin1String(t));
    for (const PatternTable &t : kTables)
        for (const auto &r : kRows)
            sql << (t.pymColumn ? QStringLiteral("INSERT INTO %1 (%2, %3, PYM) VALUES (%4, %5, %6)")
                                .arg(QLatin1String(t.table), QLatin1String(t.codeColumn), QLatin1String(t.nameColumn),
                                     q(QString::fromUtf8(r[0])), q(QString::fromUtf8(r[1])), q(QString::fromUtf8(r[2])))
                          : QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, %5)")
                                .arg(QLatin1String(t.table), QLatin1String(t.codeColumn), QLatin1String(t.nameColumn),
                                     q(QString::fromUtf8(r[0])), q(QString::fromUtf8(r[1]))));
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash("abc", QCryptographicHash::Md5).toHex().toUpper());
    sql << QStringLiteral("UPDATE SYS_USER SET T=1, password=%1 WHERE USER_ID <> 'TEST'").arg(q(digest));
    sql << QStringLiteral("UPDATE D1101 SET T=0");
    sql << QStringLiteral("INSERT INTO D1101 (YW_ID, YW_NAME, PYM, T) VALUES ('D4', '离职', 'LZ', 1)");
    sql << QStringLiteral("INSERT INTO D1103 (KH_GYS_ID, KG_NAME, PYM) VALUES ('S9', '供应商', 'GYS')");
    sql << QStringLiteral("INSERT INTO D1010 (JY_ID, JY_NAME, PYM) VALUES ('0', '现金', 'XJ')");
    // Units: the three rows and 55 more.
    for (const auto &r : kRows)
        sql << QStringLiteral("INSERT INTO D1003 (DW_ID, DW_NAME, PYM) VALUES (%1, %2, %3)")
                   .arg(q(QString::fromUtf8(r[0])), q(QString::fromUtf8(r[1])), q(QString::fromUtf8(r[2])));
    for (int i = 0; i < 55; ++i) {
        const QString id = QString(QChar(u'K' + i / 10)) + QString::number(i % 10);
        sql << QStringLiteral("INSERT INTO D1003 (DW_ID, DW_NAME, PYM) VALUES (%1, %2, 'DW')")
                   .arg(q(id), q(QStringLiteral("单位") + id));
    }
    // Warehouses 0001..0055; user A1 writes 0001 and reads 0002.
    for (int i = 1; i <= 55; ++i)
        sql << QStringLiteral("INSERT INTO D1007 (CK_ID, CK_NAME, PYM) VALUES ('%1', '仓库%1', 'CK')")
                   .arg(i, 4, 10, QLatin1Char('0'));
    sql << QStringLiteral("INSERT INTO sys_USER_CK (USER_ID, CK_ID, W) VALUES ('A1', '0001', 1)");
    sql << QStringLiteral("INSERT INTO sys_USER_CK (USER_ID, CK_ID, W) VALUES ('A1', '0002', 0)");
    sql << QStringLiteral("INSERT INTO sys_USER_CK (USER_ID, CK_ID, W) VALUES ('B2', '0003', 1)");
    // Items I001..I025 active (I026 not), base unit A1 with barcode 69000NN; I001 also
    // sold in unit B2; I001..I005 stocked in warehouse 0001.
    for (int i = 1; i <= 26; ++i) {
        const QString id = QStringLiteral("I%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString nn = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        sql << QStringLiteral("INSERT INTO D1801 (WL_ID, WL_NAME, WL_GG, PYM, WL_YS) VALUES (%1, %2, '500g', %3, %4)")
                   .arg(q(id), q(QStringLiteral("商品") + nn), q(QStringLiteral("SP") + nn), i == 26 ? QStringLiteral("0") : QStringLiteral("1"));
        sql << QStringLiteral("INSERT INTO D1801DW (WL_ID, DW_ID, T, TM) VALUES (%1, 'A1', 1, %2)")
                   .arg(q(id), q(QStringLiteral("69000") + nn));
        if (i <= 5)
            sql << QStringLiteral("INSERT INTO D1802 (WL_ID, CK_ID) VALUES (%1, '0001')").arg(q(id));
    }
    sql << QStringLiteral("INSERT INTO D1801DW (WL_ID, DW_ID, T, TM) VALUES ('I001', 'B2', 0, '6910001')");
    // Prices of I001: standard 10, reference levels 9, 0, 8, 0.
    sql << QStringLiteral("UPDATE D1801DW SET PFJ=10, PFJ1=9, PFJ2=0, PFJ3=8, PFJ4=0 WHERE WL_ID='I001' AND T=1");
    // Customer A1 bought I001 four times (on account and cash) and was quoted it twice.
    const char *const sales[][4] = {{"S01", "0", "2026-01-01", "11"},
                                    {"S02", "1", "2026-01-02", "12"},
                                    {"S03", "0", "2026-01-04", "14"},
                                    {"S04", "1", "2026-01-03", "13"}};
    for (const auto &s : sales) {
        sql << QStringLiteral("INSERT INTO D8102 (NOID, C, KH_GYS_ID, BDATE) VALUES ('%1', %2, 'A1', '%3')")
                   .arg(QLatin1String(s[0]), QLatin1String(s[1]), QLatin1String(s[2]));
        sql << QStringLiteral("INSERT INTO D8102A (NOID, WL_ID, ADW, SL, SJ) SELECT '%1', 'I001', ADW, 2, %2 FROM "
                              "D1801DW WHERE WL_ID='I001' AND T=1")
                   .arg(QLatin1String(s[0]), QLatin1String(s[3]));
    }
    const char *const quotes[][3] = {{"Q01", "2026-02-01", "15"}, {"Q02", "2026-02-02", "16"}};
    for (const auto &s : quotes) {
        sql << QStringLiteral("INSERT INTO D8100 (NOID, KH_GYS_ID, BDATE) VALUES ('%1', 'A1', '%2')")
                   .arg(QLatin1String(s[0]), QLatin1String(s[1]));
        sql << QStringLiteral("INSERT INTO D8100A (NOID, WL_ID, ADW, SL, DJ) SELECT '%1', 'I001', ADW, 1, %2 FROM "
                              "D1801DW WHERE WL_ID='I001' AND T=1")
                   .arg(QLatin1String(s[0]), QLatin1String(s[2]));
    }
    return sql.join(QStringLiteral("\n"));
}

Codes codesOf(ClientDataSet &ds, const QString &field)
{
    Codes out;
    if (!ds.active())
        return out;
    for (ds.first(); !ds.eof(); ds.next())
        out.insert(ds.fieldByName(field)->asString().trimmed());
    out.erase(QStringLiteral("TEST")); // the fixture's login, not a seeded row
    return out;
}

class LookupDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = std::make_unique<tovix::testing::TestDatabase>();
        db->run(seedSql());
        auto &g = tovix::basekit::U_glo();
        g.G_UserId = QStringLiteral("A1");
        g.G_CHKCK = false;
        g.GPARAM22 = true;
        g.G_INILOCAONTM = false;
        window = std::make_unique<QWidget>();
        window->resize(600, 420);
        auto *lay = new QVBoxLayout(window.get());
        edit = new TLinkEdit(window.get());
        label = new QLabel(window.get());
        edit->DispLabel = label;
        edit2 = new TLinkEdit(window.get());
        label2 = new QLabel(window.get());
        edit2->DispLabel = label2;
        lay->addWidget(edit);
        lay->addWidget(label);
        lay->addWidget(edit2);
        lay->addWidget(label2);
        lay->addStretch(1);
    }
    void showWindow()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        edit->setFocus();
        QApplication::processEvents();
    }

    std::unique_ptr<tovix::testing::TestDatabase> db;
    std::unique_ptr<QWidget> window;
    TLinkEdit *edit = nullptr;
    TLinkEdit *edit2 = nullptr;
    QLabel *label = nullptr;
    QLabel *label2 = nullptr;
};

std::unique_ptr<TFrm_Sys_LINK_Pattern> makePattern(PatternKind kind, QWidget *owner)
{
    return std::make_unique<TFrm_Sys_LINK_Pattern>(kind, owner);
}

} // namespace

TEST_F(LookupDialogs, PatternLookupsFilterByCodeNameAndPinyinAsTheirRowSays)
{
    for (const PatternTable &t : kTables) {
        // Account 0 is listed unless the edit's kind leaves it out.
        const Codes all = t.kind == PatternKind::JY ? Codes{"0", "A1", "B2", "C3"} : Codes{"A1", "B2", "C3"};
        const PatternLookupDesc &d = patternLookup(t.kind);
        SCOPED_TRACE(d.className);
        const bool byPinyin = std::find_if(d.likeColumns.begin(), d.likeColumns.end(), [](const char *c) {
                                  return QString::fromLatin1(c).compare(QLatin1String("pym"), Qt::CaseInsensitive) == 0;
                              }) != d.likeColumns.end();
        EXPECT_EQ(byPinyin, t.byPinyin);
        edit->CheckParam1 = t.kind == PatternKind::KH ? records::customers().lookupKind : 0;
        auto link = makePattern(t.kind, window.get());
        link->init(edit, QString());
        struct Case {
            const char *typed;
            bool filter;
            Codes expected;
        };
        const Case cases[] = {
            {"a1", true, {"A1"}},                      // code, any case
            {"乙", true, {"B2"}},                      // name
            {"BL", true, t.byPinyin ? Codes{"C3"} : Codes{}}, // pinyin initials
            {"   ", true, all},                        // blanks only: no filter
            {" 乙", true, {}},                         // leading blanks are matched
            {"a1", false, all},                        // the button lists every row
            {"5%", true, {}},                          // a wildcard matches only itself
            {"O'Neil", true, {}},                      // a quote is just a character
            {"%1", true, {}},                          // so is a place marker
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.typed);
            edit->setText(QString::fromUtf8(c.typed));
            link->RefreshDate(c.filter);
            ASSERT_TRUE(link->AdoQry_Tmp->active()) << link->lastQuery().toStdString() << " "
                                                    << tovix::basekit::lastDataError().toStdString();
            EXPECT_EQ(codesOf(*link->AdoQry_Tmp, QString::fromLatin1(d.codeField)), c.expected);
        }
        // The grid shows the lookup's columns under its captions.
        ASSERT_EQ(link->DBGridEh->columnCount(), int(d.columns.size()));
        EXPECT_EQ(link->DBGridEh->column(1)->Title, QString::fromUtf8(d.columns[1].title));
        EXPECT_EQ(link->size(), QSize(d.width, d.height));
    }
}

TEST_F(LookupDialogs, KindsSelectCustomersSuppliersAccountsAndStaff)
{
    struct Case {
        PatternKind kind;
        int checkParam1;
        Codes expected;
    };
    const Case cases[] = {
        {PatternKind::KH, records::customers().lookupKind, {"A1", "B2", "C3"}},
        {PatternKind::KH, kCustomersOnly, {"A1", "B2", "C3"}},
        {PatternKind::KH, records::suppliers().lookupKind, {"S9"}},
        {PatternKind::KH, kSuppliersOnly, {"S9"}},
        {PatternKind::KH, 0, {"S9"}}, // an edit of no kind lists the suppliers
        {PatternKind::JY, records::accounts().lookupKind, {"0", "A1", "B2", "C3"}},
        {PatternKind::JY, kAccountsButTheSystems, {"A1", "B2", "C3"}}, // account 0 never, also by the button
        {PatternKind::YW, records::staff().lookupKind, {"A1", "B2", "C3"}}, // staff who left are not listed
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.checkParam1);
        edit->CheckParam1 = c.checkParam1;
        auto link = makePattern(c.kind, window.get());
        link->init(edit);
        edit->setText(QStringLiteral("x"));
        link->RefreshDate(false);
        EXPECT_EQ(codesOf(*link->AdoQry_Tmp, QString::fromLatin1(patternLookup(c.kind).codeField)), c.expected);
    }
}

// A record names the dialog its edits open; one without a dialog gets none.
TEST_F(LookupDialogs, ARecordOpensTheDialogItNames)
{
    struct Case {
        const tovix::basekit::RecordDescription &record;
        std::optional<PatternKind> kind;
    };
    const Case cases[] = {
        {records::customers(), PatternKind::KH},      {records::suppliers(), PatternKind::KH},
        {records::staff(), PatternKind::YW},          {records::deliveryMethods(), PatternKind::SE},
        {records::paymentMethods(), PatternKind::FS}, {records::accounts(), PatternKind::JY},
        {records::departments(), PatternKind::BM},    {records::units(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record.table);
        edit->MyForm = nullptr;
        TBase_Link *hung = hangLookupDialog(c.record, edit, window.get());
        auto *pattern = qobject_cast<TFrm_Sys_LINK_Pattern *>(hung);
        EXPECT_EQ(edit->MyForm.data(), hung);
        ASSERT_EQ(pattern != nullptr, c.kind.has_value());
        if (pattern) {
            EXPECT_EQ(pattern->kind(), *c.kind);
            EXPECT_EQ(pattern->edit(), edit);
        }
        delete hung;
    }
    // The warehouses open the warehouse lookup, the edit its mode and target.
    edit->MyForm = nullptr;
    TBase_Link *hung = hangLookupDialog(records::warehouses(), edit, window.get());
    ASSERT_TRUE(qobject_cast<TFrm_Sys_LINK_CK *>(hung));
    EXPECT_EQ(edit->MyForm.data(), hung);
    delete hung;
}

// The library lends a dialog for every kind a form hangs by kind; the units
// lookup given an item edit lists that item's units as the edit holds it
// when the list loads.
TEST_F(LookupDialogs, TheLibraryLendsEveryKind)
{
    using tovix::basekit::LookupDialog;
    const std::pair<LookupDialog, PatternKind> patterns[] = {
        {LookupDialog::Categories, PatternKind::CL}, {LookupDialog::Users, PatternKind::US},
        {LookupDialog::Terminals, PatternKind::ZD}, {LookupDialog::Departments, PatternKind::BM}};
    for (auto [dialog, kind] : patterns) {
        SCOPED_TRACE(int(dialog));
        auto *pattern = qobject_cast<TFrm_Sys_LINK_Pattern *>(hangLookupDialog(dialog, edit, window.get()));
        ASSERT_TRUE(pattern);
        EXPECT_EQ(pattern->kind(), kind);
        EXPECT_EQ(edit->MyForm.data(), pattern);
        delete pattern;
    }
    TLinkEdit warehouse(window.get());
    warehouse.setText(QStringLiteral("0001"));
    auto *items = qobject_cast<TFrm_Sys_LINK_WL *>(
        hangLookupDialog(LookupDialog::Items, edit, window.get(), {.warehouse = &warehouse}));
    ASSERT_TRUE(items);
    items->Timer1Timer();
    EXPECT_EQ(codesOf(*items->AdoQry_Tmp, QStringLiteral("WL_ID")), (Codes{"I001", "I002", "I003", "I004", "I005"}));
    delete items;

    QLabel adw(window.get());
    auto *units = qobject_cast<TFrm_Sys_LINK_DW *>(hangLookupDialog(
        LookupDialog::Units, edit2, window.get(), {.warehouse = &warehouse, .item = edit, .unitLabel = &adw}));
    ASSERT_TRUE(units);
    edit->setText(QStringLiteral("I001"));
    units->RefreshDate(false);
    EXPECT_EQ(codesOf(*units->AdoQry_Tmp, QStringLiteral("DW_ID")), (Codes{"A1", "B2"}));
    edit->setText(QStringLiteral("I004"));
    units->RefreshDate(false);
    EXPECT_EQ(codesOf(*units->AdoQry_Tmp, QStringLiteral("DW_ID")), Codes{"A1"});
    delete units;
    EXPECT_EQ(hangLookupDialog(LookupDialog::None, edit, window.get()), nullptr);
}

// The warehouse lookup lists by the mode edit's kind as it is when it
// refreshes: an editor sets the kind after the lookup is hung.
TEST_F(LookupDialogs, WarehouseLookupReadsTheKindWhenItRefreshes)
{
    tovix::basekit::U_glo().G_CHKCK = true;
    edit->CheckParam1 = records::warehouses().lookupKind;
    TFrm_Sys_LINK_CK link(window.get());
    link.init(nullptr, edit, edit, QStringLiteral("602"), {}, {});
    edit->CheckParam1 = kWritableWarehouses;
    link.RefreshDate(false);
    EXPECT_EQ(codesOf(*link.AdoQry_Tmp, QStringLiteral("CK_ID")), Codes{"0001"});
    EXPECT_EQ(link.Label2->text(), QStringLiteral("【写】"));
}

TEST_F(LookupDialogs, PickWritesCodeAndNameAndCloses)
{
    showWindow();
    TFrm_Sys_LINK_CL link(window.get());
    link.init(edit);
    edit->MyForm = &link;
    edit->OnButtonClick = [](QObject *s) {
        if (auto *e = qobject_cast<TLinkEdit *>(s); e && e->MyForm)
            e->MyForm->RefreshDate(false);
    };
    edit->EditButtonClick();
    ASSERT_TRUE(link.isVisible());
    ASSERT_EQ(link.AdoQry_Tmp->recordCount(), 3);
    ASSERT_TRUE(locateRow(*link.AdoQry_Tmp, QStringLiteral("CLASS_ID"), QStringLiteral("B2")));
    link.DBGridEhDblClick(link.DBGridEh);
    EXPECT_EQ(edit->text(), QStringLiteral("B2"));
    EXPECT_EQ(label->text(), QStringLiteral("乙方"));
    EXPECT_FALSE(link.isVisible());
    EXPECT_FALSE(link.AdoQry_Tmp->active());

    // A pick on an empty list writes empty texts.
    edit->setText(QStringLiteral("zzz"));
    link.RefreshDate(true);
    ASSERT_TRUE(link.AdoQry_Tmp->isEmpty());
    link.DBGridEhDblClick(link.DBGridEh);
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(label->text(), QString());
}

// The drop-down opens on the edit's value (or the first row), each Down moves
// one row, and Enter, in the list or in the edit, takes the highlighted row.
TEST_F(LookupDialogs, KeysTakeTheRowTheUserMovedTo)
{
    showWindow();
    edit->CheckParam1 = records::customers().lookupKind;
    TFrm_Sys_LINK_Pattern link(PatternKind::KH, window.get());
    link.init(edit, QString());
    edit->MyForm = &link;
    edit->OnButtonClick = [](QObject *s) {
        if (auto *e = qobject_cast<TLinkEdit *>(s); e && e->MyForm)
            e->MyForm->RefreshDate(false);
    };
    struct Stroke {
        Qt::Key key;
        Qt::KeyboardModifiers mods = Qt::NoModifier;
    };
    struct Case {
        const char *name;
        const char *value;
        std::vector<Stroke> strokes;
        const char *highlighted; // after the opening key
        const char *taken;
        const char *takenName;
    };
    const Case cases[] = {
        {"F3, Down twice, Enter", "", {{Qt::Key_F3}, {Qt::Key_Down}, {Qt::Key_Down}, {Qt::Key_Return}}, "A1", "C3",
         "丙类"},
        {"F3, Enter in the edit takes the first row", "", {{Qt::Key_F3}, {Qt::Key_Return}}, "A1", "A1", "甲方"},
        {"F3 opens on the value's row", "b2", {{Qt::Key_F3}, {Qt::Key_Return}}, "B2", "B2", "乙方"},
        {"from the value's row Down moves on", "B2", {{Qt::Key_F3}, {Qt::Key_Down}, {Qt::Key_Return}}, "B2", "C3",
         "丙类"},
        {"an unlisted value opens on the first row", "X9", {{Qt::Key_F3}, {Qt::Key_Down}, {Qt::Key_Return}}, "A1",
         "B2", "乙方"},
        {"F4 opens as F3", "", {{Qt::Key_F4}, {Qt::Key_Down}, {Qt::Key_Return}}, "A1", "B2", "乙方"},
        {"Alt+Down opens as F3", "", {{Qt::Key_Down, Qt::AltModifier}, {Qt::Key_Return}}, "A1", "A1", "甲方"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        link.Close();
        edit->setFocus();
        edit->setText(QString::fromUtf8(c.value));
        label->clear();
        for (size_t i = 0; i < c.strokes.size(); ++i) {
            QWidget *at = QApplication::focusWidget();
            ASSERT_TRUE(at);
            QTest::keyClick(at, c.strokes[i].key, c.strokes[i].mods);
            if (i == 0) {
                ASSERT_TRUE(link.isVisible());
                EXPECT_TRUE(edit->hasFocus()) << "opening leaves the focus in the edit";
                EXPECT_EQ(link.AdoQry_Tmp->fieldByName(QStringLiteral("KH_GYS_ID"))->asString(),
                          QString::fromUtf8(c.highlighted));
            }
        }
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.taken));
        EXPECT_EQ(label->text(), QString::fromUtf8(c.takenName));
        EXPECT_FALSE(link.isVisible());
        EXPECT_TRUE(edit->hasFocus());
    }
}

TEST_F(LookupDialogs, ItemLookupLimitsWarehouseAndSearchColumns)
{
    TLinkEdit warehouse(window.get());
    warehouse.setText(QStringLiteral("0001"));
    struct Case {
        const char *name;
        bool withWarehouse;
        bool codeIsItemId;
        bool codeColumnOnly;
        const char *typed;
        int rows;
        Codes expected; // checked when not empty
    };
    const Case cases[] = {
        {"blank lists the first 20", false, true, false, "", 20, {}},
        {"blanks only", false, true, false, "  ", 20, {}},
        {"name", false, true, false, "商品0", 9, {}},
        {"pinyin", false, true, false, "sp12", 1, {"I012"}},
        {"item code", false, true, false, "I003", 1, {"I003"}},
        {"inactive never", false, true, false, "I026", 0, {}},
        {"warehouse stock", true, true, false, "", 5, {"I001", "I002", "I003", "I004", "I005"}},
        {"warehouse and text", true, true, false, "商品03", 1, {"I003"}},
        {"not in the warehouse", true, true, false, "I010", 0, {}},
        {"code column only: name finds nothing", false, true, true, "商品03", 0, {}},
        {"code column only: code", false, true, true, "I003", 1, {"I003"}},
        {"barcode as code column", false, false, true, "6900003", 1, {"I003"}},
        {"barcode column: item code no longer matches", false, false, true, "I003", 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto &g = tovix::basekit::U_glo();
        g.GPARAM22 = c.codeIsItemId;
        g.G_INILOCAONTM = c.codeColumnOnly;
        TFrm_Sys_LINK_WL link(window.get());
        link.init(nullptr, c.withWarehouse ? &warehouse : nullptr, edit, QStringLiteral("203"), {}, {});
        edit->setText(QString::fromUtf8(c.typed));
        link.RefreshDate(false); // the typed text filters even from the button
        link.Timer1Timer();
        ASSERT_TRUE(link.AdoQry_Tmp->active()) << tovix::basekit::lastDataError().toStdString();
        EXPECT_EQ(link.AdoQry_Tmp->recordCount(), c.rows) << link.lastQuery().toStdString();
        if (!c.expected.empty()) {
            EXPECT_EQ(codesOf(*link.AdoQry_Tmp, QStringLiteral("WL_ID")), c.expected);
        }
        EXPECT_FALSE(link.Timer1->isActive());
    }
}

TEST_F(LookupDialogs, ItemLookupRunsOneQueryPerBurstOfKeysAndPicks)
{
    showWindow();
    TFrm_Sys_LINK_WL link(window.get());
    link.init(nullptr, nullptr, edit, QStringLiteral("203"), {}, {});
    edit->MyForm = &link;
    QTest::keyClicks(edit, QStringLiteral("i00"));
    EXPECT_EQ(link.queryCount(), 0) << "the query waits for the keys to stop";
    EXPECT_TRUE(link.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.queryCount() > 0; }, 2000));
    QTest::qWait(20);
    EXPECT_EQ(link.queryCount(), 1);
    EXPECT_EQ(link.AdoQry_Tmp->recordCount(), 9);
    // The lookup hangs under the edit.
    const QPoint under = edit->mapTo(window.get(), QPoint(0, edit->height()));
    EXPECT_EQ(link.mapTo(window.get(), QPoint(0, 0)), under);
    if (qEnvironmentVariableIsSet("TOVIX_LOOKUP_PNG"))
        window->grab().save(qEnvironmentVariable("TOVIX_LOOKUP_PNG"));

    // Each Down moves one row, the first from the edit into the list.
    QTest::keyClick(edit, Qt::Key_Down);
    ASSERT_TRUE(link.DBGridEh->view()->hasFocus());
    QTest::keyClick(link.DBGridEh->view(), Qt::Key_Down);
    QTest::keyClick(link.DBGridEh->view(), Qt::Key_Return);
    EXPECT_EQ(edit->text(), QStringLiteral("I003"));
    EXPECT_EQ(label->text(), QStringLiteral("商品03"));
    EXPECT_FALSE(link.isVisible());
    EXPECT_FALSE(link.AdoQry_Tmp->active());
}

TEST_F(LookupDialogs, UnitLookupPagesAndListsTheUnitsOfOneItem)
{
    TFrm_Sys_LINK_DW all(window.get());
    all.init(nullptr, nullptr, edit, edit, QStringLiteral("101"), {}, {});
    edit->setText(QString());
    all.RefreshDate(false);
    ASSERT_TRUE(all.AdoQry_Tmp->active()) << tovix::basekit::lastDataError().toStdString();
    EXPECT_EQ(all.AdoQry_Tmp->recordCount(), kPageRows);
    edit->setText(QStringLiteral("yf"));
    all.RefreshDate(true);
    EXPECT_EQ(codesOf(*all.AdoQry_Tmp, QStringLiteral("DW_ID")), Codes{"B2"});

    // With a label: the units of one item in one warehouse; init again retargets.
    QLabel adw(window.get());
    TLinkEdit warehouse(window.get());
    warehouse.setText(QStringLiteral("0001"));
    TFrm_Sys_LINK_DW units(window.get());
    units.init(nullptr, &adw, &warehouse, edit2, QStringLiteral("601"), QStringLiteral("I001"), {});
    units.RefreshDate(false);
    EXPECT_EQ(codesOf(*units.AdoQry_Tmp, QStringLiteral("DW_ID")), (Codes{"A1", "B2"}));
    ASSERT_TRUE(locateRow(*units.AdoQry_Tmp, QStringLiteral("DW_ID"), QStringLiteral("B2")));
    const QString adwOfB2 = units.AdoQry_Tmp->fieldByName(QStringLiteral("ADW"))->asString();
    units.DBGridEhDblClick(units.DBGridEh);
    EXPECT_EQ(edit2->text(), QStringLiteral("B2"));
    EXPECT_EQ(label2->text(), QStringLiteral("乙方"));
    EXPECT_EQ(adw.text(), adwOfB2);
    EXPECT_FALSE(units.AdoQry_Tmp->active());

    units.init(nullptr, &adw, &warehouse, edit2, QStringLiteral("601"), QStringLiteral("I004"), {});
    units.RefreshDate(false);
    EXPECT_EQ(codesOf(*units.AdoQry_Tmp, QStringLiteral("DW_ID")), Codes{"A1"});
    warehouse.setText(QStringLiteral("0009"));
    units.init(nullptr, &adw, &warehouse, edit2, QStringLiteral("601"), QStringLiteral("I004"), {});
    units.RefreshDate(false);
    EXPECT_TRUE(units.AdoQry_Tmp->isEmpty());
}

TEST_F(LookupDialogs, WarehouseLookupFollowsRightsAndItsHints)
{
    struct Case {
        bool rights;
        int kind;
        int rows;
        Codes expected;
        const char *label1;
        const char *label2; // empty: hidden
    };
    const Case cases[] = {
        {false, kWritableWarehouses, kPageRows, {}, "系统提示：未启用仓库权限控制功能", ""},
        {true, kWritableWarehouses, 1, {"0001"}, "提示：仓库受权限控制，只列出你有      权限的仓库", "【写】"},
        {true, kReadableWarehouses, 2, {"0001", "0002"}, "提示：仓库受权限控制，只列出你有      权限的仓库", "【读】"},
        {true, records::warehouses().lookupKind, kPageRows, {}, "提示：此模块未对仓库权限进行控制", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rights << " " << c.kind);
        tovix::basekit::U_glo().G_CHKCK = c.rights;
        edit->CheckParam1 = c.kind;
        TFrm_Sys_LINK_CK link(window.get());
        link.init(nullptr, edit, edit, QStringLiteral("601"), {}, {});
        edit->setText(QString());
        link.RefreshDate(false);
        ASSERT_TRUE(link.AdoQry_Tmp->active()) << tovix::basekit::lastDataError().toStdString();
        EXPECT_EQ(link.AdoQry_Tmp->recordCount(), c.rows);
        if (!c.expected.empty()) {
            EXPECT_EQ(codesOf(*link.AdoQry_Tmp, QStringLiteral("CK_ID")), c.expected);
        }
        EXPECT_EQ(link.Label1->isVisibleTo(&link), c.rights);
        EXPECT_EQ(link.Label1->text(), QString::fromUtf8(c.label1));
        EXPECT_EQ(link.Label2->isVisibleTo(&link), *c.label2 != 0);
        if (*c.label2) {
            EXPECT_EQ(link.Label2->text(), QString::fromUtf8(c.label2));
        }
    }
    // Typed text narrows the list by code, name or pinyin.
    tovix::basekit::U_glo().G_CHKCK = false;
    TFrm_Sys_LINK_CK link(window.get());
    link.init(nullptr, edit, edit, QStringLiteral("601"), {}, {});
    edit->setText(QStringLiteral("仓库005"));
    link.RefreshDate(true);
    EXPECT_EQ(link.AdoQry_Tmp->recordCount(), 6);
}

TEST_F(LookupDialogs, WarehouseLookupRetargetsWithASecondInit)
{
    tovix::basekit::U_glo().G_CHKCK = true;
    edit->CheckParam1 = kWritableWarehouses;
    edit2->CheckParam1 = kReadableWarehouses;
    TFrm_Sys_LINK_CK link(window.get());
    link.init(nullptr, edit, edit, QStringLiteral("602"), {}, {});
    link.RefreshDate(false);
    EXPECT_EQ(codesOf(*link.AdoQry_Tmp, QStringLiteral("CK_ID")), Codes{"0001"});

    link.init(nullptr, edit2, edit2, QStringLiteral("602"), {}, {});
    link.RefreshDate(false);
    EXPECT_EQ(codesOf(*link.AdoQry_Tmp, QStringLiteral("CK_ID")), (Codes{"0001", "0002"}));
    ASSERT_TRUE(locateRow(*link.AdoQry_Tmp, QStringLiteral("CK_ID"), QStringLiteral("0002")));
    EXPECT_EQ(link.AdoQry_Tmp->fieldByName(QStringLiteral("KH"))->asString(), QStringLiteral("读"));
    link.DBGridEhDblClick(link.DBGridEh);
    EXPECT_EQ(edit2->text(), QStringLiteral("0002"));
    EXPECT_EQ(label2->text(), QStringLiteral("仓库0002"));
    EXPECT_EQ(edit->text(), QString()) << "the first edit is no longer served";

    // Retargeting a pattern lookup as well.
    TFrm_Sys_LINK_US users(window.get());
    users.init(edit);
    users.init(edit2);
    edit2->setText(QStringLiteral("丙"));
    users.RefreshDate(true);
    users.DBGridEhDblClick(users.DBGridEh);
    EXPECT_EQ(edit2->text(), QStringLiteral("C3"));
    EXPECT_EQ(label2->text(), QStringLiteral("丙类"));
}

// ---------------------------------------------------------------- price picker

namespace {

std::unique_ptr<ClientDataSet> lineSet(const QString &item, double qty)
{
    auto ds = std::make_unique<ClientDataSet>(QStringLiteral("lines"));
    ds->addField(QStringLiteral("wl_id"), tovix::data::FieldType::String, 20);
    for (const char *f : {"sl", "sj", "smoney", "dj", "money"})
        ds->addField(QString::fromLatin1(f), tovix::data::FieldType::Float);
    ds->createDataSet();
    ds->append();
    ds->fieldByName(QStringLiteral("wl_id"))->setAsString(item);
    ds->fieldByName(QStringLiteral("sl"))->setAsFloat(qty);
    for (const char *f : {"sj", "smoney", "dj", "money"})
        ds->fieldByName(QString::fromLatin1(f))->setAsFloat(1);
    ds->post();
    return ds;
}

QStringList proposals(ClientDataSet &ds)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fieldByName(QStringLiteral("CL"))->asString() + QLatin1Char(':') +
                   QString::number(ds.fieldByName(QStringLiteral("SJ"))->asFloat());
    return out;
}

} // namespace

TEST_F(LookupDialogs, PricePickerListsSalesQuotationsAndLevelsInOrder)
{
    struct Case {
        const char *customer;
        const char *item;
        QStringList expected;
    };
    const Case cases[] = {
        {"A1", "I001", {"往来:14", "现款:13", "现款:12", "报价:16", "报价:15", "标准:10", "参考:9", "参考:8"}},
        {"B2", "I001", {"标准:10", "参考:9", "参考:8"}},
        {"A1", "I002", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        auto lines = lineSet(QString::fromLatin1(c.item), 2);
        edit->setText(QString::fromLatin1(c.customer));
        TFrm_Sys_BJ bj(window.get());
        bj.SetUserParam(QStringLiteral("203"), {}, {}, {}, {}, {});
        bj.init(lines.get(), edit, QStringLiteral("203"), {}, {});
        bj.Timer1Timer();
        ASSERT_TRUE(bj.AdoQry_Main->active()) << tovix::basekit::lastDataError().toStdString();
        EXPECT_EQ(proposals(*bj.AdoQry_Main), c.expected);
        if (c.expected.isEmpty()) {
            // An empty list leaves the line's price alone.
            bj.BTN_INSClick();
            EXPECT_EQ(lines->fieldByName(QStringLiteral("sj"))->asFloat(), 1.0);
        }
    }
}

TEST_F(LookupDialogs, PricePickerWritesTheFieldsOfTheModule)
{
    struct Case {
        const char *module;
        double qty;
        const char *priceField;
        const char *amountField;
        const char *untouchedPrice;
    };
    const Case cases[] = {
        {"201", 3, "dj", "money", "sj"},
        {"197", 3, "sj", "smoney", "dj"},
        {"203", 3, "sj", "smoney", "dj"},
        {"203", 0, "sj", "smoney", "dj"},
    };
    edit->setText(QStringLiteral("A1"));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.module << " qty " << c.qty);
        auto lines = lineSet(QStringLiteral("I001"), c.qty);
        TFrm_Sys_BJ bj(window.get());
        bj.init(lines.get(), edit, QString::fromLatin1(c.module), {}, {});
        bj.Timer1Timer();
        ASSERT_TRUE(locateRow(*bj.AdoQry_Main, QStringLiteral("SJ"), QStringLiteral("13")));
        bj.setnoid();
        EXPECT_EQ(lines->state(), tovix::data::DataSetState::Browse);
        EXPECT_EQ(lines->fieldByName(QString::fromLatin1(c.priceField))->asFloat(), 13.0);
        EXPECT_EQ(lines->fieldByName(QString::fromLatin1(c.amountField))->asFloat(), 13.0 * c.qty);
        EXPECT_EQ(lines->fieldByName(QString::fromLatin1(c.untouchedPrice))->asFloat(), 1.0);
        EXPECT_FALSE(bj.AdoQry_Main->active());
    }
}

TEST_F(LookupDialogs, PricePickerOnAPriceColumnWrapsAndInsertPicks)
{
    auto lines = lineSet(QStringLiteral("I001"), 2);
    edit->setText(QStringLiteral("A1"));
    auto *grid = new tovix::widgets::TDBGridEh(window.get());
    window->layout()->addWidget(grid);
    grid->setDataSet(lines.get());
    grid->addColumn(QStringLiteral("wl_id"), QStringLiteral("商品"));
    grid->addColumn(QStringLiteral("sl"), QStringLiteral("数量"));
    tovix::widgets::TColumnEh *price = grid->addColumn(QStringLiteral("sj"), QStringLiteral("单价"));
    TFrm_Sys_BJ bj(window.get());
    bj.init(lines.get(), edit, QStringLiteral("203"), {}, {});
    price->PopupForm = &bj;
    price->PopupEdit = bj.WL_ID;
    showWindow();
    grid->setFocus();
    grid->setSelectedIndex(2);
    grid->showEditor();
    ASSERT_TRUE(grid->editorShowing());
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("12"));
    ASSERT_TRUE(bj.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bj.queryCount() > 0; }, 2000));
    QTest::qWait(20);
    EXPECT_EQ(bj.queryCount(), 1) << "one query per burst of keys";
    ASSERT_EQ(bj.AdoQry_Main->recordCount(), 8);

    QTest::keyClick(editor, Qt::Key_Down);
    QWidget *view = bj.DBGridEh->view();
    ASSERT_TRUE(view->hasFocus());
    bj.AdoQry_Main->first();
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(bj.AdoQry_Main->recNo(), 8) << "up on the first row wraps to the last";
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(bj.AdoQry_Main->recNo(), 1) << "down on the last row wraps to the first";
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_EQ(lines->fieldByName(QStringLiteral("sj"))->asFloat(), 13.0);
    EXPECT_EQ(lines->fieldByName(QStringLiteral("smoney"))->asFloat(), 26.0);
    EXPECT_FALSE(bj.isVisible());
    EXPECT_TRUE(bj.WL_ID->text().isEmpty());
    QTest::qWait(20);
    EXPECT_EQ(bj.queryCount(), 1) << "closing does not start a query";
}
