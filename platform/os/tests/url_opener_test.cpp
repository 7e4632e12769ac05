/*
 * Checks isWebUrl against a table of addresses. It also checks that openWebUrl hands only accepted
 * addresses to an installed opener: a recording fake is swapped in with setUrlOpener and the
 * previous opener is restored afterwards.
 */
#include "platform/os/url_opener.h"

#include <gtest/gtest.h>
#include <QList>

namespace {

using tovix::os::isWebUrl;

// Records every URL that reaches it and reports success, so the test can see which calls got past
// the check.
struct Recorder : tovix::os::UrlOpener {
    QList<QUrl> opened;
    bool open(const QUrl &url) override
    {
        opened << url;
        return true;
    }
};

TEST(UrlOpener, OnlyWebUrlsWithAHostPass)
{
    const struct {
        const char *text;
        bool web;
    } cases[] = {
        {"http://www.a.com", true},
        {"HTTPS://Shop.Example.cn/path?q=1", true},
        {"http://a", true},
        {"ftp://a.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@b.com", false},
        {"www.a.com", false}, // no scheme: relative
        {"http://", false},
        {"http:///path", false},
        {"", false},
    };
    // Each case's text is streamed into the failure message, so a broken case names itself.
    for (const auto &c : cases)
        EXPECT_EQ(isWebUrl(QUrl(QString::fromUtf8(c.text), QUrl::StrictMode)), c.web) << c.text;
}

TEST(UrlOpener, RefusedAddressesNeverReachTheOpener)
{
    auto fake = std::make_shared<Recorder>();
    auto old = tovix::os::setUrlOpener(fake);
    EXPECT_TRUE(tovix::os::openWebUrl(QUrl("https://a.com")));
    EXPECT_FALSE(tovix::os::openWebUrl(QUrl("file:///bin/sh")));
    EXPECT_FALSE(tovix::os::openWebUrl(QUrl("smb://host/share")));
    // The old opener goes back before the assertions, so a failing ASSERT cannot leave the fake
    // installed for later tests.
    tovix::os::setUrlOpener(old);
    // Two of the three calls were refused, so exactly one URL reached the fake.
    ASSERT_EQ(fake->opened.size(), 1);
    EXPECT_EQ(fake->opened[0], QUrl("https://a.com"));
}

} // namespace
