// How the trade documents look to a user on a 1024×768 screen: the editor's
// head shows the numbers it holds whole and fits the screen, the
// source-line pickers show every column of their grid, and the line grids
// carry their columns' colours, bold, footer sums and alignment.
#include "modules/documents/document_forms.h"
#include "modules/documents/warehouse_forms.h"
#include "platform/basekit/u_glo.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/edits/stored_length.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/grid/grid_column.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "tests/support/form_testing/module_host.h"
#include "tests/support/form_testing/typing.h"
#include "modules/trade/tests/trade_form_test.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QScopeGuard>
#include <QLayout>

using namespace tovix::basekit;
using namespace tovix::documents;
using tovix::testing::shownWhole;
using tovix::testing::typeText;

namespace {

class DocumentLooks : public tovix::trade::testing::TradeFormTest<DocumentEditor> {
protected:
    void SetUp() override
    {
        TradeFormTest::SetUp();
        driveModals();
    }
};

// Every document's head, at the editor's own size: a number as long as its
// column holds (the supplier's delivery-note number of 20, the remark up to
// 20 of its 100) is shown whole, and the editor fits a screen 1024 wide.
TEST_F(DocumentLooks, EveryHeadShowsItsNumbersWholeAndFitsTheScreen)
{
    for (int code : {197, 201, 211, 202, 203, 204, 212, 213, 214}) {
        SCOPED_TRACE(code);
        auto *list = openHosted<DocumentList>(code);
        ASSERT_TRUE(list);
        int checked = 0;
        onEditor = [&](DocumentEditor &e) {
            for (QLineEdit *edit : e.HeadPanel->findChildren<QLineEdit *>()) {
                const int held = tovix::widgets::storedLengthLimit(edit);
                if (qobject_cast<tovix::widgets::TLinkEdit *>(edit) || held == 0 || !edit->isVisible())
                    continue;
                typeText(edit, QString(std::min(held, 20), u'8'));
                ++checked;
            }
            settle();
            for (QLineEdit *edit : e.HeadPanel->findChildren<QLineEdit *>()) {
                if (edit->isVisible() && !qobject_cast<tovix::widgets::TLinkEdit *>(edit)) {
                    EXPECT_TRUE(shownWhole(edit)) << edit->objectName().toStdString() << " " << edit->width();
                }
            }
            EXPECT_LE(e.frameGeometry().width(), 1024);
            e.EntryMode = kModeReadOnly;
            e.Close();
        };
        list->Act_Add->trigger();
        // The number, the remark and, on receipts, the delivery-note number.
        EXPECT_GE(checked, 2);
    }
}

// Every editor on the test screen of 800×600 (its head as wide as 965 on
// deliveries): the window lies wholly on the screen, each head control the
// user can reach is scrolled into view when it takes the focus, and the line
// grid scrolls to its last column.
TEST_F(DocumentLooks, EveryEditorFitsAnEightHundredBySixHundredScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LE(area.width(), 800);
    for (int code : {197, 201, 211, 202, 203, 204, 212, 213, 214}) {
        SCOPED_TRACE(code);
        auto *list = openHosted<DocumentList>(code);
        ASSERT_TRUE(list);
        bool seen = false;
        onEditor = [&](DocumentEditor &e) {
            seen = true;
            settle();
            EXPECT_TRUE(area.contains(e.frameGeometry()))
                << e.frameGeometry().x() << "," << e.frameGeometry().y() << " " << e.frameGeometry().width() << "x"
                << e.frameGeometry().height();
            for (QWidget *w : e.HeadPanel->findChildren<QWidget *>()) {
                if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
                    continue;
                w->setFocus(Qt::TabFocusReason);
                settle();
                const QRect at(w->mapTo(&e, QPoint(0, 0)), w->size());
                EXPECT_TRUE(e.rect().contains(at)) << w->objectName().toStdString() << " at " << at.x();
            }
            QTableView *view = e.DBGridEh->view();
            view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
            settle();
            int last = -1;
            for (int i = 0; i < e.DBGridEh->columnCount(); ++i)
                if (e.DBGridEh->column(i)->Visible)
                    last = i;
            const int right = view->columnViewportPosition(last) + view->columnWidth(last);
            EXPECT_LE(right, view->viewport()->width()) << "the last column can be scrolled into view";
            e.EntryMode = kModeReadOnly;
            e.Close();
        };
        list->Act_Add->trigger();
        EXPECT_TRUE(seen);
    }
}

// The source-line pickers of deliveries, receipts and returns, as their
// editors hang them on the lines' first column: no wider than a screen of
// 1024, and at their own width their grid has the room of every column, so
// nothing scrolls sideways. (The test screen is narrower: the dialog keeps
// inside it when shown, so the room is measured by laying the picker out.)
TEST_F(DocumentLooks, TheSourceLinePickersShowEveryColumnOnTheScreen)
{
    for (int code : {202, 212, 204, 214}) {
        SCOPED_TRACE(code);
        auto *list = openHosted<DocumentList>(code);
        ASSERT_TRUE(list);
        bool seen = false;
        onEditor = [&](DocumentEditor &e) {
            auto *picker = qobject_cast<SourceLinePicker *>(e.DBGridEh->column(0)->PopupForm.data());
            ASSERT_TRUE(picker);
            seen = true;
            EXPECT_LE(picker->width(), 1024);
            picker->layout()->setGeometry(picker->rect());
            EXPECT_GE(picker->DBGridEh->width(), picker->DBGridEh->widthForColumns(99));
            e.EntryMode = kModeReadOnly;
            e.Close();
        };
        list->Act_Add->trigger();
        EXPECT_TRUE(seen);
    }
}

// Every line grid of the trade documents (the cash documents in both
// editors): its columns in order, and each column's look (colour $BBGGRR,
// bold, footer sum with its format, centred).
TEST_F(DocumentLooks, TheLineGridsCarryTheirColumnsLooks)
{
    struct G {
        int code;
        bool twoQuantities;
        const char *fields, *looks;
    };
    const auto resetTwoQuantities = qScopeGuard([] { U_glo().GPARAM28 = false; });
    for (const G &g :
         {G{197, false, "WL_ID WL_NAME WL_GG DW_NAME SL SJ SMONEY TM NOTE",
            "SL:cff0000:b:Σ0.00 SJ:b SMONEY:c8000:b:Σ TM:centred"},
          G{201, false, "WL_ID WL_NAME WL_GG DW_NAME SL DJ MONEY SL_SEND NOTE TM",
            "SL:cff0000:b:Σ0.00 DJ:b MONEY:c8000:b:Σ"},
          G{211, false, "WL_ID WL_NAME WL_GG DW_NAME SL DJ MONEY SL_SEND NOTE TM",
            "SL:cff0000:b:Σ0.00 DJ:b MONEY:c8000:b:Σ"},
          G{202, false, "NOID WL_ID WL_NAME WL_GG DW_NAME SL SJ SMONEY DJ MONEY SL_RETURN NOTE TM",
            "SL:cff0000:b:Σ0.00 SMONEY:c8000:Σ MONEY:c8000:b:Σ0.00"},
          G{212, false, "NOID WL_ID WL_NAME WL_GG DW_NAME SL DJ MONEY JDATE SL_RETURN NOTE TM", "SL:Σ MONEY:Σ"},
          G{203, false, "WL_ID WL_NAME WL_GG DW_NAME SL SJ SMONEY DJ MONEY SL_RETURN NOTE TM",
            "SL:cff0000:b:Σ SJ:c8a57e8:b SMONEY:c8000:b:Σ DJ:c8a57e8:b MONEY:c8000:b:Σ TM:centred"},
          G{203, true, "WL_ID WL_NAME WL_GG DW_J DW_L DW_NAME SJ SMONEY DJ MONEY SL_RETURN NOTE TM",
            "DW_NAME:centred SJ:c8a57e8:b SMONEY:c8000:b:Σ MONEY:c8000:b:Σ TM:centred"},
          G{213, false, "WL_ID WL_NAME WL_GG DW_NAME SL DJ MONEY JDATE SL_RETURN TM NOTE", "SL:Σ0.00 MONEY:Σ0.00"},
          G{213, true, "WL_ID WL_NAME WL_GG DW_J DW_L DW_NAME DJ MONEY SL_RETURN TM NOTE",
            "DW_J:Σ0.00SL MONEY:Σ0.00"},
          G{204, false, "NOID T WL_ID WL_NAME WL_GG DW_NAME SL SJ SMONEY DJ MONEY NOTE",
            "SL:cff0000:b:Σ0.00 SJ:b SMONEY:c8000:b:Σ MONEY:c8000:b:Σ0.00"},
          G{214, false, "NOID T WL_ID WL_NAME WL_GG DW_NAME SL SJ SMONEY DJ MONEY TM NOTE",
            "SL:Σ0.00 MONEY:Σ0.00"}}) {
        SCOPED_TRACE(QString("%1 %2").arg(g.code).arg(g.twoQuantities).toStdString());
        U_glo().GPARAM28 = g.twoQuantities;
        auto *list = openHosted<DocumentList>(g.code);
        ASSERT_TRUE(list);
        QStringList fields, looks;
        onEditor = [&](DocumentEditor &e) {
            for (int i = 0; i < e.DBGridEh->columnCount(); ++i) {
                auto *c = e.DBGridEh->column(i);
                fields << c->FieldName.toUpper();
                QString look;
                if (c->FontColor)
                    look += ":c" + QString::number(*c->FontColor, 16);
                if (c->FontBold)
                    look += ":b";
                if (!c->Footers.empty() && c->Footer().ValueType == tovix::widgets::FooterValueType::Sum)
                    look += ":Σ" + c->Footer().DisplayFormat + c->Footer().FieldName;
                if (c->Alignment && *c->Alignment == Qt::AlignCenter)
                    look += ":centred";
                if (!look.isEmpty())
                    looks << c->FieldName.toUpper() + look;
            }
            e.EntryMode = kModeReadOnly;
            e.Close();
        };
        list->Act_Add->trigger();
        EXPECT_EQ(fields.join(u' '), g.fields);
        EXPECT_EQ(looks.join(u' '), QString::fromUtf8(g.looks));
    }
}

} // namespace

// The lists centre the account (or payment) name where their documents say
// so, and no other column.
TEST_F(DocumentLooks, TheListsCentreTheirAccountColumn)
{
    struct L {
        int code;
        const char *centred;
    };
    for (const L &l : {L{197, "FF_NAME"}, L{201, ""}, L{211, ""}, L{202, ""}, L{212, ""}, L{203, "JY_NAME"},
                       L{204, "JY_NAME"}, L{213, "JY_NAME"}, L{214, "JY_NAME"}}) {
        SCOPED_TRACE(l.code);
        auto *list = openHosted<DocumentList>(l.code);
        ASSERT_TRUE(list);
        QStringList centred;
        for (int i = 0; i < list->DBGridEh->columnCount(); ++i) {
            auto *c = list->DBGridEh->column(i);
            if (c->Alignment && *c->Alignment == Qt::AlignCenter)
                centred << c->FieldName.toUpper();
        }
        EXPECT_EQ(centred.join(u' '), QString::fromLatin1(l.centred));
    }
}
