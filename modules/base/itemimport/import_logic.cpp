#include "modules/base/itemimport/import_logic.h"

#include "modules/base/common/item_amounts.h"
#include "modules/base/common/item_statements.h"

#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"
#include "platform/data/client_dataset.h"
#include "platform/text/stored_length.h"

#include <QLocale>
#include <cmath>

namespace tovix::base {

using namespace tovix::basekit;
using tovix::workbook::WorkbookError;

namespace {
const QString kModule = QStringLiteral("101");
} // namespace

std::vector<ImportRow> importRowsOf(const tovix::workbook::Sheet &sheet)
{
    std::vector<ImportRow> rows;
    for (int r = 1; r < sheet.rowCount(); ++r) {
        // Trimmed as the item card stores a barcode: one with blanks never matches a scan.
        const QString barcode = sheet.cell(r, 0).trimmed();
        if (barcode.isEmpty())
            break;
        rows.push_back({barcode, sheet.cell(r, 1), sheet.cell(r, 2), sheet.cell(r, 3), sheet.cell(r, 4)});
    }
    return rows;
}

QString lostFormulaNote(const tovix::workbook::Sheet &sheet, int row)
{
    static const char *const headings[] = {"条码", "品名", "规格", "零售价", "会员价"};
    QStringList lost;
    for (int c = 0; c < 5; ++c)
        if (sheet.formulaTextLost(row, c))
            lost.append(QString::fromUtf8(headings[c]));
    return lost.isEmpty() ? QString()
                          : lost.join(u'、') + QStringLiteral("是公式,文件未存其文本结果,该商品未导入!");
}

int nextSheetRow(int rowsRead) { return rowsRead + 2; }

QString workbookRefusal(const tovix::workbook::WorkbookResult &result)
{
    switch (result.error) {
    case WorkbookError::None:
        return {};
    case WorkbookError::Unreadable:
        return QStringLiteral("无法打开该文件,请检查文件路径!");
    case WorkbookError::TooLarge:
        return QStringLiteral("该工作簿过大,无法读取,请分批导入!\n原因: ") + result.detail;
    case WorkbookError::Foreign:
    case WorkbookError::Damaged:
    case WorkbookError::Encrypted:
        break;
    }
    // The reader's reason: which part of the file, what is wrong.
    return QStringLiteral("无法读取该文件,请选择有效的Excel工作簿(.xls或.xlsx)!\n原因: ") + result.detail;
}

bool importPrice(const QString &text, double *value)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

QString importRowRefusal(const ImportRow &row)
{
    if (tovix::text::storedLength(row.barcode) > kBarcodeBytes)
        return QStringLiteral("条码超过30位,该商品未导入!");
    if (row.name.trimmed().isEmpty())
        return QStringLiteral("品名不能为空,该商品未导入!");
    if (tovix::text::storedLength(row.name) > kNameBytes)
        return QStringLiteral("品名过长,该商品未导入!");
    if (tovix::text::storedLength(row.spec) > kSpecBytes)
        return QStringLiteral("规格过长,该商品未导入!");
    double retail = 0;
    double member = 0;
    if (!importPrice(row.retail, &retail) || !importPrice(row.member, &member))
        return QStringLiteral("价格无效,该商品未导入!");
    for (const auto &[caption, value] : {std::pair{QStringLiteral("零售价"), retail}, std::pair{QStringLiteral("会员价"), member}})
        if (const QString refusal = negativeAmountRefusal(caption, value); !refusal.isEmpty())
            return refusal + QStringLiteral(",该商品未导入!");
    return {};
}

QString importBarcodeSql(const QString &barcode)
{
    return "SELECT TM FROM D1801DW WHERE TM=" + QuotedStr(barcode);
}

QString importRowSql(const ImportRow &row, const ImportDefaults &defaults)
{
    // In use, negative stock allowed, no note or origin, no case unit; the
    // wholesale price is the retail price and the purchase price 0.
    ItemCardValues item;
    item.name = row.name;
    item.spec = row.spec;
    item.category = defaults.category;
    item.pinyin = GetPY(row.name);
    item.valid = true;
    item.negativeAllowed = true;
    item.unit = defaults.unit;
    item.barcode = row.barcode;
    importPrice(row.retail, &item.sj);
    importPrice(row.member, &item.vipsj);
    item.pfj = item.sj;
    ItemSaveContext ctx;
    ctx.mode = QStringLiteral("Add");
    ctx.userId = defaults.userId;
    const QString no = QStringLiteral("@NOID");
    return itemInsertSql(no, item, ctx.userId, {{"DW_ZH", QuotedStr(QStringLiteral("1"))}, {"DW_J_NAME", QuotedStr(QString())}}) +
           mainUnitInsertSql(no, item, true) + stockRowsSql(no, item, ctx);
}

ItemImporter::ItemImporter(DataAccess &data, ImportDefaults defaults) : data_(data), defaults_(std::move(defaults))
{
}

ImportOutcome ItemImporter::importRow(const ImportRow &row)
{
    ImportOutcome out;
    out.note = importRowRefusal(row);
    if (!out.note.isEmpty())
        return out;
    tovix::ResultSet found;
    if (!data_.openSql(kModule, importBarcodeSql(row.barcode), found)) {
        out.note = data_.lastError();
        return out;
    }
    if (!found.rows.empty()) {
        out.note = kBarcodeTaken;
        return out;
    }
    // Numbered per category whatever the system's numbering says; the number
    // is drawn with the row's batch, so a row that fails uses none.
    QString number;
    const QString answer = data_.execNumbered(kModule, defaults_.category, defaults_.digits, QStringLiteral("Add"),
                                              importRowSql(row, defaults_), &number);
    if (answer != QLatin1String("Y")) {
        out.note = answer.isEmpty() ? QStringLiteral("保存失败,该商品未导入!") : answer;
        return out;
    }
    out.imported = true;
    out.number = number;
    return out;
}

void appendImportedItem(tovix::data::ClientDataSet &list, const ImportRow &row, const QString &number,
                        const ImportDefaults &defaults)
{
    double retail = 0;
    double member = 0;
    importPrice(row.retail, &retail);
    importPrice(row.member, &member);
    list.checkBrowseMode();
    list.append();
    auto set = [&](const char *name, const QVariant &value) {
        if (auto *f = list.findField(QString::fromLatin1(name)))
            f->setValue(value);
    };
    set("WL_ID", number);
    set("WL_NAME", row.name);
    set("WL_GG", row.spec);
    set("CLASS_ID", defaults.category);
    set("CLASS_NAME", defaults.categoryName);
    set("USER_ID", defaults.userId);
    set("USER_NAME", defaults.userName);
    set("NOTE", QString());
    set("cd", QString());
    set("WL_YS", true);
    set("CHECK_KC", true);
    set("DJ", 0);
    set("dw_id", defaults.unit);
    set("DW_NAME", defaults.unitName);
    set("SJ", retail);
    set("pfj", retail);
    set("vipSJ", member);
    set("CGJ", 0);
    set("TM", row.barcode);
    set("DW_zh", 1);
    list.post();
}

} // namespace tovix::base
