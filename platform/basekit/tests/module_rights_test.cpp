/*
 * Tests module rights, which are held as an eleven-character flag text: '1' grants a right, '0'
 * denies it, and a blank marks a right that does not apply to the module. The tests cover how
 * ModuleRights parses that text and how database rows of rights merge with each module's defaults.
 * They also check the SQL that reads those rows and how rights are written into a Trecord and read
 * back from it.
 */
#include "platform/basekit/module_rights.h"

#include <gtest/gtest.h>

using namespace tovix::basekit;
using tovix::ColumnType;
using tovix::ResultSet;

namespace {

// Rights rows: MOD_ID and the eleven columns, one text of flags per row;
// '-' stands for NULL.
ResultSet rightRows(const std::vector<std::pair<int, QString>> &rows)
{
    ResultSet rs;
    rs.columns.push_back({"MOD_ID", ColumnType::Integer});
    for (const char *c : kRightColumns)
        rs.columns.push_back({c, ColumnType::Text});
    for (const auto &[id, flags] : rows) {
        std::vector<QVariant> row{id};
        for (QChar c : flags)
            row.emplace_back(c == u'-' ? QVariant() : QVariant(QString(c)));
        rs.rows.push_back(std::move(row));
    }
    return rs;
}

// Copies d.size() characters, so the argument must hold at least that many; every call here passes
// eleven.
RightDefaults defaults(const char *eleven)
{
    RightDefaults d;
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = eleven[i];
    return d;
}

} // namespace

TEST(ModuleRights, RightsFromFlags)
{
    const auto r = ModuleRights::fromText("10011 10100");
    EXPECT_TRUE(r.granted(ReadAll));
    EXPECT_FALSE(r.granted(ReadDepartment));
    EXPECT_TRUE(r.granted(Modify));
    EXPECT_FALSE(r.granted(Delete)); // a blank is not granted
    EXPECT_FALSE(r.applies(Delete));
    EXPECT_TRUE(r.granted(Print));
    EXPECT_TRUE(r.granted(SeeCost));
    EXPECT_FALSE(r.granted(ChangePrice));
    EXPECT_EQ(r.text(), "10011 10100");
    // A text shorter than eleven leaves the missing rights ungranted, and a character other than
    // '1', '0' or blank reads back as '0'.
    EXPECT_FALSE(ModuleRights::fromText("1").granted(New));
    EXPECT_EQ(ModuleRights::fromText("1x").text(), "10000000000");
    // Apostrophes in the user id are doubled. The user and the module each appear twice in the
    // SQL, and leaving out the module drops the MOD_ID filter altogether.
    EXPECT_EQ(rightRowsSql("O'B", 201).count("USER_ID='O''B'"), 2);
    EXPECT_EQ(rightRowsSql("O'B", 201).count("MOD_ID=201"), 2);
    EXPECT_FALSE(rightRowsSql("U1").contains("MOD_ID="));
    EXPECT_TRUE(rightDefaultsSql(201).endsWith("from sys_MODUL where MOD_ID=201"));
}

TEST(ModuleRights, MergeGrantsFromAnyRowWhereTheRightApplies)
{
    // Module 201 has every right applying; in 921's defaults '1' marks a right that applies and a
    // blank one that does not.
    const std::map<int, RightDefaults> modules{{201, allRightsApply()}, {921, defaults("1   1111   ")}};
    const auto merged = mergeRights(modules, rightRows({
                                                 {201, "10011 10100"}, // the user's row
                                                 {201, "00000000001"}, // a role's row
                                                 {921, "11111111111"},
                                                 {921, "-----------"},
                                                 {555, "11111111111"}, // no such module
                                             }));
    // The row for 555 is dropped because that module is not in the map, so only two entries come
    // out.
    ASSERT_EQ(merged.size(), 2u);
    // A right is granted when any row grants it. "10011 10100" together with "00000000001" gives
    // "10011010101", with the user's blank read as not granted.
    EXPECT_EQ(merged.at(201).text(), "10011010101");
    EXPECT_TRUE(merged.at(201).stored);
    // Rights that do not apply in the defaults stay blank whatever the rows hold, and the all-NULL
    // row adds nothing.
    EXPECT_EQ(merged.at(921).text(), "1   1111   "); // blanks stay whatever is stored
    // With no rows the module is marked as not stored, and each applying right reads as '0'.
    EXPECT_FALSE(mergeRights(modules, rightRows({})).at(201).stored);
    EXPECT_EQ(mergeRights(modules, rightRows({})).at(921).text(), "0   0000   ");
}

TEST(ModuleRights, TheCallRecordCarriesWhatTheModuleMayDo)
{
    struct Case {
        QString rights;
        QString queryOnly, cost;
        QString qs; // add, modify, delete, print, export, approve, cost, price
    } cases[] = {
        {"10011111101", "0", "1", "11111011"},
        {"10000011000", "1", "0", "00011000"},
        {"100   11   ", "0", "0", "11111101"}, // a right that does not apply does not restrict, but cost
        {"1000 000000", "1", "0", "01000000"}, // modify does not apply, new and delete not granted
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rights.toStdString());
        Trecord rec;
        // putRights fills str[1], str[5] and the eight switches and keeps the text in
        // qsrecord.text, which is where carriedRights reads it back from.
        putRights(rec, ModuleRights::fromText(c.rights));
        EXPECT_EQ(rec.str[1], c.queryOnly);
        EXPECT_EQ(rec.str[5], c.cost);
        QString qs;
        for (bool b : rec.qsrecord.qs)
            qs += b ? '1' : '0';
        EXPECT_EQ(qs, c.qs);
        const auto back = carriedRights(rec);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->text(), c.rights);
    }
    // Records not built with rights carry none.
    for (const QString &text : {QString(), QString("1001111110"), QString("1001111110x"), QString("100111111011")}) {
        Trecord rec;
        rec.qsrecord.text = text;
        EXPECT_FALSE(carriedRights(rec).has_value()) << text.toStdString();
    }
}
