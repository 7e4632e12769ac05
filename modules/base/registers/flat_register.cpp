#include "modules/base/registers/flat_register.h"

#include "modules/base/common/register_guards.h"

#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/validators.h"
#include "platform/core/silent_abort.h"

namespace tovix::base {

using namespace tovix::basekit;
using K = FieldKind;

const RegisterDescription &staffRegister()
{
    static const RegisterDescription r{
        .code = 112,
        .listSql = "SELECT D1101.*, D1008.BM_NAME FROM D1101 INNER JOIN  D1008 ON D1101.BM_ID = D1008.BM_ID",
        .deleteSql = "delete from D1101 Where yw_id=%S",
        .record = withFields(
            records::staff(),
            {
                {.column = "YW_ID", .object = "EDIT1", .caption = "代    号", .upperCase = true},
                {.column = "YW_NAME", .object = "EDIT2", .caption = "名    称", .notBlank = true},
                {.column = "BM_ID", .object = "BM_ID", .caption = "部    门", .lookup = &records::departments(),
                 .nameLabel = "bm_NAME"},
                {.column = "TEL", .object = "EDIT3", .caption = "电 话 一"},
                {.column = "FAX", .object = "EDIT4", .caption = "传    真"},
                {.column = "ADDR", .object = "EDIT5", .caption = "地    址"},
                {.column = "EMAIL", .object = "EDIT6", .caption = "EMAIL"},
                {.column = "TC", .object = "tc", .caption = "提 成 比", .kind = K::Number, .decimals = 4,
                 .hint = "格式：0.01~1.00 "},
                {.column = "BDATE", .object = "BDATE", .caption = "合同日期", .kind = K::Date},
                {.column = "EDATE", .object = "EDATE", .caption = "结束日期", .kind = K::Date},
                {.column = "T", .object = "chk1", .caption = "离职否", .kind = K::Check},
                {.column = "NOTE", .object = "EDIT7", .caption = "备    注"},
            },
            {
                {.field = "YW_ID", .title = "职员代号"},
                {.field = "YW_NAME", .title = "名称"},
                {.field = "BM_ID", .title = "部门代号", .visible = false},
                {.field = "BM_NAME", .title = "部门名称"},
                {.field = "TEL", .title = "电话"},
                {.field = "FAX", .title = "传真"},
                {.field = "EMAIL", .title = "EMAIL"},
                {.field = "ADDR", .title = "联系地址"},
                {.field = "TC", .title = "提成比", .format = "0.00"},
                {.field = "BDATE", .title = "合同日期", .format = "yyyy-mm-dd"},
                {.field = "EDATE", .title = "结束日期", .format = "yyyy-mm-dd"},
                {.field = "T", .title = "离职否", .checkboxes = true},
                {.field = "NOTE", .title = "备注"},
            }),
        .card = {.caption = "公司职员",
                 .width = 447,
                 .height = 328,
                 .codeCaption = "职员代号",
                 .existsSql = "select * from d1101 where yw_id=",
                 .takenMessage = "职员代号已登记!"},
        .noun = "职员",
        .guards = documentsUsing("YW_ID", {"D712", "D8100", "D8101", "D8102", "D8103", "D8201", "D8202", "D8203"}),
    };
    return r;
}

const RegisterDescription &unitRegister()
{
    static const RegisterDescription r{
        .code = 103,
        .listSql = "select * From D1003",
        .deleteSql = "delete from D1003 Where dw_id=%S",
        .record = withFields(
            records::units(),
            {
                {.column = "DW_ID", .object = "EDIT1", .caption = "单位编号", .upperCase = true},
                {.column = "DW_NAME", .object = "EDIT2", .caption = "单位名称", .notBlank = true},
                {.column = "DW_NOTE", .object = "EDIT3", .caption = "备    注", .storedLength = 20},
            },
            {{.field = "DW_ID", .title = "单位编号"}, {.field = "DW_NAME", .title = "单位"},
             {.field = "DW_NOTE", .title = "备注"}}),
        .card = {.caption = "计量单位资料",
                 .width = 388,
                 .height = 159,
                 .codeCaption = "单位编号",
                 .existsSql = "select * from d1003 where dw_id=",
                 .takenMessage = "单位编号已登记!"},
        .noun = "单位",
        .guards = {usedBy("D1801DW", "DW_ID", QStringLiteral("商品"))},
    };
    return r;
}

const RegisterDescription &deliveryRegister()
{
    static const RegisterDescription r{
        .code = 123,
        .listSql = "select * From d1011",
        .deleteSql = "delete from d1011 Where send_id=%S",
        .record = withFields(
            records::deliveryMethods(),
            {
                {.column = "SEND_ID", .object = "EDIT1", .caption = "送货方式代号", .upperCase = true},
                {.column = "SEND_NAME", .object = "EDIT2", .caption = "送货方式名称", .notBlank = true},
            },
            {{.field = "SEND_ID", .title = "送货方式代号"}, {.field = "SEND_NAME", .title = "送货方式"}}),
        .card = {.caption = "送货方式资料",
                 .width = 325,
                 .height = 122,
                 .codeCaption = "送货方式编号",
                 .existsSql = "select send_id from D1011 where send_id=",
                 .takenMessage = "送货方式已登记!"},
        .noun = "送货方式",
        .guards = documentsUsing("SEND_ID", {"D8100", "D8101", "D8102", "D8201", "D8202"},
                                 {usedBy("D1102", "SEND_ID", QStringLiteral("客户")),
                                  usedBy("D1103", "SEND_ID", QStringLiteral("供应商"))}),
    };
    return r;
}

const RegisterDescription &paymentRegister()
{
    static const RegisterDescription r{
        .code = 124,
        .listSql = "SELECT * FROM D1012 ",
        .deleteSql = "delete from D1012 Where FF_id=%S",
        .record = withFields(
            records::paymentMethods(),
            {
                {.column = "FF_ID", .object = "EDIT1", .caption = "代    号", .upperCase = true},
                {.column = "FF_NAME", .object = "EDIT2", .caption = "付款方式", .notBlank = true},
            },
            {{.field = "FF_ID", .title = "代号"}, {.field = "FF_NAME", .title = "付款方式"}}),
        .card = {.caption = "付款方式",
                 .width = 326,
                 .height = 146,
                 .codeCaption = "代号",
                 .existsSql = "select ff_id from D1012 where ff_id=",
                 .takenMessage = "付款方式代号已登记!",
                 .skipCheckWhileFilling = true,
                 .updateKeyFromCode = true},
        .noun = "付款方式",
        .guards = documentsUsing("FF_ID", {"D8100", "D8101", "D8201"}),
    };
    return r;
}

const RegisterDescription &currencyRegister()
{
    static const RegisterDescription r{
        .code = 125,
        .listSql = "select * From D1001",
        .deleteSql = "delete from D1001 Where hb_id=%S",
        .record =
            {
                .table = "D1001",
                .key = "HB_ID",
                .name = "HB_NAME",
                .pinyin = "PYM",
                .fields =
                    {
                        {.column = "HB_ID", .object = "EDIT1", .caption = "货币代号", .upperCase = true},
                        {.column = "HB_NAME", .object = "EDIT2", .caption = "货币名称", .notBlank = true,
                         .storedLength = 6},
                        {.column = "HB_BW", .object = "hb_bw", .caption = "本 位 币", .kind = K::Check},
                        {.column = "HB_HL", .object = "HB_HL", .caption = "汇    率", .kind = K::Number,
                         .decimals = 6, .fixedDecimals = true},
                        {.column = "HB_NOTE", .object = "EDIT3", .caption = "备    注"},
                    },
                .columns =
                    {
                        {.field = "HB_ID", .title = "货币代号"},
                        {.field = "HB_NAME", .title = "货币名称"},
                        {.field = "HB_BW", .title = "本位币", .checkboxes = true},
                        {.field = "HB_HL", .title = "汇率", .format = "0.000000"},
                        {.field = "HB_NOTE", .title = "备注"},
                    },
            },
        .card = {.caption = "货币基本资料",
                 .width = 378,
                 .height = 166,
                 .codeCaption = "货币编号",
                 .existsSql = "select hb_id from D1001 where hb_id=",
                 .takenMessage = "货币编号已登记!"},
        .noun = "货币",
    };
    return r;
}

const std::vector<const RegisterDescription *> &flatRegisters()
{
    static const std::vector<const RegisterDescription *> all{&staffRegister(), &unitRegister(), &deliveryRegister(),
                                                       &paymentRegister(), &currencyRegister()};
    return all;
}

QString staffFilterCondition(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    const QString like = QStringLiteral(" like ") + likeContains(text);
    return QStringLiteral("((D1101.YW_ID%1) or (D1101.YW_NAME%1) or (D1101.TEL%1) or (D1101.PYM%1))").arg(like);
}

void checkCommission(const QString &text, const QString &caption)
{
    if (CheckFloat(text, caption) > 1.0) {
        DISPINFO(QStringLiteral("提成比不能大于1!应该在0.01~1.00之间"), MsgNotice);
        throw tovix::SilentAbort();
    }
}

} // namespace tovix::base
