// The member card as the till uses it: SetStatus, a user filling the card,
// F2 or Esc, the text the till reads; on the real schema.
#include "platform/core/clock.h"
#include "modules/pos/members/card_form.h"
#include "modules/pos/members/card_logic.h"

#include "platform/basekit/u_glo.h"
#include "platform/widgets/edits/date_edit.h"
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/typing.h"
#include "tests/support/result_rows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace tovix::basekit;
using tovix::pos::TV702_1;
using tovix::testing::DbFormTest;
using tovix::testing::Rows;
using tovix::testing::rowsOf;
using tovix::testing::typeText;

namespace {

// One user's entry at the card. Fields left empty are not typed at all, so the card's own defaults
// stand.
struct Entry {
    QString number, name, birthday;
    QString points, balance, uses;
    bool blankIssued = false; // the user empties the issue date
};

// Runs the card against the fixture's database. calls records the till-side executions and sink
// the messages shown.
class VipCard : public DbFormTest {
protected:
    // One registration from the till: SetStatus, the card shown modally and
    // filled, then F2 (or Esc); the modal result.
    int registerMember(TV702_1 &card, const Entry &e, Qt::Key last = Qt::Key_F2)
    {
        // SetStatus comes before ShowModal, in the order the till calls them; the driver lambda
        // then runs while the card is modal.
        card.SetStatus();
        // Stays -1 if the driver never ran.
        int result = -1;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            activate(&f);
            settle();
            // Edit1 is disabled when automatic numbers are on, so the number is typed only when a
            // user could type it.
            if (card.Edit1->isEnabled())
                typeText(card.Edit1, e.number);
            typeText(card.Edit2, e.name);
            if (!e.points.isEmpty())
                typeText(card.VIPF, e.points);
            if (!e.balance.isEmpty())
                typeText(card.VIPM_B, e.balance);
            if (!e.uses.isEmpty())
                typeText(card.VIPC_B, e.uses);
            if (!e.birthday.isEmpty())
                typeText(card.Edit8, e.birthday);
            // The text is also selected and erased with Backspace, so the date edit ends up empty
            // the way a user would leave it.
            if (e.blankIssued) {
                typeText(card.BDATE, "");
                card.BDATE->selectAll();
                QTest::keyClick(card.BDATE, Qt::Key_Backspace);
            }
            // The last key goes to whichever widget has the focus, as a real keypress would: F2
            // saves and Esc cancels.
            QTest::keyClick(QApplication::focusWidget(), last);
            settle();
            // mrNone here means the card refused the save and is still open.
            result = f.ModalResult();
            // Recorded inside the modal session, before the card closes, so the refusal tests can
            // check where the user was put back.
            focusAfter = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        });
        card.ShowModal();
        return result;
    }

    QString focusAfter; // where the focus was when the card was done with

    // Ordered by VIPID so that comparisons do not depend on insert order.
    Rows members()
    {
        return rowsOf(db->rows("SELECT VIPID, VIPNAME, PYM, BIRDATE, VIPF, VIPF_B, VIPM, VIPM_B, VIPC, VIPC_B, "
                               "VIPGRARD, VIPZK, T, VIP_SJ FROM D702 ORDER BY VIPID"));
    }
};

TEST_F(VipCard, OpensEmptyForANewMemberEachTime)
{
    const QDate today = tovix::today();
    // GPARAM29 holds the number of digits. With 0 the user types the number; with 5 the card shows
    // 自动编号 and disables Edit1.
    for (int digits : {0, 5}) {
        SCOPED_TRACE(digits);
        U_glo().GPARAM29 = digits;
        TV702_1 card;
        card.SetStatus();
        // Leftovers of an earlier registration are gone at the next one.
        card.Edit2->setText("张三");
        // The fields are dirtied after one SetStatus, and SetStatus is called again before
        // ShowModal, to check that each registration starts from the defaults.
        card.Edit8->setText("2.5");
        card.ComboBox2->setCurrentIndex(2);
        card.VIPF->setValue(9);
        ScopedModalDriver driver([&](TFrm_Base &f) {
            activate(&f);
            settle();
            EXPECT_EQ(f.Caption(), "会员信息管理");
            EXPECT_EQ(QApplication::focusWidget(), digits ? card.Edit2 : card.Edit1);
            EXPECT_EQ(card.Edit1->text(), digits ? "自动编号" : "");
            EXPECT_EQ(card.Edit1->isEnabled(), digits == 0);
            EXPECT_EQ(card.Edit2->text(), "");
            EXPECT_EQ(card.Edit8->text(), "");
            EXPECT_EQ(card.ComboBox1->currentText(), "一级");
            EXPECT_EQ(card.ComboBox2->currentText(), "启用");
            EXPECT_EQ(card.ZK->value(), 1.0);
            EXPECT_TRUE(card.VIP_SJ->isChecked());
            EXPECT_EQ(card.BDATE->value(), today);
            // A new card defaults to 365 days of validity from today's issue date.
            EXPECT_EQ(card.EDATE->value(), today.addDays(365));
            for (auto *e : {card.VIPF, card.VIPM_B, card.VIPC_B}) {
                EXPECT_EQ(e->value(), 0.0);
                EXPECT_TRUE(e->isEnabled());
            }
            for (auto *l : {card.F, card.VIPm, card.vipc})
                EXPECT_EQ(l->text(), "0");
            EXPECT_FALSE(card.btn_ok->isEnabled()); // nothing typed yet
        });
        card.SetStatus();
        card.ShowModal();
        EXPECT_EQ(card.UserParam1, "701");
    }
    // Opening and closing a card without a save runs nothing on the till side.
    EXPECT_TRUE(calls->execs.isEmpty());
}

TEST_F(VipCard, SavedMemberIsWrittenAndHandedToTheTill)
{
    TV702_1 card;
    EXPECT_EQ(qobject_cast<tovix::basekit::MemberCard *>(&card)->newVipCode(), "");
    // The birthday 02.05 is stored as 2.5: there is no blank to remove, the first .0 becomes ". "
    // giving 02.5, and then the leading 0 is dropped.
    EXPECT_EQ(registerMember(card, {"vip01", "张三", "02.05", "100", "50.5", "3"}), mrOk);
    EXPECT_EQ(card.NewVipCode, "*VIP01"); // typed in lower case, kept in upper case
    EXPECT_EQ(qobject_cast<tovix::basekit::MemberCard *>(&card)->newVipCode(), "*VIP01");
    EXPECT_EQ(card.Edit8->text(), "2.5");
    // Opening points, balance and uses fill both the current and the opening columns. ZS is the
    // PYM pinyin code. Grade 0, discount 1, state 0 and member price 1 are the card's defaults.
    const Rows expected{{"VIP01", "张三", "ZS", "2.5", "100", "100", "50.5", "50.5", "3", "3", "0", "1", "0", "1"}};
    EXPECT_EQ(members(), expected) << tovix::testing::show(members());
    EXPECT_EQ(db->value("SELECT CONVERT(varchar(10), BDATE, 120) FROM D702"),
              tovix::today().toString(Qt::ISODate));
    // Each saved member gives exactly one till-side call, naming module 701, the card number and
    // the operation Add.
    ASSERT_EQ(calls->execs.size(), 1);
    EXPECT_EQ(calls->execs[0].moduleId, "701");
    EXPECT_EQ(calls->execs[0].key, "VIP01");
    EXPECT_EQ(calls->execs[0].operation, "Add");

    // A cancelled registration writes nothing and hands back no member.
    EXPECT_EQ(registerMember(card, {"VIP02", "李四", "", "", "", ""}, Qt::Key_Escape), mrCancel);
    // The cancel also clears the NewVipCode left by the earlier save.
    EXPECT_EQ(card.NewVipCode, "");
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D702"), 1);
}

TEST_F(VipCard, CancelledBeforeAnySaveLeavesTheTextEmpty)
{
    TV702_1 card;
    EXPECT_EQ(registerMember(card, {"VIP01", "张三", "", "", "", ""}, Qt::Key_Escape), mrCancel);
    EXPECT_EQ(card.NewVipCode, "");
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D702"), 0);
}

TEST_F(VipCard, RefusedEntriesWriteNothingAndKeepTheCardOpen)
{
    // A member A1 exists before every case, so the duplicate cases have a row to collide with and
    // a refused save leaves the count at 1.
    db->run("INSERT INTO D702 (VIPID, VIPNAME) VALUES ('A1', '老会员')");
    struct Case {
        const char *name;
        Entry entry;
        QString failWith;
        QString message;
        int kind;
        const char *focus; // where the user is put back
    };
    // a1 collides with A1 because numbers are kept in upper case, and 2.29 has no day in 2001.
    // With failWith set, the statement itself fails, and the message is the database text with
    // kind MsgFailure and no focus check.
    const Case cases[] = {
        {"number taken", {"A1", "张三", "", "", "", ""}, "", "会员卡号已存在!", MsgNotice, "Edit1"},
        {"number taken, other case", {"a1", "张三", "", "", "", ""}, "", "会员卡号已存在!", MsgNotice, "Edit1"},
        {"number with a blank", {"A 2", "张三", "", "", "", ""}, "", "【会员卡号】不能包含空格!", MsgNotice, "Edit1"},
        {"number with a quote", {"A'2", "张三", "", "", "", ""}, "", "【会员卡号】不能带有单引号!", MsgNotice, "Edit1"},
        {"no name", {"A2", "", "", "", "", ""}, "", "【姓名】不能为空!", MsgNotice, "Edit2"},
        {"no such birthday", {"A2", "张三", "2.29", "", "", ""}, "", tovix::pos::kBirthdayRefused, MsgNotice, "Edit8"},
        {"no issue date", {"A2", "张三", "", "", "", "", true}, "", "【开卡日期】不是有效的日期!", MsgNotice, "BDATE"},
        {"statement refused", {"A2", "张三", "", "", "", ""}, "连接已断开", "连接已断开", MsgFailure, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        calls->failWith = c.failWith;
        TV702_1 card;
        // A stale code set beforehand must be cleared by a refused save.
        card.NewVipCode = "*OLD";
        EXPECT_EQ(registerMember(card, c.entry), mrNone);
        EXPECT_EQ(sink->lastText(), c.message);
        if (!sink->messages().empty()) {
            EXPECT_EQ(sink->messages().back().kind, c.kind);
        }
        if (c.focus) {
            EXPECT_EQ(focusAfter, c.focus);
        }
        EXPECT_EQ(card.NewVipCode, "");
        EXPECT_EQ(db->count("SELECT COUNT(*) FROM D702"), 1);
        // Each case closes its card and builds a new one, so no case sees another case's state.
        card.Close();
    }
}

TEST_F(VipCard, AutomaticNumbersAreDrawnAtTheSave)
{
    // With five digits, drawn numbers are zero-padded: 00001, 00002 and so on.
    U_glo().GPARAM29 = 5;
    TV702_1 card;
    card.SetStatus();
    // Showing the card only displays 自动编号; nothing is drawn from sys_NOID until a save.
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM sys_NOID"), 0); // nothing drawn by opening

    EXPECT_EQ(registerMember(card, {"", "张三", "", "", "", ""}), mrOk);
    EXPECT_EQ(card.NewVipCode, "*00001");
    EXPECT_EQ(registerMember(card, {"", "李四", "", "", "", ""}), mrOk);
    EXPECT_EQ(card.NewVipCode, "*00002");

    // A number typed earlier by hand collides: refused, the next save draws
    // the following number.
    db->run("INSERT INTO D702 (VIPID, VIPNAME) VALUES ('00003', '手工')");
    sink->clear();
    card.SetStatus();
    int first = -1, second = -1;
    // Both F2 presses happen in one modal session. The first draws 00003, collides with the
    // hand-typed row and is refused; the second draws 00004 and saves, so a refused number is not
    // drawn again.
    ScopedModalDriver driver([&](TFrm_Base &f) {
        activate(&f);
        settle();
        typeText(card.Edit2, "王五");
        QTest::keyClick(card.Edit2, Qt::Key_F2);
        first = f.ModalResult();
        EXPECT_EQ(sink->lastText(), "会员卡号已存在!");
        QTest::keyClick(card.Edit2, Qt::Key_F2);
        second = f.ModalResult();
    });
    card.ShowModal();
    EXPECT_EQ(first, mrNone);
    EXPECT_EQ(second, mrOk);
    EXPECT_EQ(card.NewVipCode, "*00004");
    EXPECT_EQ(rowsOf(db->rows("SELECT VIPID, VIPNAME FROM D702 ORDER BY VIPID")),
              (Rows{{"00001", "张三"}, {"00002", "李四"}, {"00003", "手工"}, {"00004", "王五"}}));
}

} // namespace

namespace {

// A picture of the card for a look by eye (TOVIX_FORM_SHOTS=folder).
TEST_F(VipCard, Screenshots)
{
    // Skipped unless the variable names an output folder; one image is written per digit setting.
    const QByteArray folder = qgetenv("TOVIX_FORM_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP();
    for (int digits : {0, 5}) {
        U_glo().GPARAM29 = digits;
        TV702_1 card;
        card.SetStatus();
        card.show();
        settle();
        card.grab().save(QString(folder) + QString("/vip_card_%1.png").arg(digits));
    }
}

} // namespace

// Enter moves on as in every editor: what is typed after each Enter lands in
// the next field, not in the card number.
TEST_F(VipCard, EnterMovesToTheNextField)
{
    // Typed numbers, so Edit1 is enabled and takes the first text.
    U_glo().GPARAM29 = 0;
    TV702_1 card;
    card.SetStatus();
    QStringList typed;
    QString third;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        activate(&f);
        settle();
        for (const char *text : {"V9", "Wang", "139"}) {
            // Each text goes to whichever widget has the focus, so where each Enter leaves the
            // focus decides where the next text lands.
            QWidget *at = QApplication::focusWidget();
            ASSERT_TRUE(at);
            typed << at->objectName();
            QTest::keyClicks(at, QString::fromLatin1(text));
            QTest::keyClick(at, Qt::Key_Return);
            settle();
        }
        if (auto *e = qobject_cast<QLineEdit *>(card.findChild<QWidget *>(typed.value(2))))
            third = e->text();
    });
    card.ShowModal();
    ASSERT_EQ(typed.size(), 3);
    EXPECT_EQ(typed[0], "Edit1");
    EXPECT_EQ(typed[1], "Edit2");
    // The third field is only checked not to be Edit2; which widget follows Edit2 is left open.
    EXPECT_NE(typed[2], "Edit2");
    EXPECT_EQ(card.Edit1->text(), "V9");
    EXPECT_EQ(card.Edit2->text(), "Wang");
    EXPECT_EQ(third, "139");
}
