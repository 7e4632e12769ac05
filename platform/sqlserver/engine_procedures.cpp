// Procedures: native ones (process-wide or per database) and stored ones.
#include "platform/sqlserver/engine_internal.h"
#include "platform/sqlserver/report_groups.h"

namespace tovix::sql::detail {

// A function-local static, so the mutex exists on first use whichever caller comes first;
// registerProcedure holds it while it writes the map.
std::mutex &nativeMutex()
{
    static std::mutex m;
    return m;
}

// The map is keyed by upper-case name and is filled once from builtinProcedures on the first call,
// which C++ makes thread-safe for a static local.
std::map<std::string, NativeProcedure> &nativeProcedures()
{
    // The engine's own procedures are there from the start; a program may
    // register others (or replace one).
    static std::map<std::string, NativeProcedure> m = builtinProcedures();
    return m;
}

// Converts an argument to the parameter's declared type. A value that is not text, or a text
// parameter, goes through assignValue and any error passes on unchanged. Text into a non-text
// parameter has its failure replaced by a conversion message from varchar. DECIMAL and DEC are
// reported as numeric, INTEGER as int, and any other type name lower-cased. For example, 'abc'
// passed to an INTEGER parameter reports varchar to int.
Value SessionImpl::convertParam(const Value &v, const TypeName &type)
{
    const SqlType t = variableType(type);
    if (v.type != SQLITE_TEXT || t.t == T::Text)
        return assignValue(v, t);
    try {
        return assignValue(v, t);
    } catch (const SqlError &) {
        const bool decimal = type.name == "DECIMAL" || type.name == "DEC";
        const std::string name = decimal ? "numeric" : type.name == "INTEGER" ? "int" : lower(type.name);
        raise(parameterConversionText("varchar", name));
    }
}

void SessionImpl::execProcedure(const Node &n, Frame &frame, ResultSlot &slot, int depth)
{
    // Depth counts nested procedure calls; the call that would reach level 32 fails before any
    // argument is evaluated.
    if (depth >= 32)
        raise("超出了存储过程、函数、触发器或视图的最大嵌套层数(最大层数为 32)。");
    // Every argument is evaluated in the caller's frame before any lookup, so an argument error
    // comes before a procedure-not-found error.
    std::vector<Value> values;
    for (const auto &s : n.steps)
        values.push_back(evalStep(s, frame));
    // An index past execArgs counts as given, not DEFAULT.
    auto isDefault = [&](size_t i) { return i < n.execArgs.size() && n.execArgs[i].isDefault; };
    std::string key = upper(n.name);
    // sp_executesql: the text with its parameter declarations runs as a
    // procedure of its own, the arguments after the two texts its parameters
    size_t first = 0;
    std::string declarations;
    std::shared_ptr<const CatProcedure> dynamic;
    // Handled here only when no native procedure of that name exists, so a registered
    // sp_executesql replaces this path.
    if (key == "SP_EXECUTESQL" && !db_->native(key)) {
        if (values.empty() || isDefault(0))
            raise(missingParameterText("sp_executesql", "statement"));
        first = 1;
        // The second argument is the declaration list only when it is positional or named params.
        // For example, EXEC sp_executesql N'SELECT @a', N'@a int', 5 gives declarations "@a int"
        // and first = 2, so 5 binds to @a.
        if (values.size() > 1 && (n.argNames[1].empty() || n.argNames[1] == "params")) {
            declarations = values[1].text();
            first = 2;
        }
        // The text is wrapped as a procedure and translated against the current catalogue plus
        // this call's overlay. Its definition is only run here; nothing records it.
        const std::string text = "CREATE PROCEDURE sp_executesql " + declarations + " AS\n" + values[0].text();
        TranslateInput in;
        const auto snap = db_->snapshot();
        in.catalog = snap.catalog.get();
        in.overlay = &overlay_;
        TranslateError err;
        auto prog = translate(text, in, err);
        if (!prog)
            raise(err.message);
        // If several procedure definitions come out, the last one is used.
        for (const Node &node : prog->nodes)
            if (node.kind == Node::CreateProc)
                dynamic = node.proc;
        if (!dynamic)
            raise("'sp_executesql' 附近有语法错误。");
    }
    // The native path runs only for a name that is not dynamic and has a registered procedure.
    if (NativeProcedure fn = dynamic ? NativeProcedure() : db_->native(key)) {
        checkWrites({WriteAccess{WriteAccess::Kind::Execute, qs(n.name), {}}});
        ProcedureArgs args;
        // DEFAULT arguments are left out; unnamed ones become positional and named ones keep their
        // names.
        for (size_t i = 0; i < values.size(); ++i) {
            if (isDefault(i))
                continue;
            if (n.argNames[i].empty())
                args.positional.push_back(values[i].toVariant());
            else
                args.named.emplace_back(qs(n.argNames[i]), values[i].toVariant());
        }
        Context ctx(*this, slot, depth);
        // RETURN inside the native call must not end the caller's batch, so the caller's flag is
        // put back.
        bool savedReturned = returned_;
        fn(ctx, args);
        returned_ = savedReturned;
        // A native procedure has no return status, so EXEC @r = ... always receives 0.
        if (!n.var.empty())
            frame.vars[n.var] = assignValue(Value::integer(0), n.type);
        return;
    }
    // Lookup order is the dynamic text, then the procedures this call created or altered
    // (overlay_), then the shared catalogue. hold keeps the definition alive while it runs, even
    // if the catalogue is replaced meanwhile.
    const CatProcedure *proc = nullptr;
    std::shared_ptr<const CatProcedure> hold = dynamic;
    auto ov = overlay_.procedures.find(key);
    if (dynamic) {
        proc = dynamic.get();
    } else if (ov != overlay_.procedures.end()) {
        hold = ov->second;
        proc = hold.get();
    } else {
        auto cat = db_->catalog();
        auto it = cat->procedures.find(key);
        if (it != cat->procedures.end()) {
            hold = it->second;
            proc = hold.get();
        }
    }
    if (!proc)
        raise("找不到存储过程 '" + n.name + "'。");
    // Execute permission is checked under the catalogue's spelling of the name; dynamic text is
    // not checked as a procedure.
    if (!dynamic)
        checkWrites({WriteAccess{WriteAccess::Kind::Execute, qs(proc->name), {}}});
    Frame inner;
    std::vector<std::pair<std::string, SqlType>> vars;
    std::vector<bool> given(proc->params.size(), false);
    // the caller's variable each OUTPUT parameter gives its value back to
    std::vector<const Node::ExecArg *> outputs(proc->params.size(), nullptr);
    // Positional arguments map by position after the skipped sp_executesql texts. A named argument
    // takes the last parameter whose name matches; no match leaves idx at params.size().
    for (size_t i = first; i < values.size(); ++i) {
        size_t idx = proc->params.size();
        if (n.argNames[i].empty()) {
            idx = i - first;
        } else {
            for (size_t k = 0; k < proc->params.size(); ++k)
                if (proc->params[k].name == n.argNames[i])
                    idx = k;
        }
        // An unmatched positional argument means too many arguments; an unmatched named one is an
        // unknown parameter.
        if (idx >= proc->params.size()) {
            if (n.argNames[i].empty())
                raise(tooManyArgumentsText(proc->name));
            raise(unknownParameterText(n.argNames[i], proc->name));
        }
        // The OUTPUT mark is checked before DEFAULT is skipped, so a DEFAULT OUTPUT argument still
        // gets its value back.
        if (i < n.execArgs.size() && !n.execArgs[i].outVar.empty()) {
            if (!proc->params[idx].output)
                raise(notOutputParameterText(proc->params[idx].name));
            outputs[idx] = &n.execArgs[i];
        }
        if (isDefault(i))
            continue;
        inner.vars["@" + proc->params[idx].name] = convertParam(values[i], proc->params[idx].type);
        given[idx] = true;
    }
    // Every parameter is declared to the translator in declaration order, including those given by
    // the caller.
    for (size_t k = 0; k < proc->params.size(); ++k) {
        const auto &pp = proc->params[k];
        vars.push_back({"@" + pp.name, variableType(pp.type)});
        if (given[k])
            continue;
        // A parameter left out with no default fails the call.
        if (!pp.hasDefault)
            raise(missingParameterText(proc->name, pp.name));
        Value v;
        // A default is evaluated as a SELECT with an empty frame. An empty default text leaves v
        // default-constructed.
        if (!proc->paramDefaults[k].empty()) {
            SqlStep st;
            st.sql = "SELECT " + proc->paramDefaults[k];
            Frame none;
            v = evalStep(st, none);
        }
        inner.vars["@" + pp.name] = convertParam(v, pp.type);
    }
    // The key holds the declarations and body, so different sp_executesql declarations or an
    // altered body are not given a stale translation; program also adds the depth.
    std::string cacheKey = "\x02" + key + "\n" + declarations + "\n" + proc->body;
    auto prog = program(proc->body, vars, &cacheKey, depth + 1, !dynamic);
    // The caller's RETURN flag, status and transaction count are saved. The procedure starts with
    // status 0 and not returned.
    const bool savedReturned = returned_;
    const long long savedStatus = returnStatus_;
    const int tranBefore = tranCount_;
    returned_ = false;
    returnStatus_ = 0;
    execNodes(prog->nodes, inner, slot, depth + 1);
    // the level the procedure set ends with it
    if (snapshotDepth_ > depth)
        leaveSnapshot();
    const long long status = returnStatus_;
    returned_ = savedReturned;
    returnStatus_ = savedStatus;
    // Table variables declared at depth + 1 or deeper go with the procedure.
    dropTableVariables(depth + 1);
    // A procedure that leaves the transaction count changed fails, and then no OUTPUT value
    // reaches the caller.
    if (tranCount_ != tranBefore)
        raise(tranCountAfterExecText(tranBefore, tranCount_));
    for (size_t k = 0; k < outputs.size(); ++k)
        if (outputs[k])
            frame.vars[outputs[k]->outVar] = assignValue(inner.vars["@" + proc->params[k].name], outputs[k]->outType);
    // The status is what RETURN set, else 0.
    if (!n.var.empty())
        frame.vars[n.var] = assignValue(Value::integer(status), n.type);
}

} // namespace tovix::sql::detail

namespace tovix::sql {

using namespace detail;

void registerProcedure(const QString &name, NativeProcedure procedure)
{
    std::lock_guard lock(nativeMutex());
    // The key is upper-cased, matching the upper-case lookup in execProcedure; a same-named entry,
    // builtin or not, is replaced.
    nativeProcedures()[upper(name.toStdString())] = std::move(procedure);
}

} // namespace tovix::sql
