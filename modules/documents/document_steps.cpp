/*
 * Describes a document family (head and line tables, partner, filter entries, head fields) and
 * turns its data into SQL text for number checks, saving, deleting, approving, suspending and
 * stock posting. A save goes through linesToSave, which reads the line dataset into SaveLine
 * values, and then saveBatch. saveBatch builds one batch: plain inserts for a new document, or,
 * for an edit, a guarded sequence that reverses the stored stock movements, updates the head, and
 * replaces or updates lines. chunkedSave instead splits a save of ID-less lines into several
 * batches, which sendChunks sends in order and stops at the first failure. The remaining functions
 * handle line arithmetic, line checks, messages and display text.
 */
#include "modules/documents/document_steps.h"

#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/lookup_kinds.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/basekit/utils.h"
#include "platform/basekit/validators.h"
#include "platform/data/client_dataset.h"
#include "platform/text/delphi_format.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

namespace tovix::documents {

using namespace tovix::basekit;
using tovix::sqltext::insertStatement;
using tovix::sqltext::raiseErrorStatement;
using tovix::sqltext::updateStatement;
using tovix::data::ClientDataSet;

const RecordDescription &partnerRecords(Partner partner)
{
    // Only a customer or supplier document has partner records; Partner::None throws, so callers
    // must check the partner first.
    switch (partner) {
    case Partner::Customer:
        return records::customers();
    case Partner::Supplier:
        return records::suppliers();
    case Partner::None:
        break;
    }
    throw std::logic_error("a document without partner has no partner records");
}

std::vector<LineColumn> documentLineColumns(const char *priceField, const char *amountField)
{
    // Price and amount read the given fields; ZK is written as zero.
    return {{.column = "SL", .value = LineValue::Quantity},
            {.column = "DJ", .field = priceField, .value = LineValue::Price},
            {.column = "MONEY", .field = amountField, .value = LineValue::Amount},
            {.column = "ZK", .value = LineValue::Zero},
            {.column = "NOTE", .value = LineValue::Text}};
}

DocumentDescriptor documentOf(int module, const QString &headTable, const QString &lineTable, Partner partner,
                              HeadWarehouse warehouse)
{
    DocumentDescriptor d;
    d.module = module;
    d.headTable = headTable;
    d.lineTable = lineTable;
    d.partner = partner;
    d.lineColumns = documentLineColumns();
    // %S stays in the query as the placeholder that numberCheckSql later fills with the quoted
    // number.
    d.editor.numberQuery = QStringLiteral("SELECT %1 FROM %2 WHERE %1=%S").arg(d.keyColumn, headTable);
    FilterDescription &f = d.filter;
    f.dateColumn = f.hold(headTable + QStringLiteral(".BDATE"));
    f.dateTitle = "开单日期";
    // A partner document gets the partner lookup first; it offers partnersOnly over the partner
    // records, and the SQL column depends on the partner kind.
    if (partner != Partner::None) {
        const bool customer = partner == Partner::Customer;
        f.entries.push_back(
            {.kind = FilterEntryKind::Lookup,
             .field = {.column = "KH_GYS_ID", .object = "KH_ID", .caption = customer ? "客户代号" : "供 应 商",
                       // every partner, not only the usable ones
                       .lookup = &records::partnersOnly(partnerRecords(partner)),
                       .nameLabel = "KG_NAME"},
             .column = customer ? "d1102.KH_gys_ID" : "d1103.KH_gys_ID",
             .description = customer ? " ●客户编号:%1" : " ●供 应 商:%1"});
    }
    // The warehouse entry uses the readable-warehouses lookup, which DocumentFilter checks to
    // decide whether the warehouse edit is fixed.
    if (warehouse == HeadWarehouse::Kept)
        f.entries.push_back({.kind = FilterEntryKind::Lookup,
                             .field = {.column = "CK_ID", .object = "CK_ID", .caption = "仓库代号",
                                       .lookup = &records::readableWarehouses(), .nameLabel = "CK_NAME"},
                             .column = "d1007.CK_ID",
                             .description = " ●仓库:%1"});
    // The number range is added last and has no caption; documentFilter later gives it the
    // editor's number caption, and addFilterEntry inserts ahead of it.
    f.entries.push_back({.kind = FilterEntryKind::Range,
                         .field = {.column = "NOID", .object = "Edit1"},
                         .column = f.hold(headTable + u'.' + d.keyColumn),
                         .match = FilterMatch::Range,
                         .description = "%1 至 %2",
                         .toObject = "Edit2"});
    return d;
}

const FilterEntry &filterEntry(const DocumentDescriptor &d, const char *object)
{
    // Entries are matched by object name; a missing entry throws rather than returning null.
    for (const FilterEntry &e : d.filter.entries)
        if (qstrcmp(e.field.object, object) == 0)
            return e;
    throw std::logic_error(std::string("the document's filter has no entry ") + object);
}

FilterEntry &filterEntry(DocumentDescriptor &d, const char *object)
{
    // Reuses the const search; the cast is sound because d itself is non-const.
    return const_cast<FilterEntry &>(filterEntry(std::as_const(d), object));
}

void addFilterEntry(DocumentDescriptor &d, const FilterEntry &entry)
{
    std::vector<FilterEntry> &entries = d.filter.entries;
    // New entries go before the first range entry, or at the end when there is none, so the number
    // range stays last.
    const auto range = std::find_if(entries.begin(), entries.end(),
                                    [](const FilterEntry &e) { return e.kind == FilterEntryKind::Range; });
    entries.insert(range, entry);
}

namespace heads {

FieldDescription number(const char *caption) { return {.column = "NOID", .object = "Edit1", .caption = caption}; }

// Unlike the filter's partner entry, the head field looks up the partner records themselves and
// must not be blank.
FieldDescription partner(Partner partner, const char *caption, const char *object, const char *nameLabel)
{
    return {.column = "KH_GYS_ID", .object = object, .caption = caption, .lookup = &partnerRecords(partner),
            .nameLabel = nameLabel, .notBlank = true};
}

FieldDescription warehouse()
{
    // The head's warehouse looks up records::warehouses, while the filter entry uses the
    // readable-warehouses lookup.
    return {.column = "CK_ID", .object = "CK_ID", .caption = "仓    库", .lookup = &records::warehouses(),
            .nameLabel = "CK_NAME", .notBlank = true};
}

FieldDescription date(const char *column, const char *caption)
{
    return {.column = column, .object = column, .caption = caption, .kind = FieldKind::Date};
}

FieldDescription staff()
{
    return {.column = "YW_ID", .object = "YW_ID", .caption = "业 务 员", .lookup = &records::staff(),
            .nameLabel = "YW_NAME", .notBlank = true};
}

FieldDescription account(const char *caption)
{
    return {.column = "JY_ID", .object = "JY_ID", .caption = caption, .lookup = &records::accounts(),
            .nameLabel = "JY_NAME", .notBlank = true};
}

FieldDescription deliveryMethod()
{
    return {.column = "SEND_ID", .object = "SEND_ID", .caption = "送货方式", .lookup = &records::deliveryMethods(),
            .nameLabel = "SEND_NAME", .notBlank = true};
}

FieldDescription paymentMethod()
{
    return {.column = "FF_ID", .object = "FF_ID", .caption = "付款方式", .lookup = &records::paymentMethods(),
            .nameLabel = "FF_NAME", .notBlank = true};
}

FieldDescription note() { return {.column = "NOTE", .object = "NOTE", .caption = "备    注", .span = 2}; }

} // namespace heads

QString userWarehouseJoin(const QString &table, const QString &userId)
{
    // The fragment follows an INNER JOIN in the head query and ends with INNER JOIN for the next
    // table. Example: table d1007 and user u1 give " sys_USER_CK ON d1007.CK_ID =
    // sys_USER_CK.CK_ID AND (sys_USER_CK.user_id='u1') INNER JOIN ".
    return QStringLiteral(" sys_USER_CK ON %1.CK_ID = sys_USER_CK.CK_ID AND (sys_USER_CK.user_id=").arg(table) +
           QuotedStr(userId) + QStringLiteral(") INNER JOIN ");
}

QString listHeadQuery(const ListDescription &list, bool userWarehouses, const QString &userId)
{
    // Without the user restriction, the builder gets an empty join.
    return list.headQuery(userWarehouses ? userWarehouseJoin(list.userWarehouseTable, userId) : QString());
}

QString numberCheckSql(const DocumentDescriptor &d, const QString &number)
{
    // The %S placeholder of the number query is replaced by the quoted number.
    return withQuotedKey(d.editor.numberQuery, number);
}

void writeHeadBack(ClientDataSet &list, const std::vector<std::pair<QString, QString>> &values)
{
    // Fields the list dataset lacks are skipped without error.
    for (const auto &[field, value] : values)
        if (auto *f = list.findField(field))
            f->setAsString(value);
}

QStringList partnerContactFields(const ClientDataSet &list)
{
    QStringList out;
    // Returns only those of the five contact fields the dataset has, in this order.
    for (const char *f : {"FZR", "TEL", "TEL1", "FAX", "ADDR"})
        if (list.findField(QLatin1String(f)))
            out << QString::fromLatin1(f);
    return out;
}

QString partnerContactSql(const DocumentDescriptor &d, const QStringList &fields, const QString &partner)
{
    // Throws through partnerRecords for a document without a partner.
    const RecordDescription &r = partnerRecords(d.partner);
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3=%4")
        .arg(fields.join(u','), QLatin1String(r.table), QLatin1String(r.key), QuotedStr(partner));
}

std::optional<Figure> figureOf(const DocumentDescriptor &d, const QString &field)
{
    // SL always means quantity; the other two follow the descriptor's field names, and all
    // comparisons ignore case.
    if (field.compare(QLatin1String("SL"), Qt::CaseInsensitive) == 0)
        return Figure::Quantity;
    if (field.compare(d.priceField, Qt::CaseInsensitive) == 0)
        return Figure::Price;
    if (field.compare(d.amountField, Qt::CaseInsensitive) == 0)
        return Figure::Amount;
    return std::nullopt;
}

LineFigures recomputeLine(Figure typed, LineFigures line, AmountGives gives)
{
    // A typed amount derives the price (amount / quantity) or the quantity (amount / price); for
    // example, amount 12 and quantity 4 with AmountGives::Price give price 3. A zero divisor or a
    // non-finite quotient leaves the line as it was.
    if (typed == Figure::Amount) {
        const double divisor = gives == AmountGives::Price ? line.quantity : line.price;
        if (divisor == 0)
            return line;
        const double result = line.amount / divisor;
        if (std::isfinite(result))
            (gives == AmountGives::Price ? line.price : line.quantity) = result;
        return line;
    }
    // Any other typed figure recomputes the amount: quantity 4 and price 2.5 give 10.
    line.amount = line.quantity * line.price;
    return line;
}

SaleFigures recomputeSale(const QString &field, SaleFigures f)
{
    const QString name = field.toUpper();
    // A new SL or SJ recomputes both amounts; a new SMONEY derives the sale price, so SMONEY 60
    // over quantity 5 gives 12. Any other field, or SMONEY with zero quantity, changes nothing.
    if (name == QLatin1String("SL") || name == QLatin1String("SJ")) {
        f.amount = f.quantity * f.cost;
        f.saleAmount = f.quantity * f.salePrice;
    } else if (name == QLatin1String("SMONEY") && f.quantity != 0) {
        const double price = f.saleAmount / f.quantity;
        if (std::isfinite(price))
            f.salePrice = price;
    }
    return f;
}

QString checkLines(ClientDataSet &lines, const QString &itemField, const QString &quantityField)
{
    // Puts the dataset into browse mode before any row is read or deleted.
    lines.checkBrowseMode();
    // A blank current row is dropped only when other rows exist; a single blank row stays and
    // fails the loop below.
    if (lines.recordCount() > 1 && lines.fieldByName(itemField)->asString().trimmed().isEmpty())
        lines.deleteRecord();
    // The first failing row stops the check with its message, and an empty string means every row
    // passed; an empty quantityField skips the quantity test.
    for (lines.first(); !lines.eof(); lines.next()) {
        if (lines.fieldByName(itemField)->asString().trimmed().isEmpty())
            return QStringLiteral("单据明细不可保存空白的商品编号!请将此行删除!");
        if (!quantityField.isEmpty() && lines.fieldByName(quantityField)->asFloat() <= 0)
            return QStringLiteral("数量必须大于0");
    }
    return {};
}

const FieldDescription *partnerField(const DocumentDescriptor &d)
{
    // Returns null for a document without a partner, and also when the head has no KH_GYS_ID
    // field.
    return d.partner == Partner::None ? nullptr : findField(d.head, QStringLiteral("KH_GYS_ID"));
}

void checkPartner(const DocumentDescriptor &d, const QString &partner)
{
    if (const FieldDescription *f = partnerField(d))
        tovix::basekit::CheckBlank(partner, messageCaptionOf(*f));
}

std::optional<SaveMode> saveModeOf(const QString &entryMode)
{
    // Entry modes must match exactly; any other text gives no save mode.
    if (entryMode == QLatin1String("Add"))
        return SaveMode::Add;
    if (entryMode == QLatin1String("CopyAdd"))
        return SaveMode::CopyAdd;
    if (entryMode == QLatin1String("Edit"))
        return SaveMode::Edit;
    return std::nullopt;
}

std::vector<SaveLine> linesToSave(const DocumentDescriptor &d, ClientDataSet &lines, bool keepIds,
                                  const LineExtras &extras)
{
    std::vector<SaveLine> out;
    const bool items = d.lines == Lines::Items;
    // The loop moves the dataset cursor through every row and leaves it at the end.
    for (lines.first(); !lines.eof(); lines.next()) {
        const tovix::data::Field *id = lines.findField(QStringLiteral("ID"));
        const tovix::data::Field *quantity = lines.findField(QStringLiteral("SL"));
        // An ID is kept only when keepIds is set and the field exists and is not null; otherwise
        // it is 0, which the save treats as a new line.
        SaveLine l{.id = keepIds && id && !id->isNull() ? int(id->asInteger()) : 0,
                   .item = items ? lines.fieldByName(QStringLiteral("WL_ID"))->asString() : QString(),
                   .unit = items ? int(lines.fieldByName(QStringLiteral("ADW"))->asInteger()) : 0,
                   .quantity = quantity ? quantity->asFloat() : 0};
        // Values are gathered in this order: the links callback's, then the head's, then the line
        // columns, then JDATE.
        if (extras.links)
            l.values = extras.links(lines);
        l.values.insert(l.values.end(), extras.fromHead.begin(), extras.fromHead.end());
        const std::vector<ColumnValue> own = lineValues(lines, d.lineColumns);
        l.values.insert(l.values.end(), own.begin(), own.end());
        if (d.expiryDate) {
            const tovix::data::Field *jdate = lines.findField(QStringLiteral("JDATE"));
            // A hidden expiry, a missing field or a null date all write sqlDate of an empty QDate.
            const QDate day = jdate && !jdate->isNull() && extras.expiryShown ? jdate->asDateTime().date() : QDate();
            l.values.push_back({QStringLiteral("JDATE"), sqlDate(day)});
        }
        out.push_back(std::move(l));
    }
    return out;
}

QString linkedLineText(const QString &item)
{
    return QStringLiteral("商品【%1】已有后续单据引用,不能删除或更改其商品、单位!").arg(item);
}

QString returnedQuantityText(const QString &item)
{
    return QStringLiteral("商品【%1】的数量不能小于已退货数量").arg(item);
}

QString linkedDocumentText() { return QStringLiteral("该单据已有后续单据引用,不能删除!"); }

QString deletedDocumentText() { return QStringLiteral("该单据已被其他用户删除,不能保存!"); }

namespace {

QString unitLiteral(const DocumentDescriptor &d, int unit)
{
    // The warehouse description decides whether the unit is a quoted string or an integer literal.
    return d.warehouse.quotedUnit ? QuotedStr(QString::number(unit)) : sqlInt(unit);
}

// Wraps the quoted text in the raise statement, with a leading space and a closing semicolon.
QString raise(const QString &text) { return u' ' + raiseErrorStatement(QuotedStr(text)) + u';'; }

// Refuses the edit when the head is gone: nothing after it runs.
QString headGuard(const DocumentDescriptor &d, const QString &listNumber)
{
    // RAISERROR at severity 16 carries the deleted-document message as its argument; the head is
    // looked up by the number it was loaded with.
    return QStringLiteral("IF NOT EXISTS (SELECT 1 FROM %1 WHERE %2=%3) RAISERROR('%s',16,1,%4);")
        .arg(d.headTable, d.keyColumn, QuotedStr(listNumber), QuotedStr(deletedDocumentText()));
}

std::vector<ColumnValue> joined(std::vector<ColumnValue> a, const std::vector<ColumnValue> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The line's key and, for item lines, its item and unit.
std::vector<ColumnValue> lineHead(const DocumentDescriptor &d, const QString &number, const SaveLine &line)
{
    std::vector<ColumnValue> row{{d.keyColumn, QuotedStr(number)}};
    if (d.lines == Lines::Items) {
        row.push_back({QStringLiteral("WL_ID"), QuotedStr(line.item)});
        row.push_back({QStringLiteral("ADW"), unitLiteral(d, line.unit)});
    }
    return row;
}

QString lineInsert(const DocumentDescriptor &d, const QString &number, const SaveLine &line)
{
    return insertStatement(d.lineTable, joined(lineHead(d, number, line), line.values)) + u';';
}

// The guard of a kept line against its returned quantity: the quantity shown
// is the one stored when the batch runs, with the quantity decimals.
QString returnedGuard(const DocumentDescriptor &d, const SaveLine &line, int decimals)
{
    // The variable name carries the line ID, so several guards in one batch declare different
    // variables.
    const QString var = QStringLiteral("@R%1").arg(line.id);
    return QStringLiteral(" IF EXISTS (SELECT 1 FROM %1 WHERE ID=%2 AND %3>%4) BEGIN DECLARE %5 nvarchar(200);"
                          " SELECT %5=%6+LTRIM(STR(%3,18,%7))+'!' FROM %1 WHERE ID=%2; %8; END;")
        .arg(d.lineTable, sqlInt(line.id), d.links.returned, sqlQty(line.quantity).trimmed(), var,
             QuotedStr(returnedQuantityText(line.item)), QString::number(decimals), raiseErrorStatement(var));
}

} // namespace

namespace {

QString linesAndHeadBatch(const DocumentDescriptor &d, const HeadSave &head, const std::vector<SaveLine> &lines,
                          const std::vector<LoadedLine> &loaded, const SaveHooks &hooks);

} // namespace

QString saveBatch(const DocumentDescriptor &d, const HeadSave &head, const std::vector<SaveLine> &lines,
                  const std::vector<LoadedLine> &loaded)
{
    return saveBatch(d, head, lines, loaded, SaveHooks{});
}

QString saveBatch(const DocumentDescriptor &d, const HeadSave &head, const std::vector<SaveLine> &lines,
                  const std::vector<LoadedLine> &loaded, const SaveHooks &hooks)
{
    // Repricing runs after the lines are written, and the stock posting with sign 1 under the new
    // number comes last.
    QString sql = linesAndHeadBatch(d, head, lines, loaded, hooks);
    if (!d.repricing.isEmpty())
        sql += withQuotedKey(d.repricing, head.number);
    return sql + stockPostStatement(d, QuotedStr(head.number), 1);
}

QString approvalStatement(const DocumentDescriptor &d, const QString &number, const QString &user, bool on)
{
    // The last argument is 1 to approve and 0 to withdraw approval.
    return QStringLiteral("exec SYS_APPROVE %1, %2, %3, %4;")
        .arg(QuotedStr(d.headTable), QuotedStr(number), QuotedStr(user), on ? QStringLiteral("1") : QStringLiteral("0"));
}

QString approvedDocumentText() { return QStringLiteral("该单据已审批,请先取消审批再修改或删除!"); }

QString approvedGuard(const DocumentDescriptor &d, const QString &quotedNumber)
{
    // Refuses when the head row has T equal to 1.
    return QStringLiteral("IF EXISTS (SELECT 1 FROM %1 WHERE %2=%3 AND T=1)").arg(d.headTable, d.keyColumn, quotedNumber) +
           raise(approvedDocumentText());
}

QString stockPostStatement(const DocumentDescriptor &d, const QString &quotedNumber, int sign)
{
    // Returns nothing for documents that do not post stock; a negative sign reverses, and zero or
    // positive posts.
    if (!d.stockPosting)
        return {};
    return QStringLiteral("exec SYS_STOCK_POST %1, %2, %3;")
        .arg(QuotedStr(d.headTable), quotedNumber, sign < 0 ? QStringLiteral("-1") : QStringLiteral("1"));
}

namespace {

QString linesAndHeadBatch(const DocumentDescriptor &d, const HeadSave &head, const std::vector<SaveLine> &lines,
                          const std::vector<LoadedLine> &loaded, const SaveHooks &hooks)
{
    QString sql;
    const QString number = QuotedStr(head.number);
    // Add and CopyAdd insert the head, with its insert-only columns, and then every line.
    if (head.mode != SaveMode::Edit) {
        std::vector<ColumnValue> row{{d.keyColumn, number}};
        sql = insertStatement(d.headTable, joined(joined(row, head.columns), head.insertOnly)) + u';';
        for (const SaveLine &line : lines)
            sql += lineInsert(d, head.number, line);
        return sql + hooks.afterLinesIn;
    }

    // The stored document's movements go before anything of it changes.
    sql = headGuard(d, head.listNumber);
    if (head.approvedLocked)
        sql += approvedGuard(d, QuotedStr(head.listNumber));
    sql += stockPostStatement(d, QuotedStr(head.listNumber), -1);
    // The head is updated by the number it was loaded with, using the update-only columns and the
    // shared ones.
    const QString update = updateStatement(d.headTable, joined(head.updateOnly, head.columns),
                                           {d.keyColumn, QuotedStr(head.listNumber)}) +
                           u';';
    // Lines without IDs are all deleted and inserted again.
    if (!d.linesHaveId()) {
        sql += update + hooks.beforeLinesGo +
               QStringLiteral("delete from %1 WHERE %2=%3;").arg(d.lineTable, d.keyColumn, number);
        for (const SaveLine &line : lines)
            sql += lineInsert(d, head.number, line);
        return sql + hooks.afterLinesIn;
    }

    // Lines that later documents point to keep their item and unit and stay.
    auto pointedTo = [&](int id) {
        return QStringLiteral("IF EXISTS (SELECT 1 FROM %1 WHERE %2=%3)").arg(d.links.table, d.links.column, sqlInt(id));
    };
    std::vector<int> removed;
    for (const LoadedLine &old : loaded) {
        auto kept = std::find_if(lines.begin(), lines.end(), [&](const SaveLine &l) { return l.id == old.id; });
        if (kept == lines.end())
            removed.push_back(old.id);
        if (kept == lines.end() || kept->item != old.item || kept->unit != old.unit)
            sql += pointedTo(old.id) + raise(linkedLineText(old.item));
        else if (!d.links.returned.isEmpty())
            sql += returnedGuard(d, *kept, head.quantityDecimals);
    }
    // Every guard comes before the head update, the hook and the line changes.
    sql += update + hooks.beforeLinesGo;
    for (int id : removed)
        sql += QStringLiteral("delete from %1 WHERE ID=%2;").arg(d.lineTable, sqlInt(id));
    std::set<int> known;
    for (const LoadedLine &old : loaded)
        known.insert(old.id);
    for (const SaveLine &line : lines) {
        // An ID of 0, or one not among the loaded lines, counts as new.
        if (line.id == 0 || !known.count(line.id)) {
            sql += lineInsert(d, head.number, line);
            continue;
        }
        sql += updateStatement(d.lineTable, joined(lineHead(d, head.number, line), line.values), {QStringLiteral("ID"), sqlInt(line.id)}) + u';';
    }
    return sql + hooks.afterLinesIn;
}

} // namespace

std::vector<SaveChunk> chunkedSave(const DocumentDescriptor &d, const HeadSave &head,
                                   const std::vector<SaveLine> &lines, const QString &chunkEnd)
{
    // Only a descriptor with chunking on and ID-less lines is accepted; anything else throws.
    if (!d.chunks.on() || d.linesHaveId())
        throw std::logic_error("a save in chunks needs a chunk size and lines without IDs");
    const QString number = QuotedStr(head.number);
    QString first;
    if (head.mode != SaveMode::Edit) {
        std::vector<ColumnValue> row{{d.keyColumn, number}};
        first = insertStatement(d.headTable, joined(joined(row, head.columns), head.insertOnly)) + u';';
    } else {
        // The first chunk of an edit carries the same preamble as a single-batch edit: guards,
        // reversed posting, head update and removal of every line.
        first = headGuard(d, head.listNumber) +
                (head.approvedLocked ? approvedGuard(d, QuotedStr(head.listNumber)) : QString()) +
                stockPostStatement(d, QuotedStr(head.listNumber), -1) +
                updateStatement(d.headTable, joined(head.updateOnly, head.columns),
                                {d.keyColumn, QuotedStr(head.listNumber)}) +
                u';' + QStringLiteral("delete from %1 WHERE %2=%3;").arg(d.lineTable, d.keyColumn, number);
    }
    // Every later chunk starts with the head guard on this key instead of the head statements.
    const QString storedKey = head.mode == SaveMode::Edit ? head.listNumber : head.number;
    std::vector<SaveChunk> out;
    const size_t size = size_t(d.chunks.size);
    size_t at = 0;
    // The do-while always yields at least one chunk, so a document without lines still sends its
    // head.
    do {
        const size_t end = std::min(lines.size(), at + size);
        SaveChunk c{.sql = out.empty() ? first : headGuard(d, storedKey), .lines = int(end - at)};
        for (; at < end; ++at)
            c.sql += lineInsert(d, head.number, lines[at]);
        c.sql += chunkEnd;
        // A full chunk is marked 0, which makes sendChunks pause after it; a shorter chunk gets a
        // non-zero mark. Example: 250 lines in chunks of 100 give 100, 100 and 50 lines, with
        // pauses after the first two.
        c.mark = size_t(c.lines) == size ? 0 : 0xFFFF;
        out.push_back(std::move(c));
    } while (at < lines.size());
    // Stock is posted once, at the end of the last chunk, under the new number.
    out.back().sql += stockPostStatement(d, QuotedStr(head.number), 1);
    return out;
}

ChunksSent sendChunks(const std::vector<SaveChunk> &chunks,
                      const std::function<tovix::sql::ExecOutcome(const SaveChunk &)> &send,
                      const std::function<void(int ms)> &pause)
{
    ChunksSent sent;
    // Chunks are sent strictly in order; the first failure ends the run with the server's text,
    // and the counts cover only the chunks that succeeded.
    for (const SaveChunk &c : chunks) {
        const tovix::sql::ExecOutcome r = send(c);
        if (!r.ok()) {
            sent.ok = false;
            sent.text = r.text;
            return sent;
        }
        ++sent.chunks;
        sent.lines += c.lines;
        if (c.mark == 0 && pause)
            pause(kChunkPauseMs);
    }
    return sent;
}

QString chunksStoppedText(int storedLines, const QString &serverText)
{
    // Example: 100 stored lines give a message naming the first 100 as saved and row 101 onward as
    // not saved.
    return QStringLiteral("明细未全部保存:前%1行已保存,从第%2行起未保存!\n%3")
        .arg(storedLines)
        .arg(storedLines + 1)
        .arg(serverText);
}

QString deleteTemplateOf(const DocumentDescriptor &d, const BodyParams &body)
{
    // The body's own delete template takes precedence over the default delete on the head key.
    if (!body.deleteTemplate.isEmpty())
        return body.deleteTemplate;
    return QStringLiteral("delete from %1 Where %2=%S").arg(d.headTable, d.keyColumn);
}

QString linkGuardedDelete(const DocumentDescriptor &d, const BodyParams &body, bool approvedLocked)
{
    // %S stays a placeholder in every part, so the guards and the delete all receive the same key
    // when the template is filled.
    const QString key = QStringLiteral("%S");
    const QString deleteTemplate = (approvedLocked ? approvedGuard(d, key) : QString()) +
                                   stockPostStatement(d, key, -1) + deleteTemplateOf(d, body);
    // With links, the check refuses deletion when any line of the document is referenced from the
    // links table; it goes ahead of the approval guard, the stock reversal and the delete.
    if (!d.links.any())
        return deleteTemplate;
    return QStringLiteral("IF EXISTS (SELECT 1 FROM %1 A INNER JOIN %2 B ON B.%3=A.ID WHERE A.%4=%S)")
               .arg(d.lineTable, d.links.table, d.links.column, d.keyColumn) +
           raise(linkedDocumentText()) + deleteTemplate;
}

QString viewHeadText(const ViewHead &head, const tovix::data::ClientDataSet *row)
{
    QStringList parts;
    // A missing or null column still adds an empty part, so a null middle column leaves two
    // spaces, and only the ends are trimmed; dates are formatted only when a format is set and the
    // field is a date-time.
    for (const char *column : head.columns) {
        const tovix::data::Field *f = rowField(row, QString::fromLatin1(column));
        if (!f || f->isNull())
            parts << QString();
        else if (*head.dateFormat && f->dataType() == tovix::data::FieldType::DateTime)
            parts << tovix::text::formatDateTime(QString::fromLatin1(head.dateFormat), f->asDateTime());
        else
            parts << f->asString();
    }
    return parts.join(u' ').trimmed();
}

SuspendBatch suspendBatch(const DocumentDescriptor &d, const std::vector<SuspendRow> &rows)
{
    SuspendBatch out;
    for (const SuspendRow &row : rows) {
        // Each row's state flips: any non-zero T becomes 0 and 0 becomes 1, with states kept in
        // row order.
        const int state = row.state != 0 ? 0 : 1;
        out.states.push_back(state);
        out.sql += updateStatement(d.headTable, {{QStringLiteral("T"), QuotedStr(QString::number(state))}},
                                   {d.keyColumn, QuotedStr(row.number)}) +
                   u';';
    }
    return out;
}

// State 0 reads as valid; any other state reads as suspended.
QString stateName(int state) { return state == 0 ? QStringLiteral("有效") : QStringLiteral("中止"); }

FilterDescription documentFilter(const DocumentDescriptor &d)
{
    FilterDescription f = d.filter;
    // Only range entries without their own caption take the editor's number caption; the
    // descriptor stays untouched because f is a copy.
    for (FilterEntry &e : f.entries)
        if (e.kind == FilterEntryKind::Range && !*e.field.caption)
            e.field.caption = d.editor.numberCaption;
    return f;
}

} // namespace tovix::documents
