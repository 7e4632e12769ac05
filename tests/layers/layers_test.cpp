// Every #include in the tree points down: a layer includes only the layers
// drawn below it. A new top folder (or platform layer) must be added here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each layer and the layers its code may include (its own is always allowed).
// Programs and plug-ins stand side by side and never include one another.
const std::map<std::string, std::set<std::string>> &allowedTable()
{
    static const std::set<std::string> platform = {
        "platform/core", "platform/text", "platform/os", "platform/net", "platform/sqltext",
        "platform/workbook", "platform/sqlserver", "platform/data", "platform/dataserver", "platform/widgets",
        "platform/devices", "platform/basekit"};
    static const std::set<std::string> apps = [] {
        std::set<std::string> s = platform;
        s.insert({"lookup", "resources"});
        return s;
    }();
    static const std::map<std::string, std::set<std::string>> table = {
        {"platform/core", {}},
        {"platform/text", {"platform/core"}},
        {"platform/os", {"platform/core", "platform/text"}},
        {"platform/net", {"platform/core", "platform/text", "platform/os"}},
        {"platform/sqltext", {"platform/core", "platform/text"}},
        {"platform/workbook", {"platform/core", "platform/text"}},
        {"platform/sqlserver", {"platform/core", "platform/text", "platform/sqltext"}},
        {"platform/data", {"platform/core", "platform/text", "platform/sqltext"}},
        {"platform/dataserver",
         {"platform/core", "platform/text", "platform/os", "platform/net", "platform/sqltext",
          "platform/sqlserver"}},
        {"platform/widgets", {"platform/core", "platform/text", "platform/sqltext", "platform/data"}},
        {"platform/devices", {"platform/core", "platform/text", "platform/os", "platform/net"}},
        {"platform/basekit",
         {"platform/core", "platform/text", "platform/os", "platform/net", "platform/sqltext",
          "platform/data", "platform/dataserver", "platform/widgets"}},
        {"lookup",
         {"platform/core", "platform/text", "platform/sqltext", "platform/data", "platform/widgets",
          "platform/basekit"}},
        {"resources", {"platform/core"}},
        {"backoffice", apps},
        {"cashier", apps},
        {"modules", apps},
        {"updater", apps},
    };
    return table;
}

// Folders whose code may include anything in the tree: tests, tools and
// benchmarks. Product code never includes them.
bool isFreeFolder(const std::string &path)
{
    const std::string withSlash = "/" + path;
    return path.rfind("tests/", 0) == 0 || path.rfind("tools/", 0) == 0 || path.rfind("bench/", 0) == 0
        || withSlash.find("/tests/") != std::string::npos;
}

// "platform/x/..." -> "platform/x"; "modules/<name>/..." -> "modules/<name>";
// "top/..." -> "top".
std::string layerOf(const std::string &path)
{
    const auto first = path.find('/');
    if (first == std::string::npos)
        return {};
    const std::string top = path.substr(0, first);
    if (top != "platform" && top != "modules")
        return top;
    const auto second = path.find('/', first + 1);
    if (second == std::string::npos)
        return {};
    return path.substr(0, second);
}

// Why `from` (a file) may not include `to` (a file), or "" when it may.
std::string violation(const std::string &from, const std::string &to)
{
    if (isFreeFolder(from))
        return {};
    if (isFreeFolder(to))
        return "product code includes test, tool or benchmark code";
    const std::string a = layerOf(from);
    const std::string b = layerOf(to);
    if (a == b)
        return {};
    const std::string tableKey = a.rfind("modules/", 0) == 0 ? "modules" : a;
    const auto &table = allowedTable();
    const auto it = table.find(tableKey);
    if (it == table.end())
        return "folder " + a + " is not in the layer table";
    const std::string target = b.rfind("modules/", 0) == 0 ? "modules" : b;
    if (table.find(target) == table.end())
        return "folder " + b + " is not in the layer table";
    if (!it->second.count(target))
        return a + " may not include " + b;
    return {};
}

struct Include {
    std::string file;
    int line;
    std::string target;
};

// The name in a line `#include "name"`, or "".
std::string quotedInclude(const std::string &line)
{
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#')
        return {};
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0)
        return {};
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != '"')
        return {};
    const std::size_t end = line.find('"', i + 1);
    return end == std::string::npos ? std::string() : line.substr(i + 1, end - i - 1);
}

// Quoted includes of the tree's own files, as paths from the source root.
std::vector<Include> treeIncludes(const fs::path &root)
{
    std::vector<Include> out;
    const auto skip = [&](const fs::path &p) {
        const std::string rel = fs::relative(p, root).generic_string();
        return rel.rfind("build", 0) == 0 || rel.rfind(".", 0) == 0;
    };
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && skip(it->path())) {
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
            const std::string name = quotedInclude(text);
            if (name.empty())
                continue;
            if (fs::exists(root / name))
                out.push_back({rel, lineNo, name});
            else if (fs::exists(it->path().parent_path() / name))
                out.push_back({rel, lineNo,
                               fs::relative(fs::weakly_canonical(it->path().parent_path() / name), root)
                                   .generic_string()});
        }
    }
    return out;
}

TEST(Layers, CheckerDecidesAsDrawn)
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
    };
    for (const Case &c : cases)
        EXPECT_EQ(violation(c.from, c.to).empty(), c.allowed) << c.from << " -> " << c.to;
}

TEST(Layers, EveryIncludePointsDown)
{
    const fs::path root = TOVIX_SOURCE_DIR;
    const auto includes = treeIncludes(root);
    ASSERT_FALSE(includes.empty());
    for (const Include &inc : includes) {
        const std::string why = violation(inc.file, inc.target);
        EXPECT_TRUE(why.empty()) << inc.file << ":" << inc.line << " includes " << inc.target << ": " << why;
    }
}

} // namespace
