// Procedures: native ones (process-wide or per database) and stored ones.
#include "platform/sqlserver/engine_internal.h"

namespace tovix::sql::detail {

std::mutex &nativeMutex()
{
    static std::mutex m;
    return m;
}

std::map<std::string, NativeProcedure> &nativeProcedures()
{
    static std::map<std::string, NativeProcedure> m;
    return m;
}

void SessionImpl::execProcedure(const Node &n, Frame &frame, ResultSlot &slot, int depth)
{
    if (depth >= 32)
        raise("超出了存储过程、函数、触发器或视图的最大嵌套层数(最大层数为 32)。");
    std::vector<Value> values;
    for (const auto &s : n.steps)
        values.push_back(evalStep(s, frame));
    std::string key = upper(n.name);
    if (NativeProcedure fn = db_->native(key)) {
        ProcedureArgs args;
        for (size_t i = 0; i < values.size(); ++i) {
            if (n.argNames[i].empty())
                args.positional.push_back(values[i].toVariant());
            else
                args.named.emplace_back(qs(n.argNames[i]), values[i].toVariant());
        }
        Context ctx(*this, slot, depth);
        bool savedReturned = returned_;
        fn(ctx, args);
        returned_ = savedReturned;
        return;
    }
    const CatProcedure *proc = nullptr;
    std::shared_ptr<const CatProcedure> hold;
    auto ov = overlay_.procedures.find(key);
    if (ov != overlay_.procedures.end()) {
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
    Frame inner;
    std::vector<std::pair<std::string, SqlType>> vars;
    std::vector<bool> given(proc->params.size(), false);
    for (size_t i = 0; i < values.size(); ++i) {
        size_t idx = proc->params.size();
        if (n.argNames[i].empty()) {
            idx = i;
        } else {
            for (size_t k = 0; k < proc->params.size(); ++k)
                if (proc->params[k].name == n.argNames[i])
                    idx = k;
        }
        if (idx >= proc->params.size()) {
            if (n.argNames[i].empty())
                raise("过程或函数 '" + proc->name + "' 指定了过多的参数。");
            raise("@" + n.argNames[i] + " 不是过程 " + proc->name + " 的参数。");
        }
        inner.vars["@" + proc->params[idx].name] = convertParam(values[i], proc->params[idx].type);
        given[idx] = true;
    }
    for (size_t k = 0; k < proc->params.size(); ++k) {
        const auto &pp = proc->params[k];
        vars.push_back({"@" + pp.name, variableType(pp.type)});
        if (!given[k]) {
            Value v;
            if (!proc->paramDefaults[k].empty()) {
                SqlStep st;
                st.sql = "SELECT " + proc->paramDefaults[k];
                Frame none;
                v = evalStep(st, none);
            }
            inner.vars["@" + pp.name] = convertParam(v, pp.type);
        }
    }
    std::string cacheKey = "\x02" + key + "\n" + proc->body;
    auto prog = program(proc->body, vars, &cacheKey, depth + 1);
    bool savedReturned = returned_;
    returned_ = false;
    execNodes(prog->nodes, inner, slot, depth + 1);
    returned_ = savedReturned;
    dropTableVariables(depth + 1);
}

} // namespace tovix::sql::detail

namespace tovix::sql {

using namespace detail;

void registerProcedure(const QString &name, NativeProcedure procedure)
{
    std::lock_guard lock(nativeMutex());
    nativeProcedures()[upper(name.toStdString())] = std::move(procedure);
}

} // namespace tovix::sql
