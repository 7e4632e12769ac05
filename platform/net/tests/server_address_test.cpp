#include "platform/net/server_address.h"

#include <gtest/gtest.h>

using tovix::net::parseServerAddress;

TEST(ServerAddress, TakesCommaColonAndBracketForms)
{
    struct Case {
        const char *text;
        const char *host;
        int port;
        bool bad;
    };
    const Case cases[] = {
        {"shop-server", "shop-server", 0, false},
        {" 10.0.0.5 , 1433 ", "10.0.0.5", 1433, false},
        {"10.0.0.5:8601", "10.0.0.5", 8601, false},
        {"[::1]:9000", "::1", 9000, false},
        {"[fe80::1]", "fe80::1", 0, false},
        {"fe80::1", "fe80::1", 0, false}, // a bare IPv6 address keeps its colons
        {"host,8601,extra", "host", 8601, false},
        {"host,", "host", 0, true},
        {"host:abc", "host", 0, true},
        {"host,70000", "host", 0, true},
        {"host:0", "host", 0, true},
        {"[::1]x", "::1", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto a = parseServerAddress(QString::fromUtf8(c.text));
        EXPECT_EQ(a.host.toStdString(), c.host);
        EXPECT_EQ(a.port, c.port);
        EXPECT_EQ(a.badPort, c.bad);
    }
}
