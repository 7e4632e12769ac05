/*
 * Checks that an installed fake file chooser answers the open and save dialogs from its queued
 * answers and records every request it gets. A destroyed ScopedFakeFileChooser puts the desktop
 * dialogs back. Passing null to setFileChooser also installs the desktop chooser, and the call
 * hands back whichever chooser it replaced.
 */
#include "platform/widgets/files/file_chooser.h"
#include "tests/support/fake_file_chooser.h"

#include <gtest/gtest.h>

using namespace tovix::widgets;
using tovix::testing::ScopedFakeFileChooser;

TEST(FileChooser, InstalledChooserAnswersBothDialogsAndRecordsTheRequests)
{
    ScopedFakeFileChooser chooser;
    // Answers are used in order; an empty answer means the dialog was cancelled.
    chooser->answers = {"/tmp/a.xls", ""};
    EXPECT_EQ(chooseOpenFile(nullptr, "打开", "/home", "Excel (*.xls *.xlsx)"), "/tmp/a.xls");
    EXPECT_EQ(chooseSaveFile(nullptr, "保存图片", "A001.jpg", "JPEG (*.jpg)"), ""); // cancelled
    EXPECT_EQ(chooseSaveFile(nullptr, "导出"), "");                                // nothing queued: cancel
    // The third call counts as well: a request is recorded even when no answer is left for it.
    ASSERT_EQ(chooser->requests.size(), 3u);
    EXPECT_EQ(chooser->requests[0].mode, FileDialogMode::Open);
    EXPECT_EQ(chooser->requests[0].fileName, "/home");
    EXPECT_EQ(chooser->requests[0].filter, "Excel (*.xls *.xlsx)");
    EXPECT_EQ(chooser->requests[1].mode, FileDialogMode::Save);
    EXPECT_EQ(chooser->requests[1].title, "保存图片");
    EXPECT_EQ(chooser->requests[1].fileName, "A001.jpg");
}

TEST(FileChooser, RemovingTheFakeRestoresTheDesktopDialogs)
{
    {
        ScopedFakeFileChooser chooser;
    }
    // The fake's scope has ended, so the chooser that is replaced here must already be the desktop
    // one.
    auto current = setFileChooser(nullptr);
    EXPECT_NE(dynamic_cast<DialogFileChooser *>(current.get()), nullptr);
    auto fake = std::make_shared<tovix::testing::FakeFileChooser>();
    setFileChooser(fake);
    auto back = setFileChooser(nullptr);
    EXPECT_EQ(back.get(), fake.get());
    // Passing null again installs the desktop chooser again, so the chooser this call replaces is
    // a desktop chooser.
    EXPECT_NE(dynamic_cast<DialogFileChooser *>(setFileChooser(nullptr).get()), nullptr);
}
