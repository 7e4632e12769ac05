#pragma once
// Sales receipts (631) and purchase payments (641): one family over one
// description per side. A receipt's lines name the deliveries it pays, a
// payment's the goods receipts; what a side's lines name is kept in the
// documents' SUMMONEY by every save and delete, in their one batch.
#include "modules/documents/document_descriptor.h"
#include "modules/documents/document_steps.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tovix::finance {

// The receipt types (JY_KM): against receivables, in advance, monthly.
enum SettlementType { AgainstDocuments = 0, InAdvance = 1, Monthly = 2 };

struct SettlementSide {
    tovix::documents::DocumentDescriptor document;
    // The documents the lines pay and the line's column naming them.
    QString documentTable;  // "d8102"
    QString documentColumn; // "D8102NOID"
    QStringList typeNames;  // "应收帐款", "预收帐款", "月结收款"
    QString typeCaption;    // "收款类型"
    // ColumnClick's refusals: a monthly settlement, no partner.
    QString monthlyRefusal, partnerMissing;
    // The picker: caption, search label, columns.
    QString pickerCaption, pickerSearchLabel;
    std::vector<tovix::basekit::ColumnDescription> pickerColumns;
};

const SettlementSide &receipts();
const SettlementSide &payments();

// The type's caption ("" for a type out of range).
QString typeName(const SettlementSide &s, int type);

// The documents named by the lines of a stored receipt take its lines'
// amounts on (add) or off: "update d8102 set SUMMONEY = SUMMONEY + t.MONEY
// FROM D631A t where d8102.noid = t.d8102noid and t.noid = 'number';".
QString settleStatement(const SettlementSide &s, const QString &number, bool add);

// The save's one batch: the family's save with the SUMMONEY statements
// around the lines (an edit takes the stored lines off before they go;
// every mode puts the new lines on after they are in). A monthly
// settlement saves no lines.
QString settlementBatch(const SettlementSide &s, const tovix::documents::HeadSave &head,
                        const std::vector<tovix::documents::SaveLine> &lines);

// The list's delete (%S for each row's quoted number): the documents give
// back what the receipt's lines took, then the head goes (its lines with it).
QString settlementDeleteTemplate(const SettlementSide &s);

// The open documents of a partner: approved (T 1), not cash (C 0), with
// something outstanding after what was settled and the returns set off
// against them (approved, booked to account '0').
QString pickerSql(const SettlementSide &s, const QString &partner);
// The same narrowed to numbers holding text (matched literally).
QString pickerSearchSql(const SettlementSide &s, const QString &partner, const QString &text);

// The line amounts' refusal: "金额必须大于0" for the first amount not above
// 0, else "".
QString amountRefusal(const std::vector<double> &amounts);
// The index of that amount, or -1.
int refusedAmount(const std::vector<double> &amounts);

} // namespace tovix::finance
