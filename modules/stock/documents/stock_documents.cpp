/*
 * Builds the module rows of the stock documents, each a list form class bound to its code and
 * caption; only the transfer row carries the precheck its caller passes in.
 */
#include "modules/stock/documents/stock_documents.h"

#include "modules/stock/documents/stock_forms.h"

#include <utility>

namespace tovix::stock {

using tovix::basekit::listModule;

std::vector<tovix::basekit::ModuleRow> stockDocumentModules()
{
    return {listModule<TCK217>(217, "领料单"), listModule<TCK218>(218, "退料单"),
            listModule<TCK219>(219, "商品入仓"), listModule<TCK232>(232, "报废单"),
            listModule<TCK221>(221, "组装单"),   listModule<TCK222>(222, "拆分单")};
}

tovix::basekit::ModuleRow transferModule(tovix::basekit::ModulePrecheck pre)
{
    return listModule<TCK233>(233, "调拨单", std::move(pre));
}

} // namespace tovix::stock
