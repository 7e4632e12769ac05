/*
 * Parses a batch and lists every variable it assigns, in lower case, first-seen order and without
 * duplicates. These come from DECLARE, SET, UPDATE SET @v, EXEC return status and OUTPUT
 * arguments, and SELECT @v = expr. collect descends into IF branches, BEGIN…END blocks and
 * INSERT…EXEC sources. A batch that fails to parse gives an empty list.
 */
#include "platform/sqlserver/engine.h"
#include "platform/sqlserver/parser.h"

namespace tovix::sql {

namespace {

using detail::Stmt;

// Empty names, such as an EXEC without a status variable, are skipped.
void addVariable(QStringList &out, const std::string &name)
{
    const QString v = QString::fromStdString(name).toLower();
    if (!v.isEmpty() && !out.contains(v))
        out << v;
}

void collect(const Stmt *s, QStringList &out)
{
    if (!s)
        return;
    switch (s->kind) {
    case Stmt::Declare:
        for (const Stmt::Decl &d : s->decls)
            addVariable(out, d.name);
        break;
    case Stmt::SetVar:
        addVariable(out, s->variable);
        break;
    case Stmt::Update:
        for (const detail::SetItem &it : s->sets)
            if (it.isVariable)
                addVariable(out, it.column);
        break;
    case Stmt::Exec:
        addVariable(out, s->variable); // EXEC @status = proc
        for (const detail::ExecArg &a : s->args)
            if (a.output && a.value && a.value->kind == detail::EK::Variable)
                addVariable(out, a.value->text);
        break;
    case Stmt::If:
        collect(s->thenStmt, out);
        collect(s->elseStmt, out);
        break;
    case Stmt::Block:
        for (const Stmt *b : s->body)
            collect(b, out);
        break;
    default:
        break;
    }
    // Handled after the switch, where Select falls to default.
    if (s->kind == Stmt::Select && s->select)
        for (const detail::SelectCore *core : s->select->cores)
            for (const detail::SelectItem &it : core->items)
                addVariable(out, it.assign);
    // Runs for every kind; collect returns at once when there is no source.
    collect(s->execSource, out);
}

} // namespace

QStringList assignedVariables(const QString &batch)
{
    const QByteArray text = batch.toUtf8();
    detail::Batch parsed;
    detail::ParseError error;
    QStringList out;
    // The UTF-8 bytes are passed as a view, so text must stay alive through the call.
    if (!detail::parseBatch(std::string_view(text.constData(), size_t(text.size())), parsed, error))
        return out;
    for (const Stmt *s : parsed.stmts)
        collect(s, out);
    return out;
}

} // namespace tovix::sql
