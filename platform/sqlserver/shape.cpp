#include "platform/sqlserver/shape.h"

#include <cstring>

namespace tovix::sql::detail {

namespace {

// Calls f(n) for every ?n of an SQLite text, outside quotes.
template <class F>
void forEachParameter(const std::string &sql, F &&f)
{
    for (size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            size_t q = sql.find(c, i + 1);
            while (q != std::string::npos && q + 1 < sql.size() && sql[q + 1] == c)
                q = sql.find(c, q + 2);
            if (q == std::string::npos)
                return;
            i = q;
        } else if (c == '?') {
            size_t n = 0, j = i + 1;
            while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9')
                n = n * 10 + size_t(sql[j++] - '0');
            if (j > i + 1)
                f(n);
            i = j - 1;
        }
    }
}

void markUsed(const SqlStep &step, std::vector<bool> &used)
{
    forEachParameter(step.sql, [&](size_t n) {
        if (n == 0 || n > step.params.size())
            return;
        const std::string &name = step.params[n - 1];
        if (name.size() > 1 && name[0] == '\x03') {
            size_t slot = size_t(std::stoul(name.substr(1)));
            if (slot < used.size())
                used[slot] = true;
        }
    });
}

void markUsed(const std::vector<Node> &nodes, std::vector<bool> &used)
{
    for (const Node &n : nodes) {
        markUsed(n.step, used);
        for (const SqlStep &s : n.steps)
            markUsed(s, used);
        markUsed(n.children, used);
        markUsed(n.alt, used);
    }
}

bool sameType(const SqlType &a, const SqlType &b)
{
    return a.t == b.t && a.size == b.size && a.scale == b.scale;
}

// Result columns count only where rows go to the caller; values evaluated
// for the interpreter are read as they come.
bool sameStep(const SqlStep &a, const SqlStep &b, bool rows)
{
    if (a.sql != b.sql || a.params != b.params || std::strcmp(a.verb, b.verb) != 0 || a.wholeTable != b.wholeTable)
        return false;
    if (!rows)
        return true;
    if (a.colsKnown != b.colsKnown || a.cols.size() != b.cols.size())
        return false;
    for (size_t i = 0; i < a.cols.size(); ++i)
        if (a.cols[i].name != b.cols[i].name || !sameType(a.cols[i].type, b.cols[i].type))
            return false;
    return true;
}

bool sameTable(const CatTable *a, const CatTable *b)
{
    if (!a || !b)
        return a == b;
    if (a->name != b->name || a->columns.size() != b->columns.size())
        return false;
    for (size_t i = 0; i < a->columns.size(); ++i)
        if (a->columns[i].name != b->columns[i].name || !sameType(a->columns[i].type, b->columns[i].type))
            return false;
    return true;
}

bool sameNodes(const std::vector<Node> &a, const std::vector<Node> &b);

bool sameNode(const Node &a, const Node &b)
{
    if (a.kind != b.kind || a.isQuery != b.isQuery || a.hasStep != b.hasStep
        || !sameStep(a.step, b.step, a.kind == Node::Sql && a.isQuery)
        || a.steps.size() != b.steps.size() || a.var != b.var || !sameType(a.type, b.type) || a.name != b.name
        || a.argNames != b.argNames || a.names != b.names || a.objectKind != b.objectKind || a.ddl != b.ddl
        || !sameTable(a.table.get(), b.table.get()) || bool(a.proc) != bool(b.proc)
        || a.quirky.size() != b.quirky.size())
        return false;
    if (a.proc && (a.proc->name != b.proc->name || a.proc->body != b.proc->body))
        return false;
    for (size_t i = 0; i < a.steps.size(); ++i)
        if (!sameStep(a.steps[i], b.steps[i], false))
            return false;
    for (size_t i = 0; i < a.quirky.size(); ++i)
        if (a.quirky[i].var != b.quirky[i].var || a.quirky[i].column != b.quirky[i].column
            || !sameType(a.quirky[i].varType, b.quirky[i].varType))
            return false;
    return sameNodes(a.children, b.children) && sameNodes(a.alt, b.alt);
}

bool sameNodes(const std::vector<Node> &a, const std::vector<Node> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameNode(a[i], b[i]))
            return false;
    return true;
}

} // namespace

std::vector<bool> usedLifts(const Program &program)
{
    std::vector<bool> used(program.lifts.size(), false);
    markUsed(program.nodes, used);
    return used;
}

std::string probeText(std::string_view text, const std::vector<Literal> &literals, const std::vector<bool> &replace,
                      int variant)
{
    std::string out;
    out.reserve(text.size() + literals.size() * 16);
    size_t copied = 0;
    for (size_t k = 0; k < literals.size(); ++k) {
        if (k >= replace.size() || !replace[k])
            continue;
        const Literal &l = literals[k];
        out.append(text.data() + copied, l.pos - copied);
        copied = l.pos + l.len;
        std::string_view raw = text.substr(l.pos, l.len);
        if (l.kind == Tok::String) {
            if (variant == 0)
                out.append(1, '\'').append(raw.size() + 24, 'Q').append(1, '\'');
            else
                out += "''";
            continue;
        }
        // leading zeros stay (they are part of the shape); other digits change
        bool leading = true;
        for (char c : raw) {
            if (c < '0' || c > '9') {
                out += c;
                continue;
            }
            if (c != '0')
                leading = false;
            if (leading)
                out += '0';
            else
                out += variant == 0 ? char('1' + (c - '0') % 9) : '1';
        }
    }
    out.append(text.data() + copied, text.size() - copied);
    return out;
}

bool sameProgram(const Program &a, const Program &b)
{
    if (a.writesMain != b.writesMain || a.cacheable != b.cacheable || a.hasDdl != b.hasDdl
        || a.lifts.size() != b.lifts.size())
        return false;
    for (size_t i = 0; i < a.lifts.size(); ++i)
        if (a.lifts[i].literal != b.lifts[i].literal || a.lifts[i].negate != b.lifts[i].negate
            || a.lifts[i].conv != b.lifts[i].conv)
            return false;
    return sameNodes(a.nodes, b.nodes);
}

} // namespace tovix::sql::detail
