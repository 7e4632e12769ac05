#pragma once
// What tells one document of a family from another, as data: its tables, the
// statement templates its forms run, its list, its filter, its editor and its
// lines. The forms of the family (list, editor, filter) and
// the shared steps of document_steps.h read it; a document's own class only
// chooses its descriptor.
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/column_description.h"
#include "platform/basekit/forms/filter_description.h"
#include "platform/basekit/forms/line_statements.h"
#include "platform/basekit/forms/record_description.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tovix::documents {

// The partner a document is kept with.
enum class Partner {
    None,     // no partner: no KH_GYS_ID in the head, the list or the filter
    Customer, // D1102, lookups 1102 / 11020
    Supplier, // D1103, lookups 1103 / 11030
};

// What a line holds.
enum class Lines {
    Items, // an item and its unit (WL_ID, ADW): the item, unit and price pickers, the item checks
    Plain, // values only (a receipt's line): no item, no pickers
};

// The figures a line keeps: the cost price and amount (DJ, MONEY), or the
// sale price and amount beside them (SJ, SMONEY).
enum class Figures { Cost, CostAndSale };

// Later documents whose lines point to this document's lines: the table and
// its column holding the line ID ("D8102A", "D8101AID"). Empty: nothing
// points to the lines, and an edit deletes and inserts them again.
struct LineLinks {
    QString table = {};
    QString column = {};
    // The line's column of the quantity those documents took back
    // ("SL_RETURN"): an edit may not lower a line below it. Empty: none.
    QString returned = {};
    bool any() const { return !table.isEmpty(); }
};

// The warehouse variant: documents that move goods out of or into a
// warehouse and wait for approval (deliveries, receipts, cash sales and
// purchases, returns). Their head holds CK_ID and the state T (0 awaiting
// approval, 1 approved), inserted as G_SKSTR and never written by an edit.
struct WarehouseVariant {
    bool on = false;
    // The kind of document where one table holds two ("0" / "1" in column
    // C, written on insert); empty: no kind column.
    QString kind = {};
    // Slot 6: the kind condition, joined with " and " to what the slot holds.
    QString kindCondition = {};
    // The list's line query for a user, built around the cost columns (slot
    // 2; costColumns with the cost right, else "0.00 as DJ,0.00 as MONEY,").
    // Unset: the body's own.
    std::function<QString(const QString &costColumns)> lineQuery = {};
    QString costColumns = {};
    // Prices every user sees (cash purchases): the cost columns never hidden.
    bool costForAll = false;
    // The unit number written between quotes too.
    bool quotedUnit = false;
    // The head's warehouse edit is the base editor's (barcodes, units); off:
    // the editor hands it none.
    bool baseWarehouse = true;
    // Item codes typed into the lines are looked up in the head's warehouse
    // (FormParam1); off: the editor gives them none of its own.
    bool typedInWarehouse = false;
    // The approval: T written G_SKSTR on insert, t 0 into the list row after
    // a save, the approval columns and the colour of a row awaiting it. Off:
    // the head has no T.
    bool approval = true;
    // A row with T 0 coloured whatever the approval step says (the arrival
    // list, whose T is the arrival mark).
    bool colourAlways = false;
    // The list approves and takes back whatever G_SK says, and an approved
    // document stays as it is until taken back (counts, born awaiting it).
    bool approvalAlways = false;
};

// A head label of a read-only view: its caption and the list row's columns
// it shows, joined by a blank (a name and its code); a date column in its
// format ("yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss").
struct ViewHead {
    const char *caption = "";
    std::vector<const char *> columns = {};
    const char *dateFormat = "";
};

// What an amount typed into a line gives: the price (amount over quantity)
// or the quantity (amount over price).
enum class AmountGives { Price, Quantity };

// The unit column while every item has one unit (GPARAM4 off): not typed in
// (its Tag 1), or read-only.
enum class SingleUnit { NotTyped, ReadOnly };

// A save whose lines go in chunks: each chunk of up to size line statements
// is its own call, the first with the head, and the save stops at the first
// chunk refused. Size 0: the save is one batch.
struct LineChunks {
    int size = 0;
    QString operation = {}; // the operation word of every chunk ("E", "PASS")
    bool on() const { return size > 0; }
};

// When the price picker takes over a line whose price is 0.
enum class PricePicker {
    Never,       // no price picker
    WithParam24, // while GPARAM24 is on
    Always,
};

// The list of the documents: its caption, columns and colours, its head
// query around the join on the user's warehouses, paging, and documents only
// looked at; the caption and opening dates of its filter.
struct ListDescription {
    // The list's caption (and the editor's, unless it has its own); empty: the host's.
    QString caption = {};
    std::vector<tovix::basekit::ColumnDescription> columns = {};
    // The head query built around the join on the user's warehouses (""
    // while G_CHKCK is off) on the CK_ID of userWarehouseTable ("d8102",
    // "d1007"). Unset: the body's own.
    std::function<QString(const QString &userWarehouses)> headQuery = {};
    QString userWarehouseTable = {};
    // The colour of a suspended row ($BBGGRR, 0: none) and what the suspend
    // question calls the documents.
    unsigned suspendedColour = 0;
    QString suspendNoun = QStringLiteral("订单");
    // The list loads a page at a time.
    bool paging = false;
    // Documents written elsewhere and only looked at here: the list offers
    // no adding, copying or editing and opens a document in its view, the
    // editor read-only, whose head is viewHeads filled from the list row.
    bool viewOnly = false;
    std::vector<ViewHead> viewHeads = {};
    // The filter dialog's caption (empty: the host's) and its dates at
    // opening: yesterday and today, else the preset range.
    QString filterCaption = {};
    bool fromYesterday = false;
};

// The editor of one document beside its head and lines: its caption, the
// number's caption and checks, the head controls locked or fixed, where
// USER_NAME comes from on save (the user label, else G_UserName), the
// background colour ($BBGGRR, 0 for none) and the delivery date JDATE, which
// may not be earlier than BDATE.
struct EditorDescription {
    QString caption = {}; // empty: the list's
    const char *numberCaption = "";
    // The number check: %S for the quoted number (documentOf: the key from
    // the head table).
    QString numberQuery = {};
    // "执行完毕": %S for the quoted number; the query answers a row while a
    // line still waits for delivery. Empty: no such label.
    QString overQuery = {};
    // The head controls locked in "Edit" (object names).
    QStringList editLocks = {QStringLiteral("EDIT1")};
    // The head's columns fixed once the lines change.
    QStringList linesFixHead = {};
    bool userNameFromLabel = false;
    unsigned background = 0;
    bool deliveryDate = false;
};

// The pickers of an item document's lines: the price picker and its literal
// (0: the module), and whether the item picker takes the editor's user
// parameters (SetUserParam).
struct LinePickers {
    PricePicker price = PricePicker::Never;
    int priceModule = 0;
    bool itemUserParams = true;
};

struct DocumentDescriptor {
    // ---- the document
    int module = 0;        // module code, also the item picker's literal
    QString headTable;     // "D8101"
    QString lineTable;     // "D8101A"
    QString keyColumn = QStringLiteral("NOID");
    tovix::basekit::BodyParams body; // the seventeen slots of the list
    Partner partner = Partner::Customer;
    // The head's state T (0 valid, 1 suspended): written 0 on insert, never
    // on update, toggled by the list's suspend action.
    bool hasState = false;
    LineLinks links;
    WarehouseVariant warehouse;
    // The approved document moves stock: its save, edit and delete post or
    // reverse its movements (SYS_STOCK_POST on the head table) in their own
    // batch, so that the stored stock follows it.
    bool stockPosting = false;

    // ---- the forms: the list, its filter (documentOf fills the dates, the
    // partner, the warehouse and the number range; a descriptor edits the
    // entries), the editor and its head controls in tab order (the number
    // first, as EDIT1; the partner as KH_ID)
    ListDescription list;
    tovix::basekit::FilterDescription filter;
    EditorDescription editor;
    tovix::basekit::RecordDescription head;

    // ---- the lines
    // The line fields the grid shows for the price and the amount; the
    // table's columns are DJ and MONEY (a quotation shows SJ, SMONEY).
    QString priceField = QStringLiteral("DJ");
    QString amountField = QStringLiteral("MONEY");
    Figures figures = Figures::Cost;
    // Slot 2 selects the line's ID (kept on edit when links.any()).
    bool linesHaveId() const { return links.any(); }

    // What they hold, and the values a line saves beside its key, its
    // identity (identityColumns), the links its editor adds and the columns
    // every line takes from the head.
    Lines lines = Lines::Items;
    AmountGives amountGives = AmountGives::Price;
    SingleUnit singleUnit = SingleUnit::NotTyped;
    // Enter in the item column of the last filled line appends a line, and
    // each line the barcode entry posts gets its amount: the editor's own
    // keys. Off: the base editor's.
    bool ownEnterAndBarcode = true;
    // The lines re-priced at the items' current average cost after their
    // inserts, in the save's batch (%S for the quoted number). Empty: none.
    QString repricing;
    // The lines sent in chunks (documents without line IDs only).
    LineChunks chunks;
    std::vector<tovix::basekit::LineColumn> lineColumns;
    // The line's expiry date JDATE is saved (empty while it is not shown).
    bool expiryDate = false;
    // The columns that identify a line: the item and its unit, or none.
    QStringList identityColumns() const
    {
        return lines == Lines::Items ? QStringList{QStringLiteral("WL_ID"), QStringLiteral("ADW")} : QStringList{};
    }
    // The line grid, its pickers and the line columns typed only with the
    // right to change prices and out of "ReadOnly"; the others as the grid
    // has them.
    std::vector<tovix::basekit::ColumnDescription> columns;
    LinePickers pickers;
    QStringList priceRightColumns;
};

} // namespace tovix::documents
