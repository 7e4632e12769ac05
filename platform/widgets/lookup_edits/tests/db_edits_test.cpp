#include "platform/widgets/lookup_edits/db_edits.h"
#include "platform/widgets/support/beep.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using namespace tovix::widgets;
using namespace tovix::widgets;
using namespace tovix::data;

namespace {

class DbLinkEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setBeepHook([this] { ++beeps; });
        ds.addField("CODE", FieldType::String, 6);
        ds.addField("QTY", FieldType::Float);
        ds.createDataSet();
        for (int i = 1; i <= 2; ++i) {
            ds.append();
            ds.fieldByName("CODE")->setAsString(QString("C%1").arg(i));
            ds.fieldByName("QTY")->setAsFloat(i);
            ds.post();
        }
        ds.first();
        window = std::make_unique<QWidget>();
        auto *lay = new QVBoxLayout(window.get());
        code = new TDbLinkEdit(window.get());
        qty = new TDbLinkEdit(window.get());
        other = new QLineEdit(window.get());
        for (QWidget *w : {static_cast<QWidget *>(code), static_cast<QWidget *>(qty), static_cast<QWidget *>(other)})
            lay->addWidget(w);
        code->DataLink().setDataSet(&ds);
        code->DataLink().setFieldName("CODE");
        qty->DataLink().setDataSet(&ds);
        qty->DataLink().setFieldName("QTY");
        code->OnButtonClick = [this](QObject *) { ++clicks; };
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override { setBeepHook({}); }

    ClientDataSet ds{"ds"};
    std::unique_ptr<QWidget> window;
    TDbLinkEdit *code = nullptr, *qty = nullptr;
    QLineEdit *other = nullptr;
    int beeps = 0, clicks = 0;
};

TEST_F(DbLinkEditTest, FollowsTheRecordAndWritesBackOnLeaving)
{
    EXPECT_EQ(code->text(), "C1");
    ds.next();
    EXPECT_EQ(code->text(), "C2");
    code->setFocus();
    code->selectAll();
    QTest::keyClicks(code, "X9");
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    other->setFocus();
    EXPECT_EQ(ds.fieldByName("CODE")->asString(), "X9");
}

TEST_F(DbLinkEditTest, KeysOfTheDataAwareEdit)
{
    qty->setFocus();
    qty->end(false);
    QTest::keyClick(qty, Qt::Key_A);
    EXPECT_EQ(beeps, 1) << "a letter in a number field";
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    QTest::keyClick(qty, Qt::Key_Return);
    EXPECT_EQ(beeps, 2);
    QTest::keyClick(qty, Qt::Key_5);
    EXPECT_EQ(qty->text(), "15");
    QTest::keyClick(qty, Qt::Key_Escape);
    EXPECT_EQ(qty->text(), "1");
    EXPECT_EQ(qty->selectedText(), "1");

    code->setFocus();
    QTest::keyClick(code, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
}

TEST_F(DbLinkEditTest, RefusedValueKeepsTheFocus)
{
    ds.fieldByName("CODE")->setOnValidate([](Field &f) {
        if (f.asString() == "BAD")
            throw DataSetError("编码无效");
    });
    QString error;
    code->OnError = [&](QObject *, const QString &m) { error = m; };
    code->setFocus();
    code->selectAll();
    QTest::keyClicks(code, "BAD");
    other->setFocus();
    EXPECT_EQ(error, "编码无效");
    EXPECT_TRUE(code->hasFocus());
    EXPECT_EQ(code->selectedText(), "BAD");
    EXPECT_EQ(ds.fieldByName("CODE")->asString(), "C1");
}

} // namespace
