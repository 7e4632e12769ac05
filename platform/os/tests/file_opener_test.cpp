/*
 * Checks that localFile and openLocalFile accept only existing local files given as absolute
 * paths, and that they hand the opener the canonical path. A recording opener replaces the real
 * one through setFileOpener for the test and is put back at the end.
 */
#include "platform/os/file_opener.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// Keeps each path it is asked to open and answers with succeeds.
struct FileRecorder : tovix::os::FileOpener {
    QStringList opened;
    bool succeeds = true;
    bool open(const QString &file) override
    {
        opened << file;
        return succeeds;
    }
};

TEST(FileOpener, OnlyExistingLocalFilesReachTheOpener)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("r"));
    QFile file(dir.filePath("r/imp.xls"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::link(dir.filePath("r/imp.xls"), dir.filePath("alias.xls")));
    // The canonical path resolves symbolic links and "..", so the link case and the up-and-back
    // case open the same file.
    const QString imp = QFileInfo(dir.filePath("r/imp.xls")).canonicalFilePath();

    const struct {
        const char *name;
        QString text;
        QString opened; // empty: refused
    } cases[] = {
        {"a file", dir.filePath("r/imp.xls"), imp},
        {"with blanks", " " + dir.filePath("r/imp.xls") + " ", imp},
        {"through a link", dir.filePath("alias.xls"), imp},
        {"up and back", dir.filePath("r/../r/imp.xls"), imp},
        {"a folder", dir.filePath("r"), {}},
        {"a missing file", dir.filePath("r/kh.xls"), {}},
        {"a relative name", QStringLiteral("r/imp.xls"), {}},
        {"an address", QStringLiteral("file:///etc/hosts"), {}},
        {"nothing", QString(), {}},
    };
    auto fake = std::make_shared<FileRecorder>();
    auto old = tovix::os::setFileOpener(fake);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so the check below sees only this case's calls; at most one entry
        // shows that localFile itself does not reach the opener.
        fake->opened.clear();
        EXPECT_EQ(tovix::os::localFile(c.text), c.opened);
        EXPECT_EQ(tovix::os::openLocalFile(c.text), !c.opened.isEmpty());
        // An accepted text reaches the opener once, as the canonical path; a refused one does not
        // reach it at all.
        EXPECT_EQ(fake->opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
    }
    // A file the desktop does not open is a failure.
    fake->succeeds = false;
    EXPECT_FALSE(tovix::os::openLocalFile(dir.filePath("r/imp.xls")));
    // Puts the previous opener back for other tests.
    tovix::os::setFileOpener(old);
}

} // namespace
