// Dialogs, exit checks, filter dialogs and record cards, driven offscreen.
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/typing.h"

#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/basekit/forms/date_presets.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/basekit/forms/entry_body_form.h"
#include "platform/basekit/forms/filter_logic.h"
#include "platform/basekit/forms/list_form.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/forms/window_placement.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/support/popup_host.h"
#include "platform/data/client_dataset.h"

#include "platform/basekit/sql_literal.h"
#include "platform/basekit/validators.h"
#include "platform/core/clock.h"
#include "platform/core/silent_abort.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include <optional>

using namespace tovix::basekit;
using tovix::testing::DbFormTest;
using tovix::testing::FormTest;
using tovix::widgets::DateEdit;

namespace {

// ------------------------------------------------------------------ dialog keys

class OkCounting : public TFrm_Base_Dialog {
public:
    // Counts each OK after the base OK has run, so the cases can tell how many F2 presses reached
    // btn_okClick.
    int oks = 0;
    void btn_okClick() override
    {
        TFrm_Base_Dialog::btn_okClick();
        ++oks;
    }
};

class DialogKeys : public FormTest {};

TEST_F(DialogKeys, F2RunsOkWithoutClosingAndEscCancels)
{
    struct Case {
        const char *name;
        std::vector<int> keys;
        int oks;
        int result;
        bool stillShowing;
    };
    // In every case ShowModal returns mrCancel, because F2 alone never sets a result. The cases
    // differ only in how many times OK ran and in whether the modal result was still mrNone after
    // the keys.
    const Case cases[] = {
        {"F2 runs OK, stays open", {Qt::Key_F2}, 1, mrCancel, true},
        {"F2 twice", {Qt::Key_F2, Qt::Key_F2}, 2, mrCancel, true},
        {"Esc closes with cancel", {Qt::Key_Escape}, 0, mrCancel, false},
        {"F2 then Esc", {Qt::Key_F2, Qt::Key_Escape}, 1, mrCancel, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OkCounting dlg;
        auto *edit = new QLineEdit(dlg.ClientPanel);
        dlg.ClientLayout->addWidget(edit);
        bool showing = false;
        // The driver runs while the dialog is modal. Focus goes to the edit first, so the keys
        // arrive where a user would type.
        ScopedModalDriver driver([&](TFrm_Base &f) {
            activate(&f);
            edit->setFocus();
            for (int k : c.keys)
                QTest::keyClick(edit, Qt::Key(k));
            // mrNone after the keys means the dialog was still open. It is read inside the driver
            // because the dialog is hidden once ShowModal returns.
            showing = f.ModalResult() == mrNone;
        });
        EXPECT_EQ(dlg.ShowModal(), c.result);
        EXPECT_EQ(dlg.oks, c.oks);
        EXPECT_EQ(showing, c.stillShowing);
        EXPECT_FALSE(dlg.isVisible());
    }
}

// Esc in a lookup edit whose drop-down shows closes the drop-down only; the
// next Esc closes the dialog.
TEST_F(DialogKeys, EscWithADropDownShowingClosesTheDropDownOnly)
{
    OkCounting dlg;
    auto *edit = new tovix::widgets::TLinkEdit(dlg.ClientPanel);
    dlg.ClientLayout->addWidget(edit);
    auto *lookup = new tovix::widgets::TBase_Link(&dlg);
    edit->MyForm = lookup;
    // Each flag starts at the opposite of its expected value, so a driver that never ran fails
    // every check.
    bool shown = false, shownAfterEsc = true, dialogAfterEsc = false, focusAfterEsc = false;
    ScopedModalDriver driver([&](TFrm_Base &f) {
        activate(&f);
        edit->setFocus();
        edit->setText("K1");
        // F3 opens the lookup attached through MyForm, with the text K1 already typed.
        QTest::keyClick(edit, Qt::Key_F3);
        shown = lookup->isVisible();
        QTest::keyClick(edit, Qt::Key_Escape);
        shownAfterEsc = lookup->isVisible();
        dialogAfterEsc = f.ModalResult() == mrNone;
        focusAfterEsc = edit->hasFocus();
        // With no drop-down left, the second Esc closes the dialog with mrCancel.
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.ShowModal(), mrCancel);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(shownAfterEsc);
    EXPECT_TRUE(dialogAfterEsc) << "the first Esc leaves the dialog open";
    EXPECT_TRUE(focusAfterEsc);
    EXPECT_EQ(edit->text(), "K1");
}

TEST_F(DialogKeys, SkinnedOptionAppliesStoredSkinToThatDialogOnly)
{
    setStoredSkin("QWidget { background: #E1FFFF; }");
    // Only the dialog built with Option::Skinned takes the stored sheet; the plain one keeps an
    // empty style sheet.
    TFrm_Base_Dialog skinned(nullptr, TFrm_Base_Dialog::Option::Skinned);
    TFrm_Base_Dialog plain;
    EXPECT_EQ(skinned.option(), TFrm_Base_Dialog::Option::Skinned);
    EXPECT_EQ(skinned.styleSheet(), storedSkin());
    EXPECT_EQ(plain.option(), TFrm_Base_Dialog::Option::Plain);
    EXPECT_TRUE(plain.styleSheet().isEmpty());
    // The stored skin is emptied again so that later tests build dialogs without it.
    setStoredSkin({});
}

// ------------------------------------------------------------------ exit checks

class DateDialog : public TFrm_Base_Dialog {
public:
    DateDialog()
    {
        // The edit's Caption property is the name the check puts between the brackets of its
        // message.
        date = new DateEdit(ClientPanel);
        date->setObjectName("BDATE");
        date->setProperty("Caption", QStringLiteral("开单日期"));
        other = new QLineEdit(ClientPanel);
        ClientLayout->addWidget(date);
        ClientLayout->addWidget(other);
        // bindCheck ties CheckDate to this edit, so leaving the edit runs the date check.
        bindCheck(date, &TFrm_Base_Common::CheckDate);
    }
    // Overridden without calling the base, so it only counts; a refused check has to keep it from
    // being called at all.
    void btn_okClick() override { ++oks; }
    DateEdit *date;
    QLineEdit *other;
    int oks = 0;
};

class ExitChecks : public FormTest {};

TEST_F(ExitChecks, RefusedTextKeepsFocusAndStopsTheActionExceptForCancel)
{
    struct Case {
        const char *name;
        QString text;
        enum { Tab, ClickOk, ClickCancel } leave;
        bool message;
        bool focusBack;
        int oks;
    };
    // 2024-13-01 has no month 13 and 2024-02-30 is no real day, while 2024-02-29 is valid because
    // 2024 is a leap year. Moving to Cancel with a mouse focus reason has to skip the check: no
    // message, no focus moved back and no OK.
    const Case cases[] = {
        {"bad date, tab away", "2024-13-01", Case::Tab, true, true, 0},
        {"bad date, click OK: refused and OK not run", "2024-02-30", Case::ClickOk, true, true, 0},
        {"bad date, click cancel: no check", "2024-13-01", Case::ClickCancel, false, false, 0},
        {"good date, click OK", "2024-02-29", Case::ClickOk, false, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        DateDialog dlg;
        activate(&dlg);
        dlg.date->setFocus();
        // settle() lets the focus change be processed before the text is set, so the edit is the
        // one being left afterwards.
        settle();
        dlg.date->setText(c.text);
        switch (c.leave) {
        case Case::Tab:
            // A Tab reason is a leave inside the form, which the check handles.
            dlg.other->setFocus(Qt::TabFocusReason);
            break;
        case Case::ClickOk:
            QTest::mouseClick(dlg.btn_ok, Qt::LeftButton);
            break;
        case Case::ClickCancel:
            dlg.btn_Cancel->setFocus(Qt::MouseFocusReason);
            break;
        }
        settle();
        EXPECT_EQ(!sink->messages().empty(), c.message);
        if (c.message) {
            EXPECT_EQ(sink->lastText(), QStringLiteral("【开单日期】不是有效的日期!"));
            // A refused date is given as a notice, not as a failure.
            EXPECT_EQ(sink->messages().back().kind, MsgNotice);
        }
        if (c.focusBack) {
            EXPECT_EQ(QApplication::focusWidget(), dlg.date);
        }
        EXPECT_EQ(dlg.oks, c.oks);
    }
}

// After a refused OK the action is stopped. Changing the text counts as new input, and after it a
// click on OK runs once.
TEST_F(ExitChecks, NextUserInputLiftsTheStop)
{
    DateDialog dlg;
    activate(&dlg);
    dlg.date->setFocus();
    settle();
    dlg.date->setText("2024-13-01");
    QTest::mouseClick(dlg.btn_ok, Qt::LeftButton);
    settle();
    EXPECT_EQ(dlg.oks, 0);
    dlg.date->setText("2024-12-01");
    QTest::mouseClick(dlg.btn_ok, Qt::LeftButton);
    settle();
    EXPECT_EQ(dlg.oks, 1);
}

TEST_F(ExitChecks, AWindowOpenedOverTheFormIsNotLeavingTheEdit)
{
    DateDialog dlg;
    activate(&dlg);
    dlg.date->setFocus();
    settle();
    dlg.date->setText("2024-13-01");
    // A pick list opened from the edit's button takes the focus.
    QWidget pick(&dlg, Qt::Window);
    // A window of the dialog's own takes the focus here without the edit's check running, even
    // though the edit's text is bad.
    auto *list = new QLineEdit(&pick);
    activate(&pick);
    list->setFocus();
    settle();
    EXPECT_TRUE(sink->messages().empty()) << sink->lastText().toStdString();
    pick.hide();
    activate(&dlg);
    dlg.date->setFocus();
    settle();
    // Leaving it inside the form is checked.
    dlg.other->setFocus(Qt::TabFocusReason);
    settle();
    // The same bad text now gives the notice. The earlier silence therefore came from the other
    // window, not from a check that had already passed.
    EXPECT_EQ(sink->lastText(), QStringLiteral("【开单日期】不是有效的日期!"));
}

// ------------------------------------------------------------------ CheckId

class CheckIdTest : public DbFormTest {
protected:
    void SetUp() override
    {
        DbFormTest::SetUp();
        // Seed rows: a customer code containing a quote, written doubled in SQL. User U1 may write
        // warehouse 01 (W 1) but not 02 (W 0). D1010 is emptied and given accounts 0 and 1.
        db->run("INSERT INTO D1102 (KH_GYS_ID, KG_NAME) VALUES ('K01','华联超市'), ('O''N','奥尼尔');"
                "INSERT INTO D1007 (CK_ID, CK_NAME) VALUES ('01','总仓'), ('02','门店仓');"
                "INSERT INTO sys_USER_CK (USER_ID, CK_ID, W) VALUES ('U1','01',1), ('U1','02',0);"
                "DELETE FROM D1010; INSERT INTO D1010 (JY_ID, JY_NAME) VALUES ('0','现金'), ('1','工行');");
    }
};

TEST_F(CheckIdTest, CodesAreCheckedAgainstTheirKind)
{
    struct Case {
        const char *name;
        int kind;
        bool checkBlank;
        bool warehouseRights;
        QString code;
        bool accepted;
        QString label;
        QString message;
    };
    // The caption label has spaces between its two characters, yet every message shows them
    // without the spaces. The same caption serves every kind, so warehouse and account refusals
    // name it too. Under rights, a W 0 warehouse is refused for kind 10071 and accepted for 10072.
    // Kind 10101 refuses account 0, which kind 1010 accepts.
    const Case cases[] = {
        {"known customer fills the name", 1102, true, false, "K01", true, "华联超市", ""},
        {"unknown customer is refused", 1102, true, false, "K99", false, "", "【客户】K99不存在!"},
        {"quote in the code stays inside the literal", 11020, true, false, "O'N", true, "奥尼尔", ""},
        {"empty refused with CheckBlank", 1102, true, false, "", false, "", "【客户】不能为空!"},
        {"empty accepted without CheckBlank", 11020, false, false, "", true, "", ""},
        {"warehouse without rights: all", 10071, true, false, "02", true, "门店仓", ""},
        {"may-write warehouse under rights", 10071, true, true, "01", true, "总仓", ""},
        {"read-only warehouse refused for writing", 10071, true, true, "02", false, "", "【客户】02不存在!"},
        {"read-only warehouse fine for reading", 10072, true, true, "02", true, "门店仓", ""},
        {"account 0 excluded for 10101", 10101, true, false, "0", false, "", "【客户】0不存在!"},
        {"account 0 fine for 1010", 1010, true, false, "0", true, "现金", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        // G_CHKCK turns warehouse rights on for the cases that need them; U1 is the user the
        // rights rows belong to.
        U_glo().G_CHKCK = c.warehouseRights;
        U_glo().G_UserId = "U1";
        TFrm_Base_Dialog dlg;
        auto *caption = new QLabel(QStringLiteral("客    户"), dlg.ClientPanel);
        auto *edit = new tovix::widgets::TLinkEdit(dlg.ClientPanel);
        // The label starts as stale, so an accepted code has to overwrite it; the accepted empty
        // code expects it cleared to empty.
        auto *label = new QLabel("stale", dlg.ClientPanel);
        edit->CheckParam1 = c.kind;
        edit->CheckBlank = c.checkBlank;
        edit->DispLabel = label;
        // DispLabelForId is the caption label whose text names the field in the messages.
        edit->DispLabelForId = caption;
        edit->setText(c.code);
        bool accepted = true;
        try {
            dlg.CheckId(edit);
        } catch (const tovix::SilentAbort &) {
            // A refusal ends CheckId with SilentAbort; its notice is then already in the sink.
            accepted = false;
        }
        EXPECT_EQ(accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(label->text(), c.label);
        }
        // Accepted codes expect no message. The sink is cleared for each case, so lastText is then
        // empty.
        EXPECT_EQ(sink->lastText(), c.message);
    }
}

TEST_F(CheckIdTest, GetIdOffersTheKindsRowsAndTakesThePick)
{
    TFrm_Base_Dialog dlg;
    auto *edit = new tovix::widgets::TLinkEdit(dlg.ClientPanel);
    auto *label = new QLabel(dlg.ClientPanel);
    edit->CheckParam1 = 1007;
    edit->DispLabel = label;
    int rowsShown = -1;
    // The driver finds the pick form's table named list, counts its rows, selects the second and
    // ends with mrOk, as a user picking 02 would.
    ScopedModalDriver driver([&](TFrm_Base &f) {
        auto *list = f.findChild<QTableWidget *>("list");
        ASSERT_NE(list, nullptr);
        rowsShown = list->rowCount();
        list->selectRow(1);
        f.setModalResult(mrOk);
    });
    dlg.GetId(edit);
    // Two rows: the seed's 01 and 02.
    EXPECT_EQ(rowsShown, 2);
    EXPECT_EQ(edit->text(), "02");
    EXPECT_EQ(label->text(), "门店仓");
}

// ------------------------------------------------------------------ filter

class Filter : public FormTest {};

TEST(FilterLogic, PresetsAndTexts)
{
    // The reference day is a Wednesday, and the presets are checked relative to it. Preset 0 is
    // that day, 1 the day before, 2 runs from that week's Monday, 3 from six days before (seven
    // days counting today), 4 from the same day a month back and 5 from the first of the month.
    // Preset 6 is the whole previous month (29 days, a leap year), 7 and 8 run from the first of
    // the year, and 9 is the whole previous year.
    const QDate today(2024, 3, 13); // a Wednesday
    struct Case {
        int preset;
        QDate from, to;
    };
    const Case cases[] = {
        {0, today, today},
        {1, QDate(2024, 3, 12), QDate(2024, 3, 12)},
        {2, QDate(2024, 3, 11), today},
        {3, QDate(2024, 3, 7), today},
        {4, QDate(2024, 2, 13), today},
        {5, QDate(2024, 3, 1), today},
        {6, QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {7, QDate(2024, 1, 1), today},
        {8, QDate(2024, 1, 1), today},
        {9, QDate(2023, 1, 1), QDate(2023, 12, 31)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.preset);
        const auto [f, t] = datePreset(c.preset, today);
        EXPECT_EQ(f, c.from);
        EXPECT_EQ(t, c.to);
    }
    // An unknown preset gives an invalid start date.
    EXPECT_FALSE(datePreset(99, today).first.isValid());
    EXPECT_EQ(dayCountText(QDate(2024, 3, 1), QDate(2024, 3, 1)), "(1天)");
    // Both ends are counted: the 29 days of February plus the first day of the next month make 30.
    EXPECT_EQ(dayCountText(QDate(2024, 2, 1), QDate(2024, 3, 1)), "(30天)");
    EXPECT_EQ(dateRangeCaption("开单日期", QDate(2024, 2, 1), QDate(2024, 3, 1)), " ●开单日期:02-01 至 03-01 (30天)");
    // The end becomes an exclusive bound on the next day, which here crosses into the next month
    // and below into the next year. The optional last argument replaces the AND joiner.
    EXPECT_EQ(dateRangeCondition("d8101.BDATE", QDate(2024, 2, 1), QDate(2024, 2, 29)),
              "(d8101.BDATE>='2024-02-01') AND (d8101.BDATE<'2024-03-01')");
    EXPECT_EQ(dateRangeCondition("M.bdate", QDate(2024, 12, 1), QDate(2024, 12, 31), "and"),
              "(M.bdate>='2024-12-01') and (M.bdate<'2025-01-01')");
}

// A filter as the lists' filters are written: inherited OK first, then the
// condition, then close.
class OrderFilter : public TFrm_Sys_Filter {
public:
    explicit OrderFilter(QWidget *owner = nullptr) : TFrm_Sys_Filter(owner)
    {
        KH_ID = new QLineEdit(ClientPanel);
        ClientLayout->addWidget(KH_ID);
    }
    void InitForm() override
    {
        TFrm_Sys_Filter::InitForm();
        // setdate04click sets the starting range after the base setup. The test expects a span of
        // 29 days, shown as 30 days because both ends count.
        setdate04click();
    }
    void btn_okClick() override
    {
        // The base OK runs first. In the refused cases the test expects its message and a
        // ShowModal result of mrCancel, so the lines after it do not take effect.
        TFrm_Sys_Filter::btn_okClick();
        ConditionCaption = dateCaption(QStringLiteral("开单日期"));
        // Unlike dateRangeCondition, this condition keeps the end inclusive, using <= on the typed
        // text.
        Condition = "(d8101.BDATE>='" + BDATE->Text() + "') AND (d8101.BDATE<='" + EDATE->Text() + "') ";
        // Appends the customer condition only when a code was typed, with a quote doubled: K'1
        // becomes 'K''1'. It follows the space that ends the date part, hence the two spaces in
        // the expected text.
        Condition_t("=", "d1102.KH_gys_ID", KH_ID->text());
        setModalResult(mrOk);
    }
    QLineEdit *KH_ID;
};

TEST_F(Filter, DatesDayCountAndRefusal)
{
    struct Case {
        const char *name;
        QString from, to;
        QString customer;
        int result;
        QString message;
        QString condition;
    };
    // The empty start is the date edit's blank mask text, which is refused as not a valid start
    // date.
    const Case cases[] = {
        {"ordinary range", "2024-02-01", "2024-02-29", "", mrOk, "",
         "(d8101.BDATE>='2024-02-01') AND (d8101.BDATE<='2024-02-29') "},
        {"one day with customer", "2024-02-01", "2024-02-01", "K'1", mrOk, "",
         "(d8101.BDATE>='2024-02-01') AND (d8101.BDATE<='2024-02-01')  and (d1102.KH_gys_ID='K''1')"},
        {"from after to is refused", "2024-03-02", "2024-03-01", "", mrCancel, "开始日期不能大于结束日期!", ""},
        {"no date is refused", "    -  -  ", "2024-03-01", "", mrCancel, "【开始日期】不是有效的日期!", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        OrderFilter f;
        f.InitForm();
        EXPECT_EQ(f.BDATE->value().daysTo(f.EDATE->value()), 29); // the last 30 days
        EXPECT_EQ(f.titDATE->text(), "(30天)");
        ScopedModalDriver driver([&](TFrm_Base &) {
            f.BDATE->setText(c.from);
            f.EDATE->setText(c.to);
            f.KH_ID->setText(c.customer);
            // F2 in the customer edit runs OK for the whole dialog.
            QTest::keyClick(f.KH_ID, Qt::Key_F2);
        });
        EXPECT_EQ(f.ShowModal(), c.result);
        EXPECT_EQ(sink->lastText(), c.message);
        if (c.result == mrOk) {
            EXPECT_EQ(f.Condition, c.condition);
            EXPECT_TRUE(f.ConditionCaption.startsWith(" ●开单日期:"));
            EXPECT_EQ(f.titDATE->text(), dayCountText(QDate::fromString(c.from, Qt::ISODate),
                                                      QDate::fromString(c.to, Qt::ISODate)));
        }
    }
}

TEST_F(Filter, PresetMenuChosenByKeys)
{
    // The clock is pinned to a Wednesday morning so the menu entries give fixed ranges: the whole
    // previous month of 29 days, today alone, and this week from Monday, which is three days.
    tovix::ScopedClock pinned(std::make_shared<tovix::FixedClock>(QDateTime(QDate(2024, 3, 13), QTime(10, 0))));
    OrderFilter f;
    f.InitForm();
    activate(&f);
    struct Case {
        const char *entry;
        QString from, to, days;
    };
    const Case cases[] = {
        {"上月", "2024-02-01", "2024-02-29", "(29天)"},
        {"今天", "2024-03-13", "2024-03-13", "(1天)"},
        {"本周", "2024-03-11", "2024-03-13", "(3天)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        // chooseMenuEntry returns whether the menu under btn_dateset had the entry.
        ASSERT_TRUE(tovix::testing::chooseMenuEntry(f.btn_dateset, QString::fromUtf8(c.entry)));
        EXPECT_EQ(f.BDATE->Text(), c.from);
        EXPECT_EQ(f.EDATE->Text(), c.to);
        EXPECT_EQ(f.titDATE->text(), c.days);
    }
    // A menu without the entry changes nothing.
    EXPECT_FALSE(tovix::testing::chooseMenuEntry(f.btn_dateset, QStringLiteral("明年")));
    // The range chosen last, this week, stays in place.
    EXPECT_EQ(f.BDATE->Text(), "2024-03-11");
}

// ------------------------------------------------------------------ placement

class Placement : public FormTest {};

// Where a window of the kit lies when shown modally: its frame's rectangle.
QRect shownAt(TFrm_Base &w)
{
    // The driver takes the frame's rectangle while the window is shown modally, because the window
    // is no longer shown once ShowModal returns.
    QRect at;
    ScopedModalDriver driver([&](TFrm_Base &) { at = w.frameGeometry(); });
    w.ShowModal();
    return at;
}

bool centredOver(const QRect &r, const QRect &over)
{
    // One window counts as centred over another when the two centres are within 2 pixels of each
    // other on each axis.
    const QPoint off = r.center() - over.center();
    return qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2;
}

// The kit's top-level windows: a dialog (scrolls when the screen is too
// small) and a document editor.
enum class Kind { Dialog, Editor };

std::unique_ptr<TFrm_Base> makeWindow(Kind kind, QWidget *owner)
{
    if (kind == Kind::Editor) {
        auto e = std::make_unique<Tfrm_Base_Entry_Body>(owner);
        // The editor gets a fixed size before it is shown, so placement works from that size.
        e->resize(460, 320); // as an editor's code sizes it
        return e;
    }
    // The dialog is an OrderFilter set up by InitForm, so it has its full set of controls and
    // buttons.
    auto d = std::make_unique<OrderFilter>(owner);
    d->InitForm();
    return d;
}

TEST_F(Placement, WindowsOpenCentredOverTheirFormAndWhollyOnTheScreen)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    // The host's frame; the module form that opens the window is in it (as a
    // tab) or a window of its own.
    QWidget frame;
    // The frame is inset 60 and 40 on the left and top and 100 and 80 on the right and bottom. It
    // is therefore off-centre on the screen, and centring over it differs from centring on the
    // screen.
    frame.setGeometry(area.adjusted(60, 40, -100, -80));
    frame.show();
    // None opens the window with no owner. InFrame makes the form a child widget of the frame, as
    // a tab. Window makes it a top-level window of its own. NotShownYet creates a window that is
    // never shown; for it the cases expect centring over the frame instead.
    enum class Form { None, InFrame, Window, NotShownYet };
    enum class Over { Form, Frame, Screen, OwnPlace, OwnPlaceMovedIn };
    struct Case {
        const char *name;
        Kind kind;
        Form form;
        QRect place; // the form's, in the frame or on the screen
        QSize size;  // when set, the dialog's controls' least size, or the editor's size
        bool placedByCode;
        Over over;
    };
    // The corner form starts 150 pixels left of the area's right edge and 120 above its bottom,
    // yet is 500 by 360. It runs off the screen, and a window centred over it would too, so such
    // windows are expected to end flush with the area's bottom-right corner.
    const QRect corner(area.right() - 150, area.bottom() - 120, 500, 360);
    const Case cases[] = {
        {"over its form in the frame", Kind::Dialog, Form::InFrame, QRect(200, 30, 400, 300), {}, false, Over::Form},
        {"over its form's window", Kind::Dialog, Form::Window, QRect(90, 70, 520, 380), {}, false, Over::Form},
        {"form partly off the screen", Kind::Dialog, Form::Window, corner, {}, false, Over::Form},
        {"form not shown yet: over the frame", Kind::Dialog, Form::NotShownYet, QRect(0, 0, 300, 200), {}, false,
         Over::Frame},
        {"no form: the screen's centre", Kind::Dialog, Form::None, {}, {}, false, Over::Screen},
        {"higher than the screen", Kind::Dialog, Form::Window, QRect(90, 70, 520, 380), {460, area.height() + 300},
         false, Over::Form},
        {"a picker at the screen's corner keeps it", Kind::Dialog, Form::Window, QRect(90, 70, 520, 380), {754, 400},
         true, Over::OwnPlace},
        {"editor over its list in the frame", Kind::Editor, Form::InFrame, QRect(0, 0, 700, 500), {}, false,
         Over::Form},
        {"editor over its list's window", Kind::Editor, Form::Window, QRect(90, 70, 520, 380), {}, false, Over::Form},
        {"editor, list partly off the screen", Kind::Editor, Form::Window, corner, {}, false, Over::Form},
        {"editor, list not shown yet: over the frame", Kind::Editor, Form::NotShownYet, QRect(0, 0, 300, 200), {},
         false, Over::Frame},
        {"editor of no list: the screen's centre", Kind::Editor, Form::None, {}, {}, false, Over::Screen},
        {"editor wider than the screen", Kind::Editor, Form::InFrame, QRect(0, 0, 700, 500),
         {area.width() + 200, 400}, false, Over::Form},
        {"editor its code placed keeps its place", Kind::Editor, Form::Window, QRect(90, 70, 520, 380), {}, true,
         Over::OwnPlace},
        {"editor its code placed partly off the screen: moved in", Kind::Editor, Form::Window,
         QRect(90, 70, 520, 380), {}, true, Over::OwnPlaceMovedIn},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The form is a child widget or a top-level window of the frame, as the case asks. Its
        // place is relative to the frame when it is inside the frame and on the screen otherwise.
        auto form = std::make_unique<QWidget>(&frame, c.form == Form::InFrame ? Qt::Widget : Qt::Window);
        form->setGeometry(c.place);
        if (c.form != Form::NotShownYet)
            form->show();
        const auto w = makeWindow(c.kind, c.form == Form::None ? nullptr : form.get());
        // A dialog's size is set through the least size of its customer edit, so its controls need
        // that room and scroll. An editor is resized directly.
        if (c.size.isValid() && c.kind == Kind::Dialog)
            static_cast<OrderFilter &>(*w).KH_ID->setMinimumSize(c.size); // its controls scroll
        else if (c.size.isValid())
            w->resize(c.size); // as its code sized it
        QPoint own;
        if (c.placedByCode && c.kind == Kind::Dialog) {
            // As the pop-up host shows a return-line picker.
            w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
            // The window is flagged as a frameless tool window that stays on top, sized to its
            // hint and put at screenCornerPosition. The test expects showing it to keep that
            // place.
            w->resize(w->sizeHint());
            own = tovix::widgets::screenCornerPosition(screen->geometry(), w->size());
            w->move(own);
        } else if (c.placedByCode) {
            // Code-placed editors go either 30 by 20 inside the area's top-left, where they fit,
            // or 100 by 80 short of its bottom-right. There 460 by 320 would stick out, and the
            // editor is expected to be pulled in flush.
            own = c.over == Over::OwnPlace ? area.topLeft() + QPoint(30, 20) : area.bottomRight() - QPoint(100, 80);
            w->move(own);
        }
        const QRect at = shownAt(*w);
        // Whatever the case, the whole frame must lie in the available area.
        EXPECT_TRUE(area.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
        // A form in the frame has no frame of its own, so its global position and size are used. A
        // window form uses its frame geometry.
        const QRect formAt = c.form == Form::InFrame ? QRect(form->mapToGlobal(QPoint(0, 0)), form->size())
                                                     : form->frameGeometry();
        switch (c.over) {
        case Over::Form:
            // Centring is checked per axis. Over the corner form the window is flush with the
            // area. If it fits both ways it is centred. If only one dimension fits, it is centred
            // within 1 pixel on that axis alone.
            if (c.place == corner) {
                EXPECT_EQ(at.right(), area.right());
                EXPECT_EQ(at.bottom(), area.bottom());
            } else if (at.height() < area.height() && at.width() < area.width()) {
                EXPECT_TRUE(centredOver(at, formAt));
            } else if (at.width() < area.width()) {
                EXPECT_LE(qAbs(at.center().x() - formAt.center().x()), 1);
            } else {
                EXPECT_LE(qAbs(at.center().y() - formAt.center().y()), 1);
            }
            break;
        case Over::Frame:
            EXPECT_TRUE(centredOver(at, frame.frameGeometry()));
            break;
        case Over::Screen:
            EXPECT_TRUE(centredOver(at, area));
            break;
        case Over::OwnPlace:
            EXPECT_EQ(at.topLeft(), own);
            break;
        case Over::OwnPlaceMovedIn:
            EXPECT_EQ(at.bottomRight(), area.bottomRight());
            break;
        }
    }
    // Opened again after its form moved: centred over the form's new place.
    for (const Kind kind : {Kind::Dialog, Kind::Editor}) {
        SCOPED_TRACE(kind == Kind::Dialog ? "dialog opened again" : "editor opened again");
        QWidget form(&frame, Qt::Window);
        form.setGeometry(90, 70, 520, 380);
        form.show();
        const auto w = makeWindow(kind, &form);
        EXPECT_TRUE(centredOver(shownAt(*w), form.frameGeometry()));
        // The same window is shown again after its form moved by 120 and 90. It has to be centred
        // over the new place, so placement is worked out at each showing.
        form.move(form.pos() + QPoint(120, 90));
        EXPECT_TRUE(centredOver(shownAt(*w), form.frameGeometry()));
    }
}

// A window framed only after it showed, as a window manager frames it (here:
// shown full screen, without a frame, then restored with one): once framed it
// is fitted again, its controls scrolling where they need more room, and
// placed with its frame wholly in the free area and OK and Cancel on it.
TEST_F(Placement, AWindowFramedAfterItShowedFitsOnceFramed)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The first two cases are as high or as large as the free area, so only the frame pushes them
    // over it. The third case's controls need 200 pixels more than the area's height, and it must
    // make the ClientScroll area.
    struct Case {
        const char *name;
        QSize size;     // as its code sized it
        QSize controls; // its controls' least size
        bool scrolls;
    } cases[] = {
        {"as high as the screen", {area.width() / 2, area.height()}, {}, false},
        {"as large as the screen", area.size(), {}, false},
        {"controls higher than the screen", {}, {area.width() / 2, area.height() + 200}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OrderFilter d;
        d.InitForm();
        if (c.size.isValid())
            d.resize(c.size);
        if (c.controls.isValid())
            d.KH_ID->setMinimumSize(c.controls);
        d.showFullScreen();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        ASSERT_TRUE(frameMargins(&d).isNull()) << "full screen without a frame";
        // Shown full screen the window has no frame; restored, it gains one. settle() waits for
        // that before the frame margins are read.
        d.showNormal();
        settle();
        ASSERT_FALSE(frameMargins(&d).isNull()) << "restored with its frame";
        EXPECT_TRUE(area.contains(d.frameGeometry()))
            << d.frameGeometry().x() << "," << d.frameGeometry().y() << " " << d.frameGeometry().width() << "x"
            << d.frameGeometry().height();
        // OK and Cancel must each lie wholly in the free area, so a fitted window still shows its
        // buttons.
        for (QPushButton *b : {d.btn_ok, d.btn_Cancel}) {
            const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
            EXPECT_TRUE(area.contains(r)) << b->objectName().toStdString() << " at " << r.y() << "+" << r.height();
        }
        EXPECT_EQ(d.findChild<QScrollArea *>("ClientScroll") != nullptr, c.scrolls);
        d.hide();
    }
}

// An editor whose head needs more than the screen's width: the window keeps
// to the screen, the head scrolls sideways to the control that takes the
// focus, and the line grid keeps its whole height and scrolls its own columns.
TEST_F(Placement, AnEditorWiderThanTheScreenScrollsItsHead)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char *name;
        int headWidth;
        bool scrolls;
    } cases[] = {
        {"a head that fits", area.width() / 2, false},
        {"a head wider than the screen", area.width() + 180, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Tfrm_Base_Entry_Body editor;
        // The head row gets two edits, each half the head width, so the row needs the whole head
        // width.
        auto *row = new QWidget(editor.HeadPanel);
        auto *lay = new QHBoxLayout(row);
        auto *left = new QLineEdit(row);
        auto *right = new QLineEdit(row);
        left->setMinimumWidth(c.headWidth / 2);
        right->setMinimumWidth(c.headWidth / 2);
        lay->addWidget(left);
        lay->addWidget(right);
        editor.HeadLayout->addWidget(row);
        // One grid column as wide as the whole area, so the grid has to scroll its columns itself
        // rather than widen the window.
        editor.DBGridEh->addColumn("A", "A", area.width());
        editor.DBGridEh->columnsChanged();
        const QRect at = shownAt(editor);
        EXPECT_TRUE(area.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
        // HeadScroll exists only when the head needed more width than the screen gives.
        EXPECT_EQ(editor.findChild<QScrollArea *>("HeadScroll") != nullptr, c.scrolls);
        activate(&editor);
        // Right first, then left, so a scrolling head has to move one way and then back.
        for (QLineEdit *edit : {right, left}) {
            edit->setFocus(Qt::TabFocusReason);
            settle();
            const QRect shown(edit->mapTo(&editor, QPoint(0, 0)), edit->size());
            EXPECT_TRUE(editor.rect().contains(shown)) << shown.x() << " " << shown.width();
        }
        // The grid keeps at least 100 pixels of height below a scrolling head.
        EXPECT_GE(editor.DBGridEh->height(), 100);
        editor.hide();
    }
}

// A list whose head needs more than the tabbed multi-document area it is
// shown in (as the host shows its modules): the form keeps to the area and
// the head scrolls sideways to the control that takes the focus.
TEST_F(Placement, AFormWiderThanItsTabScrollsItsHead)
{
    struct Case {
        const char *name;
        int headWidth;
        bool scrolls;
    } cases[] = {
        {"a head that fits", 300, false},
        {"a head wider than the area", 900, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMdiArea area;
        // As modules are shown: a tabbed area of 700 by 500 with the list maximized in its
        // sub-window. A 900-pixel head is wider than the area; a 300-pixel head fits.
        area.setViewMode(QMdiArea::TabbedView);
        area.resize(700, 500);
        activate(&area);
        auto *list = new TFrm_Base_List;
        auto *row = new QWidget(list->HeadPanel);
        auto *lay = new QHBoxLayout(row);
        auto *left = new QLineEdit(row);
        auto *right = new QLineEdit(row);
        left->setMinimumWidth(c.headWidth / 2);
        right->setMinimumWidth(c.headWidth / 2);
        lay->addWidget(left);
        lay->addWidget(right);
        list->HeadLayout->addWidget(row);
        QMdiSubWindow *child = area.addSubWindow(list);
        list->show();
        child->showMaximized();
        settle();
        EXPECT_EQ(list->findChild<QScrollArea *>("HeadScroll") != nullptr, c.scrolls);
        // The list stays within the viewport instead of growing to its head's width.
        EXPECT_LE(list->width(), area.viewport()->width());
        for (QLineEdit *edit : {right, left}) {
            edit->setFocus(Qt::TabFocusReason);
            settle();
            // Each focused edit has to lie wholly in the viewport, mapped to it through the
            // sub-window.
            const QRect shown(edit->mapTo(area.viewport(), QPoint(0, 0)), edit->size());
            EXPECT_TRUE(area.viewport()->rect().contains(shown)) << shown.x() << " " << shown.width();
        }
    }
}

// The host's frame at its first start: its inside as large as wanted and the
// free area leaves room for, the frame counted and centred.
TEST(WindowPlacement, FrameCentredInTheFreeArea)
{
    // Window manager margins: 1 pixel at each side, 20 on top for the title and 4 at the bottom.
    const QMargins wm(1, 20, 1, 4); // a window manager's frame and title
    const struct {
        const char *name;
        QRect area;
        QMargins frame;
        QSize least;
        QRect inside;
    } cases[] = {
        {"1024x768 under a window manager", {0, 0, 1024, 768}, wm, {640, 480}, {1, 32, 1022, 720}},
        {"a frame as large as the room", {0, 0, 1024, 768}, {8, 40, 8, 8}, {640, 480}, {8, 40, 1008, 720}},
        {"a panel above the area", {0, 28, 1024, 740}, wm, {640, 480}, {1, 48, 1022, 716}},
        {"a large screen: the size wanted", {0, 0, 1920, 1080}, wm, {640, 480}, {410, 188, 1100, 720}},
        {"a second screen", {1920, 0, 1280, 1024}, wm, {640, 480}, {2010, 160, 1100, 720}},
        {"smaller than the least: its top-left corner", {0, 0, 600, 400}, wm, {640, 480}, {1, 20, 640, 480}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Worked example on 1024 by 768: the wanted width 1100 is cut to 1024 minus 2 for the
        // sides, which is 1022, at x 1. The height 720 plus 24 of frame is 744, leaving 24, so the
        // frame sits 12 down and the inside starts at y 32. On 1920 by 1080 the wanted size fits:
        // x is (1920 - 1102) / 2 + 1 = 410 and y is (1080 - 744) / 2 + 20 = 188.
        const QRect inside = insideCentredIn(c.area, c.frame, QSize(1100, 720), c.least);
        EXPECT_EQ(inside, c.inside);
        // When the area is smaller than the least size, the inside keeps the least size at the
        // area's top-left plus the frame. It cannot fit, so the containment check is skipped.
        if (c.least.width() <= c.area.width()) {
            EXPECT_TRUE(c.area.contains(inside.marginsAdded(c.frame)));
        }
    }
}

// ------------------------------------------------------------------ record card

class UnitCard : public TFrm_Base_Detail {
public:
    UnitCard()
    {
        EDIT1 = new QLineEdit(ClientPanel);
        EDIT1->setObjectName("EDIT1");
        NAME = new QLineEdit(ClientPanel);
        NAME->setObjectName("DW_NAME");
        ClientLayout->addWidget(EDIT1);
        ClientLayout->addWidget(NAME);
    }
    void RefreshData() override
    {
        // In Edit mode the first control is the name, because the code is locked; every other mode
        // starts on the code.
        FirstControl = EntryMode == kModeEdit ? NAME : EDIT1;
        // Only Edit mode sets the lock list, and nothing here clears it. A card reused for another
        // mode keeps the lock until EditLockList is cleared.
        if (EntryMode == kModeEdit)
            EditLockList = "EDIT1";
        // Every mode except Add starts from the stored record's code and name, so Copy-add opens
        // already filled.
        if (EntryMode != kModeAdd) {
            EDIT1->setText("01");
            NAME->setText("个");
        } else {
            EDIT1->clear();
            NAME->clear();
        }
    }
    void AllCheck() override
    {
        // An empty name is refused with a notice before anything is saved.
        tovix::basekit::CheckBlank(NAME->text(), QStringLiteral("单位名称"));
    }
    void SaveData() override
    {
        // The entry mode goes to ExecSql with the code; the last check reads it back as the
        // operation.
        ExecSql(EDIT1->text(), EntryMode,
                "insert into D1003 (DW_ID, DW_NAME) values (" + QuotedStr(EDIT1->text()) + "," +
                    QuotedStr(NAME->text()) + ")");
    }
    // Counts head writes, which the failing cases expect never to happen.
    void SaveHeadData() override { ++headWrites; }
    QLineEdit *EDIT1, *NAME;
    int headWrites = 0;
};

// Uses CheckIdTest's database and seed rows and adds nothing of its own.
class RecordCard : public CheckIdTest {};

TEST_F(RecordCard, ModesLockControlsAndOkFollowsChanges)
{
    struct Case {
        QString mode;
        bool edit1ReadOnly, nameReadOnly, okAtStart;
        QString focus;
    };
    // Add and Copy-add leave both edits writable, Edit locks the code through EditLockList, and
    // read-only locks both. OK is enabled at the start only for Copy-add, which opens filled from
    // the record.
    const Case cases[] = {
        {kModeAdd, false, false, false, "EDIT1"},
        {kModeCopyAdd, false, false, true, "EDIT1"},
        {kModeEdit, true, false, false, "DW_NAME"},
        {kModeReadOnly, true, true, false, "EDIT1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        UnitCard card;
        ScopedModalDriver driver([&](TFrm_Base &f) {
            activate(&f);
            settle();
            EXPECT_EQ(card.EDIT1->isReadOnly(), c.edit1ReadOnly);
            EXPECT_EQ(card.NAME->isReadOnly(), c.nameReadOnly);
            EXPECT_EQ(card.btn_ok->isEnabled(), c.okAtStart);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focus);
            // In every writable mode, a typed character enables OK.
            if (c.mode != kModeReadOnly) {
                QTest::keyClicks(card.NAME, "x");
                EXPECT_TRUE(card.btn_ok->isEnabled());
            }
        });
        card.Execute(c.mode, nullptr);
    }
    // A card reopened for "Add" after "Edit" has its lock lifted.
    UnitCard card;
    card.InitCard(kModeEdit, nullptr);
    EXPECT_TRUE(card.EDIT1->isReadOnly());
    // Cleared by hand, because RefreshData never resets the lock list; InitCard for Add then
    // leaves the code writable.
    card.EditLockList.clear();
    card.InitCard(kModeAdd, nullptr);
    EXPECT_FALSE(card.EDIT1->isReadOnly());
}

TEST_F(RecordCard, SavePipelineNeverTurnsAFailureIntoSuccess)
{
    struct Case {
        const char *name;
        QString code, unitName, failWith;
        int rows;
        int headWrites;
        int result;
        QString message;
        int kind;
    };
    const Case cases[] = {
        {"saved", "01", "个", "", 1, 1, mrOk, "", 0},
        {"check refuses: nothing written", "01", "", "", 0, 0, mrNone, "【单位名称】不能为空!", MsgNotice},
        {"batch fails: error shown, row untouched", "01", "个", "违反了 PRIMARY KEY 约束 'PK_D1003'", 0, 0,
         mrNone, "违反了 PRIMARY KEY 约束 'PK_D1003'", MsgFailure},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        db->run("DELETE FROM D1003");
        // A non-empty failWith makes the recorded batch fail with that text, which must reach the
        // user as the failure message.
        calls->failWith = c.failWith;
        UnitCard card;
        // The module id the batch is recorded under, checked after the loop.
        card.UserParam1 = "103";
        int result = -1;
        QString typed;
        // The driver types, presses F2 and notes the result and the name while the card is still
        // open, before ShowModal returns.
        ScopedModalDriver driver([&](TFrm_Base &f) {
            card.EDIT1->setText(c.code);
            card.NAME->setText(c.unitName);
            QTest::keyClick(card.NAME, Qt::Key_F2);
            result = f.ModalResult();
            typed = card.NAME->text();
        });
        card.Execute(kModeAdd, nullptr);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(db->count("select count(*) from D1003"), c.rows);
        EXPECT_EQ(card.headWrites, c.headWrites);
        // Neither a refused check nor a failed batch clears the name the user typed.
        EXPECT_EQ(typed, c.unitName); // what the user typed stays
        EXPECT_EQ(sink->lastText(), c.message);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(sink->messages().back().kind, c.kind);
        }
    }
    // The first recorded batch comes from the saved case, made under module 103 in Add mode.
    ASSERT_FALSE(calls->execs.isEmpty());
    EXPECT_EQ(calls->execs.front().moduleId, "103");
    EXPECT_EQ(calls->execs.front().operation, "Add");
}

// A card opened by a list writes the list row only after its batch went
// through: a new row for "Add", the current one for "Edit".
TEST_F(RecordCard, ListRowIsWrittenOnlyAfterTheBatch)
{
    class ListCard : public UnitCard {
    public:
        // Writes the card's code and name into the list data set's current record; the cases show
        // this happens only after the batch went through.
        void SaveHeadData() override
        {
            ListData->fieldByName("DW_ID")->setValue(EDIT1->text());
            ListData->fieldByName("DW_NAME")->setValue(NAME->text());
        }
    };
    struct Case {
        const char *name;
        QString mode, failWith;
        bool saved;
        QStringList listAfter; // code:name of every row, current last
    };
    // listAfter lists every row in order and then the current row again. Add and Copy-add append
    // 02 and leave it current. Edit overwrites the only row. A failed batch leaves 01 as it was.
    const Case cases[] = {
        {"add appends", kModeAdd, "", true, {"01:个", "02:只", "02:只"}},
        {"copy-add appends", kModeCopyAdd, "", true, {"01:个", "02:只", "02:只"}},
        {"edit rewrites the current row", kModeEdit, "", true, {"02:只", "02:只"}},
        {"failed batch leaves the list", kModeAdd, "违反了 PRIMARY KEY 约束 'PK_D1003'", false, {"01:个", "01:个"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db->run("DELETE FROM D1003");
        calls->failWith = c.failWith;
        tovix::data::ClientDataSet list;
        list.addField("DW_ID", tovix::data::FieldType::String, 2);
        list.addField("DW_NAME", tovix::data::FieldType::String, 6);
        list.createDataSet();
        list.append();
        list.fieldByName("DW_ID")->setValue("01");
        list.fieldByName("DW_NAME")->setValue("个");
        list.post();
        // The change log is merged so the list starts with no pending changes; any counted after
        // the card closes come from the card.
        list.mergeChangeLog();
        ListCard card;
        card.UserParam1 = "103";
        ScopedModalDriver driver([&](TFrm_Base &) {
            card.EDIT1->setText("02");
            card.NAME->setText("只");
            QTest::keyClick(card.NAME, Qt::Key_F2);
            // A failed batch keeps the card open, so the driver cancels it to let OpenRecord
            // return.
            if (!c.saved)
                card.setModalResult(mrCancel);
        });
        EXPECT_EQ(card.OpenRecord(c.mode, &list), c.saved);
        QStringList rows;
        // The current record is remembered, the rows are walked from the first, and the current
        // one is put back and listed last.
        const int current = list.recNo();
        for (list.first(); !list.eof(); list.next())
            rows << list.fieldByName("DW_ID")->asString() + ":" + list.fieldByName("DW_NAME")->asString();
        list.setRecNo(current);
        rows << list.fieldByName("DW_ID")->asString() + ":" + list.fieldByName("DW_NAME")->asString();
        EXPECT_EQ(rows, c.listAfter);
        // After the card writes the list, the list must be back in browse with no changes pending.
        EXPECT_EQ(list.state(), tovix::data::DataSetState::Browse);
        EXPECT_EQ(list.changeCount(), 0);
    }
}

} // namespace

