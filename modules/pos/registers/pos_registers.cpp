#include "modules/pos/registers/pos_registers.h"

#include "platform/basekit/forms/lookup_kinds.h"

namespace tovix::pos {

using namespace tovix::basekit;
using K = FieldKind;

const RegisterDescription &terminalRegister()
{
    static const RegisterDescription r{
        .caption = "终端资料",
        .listSql = " SELECT d701.ck_id,d1007.ck_name,d701.zd_id,d701.zd_name,d701.bdate, "
                   "d701.edate,d701.t,d701.db FROM d701 INNER JOIN d1007 ON d701.ck_id = d1007.ck_id",
        .deleteSql = "delete from d701 Where zd_id=%S",
        .record =
            {
                .table = "D701",
                .key = "ZD_ID",
                .name = "ZD_NAME",
                .fields =
                    {
                        {.column = "ZD_ID", .object = "Edit1", .caption = "终端代号", .upperCase = true},
                        {.column = "ZD_NAME", .object = "Edit2", .caption = "终端名称", .notBlank = true,
                         .storedLength = 16},
                        {.column = "CK_ID", .object = "CK_ID", .caption = "仓库代号",
                         .lookup = &records::warehouses(), .nameLabel = "CK_NAME"},
                        {.column = "DB", .object = "DB", .caption = "启用当班", .kind = K::Check},
                        {.column = "T", .object = "TUS", .caption = "停用", .kind = K::Check},
                    },
                .columns =
                    {
                        {.field = "ZD_ID", .title = "终端代号", .width = 60},
                        {.field = "ZD_NAME", .title = "终端名称", .width = 130},
                        {.field = "CK_ID", .title = "仓库代号", .width = 60},
                        {.field = "CK_NAME", .title = "仓库", .width = 130},
                        {.field = "DB", .title = "启用当班", .checkboxes = true, .width = 60},
                        {.field = "T", .title = "停用", .checkboxes = true, .width = 50},
                        {.field = "BDATE", .title = "建立日期", .format = "yyyy-mm-dd"},
                        {.field = "EDATE", .title = "最后更改", .format = "yyyy-mm-dd"},
                    },
            },
        .card = {.caption = "终端资料",
                 .width = 360,
                 .height = 250,
                 .codeCaption = "终端编号",
                 .existsSql = "select zd_id from d701 where zd_id=",
                 .takenMessage = "终端编号已登记!",
                 .changedAt = "EDATE"},
        // Their bills would never be closed: the close joins the terminal.
        .guards = {{.table = "D712",
                    .column = "ZD_ID",
                    .what = "",
                    .where = "U.T=0",
                    .message = QString::fromUtf8(kTerminalHasOpenBills)}},
        // Terminals come from the till's registration with the number the
        // bill numbers depend on.
        .adds = false,
        // Several rows are deleted in one batch, as in every POS register.
        .multiSelect = true,
    };
    return r;
}

const RegisterDescription &shiftClassRegister()
{
    static const RegisterDescription r{
        .caption = "POS班次资料",
        .listSql = "select * From D711",
        .deleteSql = "delete from D711 Where classid=%S",
        .record =
            {
                .table = "D711",
                .key = "CLASSID",
                .name = "CLASSNAME",
                .fields =
                    {
                        {.column = "CLASSID", .object = "Edit1", .caption = "编号", .upperCase = true},
                        {.column = "CLASSNAME", .object = "Edit2", .caption = "班次", .notBlank = true,
                         .storedLength = 6},
                    },
                .columns =
                    {
                        {.field = "CLASSID", .title = "编号", .width = 50},
                        {.field = "CLASSNAME", .title = "班次", .width = 100},
                    },
            },
        .card = {.caption = "POS班次资料",
                 .width = 300,
                 .height = 150,
                 .codeCaption = "班次编号",
                 .existsSql = "select * from D711 where CLASSID=",
                 .takenMessage = "班次编号已登记!"},
        .multiSelect = true,
    };
    return r;
}

const RegisterDescription &pointsRuleRegister()
{
    static const RegisterDescription r{
        .caption = "积分换购",
        .listSql = "select * From D705",
        .deleteSql = "delete from D705 Where id=%S",
        .record =
            {
                .table = "D705",
                .key = "ID",
                .name = "NOTE",
                .fields =
                    {
                        {.column = "VIPF", .object = "VIPF", .caption = "积分：", .kind = K::Number,
                         .notBlank = true, .decimals = 2, .messageCaption = "积分"},
                        {.column = "VIPFM", .object = "VIPFM", .caption = "代金", .kind = K::Number,
                         .notBlank = true, .decimals = 4},
                        {.column = "NOTE", .object = "NOTE", .caption = "说明"},
                    },
                .columns =
                    {
                        {.field = "ID", .title = "ID", .visible = false},
                        {.field = "VIPF", .title = "积分", .format = "0.00", .width = 80},
                        {.field = "VIPFM", .title = "代金", .format = "0.00", .width = 80},
                        {.field = "NOTE", .title = "说明", .width = 300},
                    },
            },
        .card = {.caption = "积分换购", .width = 420, .height = 260, .keyFromGuid = true},
        .multiSelect = true,
    };
    return r;
}

} // namespace tovix::pos
