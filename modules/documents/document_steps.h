#pragma once
// The steps every document editor, list and filter of the family takes, as
// plain functions a test calls without a window: the descriptor's start and
// the head fields the documents share, the number check, the head
// written back into the list row, the quantity-price-amount rule, the line
// checks, the save batch (line IDs kept, lines that later documents point to
// guarded inside the batch), the delete guard, the suspend batch and the
// filter's description.
#include "modules/documents/document_descriptor.h"
#include "platform/basekit/forms/filter_description.h"
#include "platform/core/sql_status.h"
#include "platform/sqltext/statements.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tovix::data {
class ClientDataSet;
}

namespace tovix::documents {

using tovix::sqltext::ColumnValue;

// ---------------------------------------------------------------- descriptor

// The partner's table: customers (D1102) or suppliers (D1103); throws for
// Partner::None.
const tovix::basekit::RecordDescription &partnerRecords(Partner partner);

// A descriptor's start: the module, its tables and the partner, the number
// query and the filter: the dates of the head table's BDATE ("开单日期"), the
// partner as the partner gives it (KH_ID over every customer "客户代号",
// d1102.KH_gys_ID, " ●客户编号:%1"; every supplier "供 应 商",
// d1103.KH_gys_ID, " ●供 应 商:%1"; none without a partner), the warehouse
// where the head keeps one (CK_ID over the readable warehouses "仓库代号",
// d1007.CK_ID, " ●仓库:%1") and the number range of the head's key (Edit1 to
// Edit2, "%1 至 %2", captioned by the editor's number caption unless a
// descriptor gives its own); item lines saving documentLineColumns().
enum class HeadWarehouse { None, Kept };
DocumentDescriptor documentOf(int module, const QString &headTable, const QString &lineTable, Partner partner,
                              HeadWarehouse warehouse = HeadWarehouse::None);

// The descriptor's filter entry of the object name (throws for none), and a
// further entry put before the number range.
tovix::basekit::FilterEntry &filterEntry(DocumentDescriptor &d, const char *object);
const tovix::basekit::FilterEntry &filterEntry(const DocumentDescriptor &d, const char *object);
void addFilterEntry(DocumentDescriptor &d, const tovix::basekit::FilterEntry &entry);

// The saved values of a line of a document without warehouse: SL, DJ and
// MONEY from the grid's price and amount fields, ZK 0 and NOTE.
std::vector<tovix::basekit::LineColumn> documentLineColumns(const char *priceField = "DJ",
                                                            const char *amountField = "MONEY");

// The head fields as the documents lay them out: the number in Edit1, the
// partner (its edit's and name label's object names), the warehouse, a date,
// the salesman, an account, the delivery and payment methods, the remark
// over the whole row.
namespace heads {
tovix::basekit::FieldDescription number(const char *caption);
tovix::basekit::FieldDescription partner(Partner partner, const char *caption, const char *object = "KH_GYS_ID",
                                         const char *nameLabel = "KG_NAME");
tovix::basekit::FieldDescription warehouse();
tovix::basekit::FieldDescription date(const char *column, const char *caption);
tovix::basekit::FieldDescription staff();
tovix::basekit::FieldDescription account(const char *caption);
tovix::basekit::FieldDescription deliveryMethod();
tovix::basekit::FieldDescription paymentMethod();
tovix::basekit::FieldDescription note();
} // namespace heads

// ---------------------------------------------------------------- list

// The join on the user's warehouses, on the warehouse column of table
// ("d8102", "d1007"): " sys_USER_CK ON <table>.CK_ID = sys_USER_CK.CK_ID AND
// (sys_USER_CK.user_id='<user>') INNER JOIN ".
QString userWarehouseJoin(const QString &table, const QString &userId);

// The list's head query for a user: built around the join on the user's
// warehouses while userWarehouses is on (G_CHKCK), around "" while it is off.
QString listHeadQuery(const ListDescription &list, bool userWarehouses, const QString &userId);

// ---------------------------------------------------------------- number

// The query that finds a document of this number.
QString numberCheckSql(const DocumentDescriptor &d, const QString &number);

// ---------------------------------------------------------------- head

// Writes the values into the current row of the list (fields it lacks are
// skipped); the caller has put the row into edit or insert state.
void writeHeadBack(tovix::data::ClientDataSet &list, const std::vector<std::pair<QString, QString>> &values);

// The partner's contact columns a list carries beside the head, of FZR, TEL,
// TEL1, FAX and ADDR, in that order; after a save the row takes them from
// the partner's row, as a reload of the list would show them.
QStringList partnerContactFields(const tovix::data::ClientDataSet &list);
// The query reading those columns of the partner's row.
QString partnerContactSql(const DocumentDescriptor &d, const QStringList &fields, const QString &partner);

// A read-only view's head label: the current row's columns joined by a
// blank, a date in the head's format; a column the row lacks or a NULL
// reads as "".
QString viewHeadText(const ViewHead &head, const tovix::data::ClientDataSet *row);

// ---------------------------------------------------------------- lines

enum class Figure { Quantity, Price, Amount };

// Which figure a line field is (the descriptor's price and amount fields,
// "SL"), compared without case; none for other fields.
std::optional<Figure> figureOf(const DocumentDescriptor &d, const QString &field);

struct LineFigures {
    double quantity = 0;
    double price = 0;
    double amount = 0;
};

// The line after one figure was typed: a quantity or price gives the amount
// (quantity times price), an amount gives the price (amount over quantity)
// or the quantity (amount over price); an amount over 0 leaves the line as
// it is.
LineFigures recomputeLine(Figure typed, LineFigures line, AmountGives gives = AmountGives::Price);

// The figures of a line that keeps a cost and a sale price (DJ, MONEY and SJ,
// SMONEY) after field was typed: a quantity or sale price gives both amounts
// (MONEY = SL x DJ, SMONEY = SL x SJ), a sale amount gives the sale price
// (SMONEY / SL; unchanged at quantity 0); other fields nothing.
struct SaleFigures {
    double quantity = 0, cost = 0, amount = 0, salePrice = 0, saleAmount = 0;
};
SaleFigures recomputeSale(const QString &field, SaleFigures f);

// The line checks of a save, from the first line: the current line is
// dropped when it has no item and is not the only line; then a line without
// an item or with a quantity not above 0 is refused (no quantity rule while
// quantityField is empty). The refusal's text, or empty when the lines pass.
// The cursor ends on the refused line.
QString checkLines(tovix::data::ClientDataSet &lines, const QString &itemField, const QString &quantityField);

// ---------------------------------------------------------------- save

// The head's partner field (KH_GYS_ID); null for a document without one.
const tovix::basekit::FieldDescription *partnerField(const DocumentDescriptor &d);
// Refuses a head whose partner is blank ("【客户】不能为空!"), whatever the
// state of its control: nothing is saved without the partner. Documents
// without a partner pass.
void checkPartner(const DocumentDescriptor &d, const QString &partner);

enum class SaveMode { Add, CopyAdd, Edit };
// "Add", "CopyAdd", "Edit"; other modes save nothing.
std::optional<SaveMode> saveModeOf(const QString &entryMode);

struct HeadSave {
    SaveMode mode = SaveMode::Add;
    QString number = {};     // the number edit's text
    QString listNumber = {}; // Edit: the number of the list row
    // Columns written on both insert and update, SQL text values, in order.
    std::vector<ColumnValue> columns = {};
    std::vector<ColumnValue> insertOnly = {}; // ("EDATE","NULL"), ("T","0")
    std::vector<ColumnValue> updateOnly = {}; // ("EDATE","GETDATE()")
    // The decimals of the quantities the batch's refusals show.
    int quantityDecimals = 0;
    // An edit of an approved document is refused (approval in use).
    bool approvedLocked = false;
};

// A line of the grid as it is saved: its ID as loaded (0 for a new line or a
// copied document), item and unit, and the other columns' SQL values.
struct SaveLine {
    int id = 0;
    QString item = {};
    int unit = 0;
    double quantity = 0; // checked against the returned quantity of a kept line
    std::vector<ColumnValue> values = {}; // SL, DJ, MONEY, ZK, NOTE ...
};

// A line as it was loaded for editing.
struct LoadedLine {
    int id = 0;
    QString item = {};
    int unit = 0;
};

// What a line takes beside its own columns when it is saved.
struct LineExtras {
    // The columns every line repeats from the head (a warehouse's CK_ID).
    std::vector<ColumnValue> fromHead = {};
    // The line's links to other documents' lines, first of its values.
    std::function<std::vector<ColumnValue>(const tovix::data::ClientDataSet &)> links = {};
    // Whether the expiry date is shown: JDATE is saved as typed, else NULL.
    bool expiryShown = false;
};

// The grid's lines as saved, in the data set's order: each line's ID when
// keepIds (0 where it has none), its item and unit (item lines), its
// quantity SL when the grid has one, and its values: the links, the head's
// columns, the descriptor's lineColumns, then JDATE where the descriptor
// saves the expiry date. The cursor ends after the last line.
std::vector<SaveLine> linesToSave(const DocumentDescriptor &d, tovix::data::ClientDataSet &lines, bool keepIds,
                                  const LineExtras &extras = {});

// "商品【x】已有后续单据引用,不能删除或更改其商品、单位!".
QString linkedLineText(const QString &item);
// "商品【x】的数量不能小于已退货数量" (the quantity and "!" follow).
QString returnedQuantityText(const QString &item);

// "该单据已被其他用户删除,不能保存!".
QString deletedDocumentText();

// The whole save as one batch. Add and CopyAdd: the head's insert and every
// line's insert. Edit: refused first when the head of the list's number is
// gone (another user deleted it), nothing written; then, when later
// documents may point to the lines, a guard for every loaded line that is removed or changes item or unit
// (refused inside the batch while such a line is pointed to), then the
// head's update, the removed lines' deletes, the kept lines' updates by ID
// and the new lines' inserts (a kept line whose quantity falls below what
// was returned of it is refused in the same guard, when the descriptor
// names the returned column); otherwise the head's update, all lines deleted
// and inserted again. The descriptor's re-pricing closes the batch.
QString saveBatch(const DocumentDescriptor &d, const HeadSave &head, const std::vector<SaveLine> &lines,
                  const std::vector<LoadedLine> &loaded);

// Statements a member puts around the lines of its save's batch: before
// the stored lines go (an edit, after the head's guard and update, before
// the lines are deleted) and after the new lines are in (every mode).
struct SaveHooks {
    QString beforeLinesGo = {};
    QString afterLinesIn = {};
};

// saveBatch with the member's statements around the lines.
QString saveBatch(const DocumentDescriptor &d, const HeadSave &head, const std::vector<SaveLine> &lines,
                  const std::vector<LoadedLine> &loaded, const SaveHooks &hooks);

// ---------------------------------------------------------------- chunks

// One call of a save in chunks: its statements, the lines it inserts and its
// mark (0 for a full chunk, $FFFF for the closing one).
struct SaveChunk {
    QString sql;
    int lines = 0;
    quint16 mark = 0xFFFF;
};

// The save of a document whose lines go in chunks of d.chunks.size: the
// first chunk holds the head (Add and CopyAdd: its insert; Edit: refused
// when the head is gone, then its update and the delete of the stored
// lines) and the first lines; every later chunk is refused first when the
// head is gone. Each chunk ends with chunkEnd. A full chunk has the mark 0,
// the last one, when not full, $FFFF (a head without lines goes alone with
// $FFFF); when the lines fill the last chunk no closing call follows.
std::vector<SaveChunk> chunkedSave(const DocumentDescriptor &d, const HeadSave &head,
                                   const std::vector<SaveLine> &lines, const QString &chunkEnd = {});

// The pause after each full chunk, in milliseconds.
inline constexpr int kChunkPauseMs = 100;

// How a save in chunks ended: the chunks and lines stored, and the refusal
// of the chunk that stopped it (ok when every chunk was stored).
struct ChunksSent {
    int chunks = 0;
    int lines = 0;
    bool ok = true;
    QString text = {};
};

// Sends the chunks in order through send, pausing kChunkPauseMs after each
// full chunk stored; the first chunk refused stops the save, and no later
// chunk goes.
ChunksSent sendChunks(const std::vector<SaveChunk> &chunks,
                      const std::function<tovix::sql::ExecOutcome(const SaveChunk &)> &send,
                      const std::function<void(int ms)> &pause);

// "明细未全部保存:前N行已保存,从第M行起未保存!" and the server's text on the next line.
QString chunksStoppedText(int storedLines, const QString &serverText);

// ---------------------------------------------------------------- stock

// "exec SYS_STOCK_POST '<head>', <number>, <sign>;": the document's approved
// movements posted (sign 1) or reversed (-1); number is a quoted literal or
// "%S" in a template. Empty for a document that posts nothing.
QString stockPostStatement(const DocumentDescriptor &d, const QString &quotedNumber, int sign);

// "exec SYS_APPROVE '<head>', <number>, <user>, 1|0;": the approval step of
// one document (on: approves and posts; off: takes back and reverses).
QString approvalStatement(const DocumentDescriptor &d, const QString &number, const QString &user, bool on);

// "该单据已审批,请先取消审批再修改或删除!".
QString approvedDocumentText();

// Refuses, inside a batch, a document that is approved (number a quoted
// literal or "%S").
QString approvedGuard(const DocumentDescriptor &d, const QString &quotedNumber);

// ---------------------------------------------------------------- delete

// "该单据已有后续单据引用,不能删除!".
QString linkedDocumentText();

// The delete template (%S for the quoted number): the body's, else the
// head's delete by its key.
QString deleteTemplateOf(const DocumentDescriptor &d, const tovix::basekit::BodyParams &body);

// That template with the guard in front that refuses a document whose lines
// later documents point to (the template alone when nothing points to its
// lines), and the reversal of a posting document's stock before it goes.
// With approvedLocked an approved document is refused first.
QString linkGuardedDelete(const DocumentDescriptor &d, const tovix::basekit::BodyParams &body,
                          bool approvedLocked = false);

// ---------------------------------------------------------------- suspend

struct SuspendRow {
    QString number = {};
    int state = 0; // T as listed
};

// The suspend toggle over rows: one update of the head's T per row flipping its state
// (non-zero gives 0, zero gives 1), as one batch; the new states in order.
struct SuspendBatch {
    QString sql;
    std::vector<int> states;
};
SuspendBatch suspendBatch(const DocumentDescriptor &d, const std::vector<SuspendRow> &rows);

// "有效" for 0, "中止" for 1.
QString stateName(int state);

// ---------------------------------------------------------------- filter

// The list's filter as its dialog and filterCondition take it: the
// descriptor's, its number range captioned by the editor's number caption
// where the descriptor gives none.
tovix::basekit::FilterDescription documentFilter(const DocumentDescriptor &d);

} // namespace tovix::documents
