/*
 * Checks that localFolder and openLocalFolder accept only a single existing local folder named by
 * an absolute path, and that they pass its canonical path on. A recording opener installed through
 * setFolderOpener stands in for the desktop during the test.
 */
#include "platform/os/folder_opener.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// Keeps each folder it is given and answers with succeeds.
struct Recorder : tovix::os::FolderOpener {
    QStringList opened;
    bool succeeds = true;
    bool open(const QString &folder) override
    {
        opened << folder;
        return succeeds;
    }
};

TEST(FolderOpener, OnlyExistingLocalFoldersReachTheOpener)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("bak"));
    QFile file(dir.filePath("notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::link(dir.filePath("bak"), dir.filePath("alias")));
    const QString bak = QFileInfo(dir.filePath("bak")).canonicalFilePath();

    const struct {
        const char *name;
        QString text;
        QString opened; // empty: refused
    } cases[] = {
        {"a folder", dir.filePath("bak"), bak},
        {"with its closing slash and blanks", " " + dir.filePath("bak") + "/ ", bak},
        {"through a link", dir.filePath("alias"), bak},
        {"up and back", dir.filePath("bak/../bak"), bak},
        {"a file", dir.filePath("notes.txt"), {}},
        {"a program", QStringLiteral("/bin/sh"), {}},
        {"a missing folder", dir.filePath("none"), {}},
        {"a relative name", QStringLiteral("bak"), {}},
        {"two folders", dir.filePath("bak") + ";" + dir.path(), {}},
        {"an address", QStringLiteral("file:///tmp"), {}},
        {"nothing", QString(), {}},
    };
    auto fake = std::make_shared<Recorder>();
    auto old = tovix::os::setFolderOpener(fake);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so a refused text must leave the list empty and localFolder alone must
        // not call the opener.
        fake->opened.clear();
        EXPECT_EQ(tovix::os::localFolder(c.text), c.opened);
        EXPECT_EQ(tovix::os::openLocalFolder(c.text), !c.opened.isEmpty());
        EXPECT_EQ(fake->opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
    }
    // A folder the desktop does not open is a failure.
    fake->succeeds = false;
    EXPECT_FALSE(tovix::os::openLocalFolder(dir.filePath("bak")));
    // Restores the opener that was there before.
    tovix::os::setFolderOpener(old);
}

} // namespace
