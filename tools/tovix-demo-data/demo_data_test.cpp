#include "tools/tovix-demo-data/demo_data.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <vector>

using namespace tovix::demo;

TEST(Ean13, CheckDigits)
{
    struct Case { const char *body; int check; } cases[] = {
        {"400638133393", 1}, {"978030640615", 7}, {"690123456789", 2}, {"000000000000", 0}, {"690000000001", 4},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ean13CheckDigit(c.body), c.check) << c.body;
        EXPECT_EQ(ean13(c.body), std::string(c.body) + char('0' + c.check));
    }
}

TEST(DemoData, BarcodesAreValidAndUniqueAndLinesReachTheTarget)
{
    DemoOptions o;
    o.items = 300;
    o.members = 20;
    o.days = 3;
    o.billLines = 600;
    o.password = QStringLiteral("demo");
    o.today = QDate(2024, 3, 15);
    std::ostringstream out;
    writeDemoData(out, o);
    const std::string text = out.str();

    std::set<std::string> barcodes;
    // The barcodes in the text (std::regex draws a false warning from GCC 12 in the sanitizer build).
    const QRegularExpression code(QStringLiteral("'(69\\d{11})'"));
    auto codesIn = [&](const std::string &t) {
        std::vector<std::string> found;
        for (const auto &m : code.globalMatch(QString::fromStdString(t)))
            found.push_back(m.captured(1).toStdString());
        return found;
    };
    for (const std::string &c : codesIn(text)) {
        EXPECT_EQ(ean13(c.substr(0, 12)), c);
        barcodes.insert(c);
    }
    EXPECT_GT(barcodes.size(), 300u);

    o.barcodes = 500;
    std::ostringstream exact;
    writeDemoData(exact, o);
    const std::string t2 = exact.str();
    std::set<std::string> all;
    for (const std::string &c : codesIn(t2))
        all.insert(c);
    EXPECT_EQ(all.size(), 500u);

    size_t lines = 0, pos = 0;
    while ((pos = text.find("INSERT INTO D712A ", pos)) != std::string::npos) {
        ++lines;
        ++pos;
    }
    EXPECT_GE(lines, 600u);
    EXPECT_LT(lines, 620u);
    EXPECT_EQ(text.find("2024-03-15 "), std::string::npos) << "bills end yesterday";
    EXPECT_NE(text.find("\nGO\n"), std::string::npos);
}

TEST(DemoData, SomeItemsHavePicturesAndTheShopAPlaceholder)
{
    DemoOptions o;
    o.items = 40;
    o.members = 5;
    o.days = 1;
    o.billLines = 10;
    o.password = QStringLiteral("demo");
    std::ostringstream out;
    writeDemoData(out, o);
    const QString text = QString::fromStdString(out.str());
    // Pictures are JPEG and no stand-in under 100 bytes.
    const QRegularExpression picture(QStringLiteral("(PICT|mod_pict)=0x([0-9A-Fa-f]+)"));
    int items = 0, placeholders = 0;
    for (const auto &m : picture.globalMatch(text)) {
        const QByteArray bytes = QByteArray::fromHex(m.captured(2).toLatin1());
        EXPECT_TRUE(bytes.startsWith("\xFF\xD8\xFF")) << m.captured(1).toStdString();
        EXPECT_GE(bytes.size(), 100);
        (m.captured(1) == QLatin1String("PICT") ? items : placeholders)++;
    }
    EXPECT_GE(items, 3);
    EXPECT_LT(items, 20);
    EXPECT_EQ(placeholders, 1);
}
