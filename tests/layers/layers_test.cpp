// Every #include in the tree points down: a layer includes only the layers
// its row of the table allows, an area only the areas below it, and a CMake
// target links only what its folder may include. A new top folder (or
// platform layer) must be added to the table (layer_rules.cpp).

#include "tests/layers/layer_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tovix::layers;

namespace {

struct Include {
    std::string file;
    int line;
    std::string target;
};

bool skipped(const fs::path &root, const fs::path &p)
{
    const std::string rel = fs::relative(p, root).generic_string();
    return rel.rfind("build", 0) == 0 || rel.rfind(".", 0) == 0;
}

// Includes of the tree's own files, as paths from the source root: quoted
// names from the root or the including file's folder, names in angle
// brackets from the root.
std::vector<Include> treeIncludes(const fs::path &root)
{
    std::vector<Include> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && skipped(root, it->path())) {
            it.disable_recursion_pending();
            continue;
        }
        const auto ext = it->path().extension();
        if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        const std::string rel = fs::relative(it->path(), root).generic_string();
        std::ifstream in(it->path());
        std::string text;
        int lineNo = 0;
        while (std::getline(in, text)) {
            ++lineNo;
            const auto inc = includeOf(text);
            if (!inc || inc->name.empty())
                continue;
            if (inc->name.find('/') != std::string::npos && fs::is_regular_file(root / inc->name))
                out.push_back({rel, lineNo, inc->name});
            else if (!inc->angle && fs::exists(it->path().parent_path() / inc->name))
                out.push_back({rel, lineNo,
                               fs::relative(fs::weakly_canonical(it->path().parent_path() / inc->name), root)
                                   .generic_string()});
        }
    }
    return out;
}

std::string readFile(const fs::path &p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The folders whose areas are ordered: the cashier and every module with
// areas (folders besides schema/ and tests/).
std::vector<AreaOrder> areaOrders(const fs::path &root, std::vector<std::string> &problems)
{
    std::vector<std::string> folders = {"cashier"};
    for (const auto &m : fs::directory_iterator(root / "modules"))
        if (m.is_directory())
            folders.push_back("modules/" + m.path().filename().string());
    std::vector<AreaOrder> orders;
    for (const std::string &folder : folders) {
        bool hasAreas = false;
        for (const auto &d : fs::directory_iterator(root / folder))
            hasAreas = hasAreas || (d.is_directory() && d.path().filename() != "schema" && d.path().filename() != "tests");
        if (!hasAreas)
            continue;
        const auto areas = areasOfReadme(readFile(root / folder / "README.md"));
        if (!areas) {
            problems.push_back(folder + "/README.md has no table of areas (first column \"area\")");
            continue;
        }
        orders.push_back({folder, *areas});
    }
    return orders;
}

TEST(Layers, CheckerDecidesAsTheTableSays)
{
    struct Case {
        const char *from;
        const char *to;
        bool allowed;
    };
    const Case cases[] = {
        {"platform/net/frame.cpp", "platform/os/cipher.h", true},
        {"platform/os/cipher.cpp", "platform/net/frame.h", false},
        {"platform/core/silent_abort.cpp", "platform/text/gbk.h", false},
        {"platform/widgets/grid/db_grid.cpp", "platform/basekit/forms/common_form.h", false},
        {"platform/basekit/forms/x.cpp", "platform/dataserver/client.h", true},
        {"platform/dataserver/protocol.cpp", "platform/data/client_dataset.h", false},
        {"platform/data/field.cpp", "platform/sqlserver/engine.h", false},
        {"platform/basekit/forms/x.cpp", "lookup/dialogs/y.h", false},
        {"lookup/dialogs/y.cpp", "platform/basekit/forms/x.h", true},
        {"backoffice/main.cpp", "cashier/sale.h", false},
        {"cashier/sale/sale.cpp", "modules/stock/x.h", false},
        {"modules/stock/x.cpp", "modules/trade/y.h", false},
        {"modules/stock/forms/x.cpp", "modules/stock/logic/y.h", true},
        {"modules/stock/x.cpp", "platform/basekit/forms/list_form.h", true},
        {"platform/widgets/grid/tests/grid_test.cpp", "platform/basekit/forms/x.h", true},
        {"tools/tovix-sql/cli.cpp", "platform/sqlserver/engine.h", true},
        {"platform/basekit/forms/x.cpp", "tests/support/form_testing/y.h", false},
        {"newtop/x.cpp", "platform/core/y.h", false},
        {"platform/widgets/x.cpp", "newtop/y.h", false},
        // The document family: the one modules/ folder plug-ins include; it
        // includes only the platform and the lookups.
        {"modules/trade/purchase/x.cpp", "modules/documents/editor.h", true},
        {"modules/finance/x.cpp", "modules/documents/editor.h", true},
        {"modules/documents/editor.cpp", "platform/basekit/forms/entry_body_form.h", true},
        {"modules/documents/editor.cpp", "lookup/dialogs/sys_link.h", true},
        {"modules/documents/editor.cpp", "modules/base/items/item_cards.h", false},
        {"modules/documents/editor.cpp", "modules/trade/x.h", false},
        {"modules/documents/editor.cpp", "resources/tovixres.h", false},
        {"platform/basekit/forms/x.cpp", "modules/documents/editor.h", false},
        {"lookup/dialogs/x.cpp", "modules/documents/editor.h", false},
        {"cashier/sale/x.cpp", "modules/documents/editor.h", false},
        // RV_CK: trade includes the stock half's one registration header.
        {"modules/trade/trade_entry.cpp", "modules/stock/stock_modules.h", true},
        {"modules/trade/trade_entry.cpp", "modules/stock/stock_forms.h", false},
        {"modules/stock/stock_modules.cpp", "modules/trade/trade_modules.h", false},
        {"modules/pos/x.cpp", "modules/stock/stock_modules.h", false},
        // and trade's library links the stock half's (a CMakeLists.txt stands for its folder's code).
        {"modules/trade/CMakeLists.txt", "modules/stock/CMakeLists.txt", true},
        {"modules/stock/CMakeLists.txt", "modules/trade/CMakeLists.txt", false},
        {"modules/pos/CMakeLists.txt", "modules/stock/CMakeLists.txt", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(violation(c.from, c.to).empty(), c.allowed) << c.from << " -> " << c.to;
}

TEST(Layers, AreasIncludeOnlyTheAreasBelowThem)
{
    const std::string readme = "# x\n\n| area | what |\n|---|---|\n| `till/` | state |\n| `store/` | SQL |\n"
                               "| `sale/` | screen |\n\nText `app/`.\n| area | b |\n| `late/` | no |\n";
    const auto areas = areasOfReadme(readme);
    ASSERT_TRUE(areas);
    EXPECT_EQ(*areas, (std::vector<std::string>{"till", "store", "sale"}));
    EXPECT_FALSE(areasOfReadme("| file | what |\n| `a/` | b |\n"));

    const AreaOrder order{"cashier", *areas};
    struct Case {
        const char *from;
        const char *to;
        bool allowed;
    };
    const Case cases[] = {
        {"cashier/sale/screen.cpp", "cashier/store/store.h", true},
        {"cashier/sale/screen.cpp", "cashier/sale/logic.h", true},
        {"cashier/store/store.cpp", "cashier/sale/screen.h", false},
        {"cashier/till/state.cpp", "cashier/store/store.h", false},
        {"cashier/main.cpp", "cashier/sale/screen.h", true},
        {"cashier/sale/screen.cpp", "cashier/main_parts.h", false},
        {"cashier/shift/x.cpp", "cashier/till/state.h", false}, // not in the table
        {"cashier/sale/tests/screen_test.cpp", "cashier/app/main_form.h", true},
        {"cashier/sale/screen.cpp", "platform/basekit/forms/x.h", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(areaViolation(order, c.from, c.to).empty(), c.allowed) << c.from << " -> " << c.to;
}

TEST(Layers, IncludeLinesAreReadInBothForms)
{
    EXPECT_EQ(includeOf("#include \"platform/core/x.h\"")->name, "platform/core/x.h");
    EXPECT_TRUE(includeOf("  #  include <platform/core/x.h>")->angle);
    EXPECT_EQ(includeOf("#include <QWidget>")->name, "QWidget");
    EXPECT_FALSE(includeOf("// #include \"x.h\""));
    EXPECT_FALSE(includeOf("#define X \"y\""));
}

TEST(Layers, CMakeLinkListsAreRead)
{
    const auto cmds = cmakeCommands("# c\ntovix_library(A SHARED\n  SOURCES a.cpp # one\n  LIBS B \"C\" Qt6::Core)\n"
                                    "if(X)\n  target_link_libraries(A PRIVATE $<TARGET:D> E)\nendif()\n");
    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_EQ(cmds[0].name, "tovix_library");
    EXPECT_EQ(cmds[0].args, (std::vector<std::string>{"A", "SHARED", "SOURCES", "a.cpp", "LIBS", "B", "C", "Qt6::Core"}));
    EXPECT_EQ(cmds[2].args, (std::vector<std::string>{"A", "PRIVATE", "$<TARGET:D>", "E"}));
}

TEST(Layers, DrawingShowsEveryLayerBelowThoseThatUseIt)
{
    // The line of the picture (above the rules) each layer is drawn on.
    const std::string text = drawing();
    const std::string picture = text.substr(0, text.find("\n\n"));
    std::map<std::string, int> lineOf;
    std::istringstream in(picture);
    std::string line;
    for (int n = 0; std::getline(in, line); ++n)
        for (const Layer &l : layerTable())
            if (line.find(" " + l.folder + " (") != std::string::npos)
                lineOf[l.folder] = n;
    ASSERT_EQ(lineOf.size(), layerTable().size()) << picture;
    for (const Layer &l : layerTable())
        for (const auto *below : {&l.may, &l.loads})
            for (const std::string &m : *below)
                EXPECT_LT(lineOf[l.folder], lineOf[m]) << l.folder << " is not drawn above " << m;
    // The programs stand on top, over the plug-ins they load.
    EXPECT_EQ(lineOf["backoffice"], 0);
    EXPECT_EQ(lineOf["cashier"], 0);
    EXPECT_NE(text.find("  modules/trade also includes modules/stock/stock_modules.h\n"), std::string::npos);
}

TEST(Layers, EveryIncludePointsDown)
{
    const fs::path root = TOVIX_SOURCE_DIR;
    const auto includes = treeIncludes(root);
    ASSERT_FALSE(includes.empty());
    std::vector<std::string> problems;
    const auto orders = areaOrders(root, problems);
    for (const std::string &p : problems)
        ADD_FAILURE() << p;
    for (const Include &inc : includes) {
        std::string why = violation(inc.file, inc.target);
        for (const AreaOrder &o : orders)
            if (why.empty())
                why = areaViolation(o, inc.file, inc.target);
        EXPECT_TRUE(why.empty()) << inc.file << ":" << inc.line << " includes " << inc.target << ": " << why;
    }
}

TEST(Layers, EveryTargetLinksDown)
{
    const fs::path root = TOVIX_SOURCE_DIR;
    const auto targets = cmakeTargets(root);
    std::map<std::string, const Target *> byName;
    for (const Target &t : targets)
        byName[t.name] = &t;
    ASSERT_TRUE(byName.count("RV_BASE"));
    std::vector<std::string> problems;
    const auto orders = areaOrders(root, problems);
    int checked = 0;
    for (const Target &t : targets) {
        if (t.free)
            continue;
        for (const std::string &lib : t.libs) {
            const Target &to = *byName.at(lib);
            // A folder's CMakeLists.txt stands for the folder's code.
            const std::string from = t.folder + "/CMakeLists.txt";
            const std::string target = to.folder + "/CMakeLists.txt";
            std::string why = to.free ? "product code links test code" : violation(from, target);
            for (const AreaOrder &o : orders)
                if (why.empty())
                    why = areaViolation(o, from, target);
            EXPECT_TRUE(why.empty()) << t.name << " (" << t.folder << ") links " << lib << " (" << to.folder
                                     << "): " << why;
            ++checked;
        }
    }
    EXPECT_GT(checked, 50);
}

} // namespace
