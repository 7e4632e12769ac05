// Message boxes answered with the keyboard, over a form whose key preview is
// busy, and keys typed into a box never reach the form behind it.
#include "tests/support/form_testing/form_test.h"
#include "tests/support/form_testing/keyed_boxes.h"

#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/message_forms.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tovix::basekit;
using tovix::testing::FormTest;
using tovix::testing::KeyedBoxes;

namespace {

// A dialog that, as the till's login does while an attempt runs, swallows
// every key of its controls while its OK action is busy, and shows a message
// from inside that action.
class BusyDialog : public TFrm_Base_Dialog {
public:
    int kind = MsgNotice;
    QString answer;
    int cancels = 0;
    void btn_okClick() override
    {
        busy = true;
        answer = DISPINFO(QStringLiteral("用户或密码错误,请重新输入!"), kind);
        busy = false;
    }
    void btn_CancelClick() override { ++cancels; }

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override
    {
        if (busy) {
            key = 0;
            return;
        }
        TFrm_Base_Dialog::FormKeyDown(key, mods);
    }

private:
    bool busy = false;
};

class MessageBoxKeys : public FormTest {};

TEST_F(MessageBoxKeys, EveryKindClosesWithEnterEscAndSpace)
{
    struct Case {
        const char *name;
        int kind;
        int key;
        QString button; // the button the key presses
        QString answer;
    };
    const QString ok = QStringLiteral("确定"), yes = QStringLiteral("是(&Y)"), no = QStringLiteral("否(&N)");
    const Case cases[] = {
        {"notice, Enter", MsgNotice, Qt::Key_Return, ok, ""},
        {"notice, Esc", MsgNotice, Qt::Key_Escape, ok, ""},
        {"notice, Space", MsgNotice, Qt::Key_Space, ok, ""},
        {"success, Enter", MsgSuccess, Qt::Key_Enter, ok, ""},
        {"success, Esc", MsgSuccess, Qt::Key_Escape, ok, ""},
        {"success, Space", MsgSuccess, Qt::Key_Space, ok, ""},
        {"failure, Enter", MsgFailure, Qt::Key_Return, ok, ""},
        {"failure, Esc", MsgFailure, Qt::Key_Escape, ok, ""},
        {"failure, Space", MsgFailure, Qt::Key_Space, ok, ""},
        // Enter and Space confirm a question, Esc answers no
        {"question, Enter", MsgQuestion, Qt::Key_Return, yes, "y"},
        {"question, Esc", MsgQuestion, Qt::Key_Escape, no, "n"},
        {"question, Space", MsgQuestion, Qt::Key_Space, yes, "y"},
        {"question, Y", MsgQuestion, Qt::Key_Y, yes, "y"},
        {"question, N", MsgQuestion, Qt::Key_N, no, "n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BusyDialog dlg;
        dlg.kind = c.kind;
        auto *edit = new QLineEdit(dlg.ClientPanel);
        dlg.ClientLayout->addWidget(edit);
        activate(&dlg);
        KeyedBoxes boxes(KeyedBoxes::Keys{{c.key}});
        QTest::keyClick(dlg.windowHandle(), Qt::Key_F2);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        const KeyedBoxes::Box &box = boxes.boxes().front();
        EXPECT_EQ(box.text, QStringLiteral("用户或密码错误,请重新输入!"));
        EXPECT_EQ(box.caption, WidgetMessageSink::captionOf(c.kind));
        EXPECT_TRUE(box.closedByKeys);
        EXPECT_EQ(box.buttonPressed, c.button);
        EXPECT_EQ(dlg.answer, c.answer);
        EXPECT_EQ(dlg.cancels, 0) << "the Esc of the box is not the dialog's";
    }
}

TEST_F(MessageBoxKeys, ThreeButtonBoxAnswersByKeys)
{
    struct Case {
        const char *name;
        int key;
        QMessageBox::StandardButton answer;
    };
    const Case cases[] = {
        {"Enter: the default", Qt::Key_Return, QMessageBox::Retry},
        {"Space: the focused default", Qt::Key_Space, QMessageBox::Retry},
        {"Esc: abort", Qt::Key_Escape, QMessageBox::Abort},
        {"I: ignore", Qt::Key_I, QMessageBox::Ignore},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeyedBoxes boxes(KeyedBoxes::Keys{{c.key}});
        const auto answer = showMessageBox({.caption = QStringLiteral("提示"),
                                            .text = QStringLiteral("打印出现错误!"),
                                            .icon = QMessageBox::Critical,
                                            .buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
                                            .defaultButton = QMessageBox::Retry});
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_TRUE(boxes.boxes().front().closedByKeys);
        EXPECT_EQ(answer, c.answer);
    }
}

// A record card counting its saves.
class CountingCard : public TFrm_Base_Detail {
public:
    CountingCard()
    {
        NameEdit = new QLineEdit(ClientPanel);
        ClientLayout->addWidget(NameEdit);
        FirstControl = NameEdit;
    }
    void SaveData() override { ++saves; }
    QLineEdit *NameEdit = nullptr;
    int saves = 0;
};

TEST_F(MessageBoxKeys, KeysInABoxNeverReachTheFormBehind)
{
    struct Case {
        const char *name;
        std::vector<int> keys; // typed into the box
        int saves;
        bool cardOpen;
    };
    const Case cases[] = {
        {"F2 then Enter", {Qt::Key_F2, Qt::Key_Return}, 0, true},
        {"Esc", {Qt::Key_Escape}, 0, true},
        {"letters then Enter", {Qt::Key_A, Qt::Key_B, Qt::Key_Return}, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CountingCard card;
        card.InitCard(kModeEdit, nullptr);
        activate(&card);
        card.NameEdit->setFocus();
        QTest::keyClick(card.windowHandle(), Qt::Key_X);
        ASSERT_TRUE(card.btn_ok->isEnabled());
        {
            KeyedBoxes boxes(KeyedBoxes::Keys{c.keys});
            DISPINFO(QStringLiteral("提成比不可大于1!"), MsgNotice);
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_TRUE(boxes.boxes().front().closedByKeys);
        }
        settle();
        EXPECT_EQ(card.saves, c.saves);
        EXPECT_EQ(card.isVisible(), c.cardOpen);
        EXPECT_EQ(card.NameEdit->text(), "x") << "typing in the box does not type into the card";
    }
}

} // namespace
