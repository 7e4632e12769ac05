// The category tree of the stock query without a window: the nodes under the
// root mark, their images by depth, and the parent links that lead back; the
// distribution's columns of its pivot's fields.
#include "modules/stock/holdings/holdings_logic.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tovix::stock;

namespace {

// The tree as indented lines: "<depth blanks><text> [image]".
void flatten(const std::vector<CategoryNode> &nodes, int depth, QStringList &out)
{
    for (const CategoryNode &n : nodes) {
        // Depth shows as that many leading blanks, and the image follows in brackets; every node
        // must also have selectedImage 0.
        out << QString(depth, QLatin1Char(' ')) + n.text + " [" + QString::number(n.image) + "]";
        EXPECT_EQ(n.selectedImage, 0);
        flatten(n.children, depth + 1, out);
    }
}

// Runs CreateTv on the list and flattens its roots, starting from depth 0.
QStringList tree(const std::vector<Category> &list)
{
    QStringList out;
    flatten(CreateTv(list), 0, out);
    return out;
}

TEST(StockCategoryTree, NodesHangUnderTheRootMarkWithTheirDepthAsImage)
{
    // Nine levels deep: 7 from depth 8 on.
    std::vector<Category> list{{"A", "食品 (2)", "Z"}, {"B", "日用 (0)", "Z"}};
    // Each new code hangs under the previous one, so A2 sits at depth 2 and so on down to A9 at
    // depth 9.
    QString parent = "A";
    for (int d = 2; d <= 9; ++d) {
        const QString code = "A" + QString::number(d);
        list.push_back({code, "x", parent});
        parent = code;
    }
    // Q names a parent that no entry has, so it appears nowhere in the tree.
    list.push_back({"Q", "孤 (1)", "NONE"});
    // Images follow the depth up to 7 and stay at 7 for A8 and A9; the roots keep their input
    // order, A before B.
    const QStringList expected{"A 食品 (2) [1]", " A2 x [2]", "  A3 x [3]", "   A4 x [4]", "    A5 x [5]",
                               "     A6 x [6]", "      A7 x [7]", "       A8 x [7]", "        A9 x [7]",
                               "B 日用 (0) [1]"};
    EXPECT_EQ(tree(list), expected);
}

TEST(StockCategoryTree, ParentLinksLeadingBackEnd)
{
    const struct {
        const char *name;
        std::vector<Category> list;
        QStringList expected;
    } cases[] = {
        {"a category coded Z under the root", {{"Z", "根", "Z"}, {"A", "甲", "Z"}}, {"A 甲 [1]"}},
        {"a category that is its own parent", {{"A", "甲", "Z"}, {"B", "乙", "B"}, {"C", "丙", "A"}},
         {"A 甲 [1]", " C 丙 [2]"}},
        {"its own parent in another case and with trailing blanks", {{"A", "甲", "Z"}, {"B", "乙", "A"},
                                                                       {"b", "乙2", "b  "}},
         {"A 甲 [1]", " B 乙 [2]"}},
        {"two categories each other's parent below a top one",
         {{"A", "甲", "Z"}, {"B", "乙", "A"}, {"C", "丙", "B"}, {"B", "乙", "C"}},
         {"A 甲 [1]", " B 乙 [2]", "  C 丙 [3]"}},
        {"a child linking back to the top one", {{"A", "甲", "Z"}, {"A", "甲", "A"}}, {"A 甲 [1]"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // In the third case "b" with parent "b  " counts as its own parent despite the case and
        // the blanks; in the fourth, B is met again under its own child C and is not repeated.
        EXPECT_EQ(tree(c.list), c.expected);
    }
}

TEST(StockCategoryTree, ANodesCodeIsItsTextUpToTheFirstBlank)
{
    // Only the text before the first blank counts; with no blank, the whole text is the code.
    EXPECT_EQ(nodeCode("0101 饮料 (3)"), "0101");
    EXPECT_EQ(nodeCode("0101"), "0101");
}

TEST(StockDistributionColumns, ZerosEmptyFromTheFifthColumnTheLastBlue)
{
    struct Case {
        const char *name;
        std::vector<QByteArray> fields;
        QStringList columns; // title, z for a zero drawn empty, b for blue
    };
    const Case cases[] = {
        {"a warehouse and the total",
         {"wl_id", "wl_name", "wl_gg", "dw_name", "总店", "total"},
         {"商品编号", "商品名称", "规格", "主单位", "z", "小计 z b"}},
        {"no warehouse: the total alone", {"wl_id", "wl_name", "wl_gg", "dw_name", "TOTAL"},
         {"商品编号", "商品名称", "规格", "主单位", "小计 z b"}},
        {"fewer than five: none drawn empty", {"wl_id", "wl_name", "wl_gg", "total"},
         {"商品编号", "商品名称", "规格", "小计 b"}},
        {"three", {"wl_id", "wl_name", "x"}, {"商品编号", "商品名称", "规格 b"}},
    };
    // Titles go by position, so the third field is titled 规格 even when it is named x; each case
    // here marks its last column 0xFF0000, and zero-empty starts at index 4.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList got;
        const auto cols = distributionColumns(c.fields);
        // There is one column per field, in field order.
        ASSERT_EQ(cols.size(), c.fields.size());
        for (size_t i = 0; i < cols.size(); ++i) {
            EXPECT_STREQ(cols[i].field, c.fields[i].constData());
            QStringList parts{QString::fromUtf8(cols[i].title)};
            if (cols[i].zeroEmpty)
                parts << "z";
            if (cols[i].fontColour == 0xFF0000)
                parts << "b";
            // A column with an empty title keeps just its marks after the trim, as the warehouse
            // column 总店 does in the first case.
            got << parts.join(' ').trimmed();
        }
        EXPECT_EQ(got, c.columns);
    }
}

} // namespace
