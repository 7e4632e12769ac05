#include "tests/layers/layer_rules.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace tovix::layers {

namespace {

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<std::string> &platform()
{
    static const std::vector<std::string> all = {
        "platform/core",      "platform/text", "platform/os",         "platform/net",
        "platform/sqltext",   "platform/workbook", "platform/sqlserver", "platform/data",
        "platform/dataserver", "platform/widgets", "platform/devices",   "platform/basekit"};
    return all;
}

bool startsWith(const std::string &s, const std::string &prefix) { return s.rfind(prefix, 0) == 0; }

// The table row of a layer: its own, or the plug-ins' row for a plug-in.
const Layer *rowOf(const std::string &layer)
{
    const auto &table = layerTable();
    for (const Layer &l : table)
        if (l.folder == layer)
            return &l;
    if (startsWith(layer, "modules/") && layer != "modules/documents")
        for (const Layer &l : table)
            if (l.folder == "modules/*")
                return &l;
    return nullptr;
}

std::string rowName(const std::string &layer)
{
    const Layer *row = rowOf(layer);
    return row ? row->folder : layer;
}

} // namespace

const std::vector<Layer> &layerTable()
{
    static const std::vector<std::string> apps = joined(platform(), {"lookup", "resources"});
    static const std::vector<Layer> table = {
        {.folder = "platform/core", .may = {}, .what = "result set, SQL status, clock, silent stop, integer types"},
        {.folder = "platform/text", .may = {"platform/core"}, .what = "GBK, stored length, INI, Delphi formats"},
        {.folder = "platform/os",
         .may = {"platform/core", "platform/text"},
         .what = "adapter address, cipher, processes, URLs, printing, system clock"},
        {.folder = "platform/net",
         .may = {"platform/core", "platform/text", "platform/os"},
         .what = "TCP client, frames, zlib streams, heartbeat"},
        {.folder = "platform/sqltext",
         .may = {"platform/core", "platform/text"},
         .what = "SQL literals, identifier check, statement builders"},
        {.folder = "platform/workbook", .may = {"platform/core", "platform/text"}, .what = ".xls/.xlsx"},
        {.folder = "platform/sqlserver",
         .may = {"platform/core", "platform/text", "platform/sqltext"},
         .what = "dialect on SQLite: lexer, parser, translator, engine"},
        {.folder = "platform/data",
         .may = {"platform/core", "platform/text", "platform/sqltext"},
         .what = "client dataset"},
        {.folder = "platform/dataserver",
         .may = {"platform/core", "platform/text", "platform/os", "platform/net", "platform/sqltext",
                 "platform/sqlserver"},
         .what = "server, in-process server, client, protocol"},
        {.folder = "platform/widgets",
         .may = {"platform/core", "platform/text", "platform/sqltext", "platform/data"},
         .what = "data grid, edits, lookup edits, pop-up host"},
        {.folder = "platform/devices",
         .may = {"platform/core", "platform/text", "platform/os", "platform/net"},
         .what = "serial port, customer display, cash drawer"},
        {.folder = "platform/basekit",
         .may = {"platform/core", "platform/text", "platform/os", "platform/net", "platform/sqltext", "platform/data",
                 "platform/dataserver", "platform/widgets", "platform/workbook"},
         .what = "globals, Trecord, rights, data calls, base forms, module kit: record descriptions, card builder, "
                 "module entry, lent forms, long work"},
        {.folder = "resources", .may = {"platform/core"}, .what = "TOVIXRES"},
        {.folder = "lookup",
         .may = {"platform/core", "platform/text", "platform/sqltext", "platform/data", "platform/widgets",
                 "platform/basekit"},
         .what = "RV_LINK lookup dialogs"},
        {.folder = "modules/documents",
         .may = joined(platform(), {"lookup"}),
         .what = "the document family the document plug-ins share"},
        {.folder = "modules/*",
         .may = joined(apps, {"modules/documents"}),
         .what = "plug-ins: base RV_BASE, trade + stock RV_CK, pos RV_POS, finance RV_CW, system SYS"},
        {.folder = "backoffice", .may = apps, .what = "tovix-backoffice, the host", .loads = {"modules/*"}},
        {.folder = "cashier", .may = apps, .what = "tovix-cashier", .loads = {"modules/*"}},
        {.folder = "updater", .may = apps, .what = "tovix-update"},
    };
    return table;
}

const std::vector<PassingFile> &passingFiles()
{
    // RV_CK is one library built from two folders: trade's entry registers
    // the stock half's module codes, and trade's library links the stock half.
    static const std::vector<PassingFile> files = {
        {.from = "modules/trade", .file = "modules/stock/stock_modules.h"},
        {.from = "modules/trade", .file = "modules/stock/CMakeLists.txt"},
    };
    return files;
}

bool isFreeFolder(const std::string &path)
{
    const std::string withSlash = "/" + path;
    return startsWith(path, "tests/") || startsWith(path, "tools/") || startsWith(path, "bench/")
        || withSlash.find("/tests/") != std::string::npos;
}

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
    const Layer *row = rowOf(a);
    if (!row)
        return "folder " + a + " is not in the layer table";
    if (!rowOf(b))
        return "folder " + b + " is not in the layer table";
    for (const PassingFile &p : passingFiles())
        if (p.from == a && p.file == to)
            return {};
    if (std::find(row->may.begin(), row->may.end(), rowName(b)) == row->may.end())
        return a + " may not include " + b;
    return {};
}

std::optional<std::vector<std::string>> areasOfReadme(const std::string &text)
{
    std::istringstream in(text);
    std::string line;
    bool inTable = false;
    std::vector<std::string> areas;
    const auto cells = [](const std::string &row) {
        std::vector<std::string> out;
        std::string cell;
        std::istringstream s(row.substr(1));
        while (std::getline(s, cell, '|')) {
            const auto b = cell.find_first_not_of(' ');
            const auto e = cell.find_last_not_of(' ');
            out.push_back(b == std::string::npos ? std::string() : cell.substr(b, e - b + 1));
        }
        return out;
    };
    while (std::getline(in, line)) {
        const bool row = startsWith(line, "|");
        if (!inTable) {
            if (row && !cells(line).empty() && cells(line)[0] == "area")
                inTable = true;
            continue;
        }
        if (!row)
            break;
        const std::string first = cells(line).empty() ? std::string() : cells(line)[0];
        // "`till/`": a folder of the areas; the rule under the header is skipped.
        if (first.size() > 3 && first.front() == '`' && first.back() == '`' && first[first.size() - 2] == '/')
            areas.push_back(first.substr(1, first.size() - 3));
    }
    if (!inTable)
        return std::nullopt;
    return areas;
}

std::string areaViolation(const AreaOrder &order, const std::string &from, const std::string &to)
{
    const std::string prefix = order.folder + "/";
    if (isFreeFolder(from) || !startsWith(from, prefix) || !startsWith(to, prefix))
        return {};
    // The area of a file: its first folder under the folder, "" for the
    // folder's own files.
    const auto areaOf = [&](const std::string &path) {
        const std::string rest = path.substr(prefix.size());
        const auto slash = rest.find('/');
        return slash == std::string::npos ? std::string() : rest.substr(0, slash);
    };
    const std::string a = areaOf(from);
    const std::string b = areaOf(to);
    if (a == b || a.empty())
        return {};
    if (b.empty())
        return "area " + prefix + a + " includes its folder's own file " + to;
    const auto pos = [&](const std::string &area) {
        return std::find(order.areas.begin(), order.areas.end(), area) - order.areas.begin();
    };
    const auto n = static_cast<std::ptrdiff_t>(order.areas.size());
    if (pos(a) == n)
        return "area " + prefix + a + " is not in the README's table of areas";
    if (pos(b) == n)
        return "area " + prefix + b + " is not in the README's table of areas";
    if (pos(b) > pos(a))
        return "area " + prefix + a + " may not include " + prefix + b + ", above it";
    return {};
}

std::optional<IncludeLine> includeOf(const std::string &line)
{
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#')
        return std::nullopt;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0)
        return std::nullopt;
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '"' && line[i] != '<'))
        return std::nullopt;
    const bool angle = line[i] == '<';
    const std::size_t end = line.find(angle ? '>' : '"', i + 1);
    if (end == std::string::npos)
        return std::nullopt;
    return IncludeLine{line.substr(i + 1, end - i - 1), angle};
}

std::vector<CMakeCommand> cmakeCommands(const std::string &text)
{
    std::vector<CMakeCommand> out;
    std::size_t i = 0;
    const std::size_t n = text.size();
    const auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    while (i < n) {
        const char c = text[i];
        if (c == '#') {
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
            continue;
        }
        if (!isName(c)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && isName(text[j]))
            ++j;
        CMakeCommand cmd{text.substr(i, j - i), {}};
        std::size_t k = text.find_first_not_of(" \t", j);
        if (k == std::string::npos || text[k] != '(') {
            i = j;
            continue;
        }
        // Arguments up to the matching parenthesis.
        int depth = 1;
        std::string arg;
        const auto flush = [&] {
            if (!arg.empty())
                cmd.args.push_back(arg);
            arg.clear();
        };
        for (k = k + 1; k < n && depth > 0; ++k) {
            const char d = text[k];
            if (d == '#') {
                flush();
                k = text.find('\n', k);
                if (k == std::string::npos)
                    k = n - 1;
            } else if (d == '"') {
                const std::size_t close = text.find('"', k + 1);
                arg += text.substr(k + 1, close - k - 1);
                k = close == std::string::npos ? n - 1 : close;
            } else if (d == '(') {
                ++depth;
                arg += d;
            } else if (d == ')') {
                if (--depth > 0)
                    arg += d;
            } else if (d == ' ' || d == '\t' || d == '\n' || d == '\r') {
                flush();
            } else {
                arg += d;
            }
        }
        flush();
        out.push_back(std::move(cmd));
        i = k;
    }
    return out;
}

std::vector<Target> cmakeTargets(const fs::path &root)
{
    std::vector<Target> targets;
    std::map<std::string, std::size_t> byName;
    std::vector<std::pair<std::string, std::vector<std::string>>> links;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), root).generic_string();
        if (it->is_directory() && (startsWith(rel, "build") || startsWith(rel, "."))) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || it->path().filename() != "CMakeLists.txt")
            continue;
        std::ifstream in(it->path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string folder = fs::relative(it->path().parent_path(), root).generic_string();
        for (const CMakeCommand &c : cmakeCommands(text.str())) {
            if (c.args.empty())
                continue;
            const std::string &name = c.args[0];
            if (c.name == "tovix_library" || c.name == "add_library" || c.name == "add_executable"
                || c.name == "tovix_test") {
                Target t{name, folder == "." ? std::string() : folder, c.name == "tovix_test", {}};
                t.free = t.free || isFreeFolder(t.folder + "/");
                if (c.name == "tovix_library") {
                    const auto libs = std::find(c.args.begin(), c.args.end(), "LIBS");
                    if (libs != c.args.end())
                        links.push_back({name, {libs + 1, c.args.end()}});
                }
                byName[name] = targets.size();
                targets.push_back(std::move(t));
            } else if (c.name == "target_link_libraries") {
                links.push_back({name, {c.args.begin() + 1, c.args.end()}});
            }
        }
    }
    for (const auto &[name, libs] : links) {
        const auto it = byName.find(name);
        if (it == byName.end())
            continue;
        for (const std::string &lib : libs)
            if (lib != "PUBLIC" && lib != "PRIVATE" && lib != "INTERFACE" && lib.find('$') == std::string::npos
                && lib.find("::") == std::string::npos)
                targets[it->second].libs.push_back(lib);
    }
    // Only links to the tree's own targets count.
    for (Target &t : targets)
        std::erase_if(t.libs, [&](const std::string &lib) { return !byName.count(lib); });
    return targets;
}

std::string drawing()
{
    // The rank of a row: one above the highest row it may include or loads.
    const auto &table = layerTable();
    std::map<std::string, int> rank;
    for (bool changed = true; changed;) {
        changed = false;
        for (const Layer &l : table) {
            int r = 0;
            for (const auto *below : {&l.may, &l.loads})
                for (const std::string &m : *below)
                    if (rank.count(m))
                        r = std::max(r, rank[m] + 1);
            if (!rank.count(l.folder) || rank[l.folder] != r) {
                rank[l.folder] = r;
                changed = true;
            }
        }
    }
    int top = 0;
    for (const auto &[folder, r] : rank)
        top = std::max(top, r);
    std::ostringstream out;
    for (int r = top; r >= 0; --r) {
        std::string line;
        for (const Layer &l : table)
            if (rank[l.folder] == r)
                line += (line.empty() ? " " : "   ") + l.folder + " (" + l.what + ")";
        if (line.empty())
            continue;
        out << line << "\n";
        if (r > 0)
            out << "        |\n";
    }
    out << "\nEach layer includes only layers below it, as its row allows:\n";
    for (const Layer &l : table) {
        out << "  " << l.folder << ":";
        for (const std::string &m : l.may)
            out << " " << m;
        if (!l.loads.empty()) {
            out << "; loads";
            for (const std::string &m : l.loads)
                out << " " << m;
            out << " at run time";
        }
        out << "\n";
    }
    for (const PassingFile &p : passingFiles())
        out << "  " << p.from << " also includes " << p.file << "\n";
    return out.str();
}

} // namespace tovix::layers
