#pragma once
// Stock counts (231: TCK231, TCK231_1, TCK231F) and count entries (235:
// TCK235, TCK235_1, TCK235F), members of the stock documents' family on
// their descriptors. A count is either typed whole or summed from the
// entries bound to it ("汇总"); both save their lines in chunks of 100.
#include "modules/stock/counts/count_descriptors.h"
#include "modules/stock/documents/stock_forms.h"
#include "platform/basekit/forms/module_entry.h"

#include <QComboBox>
#include <functional>
#include <vector>

class QLabel;

namespace tovix::stock {

// The count editor: the kind CA, the book stock KC and the counted totals
// SL1 to SL3 of each line (typed, picked and scanned lines carry KC), the
// summary of the entries in "Edit", an empty count saved by its head alone.
class TCK231_1 : public StockEditor {
    Q_OBJECT
public:
    explicit TCK231_1(QWidget *owner = nullptr);

    QComboBox *CA = nullptr;
    QLabel *Label3 = nullptr, *Label7 = nullptr, *Label9 = nullptr, *Label10 = nullptr;
    // Whether the user sees costs (the list's record): without it the lines
    // came with zero prices and are re-priced in each chunk of the save.
    bool CostRight = true;

    // "汇总" only in "Edit"; the save usable in "Add" and "CopyAdd"; the kind
    // 0 in "Add", the row's otherwise.
    void RefreshData() override;
    // SL1 typed: SL = SL1 - KC and MONEY = SL x DJ; other fields nothing more.
    void SetFloatText(tovix::data::Field &field, const QString &text) override;
    // Each line the barcode entry posts gets its difference and value.
    void Act_TMExecute() override;
    // A new count without lines is stored by its head alone once the head's
    // controls pass their exit checks; then it shows one empty line and the
    // save is disabled. Otherwise the family's save.
    void Act_SaveExecute() override;
    // The empty count: the head controls' exit checks only; otherwise the
    // line checks without the quantity rule.
    void AllCheck() override;
    void SaveData() override;
    // The list row also takes the kind (CA, CA_NAME).
    void SaveHeadData() override;
    // The summary of the count's entries replaces the lines; the save is usable again.
    void Act_OtherExecute() override;

protected:
    QString lineRefusal(tovix::data::ClientDataSet &lines) override;
    // T 0 on insert, and the kind CA.
    tovix::documents::HeadSave headToSave(tovix::documents::SaveMode mode) const override;
    QString chunkEnd(const tovix::documents::HeadSave &head) const override;
    void editFromNowOn() override;

private:
    // A new or copied count without a line holding an item.
    bool emptyNewCount() const;
    bool emptySave_ = false;
};

class TCK231F : public StockFilter {
    Q_OBJECT
public:
    explicit TCK231F(QWidget *owner = nullptr) : StockFilter(stockCount(), owner) {}
};

// The count list: rows awaiting approval coloured and the approval columns
// shown whatever the approval step says.
class TCK231 : public StockList {
    Q_OBJECT
public:
    explicit TCK231(QWidget *owner = nullptr) : StockList(stockCount(), owner) {}

protected:
    tovix::basekit::RecordEditor *listEditor(const tovix::basekit::Trecord &r,
                                             const tovix::basekit::BodyParams &body) override;
    tovix::documents::DocumentEditor *createEditor() override { return new TCK231_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TCK231F(this); }
    bool listColumnShown(const tovix::basekit::ColumnDescription &) const override { return true; }
};

// A combo box that tells when its list drops down.
class DropDownBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override;
};

// The count entry editor: bound to an unapproved count (D8301NOID), whose
// warehouse it takes; the same item may stand on several lines.
class TCK235_1 : public StockEditor {
    Q_OBJECT
public:
    explicit TCK235_1(QWidget *owner = nullptr);

    DropDownBox *D8301NOID = nullptr;

    // The module id "235"; the count cleared for a new or copied entry, the
    // row's otherwise; the warehouse never typed.
    void RefreshData() override;
    // The drop-down offers the unapproved counts of every warehouse.
    void D8301NOIDClick();
    // Leaving the count box (not for btn_Cancel): an unknown or approved
    // count is refused; a good one sets the warehouse.
    void D8301NOIDEnter();
    void SaveHeadData() override;
    // The base editor's barcode entry, without a hook of its own.
    void Act_TMExecute() override { Tfrm_Base_Entry_Body::Act_TMExecute(); }

protected:
    QString lineRefusal(tovix::data::ClientDataSet &lines) override;
    QString duplicateKey() const override { return {}; }
    // No T; the count written on insert only.
    tovix::documents::HeadSave headToSave(tovix::documents::SaveMode mode) const override;
};

class TCK235F : public StockFilter {
    Q_OBJECT
public:
    explicit TCK235F(QWidget *owner = nullptr) : StockFilter(countEntry(), owner) {}
};

class TCK235 : public StockList {
    Q_OBJECT
public:
    explicit TCK235(QWidget *owner = nullptr) : StockList(countEntry(), owner) {}

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new TCK235_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TCK235F(this); }
};

// 231 盘点单 and 235 盘点录入, lists as the stock documents'.
std::vector<tovix::basekit::ModuleRow> countModules();

} // namespace tovix::stock
