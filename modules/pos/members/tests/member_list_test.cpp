// The member list as a user drives it, opened through ProcDLL7: the search,
// the birthday links, the card's list modes and the histories; on the real
// schema with the library's seeds (V001 张三, V002 李四).
#include "modules/pos/members/card_form.h"
#include "modules/pos/members/member_history.h"
#include "modules/pos/members/member_list.h"
#include "modules/pos/tests/pos_form_test.h"

#include "platform/basekit/u_glo.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <utility>

using namespace tovix::basekit;
using tovix::pos::MemberHistory;
using tovix::pos::TV702;
using tovix::pos::TV702_1;
using tovix::pos::TV702F;
using tovix::testing::locateRow;
using tovix::testing::typeText;

namespace {

// Fixture that opens the member list through the host, reads what it shows, and answers the cards
// and histories it opens modally.
class MemberList : public tovix::pos::testing::PosFormTest {
protected:
    // The list opened as the host opens it, its search answered with text
    // (Esc for a null text).
    TV702 *openList(const char *search = "")
    {
        // The callback answers the search dialog that opens together with the list, so the list
        // comes back already filtered or cancelled.
        return openHosted<TV702>(701, tovix::testing::kAllRights, [&](TFrm_Base &f) {
            activate(&f);
            settle();
            auto &filter = dynamic_cast<TV702F &>(f);
            // The search box must hold the focus when the dialog appears, because the keys below
            // are sent to it.
            EXPECT_EQ(QApplication::focusWidget(), filter.GYS_NAME);
            // A null search presses Escape and cancels, which differs from an empty text that
            // searches for everyone.
            if (!search) {
                QTest::keyClick(filter.GYS_NAME, Qt::Key_Escape);
                return;
            }
            typeText(filter.GYS_NAME, QString::fromUtf8(search));
            QTest::keyClick(filter.GYS_NAME, Qt::Key_Return);
        });
    }
    // The members the list shows, in card order.
    static QString shown(TV702 &list)
    {
        QStringList ids;
        // An inactive dataset yields "(not loaded)", so a cancelled list can be told apart from a
        // list that loaded nothing.
        auto *ds = list.AdoQry_Main;
        if (!ds->active())
            return QStringLiteral("(not loaded)");
        // Walking the rows by setRecNo leaves the list's current row on the last record, so tests
        // call locateRow again before reading a particular member.
        for (int r = 1; r <= ds->recordCount(); ++r) {
            ds->setRecNo(r);
            ids << ds->fieldByName("VIPID")->asString();
        }
        // The ids are sorted as text, so the result does not depend on the grid's order.
        std::sort(ids.begin(), ids.end());
        return ids.join(u' ');
    }
    // Each card or history the list shows modally goes to onCard / onHistory.
    std::function<void(TV702_1 &)> onCard;
    // Both handlers are read at each modal show, so a test can reassign them between triggers.
    std::function<void(MemberHistory &)> onHistory;
    void drive()
    {
        // One driver stays installed for the rest of the test. Every modal form is activated and
        // settled, then handed to the handler matching its type. A form with no matching or unset
        // handler gets nothing more.
        driver_ = std::make_unique<ScopedModalDriver>([this](TFrm_Base &f) {
            activate(&f);
            settle();
            if (auto *card = dynamic_cast<TV702_1 *>(&f); card && onCard)
                onCard(*card);
            else if (auto *h = dynamic_cast<MemberHistory *>(&f); h && onHistory)
                onHistory(*h);
        });
    }
    void TearDown() override
    {
        // The driver is released before the base fixture's teardown runs.
        driver_.reset();
        PosFormTest::TearDown();
    }

private:
    std::unique_ptr<ScopedModalDriver> driver_;
};

TEST_F(MemberList, OpensWithTheSearchAndLoadsWhatItFinds)
{
    // V003 holds "138" only in its e-mail, so its absence below shows that the e-mail column is
    // not searched.
    db->run("INSERT INTO D702 (VIPID, VIPNAME, VIPEMAIL) VALUES ('V003', '王五', 'w138@x.cn')");
    // Cancelled, the search loads nothing.
    TV702 *cancelled = openList(nullptr);
    ASSERT_TRUE(cancelled);
    // A cancelled search leaves the main dataset inactive rather than empty.
    EXPECT_FALSE(cancelled->AdoQry_Main->active());

    TV702 *list = openList("138");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Caption(), "会员信息管理");
    EXPECT_EQ(shown(*list), "V001"); // the e-mail is not searched
    EXPECT_EQ(list->Lab_Condition->text(), "卡号/名称/拼音码/电话/传真/地址    包含   138");

    // The search again through F4: F3 confirms, an empty text finds everyone.
    ScopedModalDriver search([](TFrm_Base &f) {
        activate(&f);
        auto &filter = dynamic_cast<TV702F &>(f);
        filter.GYS_NAME->clear();
        QTest::keyClick(filter.GYS_NAME, Qt::Key_F3);
    });
    list->Act_Filter->trigger();
    EXPECT_EQ(shown(*list), "V001 V002 V003");
    EXPECT_EQ(list->Lab_Condition->text(), "");
    // An empty sink shows that no message box was raised on the way.
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
}

TEST_F(MemberList, LoadsAPageOfFiftyInCardOrder)
{
    // The 55 extra members plus the two seeds make 57 rows. In VIPID order page 1 holds V001, V002
    // and W00 to W47, and page 2 holds the remaining seven, W48 to W54.
    for (int i = 0; i < 55; ++i)
        db->run(QStringLiteral("INSERT INTO D702 (VIPID, VIPNAME) VALUES ('W%1', '会员')").arg(i, 2, 10, QLatin1Char('0')));
    TV702 *list = openList("");
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->PagePanel->isHidden());
    EXPECT_EQ(list->Lab_Page->text(), "第1页/共2页");
    EXPECT_EQ(list->AdoQry_Main->recordCount(), 50);
    QTest::mouseClick(list->btn_NextPage, Qt::LeftButton);
    EXPECT_EQ(shown(*list), "W48 W49 W50 W51 W52 W53 W54"); // after V001 and V002
    // A birthday link starts at the first page again.
    QTest::mouseClick(list->Label2, Qt::LeftButton);
    EXPECT_EQ(list->Lab_Page->text(), "第1页/共2页");
}

TEST_F(MemberList, BirthdayLinksCountFromTheClocksToday)
{
    db->run("INSERT INTO D702 (VIPID, VIPNAME, BIRDATE) VALUES ('V003', '王五', '12.28'), ('V004', '赵六', '1.4'),"
            " ('V005', '钱七', '1.5'), ('V006', '孙八', '12.29')");
    TV702 *list = openList("");
    ASSERT_TRUE(list);
    // A stale condition text is planted so that each link can be seen clearing it.
    list->Lab_Condition->setText("旧条件");
    // The clock is set after the list opens, so the links must read the date when clicked, not
    // when the list was built.
    db->clock().set(QDateTime(QDate(2026, 12, 28), QTime(9, 30)));
    struct Case {
        QPushButton *link;
        const char *members;
    };
    // Seen from 28 December, the week runs from 29 December to 4 January. It excludes today's V003
    // and the 5 January V005 but crosses the year end to V004.
    const Case cases[] = {
        {list->Label3, "V003"},                // [今天]
        {list->Label5, "V006"},                // [明天]
        {list->Label4, "V002 V004 V006"},      // [未来一周]: 29 December to 4 January
        {list->Label2, "V001 V002 V003 V004 V005 V006"}, // [所有]
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link->text().toStdString());
        QTest::mouseClick(c.link, Qt::LeftButton);
        EXPECT_EQ(shown(*list), c.members);
        EXPECT_EQ(list->Lab_Condition->text(), "");
    }
    // A birthday typed "02.05" is found on 5 February.
    db->clock().set(QDateTime(QDate(2027, 2, 5), QTime(8, 0)));
    // The seeded V001 stores "2.5" (the card shows it that way below), and it is found once the
    // clock reads 5 February.
    QTest::mouseClick(list->Label3, Qt::LeftButton);
    EXPECT_EQ(shown(*list), "V001");
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
}

TEST_F(MemberList, CardAddsCopiesAndEditsMembers)
{
    TV702 *list = openList("");
    ASSERT_TRUE(list);
    drive();
    // The date is taken from tovix::today() so the card's default end date, one year ahead, can be
    // compared.
    const QDate today = tovix::today();

    // "Add": the defaults, then a new member whose balances are its openings.
    onCard = [&](TV702_1 &card) {
        EXPECT_EQ(card.EntryMode, "Add");
        EXPECT_EQ(QApplication::focusWidget(), card.Edit1);
        EXPECT_EQ(card.Edit1->text(), "");
        EXPECT_EQ(card.ComboBox1->currentText(), "一级");
        EXPECT_EQ(card.ComboBox2->currentText(), "启用");
        EXPECT_EQ(card.EDATE->value(), today.addDays(365));
        EXPECT_EQ(card.ZK->value(), 1.0);
        EXPECT_TRUE(card.VIP_SJ->isChecked());
        for (auto *e : {card.VIPF, card.VIPM_B, card.VIPC_B})
            EXPECT_TRUE(e->isEnabled());
        typeText(card.Edit1, "v9");
        typeText(card.Edit2, "王五");
        typeText(card.Edit8, "03.08");
        typeText(card.VIPF, "10");
        typeText(card.VIPM_B, "20.5");
        typeText(card.VIPC_B, "3");
        // F2 saves the card, and mrOk means it accepted the values and closed.
        QTest::keyClick(card.VIPC_B, Qt::Key_F2);
        EXPECT_EQ(card.ModalResult(), mrOk);
    };
    list->Act_Add->trigger();
    // The typed "v9" is stored as "V9" and "03.08" as "3.8". Each opening figure fills both the
    // balance and its _B column (10/10, 20.5/20.5, 3/3).
    EXPECT_EQ(db->table("SELECT VIPID, VIPNAME, PYM, BIRDATE, VIPF, VIPF_B, VIPM, VIPM_B, VIPC, VIPC_B, T FROM D702 "
                        "WHERE VIPID='V9'"),
              "V9:王五:WW:3.8:10:10:20.5:20.5:3:3:0");
    // The saved member is found in the list's own dataset with the values typed.
    ASSERT_TRUE(locateRow(*list->AdoQry_Main, "VIPID", "V9"));
    const auto row = [&](const char *field) { return list->AdoQry_Main->fieldByName(field)->asString(); };
    EXPECT_EQ(row("VIPNAME"), "王五");
    EXPECT_EQ(row("T_N"), "启用");
    EXPECT_EQ(row("VIPM"), "20.5");
    EXPECT_EQ(row("VIPC_B"), "3");

    // "CopyAdd" of V001: its details, no balances, a number of its own.
    ASSERT_TRUE(locateRow(*list->AdoQry_Main, "VIPID", "V001"));
    onCard = [&](TV702_1 &card) {
        EXPECT_EQ(card.Edit1->text(), "V001");
        EXPECT_EQ(card.Edit2->text(), "张三");
        EXPECT_EQ(card.Edit4->text(), "13800000001");
        EXPECT_EQ(card.Edit8->text(), "2.5");
        EXPECT_EQ(card.ZK->value(), 0.95);
        EXPECT_EQ(card.ComboBox1->currentText(), "二级");
        EXPECT_EQ(card.BDATE->value(), QDate(2024, 1, 1));
        EXPECT_EQ(card.VIPF->value(), 0.0);
        EXPECT_EQ(card.F->text(), "0");
        // The copied card still holds V001's number, so saving at once hits the duplicate check:
        // the message is shown and the card stays open (mrNone). Retyping the number as V003 lets
        // it save.
        QTest::keyClick(card.Edit1, Qt::Key_F2);
        EXPECT_EQ(sink->lastText(), "会员卡号已存在!");
        EXPECT_EQ(card.ModalResult(), mrNone);
        typeText(card.Edit1, "V003");
        QTest::keyClick(card.Edit2, Qt::Key_F2);
        EXPECT_EQ(card.ModalResult(), mrOk);
    };
    list->Act_CopyAdd->trigger();
    // The copy keeps V001's phone, birthday, discount and grade, but its balances start at zero.
    EXPECT_EQ(db->table("SELECT VIPID, VIPNAME, VIPTEL, BIRDATE, VIPZK, VIPGRARD, VIPF, VIPM, VIPC FROM D702 "
                        "WHERE VIPID='V003'"),
              "V003:张三:13800000001:2.5:0.95:1:0:0:0");

    // "Edit" of V001: the openings locked, the balances shown and left as
    // the till moved them meanwhile.
    ASSERT_TRUE(locateRow(*list->AdoQry_Main, "VIPID", "V001"));
    // With the number read-only in Edit mode, focus starts on the name.
    onCard = [&](TV702_1 &card) {
        EXPECT_EQ(QApplication::focusWidget(), card.Edit2);
        EXPECT_TRUE(card.Edit1->isReadOnly());
        EXPECT_EQ(card.VIPF->value(), 100.0);
        EXPECT_EQ(card.VIPM_B->value(), 50.0);
        EXPECT_EQ(card.VIPC_B->value(), 5.0);
        for (auto *e : {card.VIPF, card.VIPM_B, card.VIPC_B})
            EXPECT_FALSE(e->isEnabled());
        EXPECT_EQ(card.F->text(), "100");
        EXPECT_EQ(card.VIPm->text(), "50");
        EXPECT_EQ(card.vipc->text(), "5");
        // Moving the balances while the card is open checks that saving the card does not write
        // back the figures it showed.
        db->run("UPDATE D702 SET VIPF=130, VIPM=20, VIPC=4 WHERE VIPID='V001'"); // a sale at the till
        typeText(card.Edit2, "O'Neil");
        card.ComboBox2->setCurrentIndex(2);
        QTest::keyClick(card.Edit2, Qt::Key_F2);
        EXPECT_EQ(card.ModalResult(), mrOk);
    };
    list->Act_Edit->trigger();
    // After the save VIPF, VIPM and VIPC keep the till's 130, 20 and 4, and the _B openings keep
    // 100, 50 and 5. Only the name and T change, T to index 2.
    EXPECT_EQ(db->table("SELECT VIPNAME, T, VIPF, VIPF_B, VIPM, VIPM_B, VIPC, VIPC_B FROM D702 WHERE VIPID='V001'"),
              "O'Neil:2:130:100:20:50:4:5");
    // The list's current row is still V001 and now shows the saved name and the state text for
    // index 2.
    EXPECT_EQ(row("VIPID"), "V001");
    EXPECT_EQ(row("VIPNAME"), "O'Neil");
    EXPECT_EQ(row("T_N"), "挂失");

    // "ReadOnly": nothing can be changed or saved.
    onCard = [&](TV702_1 &card) {
        EXPECT_EQ(card.Edit2->text(), "O'Neil");
        EXPECT_TRUE(card.Edit2->isReadOnly());
        QTest::keyClick(card.Edit2, Qt::Key_F2);
        EXPECT_NE(card.ModalResult(), mrOk);
        card.Close();
    };
    list->Act_ReadOnly->trigger();
    // The four rows are the two seeds, V9 and V003, so the read-only card added nothing.
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM D702"), 4);
}

TEST_F(MemberList, AutomaticNumbersAreDrawnWhenTheCardIsSaved)
{
    // A digit count of 5 makes the card draw numbers. It shows a placeholder in a disabled number
    // field instead of asking for one.
    U_glo().GPARAM29 = 5;
    TV702 *list = openList("");
    ASSERT_TRUE(list);
    drive();
    bool first = true;
    onCard = [&](TV702_1 &card) {
        EXPECT_EQ(card.Edit1->text(), "自动编号");
        EXPECT_FALSE(card.Edit1->isEnabled());
        // std::exchange returns the old flag and clears it, so the sys_NOID count is checked only
        // on the first card. That shows opening a card draws no number.
        if (std::exchange(first, false)) {
            EXPECT_EQ(db->count("SELECT COUNT(*) FROM sys_NOID"), 0); // nothing drawn by opening
        }
        typeText(card.Edit2, "王五");
        QTest::keyClick(card.Edit2, Qt::Key_F2);
    };
    list->Act_Add->trigger();
    list->Act_Add->trigger();
    // Two saves draw consecutive numbers padded to five digits.
    EXPECT_EQ(db->table("SELECT VIPID FROM D702 WHERE VIPNAME='王五' ORDER BY VIPID"), "00001 00002");
    // The list's dataset holds the second drawn number after the save.
    EXPECT_TRUE(locateRow(*list->AdoQry_Main, "VIPID", "00002"));
}

TEST_F(MemberList, AFailedSaveWritesNoListRow)
{
    TV702 *list = openList("");
    ASSERT_TRUE(list);
    drive();
    // Both modes run the same failing save. Each pass clears the sink and moves to V002, so Edit
    // has a member to open.
    for (const char *mode : {"Add", "Edit"}) {
        SCOPED_TRACE(mode);
        sink->clear();
        ASSERT_TRUE(locateRow(*list->AdoQry_Main, "VIPID", "V002"));
        // Setting failWith makes the calls fail with this text until it is cleared.
        calls->failWith = QStringLiteral("连接已断开");
        onCard = [&](TV702_1 &card) {
            if (card.EntryMode == kModeAdd)
                typeText(card.Edit1, "V7");
            typeText(card.Edit2, "周九");
            QTest::keyClick(card.Edit2, Qt::Key_F2);
            // On failure the card stays open with the text as typed, so it is closed by hand.
            EXPECT_EQ(card.ModalResult(), mrNone); // open as typed
            EXPECT_EQ(card.Edit2->text(), "周九");
            card.Close();
        };
        (QString(mode) == "Add" ? list->Act_Add : list->Act_Edit)->trigger();
        // The failure is switched off before the checks, so the reads below and the next pass are
        // not affected.
        calls->failWith.clear();
        EXPECT_EQ(sink->lastText(), "连接已断开");
        // Neither the list's dataset nor the table gains V7 or the new name: V002 is still 李四 in
        // both.
        EXPECT_EQ(shown(*list), "V001 V002");
        ASSERT_TRUE(locateRow(*list->AdoQry_Main, "VIPID", "V002"));
        EXPECT_EQ(list->AdoQry_Main->fieldByName("VIPNAME")->asString(), "李四");
        EXPECT_EQ(db->table("SELECT VIPID, VIPNAME FROM D702 ORDER BY VIPID"), "V001:张三 V002:李四");
    }
}

TEST_F(MemberList, HistoriesShowTheCurrentMembersUploadedBills)
{
    // B2 has F 0, B3 is the only CI row, and B4 is dated 21 December, one day past the clock's
    // date.
    db->run("INSERT INTO D712 (NOID, CK_ID, ZD_ID, VIPID, VIPF, BDATE, USER_ID, S1, CI, CU, F) VALUES"
            " ('B1','10','001','V001',12,'2026-12-10 10:00:00','U1',30,0,0,1),"
            " ('B2','10','001','V001',5,'2026-12-11 08:00:00','U1',9,0,0,0),"
            " ('B3','10','002','V001',0,'2026-12-20 23:59:00','U1',100,1,0,1),"
            " ('B4','10','002','V001',0,'2026-12-21 00:00:00','U1',0,0,1,1)");
    db->run("INSERT INTO D712A (NOID, WL_ID, ADW, CK_ID, SL, DJ, MONEY) VALUES"
            " ('B1','A1',1,'10',2,3,6), ('B2','A2',3,'10',3,3,9), ('B3','A3',4,'10',10,10,100),"
            " ('B4','A3',4,'10',2,0,0)");
    // The clock is fixed at noon on 20 December, so each history's default end date is that day.
    db->clock().set(QDateTime(QDate(2026, 12, 20), QTime(12, 0)));
    U_glo().G_CM = 0;
    TV702 *list = openList("张三");
    ASSERT_TRUE(list);
    drive();
    struct Case {
        QPushButton *link;
        // The figures are the text of FB and FT joined by "|". They stay empty when FB is hidden,
        // as in the purchase history.
        const char *caption, *figures, *noids;
    };
    const Case cases[] = {
        {list->Label6, "会员消费明细", "", "B1 B3"},
        {list->Label7, "会员积分明细", "初始积分：100|可用积分：100", "B1 B3"},
        {list->Label8, "计次卡充值与消费明细表", "初始计次：5|可用次数：5", "B3"},
    };
    for (int i = 0; i < 3; ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.caption);
        QString noids, figures;
        onHistory = [&](MemberHistory &h) {
            EXPECT_EQ(h.Caption(), c.caption);
            EXPECT_EQ(h.wl_name->text(), "张三 / V001");
            EXPECT_EQ(h.EDATE->value(), QDate(2026, 12, 20));
            EXPECT_EQ(h.titDATE->text(), "(31天)");
            // Only histories that show FB fill in the figures, so the purchase case compares an
            // empty string.
            if (h.FB->isVisible())
                figures = h.FB->text() + "|" + h.FT->text();
            QStringList ids;
            for (int r = 1; r <= h.Rows->recordCount(); ++r) {
                h.Rows->setRecNo(r);
                ids << h.Rows->fieldByName("NOID")->asString();
            }
            noids = ids.join(u' ');
            for (int col = 0; col < h.DBGridEh->columnCount(); ++col)
                EXPECT_TRUE(h.DBGridEh->column(col)->Visible) << col;
            // A day later the next day's bill shows too; "刷新" reloads.
            h.EDATE->setValue(QDate(2026, 12, 21));
            EXPECT_EQ(h.titDATE->text(), "(32天)");
            QTest::mouseClick(h.bsSkinButton1, Qt::LeftButton);
            // Only the count-card history (i == 2) lists B4. Its two uses taken appear as VIPF -2.
            if (i == 2) {
                h.Rows->last();
                EXPECT_EQ(h.Rows->fieldByName("NOID")->asString(), "B4");
                EXPECT_EQ(h.Rows->fieldByName("VIPF")->asString(), "-2");
            }
            // The header band maximises and restores.
            QTest::mouseDClick(h.Label3, Qt::LeftButton);
            EXPECT_TRUE(h.windowState() & Qt::WindowMaximized);
            QTest::mouseDClick(h.Label3, Qt::LeftButton);
            EXPECT_FALSE(h.windowState() & Qt::WindowMaximized);
            h.Close();
        };
        QTest::mouseClick(c.link, Qt::LeftButton);
        EXPECT_EQ(noids, c.noids);
        EXPECT_EQ(figures, c.figures);
        // Made once, kept by the list.
        MemberHistory *first = list->history(i);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->parent(), list);
        // The second show only closes the kept history.
        onHistory = [](MemberHistory &h) { h.Close(); };
        QTest::mouseClick(c.link, Qt::LeftButton);
        EXPECT_EQ(list->history(i), first);
    }
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();

    // No member in the list: the notice, no history.
    ScopedModalDriver search([](TFrm_Base &f) {
        auto &filter = dynamic_cast<TV702F &>(f);
        filter.GYS_NAME->setText("无此人");
        QTest::keyClick(filter.GYS_NAME, Qt::Key_Return);
    });
    list->Act_Filter->trigger();
    // The counter shows that with no member selected the history is never shown, only the notice.
    int shows = 0;
    onHistory = [&](MemberHistory &) { ++shows; };
    QTest::mouseClick(list->Label7, Qt::LeftButton);
    EXPECT_EQ(shows, 0);
    EXPECT_EQ(sink->lastText(), "请选择一个会员(VIP)查看消费明细!");
}

} // namespace

namespace {

// Pictures of the list and a history for a look by eye (TOVIX_FORM_SHOTS=folder).
TEST_F(MemberList, Screenshots)
{
    // Without the TOVIX_FORM_SHOTS folder the test is skipped, so normal runs write no files.
    const QByteArray folder = qgetenv("TOVIX_FORM_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP();
    TV702 *list = openList("");
    ASSERT_TRUE(list);
    list->resize(1000, 500);
    list->show();
    settle();
    // grab renders the widget off-screen into an image saved in the folder.
    list->grab().save(QString(folder) + "/member_list.png");
    drive();
    onHistory = [&](MemberHistory &h) {
        settle();
        h.grab().save(QString(folder) + "/member_history_" + h.objectName() + ".png");
        h.Close();
    };
    QTest::mouseClick(list->Label7, Qt::LeftButton);
    // The card handler is set after the history click, so Act_Edit opens a card and is captured
    // too.
    onCard = [&](TV702_1 &card) {
        settle();
        card.grab().save(QString(folder) + "/member_card_edit.png");
        card.Close();
    };
    list->Act_Edit->trigger();
}

} // namespace
