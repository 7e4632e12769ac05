#include "modules/base/partners/partner_logic.h"

#include "modules/base/partners/ledger_accounts.h"

#include "platform/basekit/forms/list_logic.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"
#include "platform/sqltext/statements.h"

namespace tovix::base {

using namespace tovix::basekit;
using tovix::basekit::DeleteGuard;
using tovix::basekit::GetPY;
using tovix::basekit::GuardedRegister;
using tovix::basekit::guardedDeleteTemplate;
using tovix::basekit::inUseMessage;
using tovix::basekit::likeContains;
using tovix::basekit::QuotedStr;
using tovix::sqltext::ColumnValue;
using tovix::sqltext::insertStatement;
using tovix::sqltext::updateStatement;

const PartnerKind &customerKind()
{
    static const PartnerKind k{113,
                               QStringLiteral("D1102"),
                               QStringLiteral("客户基本资料"),
                               QStringLiteral("客户代号"),
                               QStringLiteral("客户编号"),
                               QStringLiteral("客户编号已存在!"),
                               QStringLiteral("客户代号/名称/联系人/电话/拼音码"),
                               QStringLiteral("客户"),
                               QStringLiteral("1131"),
                               QStringLiteral("2131"),
                               {QStringLiteral("D8102"), QStringLiteral("D8103"), QStringLiteral("D631")}};
    return k;
}

const PartnerKind &supplierKind()
{
    static const PartnerKind k{114,
                               QStringLiteral("D1103"),
                               QStringLiteral("供应商基本资料"),
                               QStringLiteral("供应商代号"),
                               QStringLiteral("供应商编号"),
                               QStringLiteral("供应商编号已存在!"),
                               QStringLiteral("供应商代号/名称/联系人/电话/拼音码"),
                               QStringLiteral("供应商"),
                               QStringLiteral("2121"),
                               QStringLiteral("1151"),
                               {QStringLiteral("D8202"), QStringLiteral("D8203"), QStringLiteral("D641")}};
    return k;
}

QString partnerListSql(const PartnerKind &k)
{
    QString t = k.table.toLower();
    return QStringLiteral(" SELECT %1.kh_gys_id,%1.kg_name,%1.full_name,%1.grade, d1002.addr_id,d1002.addr_name,"
                          "d1011.send_id,d1011.send_name, %1.km_ida,%1.km_idb,%1.bdate,%1.edate,%1.fzr, %1.tel,"
                          "%1.tel1,%1.fax,%1.addr,%1.email,%1.web, %1.note FROM %1 LEFT OUTER JOIN d1011 ON %1.send_id = "
                          "d1011.send_id LEFT OUTER JOIN d1002 ON %1.addr_id = d1002.addr_id")
        .arg(t);
}

namespace {

GuardedRegister partnerRegister(const PartnerKind &k)
{
    return {k.table, QStringLiteral("KH_GYS_ID"), k.who};
}

const QString kAccountsInUse = QStringLiteral("的会计科目已被业务单据使用");

} // namespace

QString partnerInUseMessage(const PartnerKind &k, const QString &number)
{
    return inUseMessage(partnerRegister(k), number, {.table = k.table, .column = {}, .what = kAccountsInUse});
}

QString partnerDeleteTemplate(const PartnerKind &k)
{
    // Accounts are in use when the partner has an opening balance, when a
    // receipt, payment or cash or bank account names them, or when the
    // partner has documents posting to them.
    std::vector<DeleteGuard> guards{
        {.table = k.table, .column = QStringLiteral("KH_GYS_ID"), .what = kAccountsInUse,
         .where = QStringLiteral("U.BEGIN_MONEY<>0")},
    };
    for (const char *t : {"D631", "D641", "D1010"})
        for (const char *account : {"KM_IDA", "KM_IDB"})
            guards.push_back({.table = QLatin1String(t), .column = QStringLiteral("KM_ID"), .what = kAccountsInUse,
                              .of = QLatin1String(account)});
    for (const QString &t : k.documents)
        guards.push_back({.table = t, .column = QStringLiteral("KH_GYS_ID"), .what = kAccountsInUse});
    const QString t = k.table;
    return guardedDeleteTemplate(
        partnerRegister(k), guards,
        QStringLiteral("delete from D601 where KM_ID IN (SELECT KM_IDA FROM %1 WHERE KH_GYS_ID=%S) OR KM_ID IN "
                       "(SELECT KM_IDB FROM %1 WHERE KH_GYS_ID=%S);"
                       "delete from %2 Where kh_gys_id=%S")
            .arg(t, t.toLower()));
}

QString partnerExistsSql(const PartnerKind &k, const QString &number)
{
    return QStringLiteral("select * from %1 where KH_gys_id=").arg(k.table) + QuotedStr(number);
}

QString secondAccount(const PartnerKind &k, const QString &firstAccount)
{
    return k.secondClass + firstAccount.mid(4);
}


namespace {

// The delivery methods the card picks from a list, without a drop-down.
const RecordDescription &pickedDeliveryMethods()
{
    static const RecordDescription r = [] {
        RecordDescription d = records::deliveryMethods();
        d.dialog = LookupDialog::None;
        return d;
    }();
    return r;
}

} // namespace

namespace {

// The partner's record: two label and control pairs a row, the web address
// before the delivery method.
std::vector<FieldDescription> partnerFields(const char *numberCaption)
{
    return {
        {.column = "KH_GYS_ID", .object = "Edit1", .caption = "代    号", .messageCaption = numberCaption},
        {.column = "GRADE", .object = "GRADE", .caption = "等级"},
        {.column = "ADDR_ID", .object = "addr_id", .caption = "所属地区", .lookup = &records::regions(),
         .nameLabel = "addr_name", .span = 2},
        {.column = "KG_NAME", .object = "Edit2", .caption = "简    称", .notBlank = true, .messageCaption = "简称"},
        {.column = "FULL_NAME", .object = "FULL_NAME", .caption = "全称", .notBlank = true},
        {.column = "FZR", .object = "Edit3", .caption = "联 系 人", .notBlank = true, .messageCaption = "联系人"},
        {.column = "TEL", .object = "Edit4", .caption = "电 话 一"},
        {.column = "TEL1", .object = "Edit5", .caption = "电 话 二"},
        {.column = "FAX", .object = "Edit6", .caption = "传    真"},
        {.column = "ADDR", .object = "Edit7", .caption = "地    址", .span = 2},
        {.column = "EMAIL", .object = "Edit8", .caption = "EMAIL", .span = 2},
        {.column = "NOTE", .object = "Edit9", .caption = "备    注", .span = 2},
        {.column = "WEB", .object = "web", .caption = "网    址", .span = 2},
        {.column = "SEND_ID", .object = "SEND_ID", .caption = "送货方式", .lookup = &pickedDeliveryMethods(),
         .nameLabel = "send_name", .span = 2},
    };
}

} // namespace

const RecordDescription &partnerRecord(const PartnerKind &k)
{
    static const RecordDescription customers = withFields(records::customers(), partnerFields("客户编号"));
    static const RecordDescription suppliers = withFields(records::suppliers(), partnerFields("供应商编号"));
    return k.module == supplierKind().module ? suppliers : customers;
}

QString partnerInsertSql(const PartnerKind &k, const RecordValues &v, const QString &kmIdA, const QString &kmIdB)
{
    const RecordDescription &record = partnerRecord(k);
    const QString name = valueOf(v, QLatin1String(record.name));
    const QString py = GetPY(name.trimmed());
    std::vector<ColumnValue> row = recordRow(record, v, true);
    row.insert(row.end(), {{"KM_IDA", QuotedStr(kmIdA)},
                           {"KM_IDB", QuotedStr(kmIdB)},
                           {"BDATE", QStringLiteral("GETDATE()")},
                           {"EDATE", QStringLiteral("GETDATE()")}});
    return insertStatement(k.table, row) + QStringLiteral(";\r\n") + ledgerAccountSql(kmIdA, name, py) +
           QStringLiteral(";\r\n") + ledgerAccountSql(kmIdB, name, py);
}

QString partnerUpdateSql(const PartnerKind &k, const RecordValues &v, const QString &oldNumber,
                         const QString &kmIdA, const QString &kmIdB)
{
    const RecordDescription &record = partnerRecord(k);
    const QString name = valueOf(v, QLatin1String(record.name));
    const QString py = GetPY(name.trimmed());
    return updateStatement(k.table, recordRow(record, v, true), {QLatin1String(record.key), QuotedStr(oldNumber)}) +
           QStringLiteral(";\r\nUPDATE D601 SET KM_NAME=") + QuotedStr(name) + ",PYM=" + QuotedStr(py) +
           " WHERE (KM_ID=" + QuotedStr(kmIdA) + ") OR (KM_ID=" + QuotedStr(kmIdB) + ")";
}

QString partnerFilterCondition(const PartnerKind &k, const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return {};
    const QString t = k.table.toLower();
    const QString like = QStringLiteral(" like ") + likeContains(typed);
    QStringList parts;
    for (const char *f : {"KH_GYS_ID", "KG_NAME", "FZR", "pym", "TEL"})
        parts << "(" + t + "." + QLatin1String(f) + like + ")";
    return "(" + parts.join(QStringLiteral(" or")) + ")";
}

QString partnerFilterCaption(const PartnerKind &k, const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return {};
    return k.filterLabel + QStringLiteral("    包含   ") + typed;
}

QString webAddress(const QString &typed)
{
    const QString a = typed.trimmed();
    if (a.isEmpty())
        return {};
    const QString up = a.toUpper();
    if (up.startsWith(QLatin1String("WWW.")) || up.startsWith(QLatin1String("HTTP://")) ||
        up.startsWith(QLatin1String("HTTPS://")))
        return a;
    return QStringLiteral("www.") + a;
}

QString webUrlText(const QString &address)
{
    const QString up = address.toUpper();
    if (up.startsWith(QLatin1String("HTTP://")) || up.startsWith(QLatin1String("HTTPS://")))
        return address;
    return QStringLiteral("http://") + address;
}

} // namespace tovix::base
