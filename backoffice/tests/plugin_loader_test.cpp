#include "platform/basekit/messages.h"
#include "backoffice/plugin_loader.h"
#include "tests/support/form_testing/module_host.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace tovix::host;
using tovix::basekit::ScopedRecordingSink;
using tovix::basekit::Trecord;
using tovix::testing::RecordingHost;

namespace {

Trecord recordFor(int code)
{
    Trecord r;
    r.modcode = code;
    r.str[0] = QString::number(code);
    r.str[1] = "0";
    r.str[2] = "p2";
    r.str[5] = "1";
    r.qsrecord.qs = {true, true, false, true, false, false, true, false};
    r.qsrecord.text = "10011111101";
    r.standalone = 1;
    return r;
}

} // namespace

TEST(PluginLoader, EntryReceivesTheRecordAndTheHost)
{
    ScopedRecordingSink sink;
    PluginLoader loader(TOVIX_TEST_PLUGIN_DIR);
    RecordingHost host;
    ASSERT_TRUE(loader.open(recordFor(101), host)) << sink->lastText().toStdString();
    ASSERT_EQ(host.forms.size(), 1u);
    QWidget *form = host.forms[0];
    EXPECT_EQ(form->parent(), host.frame());
    EXPECT_EQ(form->property("Tag").toInt(), 101);
    EXPECT_EQ(form->property("str0").toString(), "101");
    EXPECT_EQ(form->property("str1").toString(), "0");
    EXPECT_EQ(form->property("str2").toString(), "p2");
    EXPECT_EQ(form->property("str5").toString(), "1");
    EXPECT_EQ(form->property("qs").toString(), "11010010");
    EXPECT_EQ(form->property("qstext").toString(), "10011111101");
    EXPECT_EQ(form->property("standalone").toInt(), 1);
    EXPECT_EQ(host.redraws, 0);

    // The library is loaded once and serves the next code too.
    ASSERT_TRUE(loader.open(recordFor(104), host));
    EXPECT_EQ(host.redraws, 1);
    EXPECT_EQ(host.forms.size(), 2u);
    EXPECT_TRUE(sink->messages().empty());
}

TEST(PluginLoader, ALibraryRegisteredInTheTableIsFound)
{
    // RV_NEW is known only from the test folder's table.
    ScopedRecordingSink sink;
    PluginLoader loader(TOVIX_TEST_PLUGIN_DIR);
    RecordingHost host;
    ASSERT_TRUE(loader.open(recordFor(801), host)) << sink->lastText().toStdString();
    ASSERT_EQ(host.forms.size(), 1u);
    EXPECT_EQ(host.forms[0]->property("Tag").toInt(), 801);
    EXPECT_TRUE(sink->messages().empty());
}

TEST(PluginLoader, FailuresGiveAMessageNotACrash)
{
    const auto table = PluginTable::readFile(TOVIX_TEST_PLUGIN_DIR "/plugins.tsv");
    ASSERT_TRUE(table.has_value());
    struct Case {
        QString dir;
        int code;
        QString expected; // part of the message
    } cases[] = {
        {TOVIX_TEST_PLUGIN_DIR, 201, "libRV_CK.so"},         // library missing
        {TOVIX_TEST_PLUGIN_DIR, 911, "ProcSys"},             // library without its entry
        {TOVIX_TEST_PLUGIN_DIR, 555, "模块未制作555"},        // code of no library
        {TOVIX_TEST_PLUGIN_DIR, 107, "test module failed"},  // the entry throws
        {"/nonexistent", 101, "libRV_BASE.so"},
    };
    for (const Case &c : cases) {
        ScopedRecordingSink sink;
        PluginLoader loader(c.dir, *table);
        RecordingHost host;
        EXPECT_FALSE(loader.open(recordFor(c.code), host)) << c.code;
        ASSERT_EQ(sink->messages().size(), 1u) << c.code;
        EXPECT_EQ(sink->messages()[0].kind, tovix::basekit::MsgFailure);
        EXPECT_TRUE(sink->lastText().contains(c.expected)) << sink->lastText().toStdString();
        EXPECT_TRUE(host.forms.empty());
    }
}

TEST(PluginLoader, AMissingTableIsSaid)
{
    ScopedRecordingSink sink;
    PluginLoader loader("/nonexistent");
    RecordingHost host;
    EXPECT_FALSE(loader.open(recordFor(101), host));
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(sink->lastText(), "无法读取模块表 /nonexistent/plugins.tsv");
}
