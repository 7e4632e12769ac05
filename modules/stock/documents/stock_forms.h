#pragma once
// The stock documents without partner, one implementation told apart by its
// descriptor: material issue 217 (TCK217, TCK217_1, TCK217F), its return 218,
// goods into stock 219 and scrap 232. The list, editor and filter are the
// document family's warehouse variant; the classes below choose their
// descriptor.
#include "modules/documents/warehouse_forms.h"
#include "modules/stock/documents/stock_descriptors.h"

#include <QPointer>

namespace tovix::stock {

class StockEditor : public tovix::documents::WarehouseEditor {
    Q_OBJECT
public:
    StockEditor(const tovix::documents::DocumentDescriptor &d, QWidget *owner = nullptr);

    // The item picker, once a warehouse is given ("请选择仓库!" otherwise).
    void ColumnClick() override;
};

class StockFilter : public tovix::documents::DocumentFilter {
    Q_OBJECT
public:
    using DocumentFilter::DocumentFilter;
};

// The list of a stock document, with the family's stock editor and filter
// (a member makes its own classes).
class StockList : public tovix::documents::WarehouseList {
    Q_OBJECT
public:
    using WarehouseList::WarehouseList;

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new StockEditor(Document, this); }
    tovix::documents::DocumentFilter *createFilter() override { return new StockFilter(Document, this); }
};

// The members: a list, an editor and a filter each, choosing the descriptor.

// Material issue.
class TCK217_1 : public StockEditor {
    Q_OBJECT
public:
    explicit TCK217_1(QWidget *owner = nullptr) : StockEditor(materialIssue(), owner) {}
};
class TCK217F : public StockFilter {
    Q_OBJECT
public:
    explicit TCK217F(QWidget *owner = nullptr) : StockFilter(materialIssue(), owner) {}
};
class TCK217 : public StockList {
    Q_OBJECT
public:
    explicit TCK217(QWidget *owner = nullptr) : StockList(materialIssue(), owner) {}

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new TCK217_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TCK217F(this); }
};

// Return of issue.
class TCK218_1 : public StockEditor {
    Q_OBJECT
public:
    explicit TCK218_1(QWidget *owner = nullptr) : StockEditor(issueReturn(), owner) {}
};
class TCK218F : public StockFilter {
    Q_OBJECT
public:
    explicit TCK218F(QWidget *owner = nullptr) : StockFilter(issueReturn(), owner) {}
};
class TCK218 : public StockList {
    Q_OBJECT
public:
    explicit TCK218(QWidget *owner = nullptr) : StockList(issueReturn(), owner) {}

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new TCK218_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TCK218F(this); }
};

// Goods into stock.
class TCK219_1 : public StockEditor {
    Q_OBJECT
public:
    explicit TCK219_1(QWidget *owner = nullptr) : StockEditor(goodsIntoStock(), owner) {}
};
class TCK219F : public StockFilter {
    Q_OBJECT
public:
    explicit TCK219F(QWidget *owner = nullptr) : StockFilter(goodsIntoStock(), owner) {}
};
class TCK219 : public StockList {
    Q_OBJECT
public:
    explicit TCK219(QWidget *owner = nullptr) : StockList(goodsIntoStock(), owner) {}

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new TCK219_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TCK219F(this); }
};

// Scrap.
class TCK232_1 : public StockEditor {
    Q_OBJECT
public:
    explicit TCK232_1(QWidget *owner = nullptr) : StockEditor(scrap(), owner) {}
};
class TCK232F : public StockFilter {
    Q_OBJECT
public:
    explicit TCK232F(QWidget *owner = nullptr) : StockFilter(scrap(), owner) {}
};
class TCK232 : public StockList {
    Q_OBJECT
public:
    explicit TCK232(QWidget *owner = nullptr) : StockList(scrap(), owner) {}

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new TCK232_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TCK232F(this); }
};

// Transfer: the receiving warehouse CK_ID_IN (every warehouse) beside the
// sending one, refused when both are the same (two empty ones too) before
// any other check; an edit keeps what the arrival check received.
class TCK233_1 : public StockEditor {
    Q_OBJECT
public:
    explicit TCK233_1(QWidget *owner = nullptr);

    tovix::widgets::TLinkEdit *CK_ID_IN = nullptr;
    QLabel *CK_ID_IN_NAME = nullptr;

protected:
    void HeadCheck() override;
    QString saveBatchOf(const tovix::documents::HeadSave &head, const std::vector<tovix::documents::SaveLine> &lines,
                        const std::vector<tovix::documents::LoadedLine> &loaded) const override;
};
class TCK233F : public StockFilter {
    Q_OBJECT
public:
    explicit TCK233F(QWidget *owner = nullptr) : StockFilter(transfer(), owner) {}
};
class TCK233 : public StockList {
    Q_OBJECT
public:
    explicit TCK233(QWidget *owner = nullptr) : StockList(transfer(), owner) {}

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new TCK233_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TCK233F(this); }
};

// The assembly and the split: the head holds the main item (wl_id with the
// item lookup over the head's warehouse), its unit (DW_ID with the unit
// lookup of that item and warehouse; a pick sets the hidden ADW), its
// quantity sl and the totals dj and money the lines give.
class AssemblyEditor : public StockEditor {
    Q_OBJECT
public:
    AssemblyEditor(const tovix::documents::DocumentDescriptor &d, QWidget *owner = nullptr);

    tovix::widgets::TLinkEdit *wl_id = nullptr, *DW_ID = nullptr;
    QLabel *wl_name = nullptr, *dw_name = nullptr, *dj = nullptr, *money = nullptr, *ADW = nullptr;
    QLineEdit *sl = nullptr;
    QPointer<tovix::widgets::TBase_Link> WLLookup, DWLookup;

    // The main item by mode: a new document has none, the others the row's.
    void RefreshData() override;
    // The line rule, then the running head totals.
    void SetFloatText(tovix::data::Field &field, const QString &text) override;
    // The list row also takes the main item, its unit and the totals.
    void SaveHeadData() override;

protected:
    // The head quantity above 0, the totals from the lines, the unit row of
    // the main item (its names taken from it), then the lines (the current
    // one not dropped).
    QString lineRefusal(tovix::data::ClientDataSet &lines) override;
    tovix::documents::HeadSave headToSave(tovix::documents::SaveMode mode) const override;

private:
    double quantity() const;
    void showTotals(const QString &moneyText, const QString &priceText);
};

// Assembly.
class TCK221_1 : public AssemblyEditor {
    Q_OBJECT
public:
    explicit TCK221_1(QWidget *owner = nullptr) : AssemblyEditor(assembly(), owner) {}
};
class TCK221F : public StockFilter {
    Q_OBJECT
public:
    explicit TCK221F(QWidget *owner = nullptr) : StockFilter(assembly(), owner) {}
};
class TCK221 : public StockList {
    Q_OBJECT
public:
    explicit TCK221(QWidget *owner = nullptr) : StockList(assembly(), owner) {}

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new TCK221_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TCK221F(this); }
};

// Split.
class TCK222_1 : public AssemblyEditor {
    Q_OBJECT
public:
    explicit TCK222_1(QWidget *owner = nullptr) : AssemblyEditor(split(), owner) {}
};
class TCK222F : public StockFilter {
    Q_OBJECT
public:
    explicit TCK222F(QWidget *owner = nullptr) : StockFilter(split(), owner) {}
};
class TCK222 : public StockList {
    Q_OBJECT
public:
    explicit TCK222(QWidget *owner = nullptr) : StockList(split(), owner) {}

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new TCK222_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TCK222F(this); }
};

} // namespace tovix::stock
