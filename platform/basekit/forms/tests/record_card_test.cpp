// A record card from a hand-written description on the real schema: what the
// card builder lays out, the statements the card saves by (a quote, a number,
// a date, a check box and a lookup each written once), the list row it writes
// and the checks that refuse a save.
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/forms/record_card.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/core/silent_abort.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/typing.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

using namespace tovix::basekit;
using tovix::testing::DbFormTest;
using tovix::testing::shownWhole;
using tovix::testing::typeText;
using tovix::data::ClientDataSet;

namespace {

const RecordDescription &staffRecord()
{
    static const RecordDescription r = withFields(
        records::staff(),
        {
            {.column = "YW_ID", .object = "Code", .caption = "代号", .upperCase = true},
            {.column = "YW_NAME", .object = "Name", .caption = "名称", .notBlank = true},
            {.column = "BM_ID", .object = "Dept", .caption = "部门", .lookup = &records::departments(),
             .nameLabel = "DeptName", .span = 2},
            {.column = "TC", .object = "Rate", .caption = "提成比", .kind = FieldKind::Number, .decimals = 4,
             .fixedDecimals = true, .hint = "0~1"},
            {.column = "BDATE", .object = "From", .caption = "合同日期", .kind = FieldKind::Date},
            {.column = "T", .object = "Left", .caption = "离职否", .kind = FieldKind::Check},
            {.column = "NOTE", .object = "Note", .caption = "备    注", .storedLength = 8, .span = 2,
             .messageCaption = "备注"},
        });
    return r;
}

const RecordCardDescription kCard{.caption = "职员",
                                  .width = 480,
                                  .height = 260,
                                  .pairsPerRow = 2,
                                  .codeCaption = "职员代号",
                                  .existsSql = "select * from d1101 where yw_id=",
                                  .takenMessage = "职员代号已登记!"};

const char *kListSql = "SELECT D1101.*, D1008.BM_NAME FROM D1101 LEFT JOIN D1008 ON D1101.BM_ID = D1008.BM_ID "
                       "ORDER BY D1101.YW_ID";

class DescribedCard : public DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        db->run("DELETE FROM D1101; DELETE FROM D1008;"
                "INSERT INTO D1008 (BM_ID, BM_NAME, OID) VALUES ('01','办公室','Z'), ('02','门店','Z');"
                "INSERT INTO D1101 (YW_ID, YW_NAME, PYM, BM_ID, TC, BDATE, T) VALUES"
                " ('A1','张三','ZS','01',0.05,'2024-01-02',0);");
        card = std::make_unique<TFrm_Record_Card>(staffRecord(), kCard, nullptr);
        card->SetUserParam("112", "", "", "", "", "1");
        ASSERT_TRUE(card->opensql(list, kListSql));
    }
    void TearDown() override
    {
        card.reset();
        DbFormTest::TearDown();
    }

    template <class W = QLineEdit>
    W *at(const char *column) const
    {
        return qobject_cast<W *>(card->control(QLatin1String(column)));
    }

    // Opens the card on the list's current row, runs the user's steps, saves
    // with F2; the card's modal result.
    int open(const QString &mode, const std::function<void()> &steps)
    {
        int result = -1;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            activate(&f);
            settle();
            steps();
            QTest::keyClick(card->NameEdit, Qt::Key_F2);
            settle();
            result = f.ModalResult();
            if (f.isVisible())
                f.close();
        });
        card->OpenRecord(mode, &list);
        return result;
    }

    std::unique_ptr<TFrm_Record_Card> card;
    ClientDataSet list{"list"};
};

TEST_F(DescribedCard, BuilderLaysOutLabelledControlsFromTheDescription)
{
    const struct {
        const char *column, *object, *className, *label, *caption;
        int row, column_, columnSpan;
    } cases[] = {
        {"YW_ID", "Code", "QLineEdit", "代号", "代号", 0, 1, 1},
        {"YW_NAME", "Name", "QLineEdit", "名称", "名称", 0, 3, 1},
        {"BM_ID", "Dept", "tovix::widgets::TLinkEdit", "部门", "部门", 1, 1, 3},
        {"TC", "Rate", "QLineEdit", "提成比", "提成比", 2, 1, 1},
        {"BDATE", "From", "tovix::widgets::DateEdit", "合同日期", "合同日期", 3, 1, 1},
        {"T", "Left", "QCheckBox", nullptr, "离职否", 3, 3, 1},
        {"NOTE", "Note", "QLineEdit", "备    注", "备注", 4, 1, 3},
    };
    auto *grid = card->fields().grid();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        QWidget *w = card->control(c.column);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->objectName(), c.object);
        EXPECT_STREQ(w->metaObject()->className(), c.className);
        EXPECT_EQ(w->property("Caption").toString(), QString::fromUtf8(c.caption));
        // A lookup stands in a box with its name label.
        QWidget *placed = card->fields().nameLabel(c.column) ? w->parentWidget() : w;
        int row = 0, col = 0, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(placed), &row, &col, &rs, &cs);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(col, c.column_);
        EXPECT_EQ(cs, c.columnSpan);
        auto *label = grid->itemAtPosition(row, col - 1) ? qobject_cast<QLabel *>(grid->itemAtPosition(row, col - 1)->widget())
                                                         : nullptr;
        if (c.label) {
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text(), QString::fromUtf8(c.label));
            EXPECT_EQ(label->buddy(), placed);
        } else {
            EXPECT_FALSE(label);
        }
    }
    // The hint stands right of its control; the lookup's name label and kind.
    int row = 0, col = 0, rs = 0, cs = 0;
    grid->getItemPosition(grid->indexOf(at("TC")), &row, &col, &rs, &cs);
    auto *hint = qobject_cast<QLabel *>(grid->itemAtPosition(row, col + 1)->widget());
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), "0~1");
    auto *dept = at<tovix::widgets::TLinkEdit>("BM_ID");
    EXPECT_EQ(dept->CheckParam1, records::departments().lookupKind);
    EXPECT_EQ(dept->DispLabel.data(), card->fields().nameLabel("BM_ID"));
    EXPECT_EQ(card->fields().nameLabel("BM_ID")->objectName(), "DeptName");
    EXPECT_EQ(card->CodeEdit, at("YW_ID"));
    EXPECT_EQ(card->NameEdit, at("YW_NAME"));
}

// The limits come from the columns' sizes (YW_ID varchar(4), YW_NAME
// varchar(20), BM_ID varchar(4)); the note's card accepts 8 of its 100 bytes.
TEST_F(DescribedCard, TypingStopsAtTheStoredLengthOfTheColumn)
{
    const struct {
        const char *column;
        const char *keys;      // typed key by key
        const char *committed; // then committed as an input method does, twice
        const char *shown;
    } cases[] = {
        {"YW_ID", "ab12x", "", "AB12"},
        {"YW_NAME", "", "一二三四五六七八九十", "一二三四五六七八九十"},
        {"YW_NAME", "abcdefghijklmnopqrs", "中", "abcdefghijklmnopqrs"},
        {"BM_ID", "0123", "", "0123"},
        {"NOTE", "123456789", "", "12345678"},
    };
    open(kModeAdd, [&] {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.column);
            QLineEdit *e = at(c.column);
            e->setFocus();
            e->clear();
            QTest::keyClicks(e, c.keys);
            for (int i = 0; i < 2 && *c.committed; ++i) {
                QInputMethodEvent commit;
                commit.setCommitString(QString::fromUtf8(c.committed));
                QApplication::sendEvent(e, &commit);
            }
            EXPECT_EQ(e->text(), QString::fromUtf8(c.shown));
        }
        QTest::keyClick(at("NOTE"), Qt::Key_Escape);
    });
}

// Squeezed to its smallest, the card still shows each text edit's column
// whole: a code of 4, a name of 20 bytes (ten wide characters), a note of 8.
TEST_F(DescribedCard, ASqueezedCardShowsWhatEachTextEditHolds)
{
    open(kModeAdd, [&] {
        for (const auto &[column, text] : {std::pair{"YW_ID", "8888"}, std::pair{"YW_NAME", "一二三四五六七八九十"},
                                           std::pair{"NOTE", "88888888"}})
            typeText(at(column), QString::fromUtf8(text));
        card->resize(1, 1);
        settle();
        for (const char *column : {"YW_ID", "YW_NAME", "NOTE"}) {
            SCOPED_TRACE(column);
            EXPECT_TRUE(shownWhole(at(column))) << at(column)->width();
        }
        QTest::keyClick(at("NOTE"), Qt::Key_Escape);
    });
}

TEST_F(DescribedCard, AddAndEditWriteEachColumnOnceAndTheListRow)
{
    int result = open(kModeAdd, [&] {
        typeText(at("YW_ID"), "b2");
        typeText(at("YW_NAME"), "O'李");
        typeText(at("BM_ID"), "02");
        typeText(at("TC"), "0.125");
        at<tovix::widgets::DateEdit>("BDATE")->setText("2025-02-03");
        at<QCheckBox>("T")->setChecked(true);
        typeText(at("NOTE"), "50% 'x'");
    });
    ASSERT_EQ(result, mrOk) << sink->lastText().toStdString();
    EXPECT_EQ(db->value("SELECT YW_NAME + '|' + PYM + '|' + BM_ID + '|' + CONVERT(varchar(10), TC) + '|' + "
                        "CONVERT(varchar(10), BDATE, 23) + '|' + CONVERT(varchar(1), T) + '|' + NOTE FROM D1101 "
                        "WHERE YW_ID='B2'"),
              "O'李|OL|02|0.1250|2025-02-03|1|50% 'x'");
    EXPECT_EQ(list.fieldByName("YW_ID")->asString(), "B2");
    EXPECT_EQ(list.fieldByName("BM_NAME")->asString(), "门店");
    EXPECT_EQ(list.fieldByName("PYM")->asString(), "OL");

    // Edit: the card shows the row; a cleared date is stored as NULL.
    QString shown;
    result = open(kModeEdit, [&] {
        shown = QStringList{at("YW_ID")->text(), at("TC")->text(), at("BDATE")->text(),
                            at<QCheckBox>("T")->isChecked() ? "1" : "0",
                            card->fields().nameLabel("BM_ID")->text()}
                    .join(u'|');
        EXPECT_FALSE(at("YW_ID")->isEnabled() && !at("YW_ID")->isReadOnly()) << "the code is locked";
        typeText(at("YW_NAME"), "新");
        at<tovix::widgets::DateEdit>("BDATE")->setText(QString());
        card->btn_ok->setEnabled(true);
    });
    ASSERT_EQ(result, mrOk) << sink->lastText().toStdString();
    EXPECT_EQ(shown, "B2|0.1250|2025-02-03|1|门店");
    EXPECT_EQ(db->value("SELECT YW_NAME + '|' + PYM + '|' + ISNULL(CONVERT(varchar(10), BDATE, 23), 'null') FROM "
                        "D1101 WHERE YW_ID='B2'"),
              "新|X|null");
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1101"), 2);
}

TEST_F(DescribedCard, ChecksRefuseTheSaveAndKeepTheFocus)
{
    const struct {
        const char *name;
        const char *column; // the edit typed into
        const char *typed;
        const char *message;
        const char *focus;
    } cases[] = {
        {"taken code", "YW_ID", "a1", "职员代号已登记!", "Code"},
        {"blank name", "YW_NAME", "", "【名称】不能为空!", "Name"},
        {"unknown department", "BM_ID", "09", "【部门】09不存在!", "Dept"},
        {"rate no number", "TC", "x", "【提成比】必须是数字!", "Rate"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        calls->execs.clear();
        QString focus;
        const int result = open(kModeAdd, [&] {
            typeText(at("YW_ID"), "C3");
            typeText(at("YW_NAME"), "王五");
            typeText(at("BM_ID"), "01");
            typeText(at(c.column), c.typed);
            QTest::keyClick(card->NameEdit, Qt::Key_F2);
            settle();
            focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        });
        EXPECT_NE(result, mrOk);
        EXPECT_EQ(sink->lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(focus, c.focus);
        EXPECT_TRUE(calls->execs.isEmpty());
    }
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D1101"), 1);
}

// A record keyed by a generated id (no code edit): a new record and a copy
// each get a fresh GUID, written to the table and the list row; "Edit" keeps
// the row's. An update stamps the card's changedAt column with the server's
// time.
TEST_F(DescribedCard, GeneratedKeysAndTheUpdateStamp)
{
    static const RecordDescription rules{
        .table = "D705",
        .key = "ID",
        .name = "NOTE",
        .fields = {{.column = "VIPF", .object = "VIPF", .caption = "积分", .kind = FieldKind::Number, .decimals = 2},
                   {.column = "NOTE", .object = "NOTE", .caption = "说明"}}};
    static const RecordCardDescription ruleCard{.caption = "积分换购", .width = 300, .height = 200,
                                                .keyFromGuid = true};
    card = std::make_unique<TFrm_Record_Card>(rules, ruleCard, nullptr);
    card->SetUserParam("711", "", "", "", "", "1");
    ASSERT_EQ(card->CodeEdit, nullptr);
    ASSERT_TRUE(card->opensql(list, "select * From D705"));

    ASSERT_EQ(open(kModeAdd, [&] { typeText(at("VIPF"), "-100"); typeText(at("NOTE"), "礼品"); }), mrOk)
        << sink->lastText().toStdString();
    const QString first = list.fieldByName("ID")->asString();
    EXPECT_EQ(first.size(), 38) << first.toStdString();
    ASSERT_EQ(open(kModeCopyAdd, [&] {}), mrOk) << sink->lastText().toStdString();
    const QString copy = list.fieldByName("ID")->asString();
    EXPECT_NE(copy, first);
    ASSERT_EQ(open(kModeEdit, [&] { typeText(at("NOTE"), "新礼品"); }), mrOk) << sink->lastText().toStdString();
    EXPECT_EQ(list.fieldByName("ID")->asString(), copy);
    EXPECT_EQ(db->table("SELECT ID, VIPF, NOTE FROM D705 ORDER BY NOTE"),
              QStringLiteral("%1:-100:礼品 %2:-100:新礼品").arg(first, copy));

    static const RecordCardDescription stamped{.caption = "职员", .width = 480, .height = 260, .changedAt = "EDATE"};
    card = std::make_unique<TFrm_Record_Card>(staffRecord(), stamped, nullptr);
    card->SetUserParam("112", "", "", "", "", "1");
    ASSERT_TRUE(card->opensql(list, kListSql));
    db->clock().set(QDateTime(QDate(2025, 3, 4), QTime(10, 0)));
    ASSERT_EQ(open(kModeEdit, [&] { typeText(at("YW_NAME"), "张三丰"); }), mrOk) << sink->lastText().toStdString();
    EXPECT_EQ(db->value("SELECT YW_NAME + '|' + CONVERT(varchar(10), EDATE, 23) FROM D1101 WHERE YW_ID='A1'"),
              "张三丰|2025-03-04");
}

// A card of the form's own on the builder: hints between the pairs, a group
// of prices under one caption, a line of its own over a whole row, a check
// box of a whole row, and a hidden pair whose gap closes; the fields come
// from an item and its unit rows, each limited by its own table's column.
TEST_F(DescribedCard, BuilderPlacesHintsGroupsAndRowsAndClosesGaps)
{
    static const std::vector<FieldDescription> fields = {
        {.column = "WL_ID", .object = "Code", .caption = "编号", .upperCase = true, .hint = "大写"},
        {.column = "WL_NAME", .object = "Name", .caption = "名称"},
        {.column = "PFJ1", .object = "P1", .caption = "参考1", .kind = FieldKind::Number, .span = 2,
         .group = "参考价"},
        {.column = "PFJ2", .object = "P2", .caption = "参考2", .kind = FieldKind::Number, .span = 2,
         .group = "参考价"},
        {.column = "WL_YS", .object = "Valid", .caption = "有效", .kind = FieldKind::Check, .span = 2},
        {.column = "TM", .object = "Barcode", .caption = "条码"},
        {.column = "NOTE", .object = "Note", .caption = "备注"},
    };
    TFrm_Base_Detail form;
    CardBuilder b(form, form.ClientPanel, new QGridLayout, 2);
    form.ClientLayout->addLayout(b.grid());
    b.setHintsBetweenPairs(true);
    for (const FieldDescription &f : fields) {
        if (QLatin1String(f.column) == QLatin1String("WL_YS")) {
            auto *line = new QLabel(QStringLiteral("一行"), form.ClientPanel);
            line->setObjectName("Line");
            b.placeRow(line);
        }
        b.addField(f);
    }
    QGridLayout *grid = b.grid();
    auto position = [&](QWidget *w) {
        int row = 0, col = 0, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(w), &row, &col, &rs, &cs);
        return QStringLiteral("%1,%2,%3").arg(row).arg(col).arg(cs);
    };
    auto text = [&](int row, int col) {
        QLayoutItem *item = grid->itemAtPosition(row, col);
        auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
        return label ? label->text() : QString();
    };
    // Three columns a pair: label, control, hint.
    const struct {
        const char *column;
        QString placed; // row, column, columns spanned
    } cases[] = {
        {"WL_ID", "0,1,1"}, {"WL_NAME", "0,4,1"}, {"WL_YS", "3,0,5"}, {"TM", "4,1,1"}, {"NOTE", "4,4,1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(position(b.control(c.column)), c.placed);
    }
    EXPECT_EQ(text(0, 2), "大写");
    EXPECT_EQ(text(0, 3), "名称");
    // The group: one caption, the edits side by side in one box, each a field.
    QWidget *box = b.control("PFJ1")->parentWidget();
    EXPECT_EQ(b.control("PFJ2")->parentWidget(), box);
    EXPECT_EQ(position(box), "1,1,4");
    EXPECT_EQ(text(1, 0), "参考价");
    EXPECT_EQ(b.control("PFJ2")->objectName(), "P2");
    EXPECT_EQ(b.control("PFJ2")->property("Caption").toString(), "参考2");
    EXPECT_EQ(position(form.findChild<QLabel *>("Line")), "2,0,5");

    // A hidden pair leaves no gap: the note moves into its place.
    b.setFieldShown("TM", false);
    EXPECT_TRUE(b.control("TM")->isHidden());
    EXPECT_EQ(text(4, 0), "条码");
    EXPECT_TRUE(grid->itemAtPosition(4, 0)->widget()->isHidden());
    b.closeGaps();
    EXPECT_EQ(position(b.control("NOTE")), "4,1,1");
    EXPECT_EQ(text(4, 0), "备注");
    EXPECT_EQ(position(b.control("WL_YS")), "3,0,5");
    b.setFieldShown("TM", true);
    b.closeGaps();
    EXPECT_EQ(position(b.control("TM")), "4,1,1");
    EXPECT_EQ(position(b.control("NOTE")), "4,4,1");

    // Each text edit takes the size of its column in the first table that
    // has it: WL_ID varchar(20) of D1801, TM varchar(30) of D1801DW.
    form.SetUserParam("101", "", "", "", "", "1");
    b.readStoredLengths({QStringLiteral("D1801"), QStringLiteral("D1801DW")});
    auto limit = [&](const char *column) {
        auto *v = qobject_cast<const tovix::widgets::StoredLengthValidator *>(b.edit(column)->validator());
        return v ? v->maxBytes() : 0;
    };
    EXPECT_EQ(limit("WL_ID"), 20);
    EXPECT_EQ(limit("WL_NAME"), 80);
    EXPECT_EQ(limit("TM"), 30);
    EXPECT_EQ(limit("NOTE"), 100);
    EXPECT_EQ(limit("PFJ1"), 0); // numbers are not limited by bytes
}

// The lengths come from the real schema, each table read once for the
// connection: a text column's bytes, none for a date or a column the table
// lacks. A card's lookup that none of the card's tables keeps takes the
// length of the key it looks up (an item's unit: D1003.DW_ID varchar(2)),
// and typing stops there. A table that cannot be read stops the action with
// its error, and is asked again the next time.
TEST_F(DescribedCard, LengthsComeFromTheColumnsEachTableReadOnce)
{
    const struct {
        const char *table, *column;
        int bytes;
    } cases[] = {{"D8303", "STRPARAM1", 16}, {"d8303", "y_note", 100}, {"D8303", "BDATE", 0},
                 {"sys_co", "BACKPATH", 200}, {"D1003", "DW_ID", 2},    {"D1801", "NO_SUCH", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(storedLengthOrStop(*calls, "112", QLatin1String(c.table), QLatin1String(c.column)), c.bytes);
    }
    const auto reads = [&](const char *table) {
        return calls->queries.filter(QLatin1String(table), Qt::CaseInsensitive).size();
    };
    EXPECT_EQ(reads("D8303"), 1);

    static const std::vector<FieldDescription> fields = {
        {.column = "WL_ID", .object = "Code", .caption = "编号"},
        {.column = "DW_ID", .object = "Unit", .caption = "单位", .lookup = &records::itemUnits(),
         .nameLabel = "UnitName"}};
    TFrm_Base_Detail form;
    form.SetUserParam("101", "", "", "", "", "1");
    CardBuilder b(form, form.ClientPanel, new QGridLayout);
    form.ClientLayout->addLayout(b.grid());
    b.addFields(fields);
    for (int i = 0; i < 2; ++i)
        b.readStoredLengths(QStringLiteral("D1801"));
    QTest::keyClicks(b.edit("WL_ID"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(b.edit("WL_ID")->text(), "ABCDEFGHIJKLMNOPQRST");
    QTest::keyClicks(b.edit("DW_ID"), "123");
    EXPECT_EQ(b.edit("DW_ID")->text(), "12");
    EXPECT_EQ(reads("D1801"), 1);
    EXPECT_EQ(reads("D1003"), 1);

    sink->clear();
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(storedLengthOrStop(*calls, "112", QStringLiteral("NO_SUCH_TABLE"), QStringLiteral("X")),
                     tovix::SilentAbort);
    EXPECT_EQ(sink->messages().size(), 2u);
    EXPECT_EQ(reads("NO_SUCH_TABLE"), 2);
}

} // namespace

namespace {

// A card laid out again with fewer pairs to a row keeps the order its pairs
// were added in (a pair of two spans no more than a row) and its closed gaps.
TEST_F(DescribedCard, FewerPairsToARowKeepTheOrderAndTheClosedGaps)
{
    static const std::vector<FieldDescription> fields = {
        {.column = "WL_ID", .object = "Code", .caption = "编号"},
        {.column = "WL_NAME", .object = "Name", .caption = "名称"},
        {.column = "TM", .object = "Barcode", .caption = "条码"},
        {.column = "NOTE", .object = "Note", .caption = "备注", .span = 2},
        {.column = "WL_GG", .object = "Size", .caption = "规格"},
    };
    TFrm_Base_Detail form;
    CardBuilder b(form, form.ClientPanel, new QGridLayout, 3);
    form.ClientLayout->addLayout(b.grid());
    b.addFields(fields);
    QGridLayout *grid = b.grid();
    // Each column's place: row, grid column, grid columns spanned.
    auto places = [&] {
        QStringList out;
        for (const FieldDescription &f : fields) {
            int row = 0, col = 0, rs = 0, cs = 0;
            grid->getItemPosition(grid->indexOf(b.control(f.column)), &row, &col, &rs, &cs);
            out << QStringLiteral("%1:%2,%3,%4").arg(QLatin1String(f.column)).arg(row).arg(col).arg(cs);
        }
        return out.join(u' ');
    };
    EXPECT_EQ(places(), "WL_ID:0,1,1 WL_NAME:0,3,1 TM:0,5,1 NOTE:1,1,3 WL_GG:1,5,1");
    b.setPairsPerRow(2);
    EXPECT_EQ(b.pairsPerRow(), 2);
    EXPECT_EQ(places(), "WL_ID:0,1,1 WL_NAME:0,3,1 TM:1,1,1 NOTE:2,1,3 WL_GG:3,1,1");
    b.setPairsPerRow(1);
    EXPECT_EQ(places(), "WL_ID:0,1,1 WL_NAME:1,1,1 TM:2,1,1 NOTE:3,1,1 WL_GG:4,1,1");
    b.setFieldShown("TM", false);
    b.closeGaps();
    b.setPairsPerRow(2);
    EXPECT_EQ(places(), "WL_ID:0,1,1 WL_NAME:0,3,1 TM:2,3,1 NOTE:1,1,3 WL_GG:2,1,1");
}

} // namespace
