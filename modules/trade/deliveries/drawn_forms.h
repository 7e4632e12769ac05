#pragma once
// The documents drawn from orders, one implementation with a descriptor each:
// deliveries 202 (TCK202, TCK202_1, TCK202_2, TCK202F on d8102/D8102A, C 0)
// and goods receipts 212 (TCK212, TCK212_1, TCK212_2, TCK212F on
// D8202/D8202A, C 0). Column 0 of the lines is the order number with the
// order-line picker, column 1 the item with the item picker.
#include "modules/documents/warehouse_forms.h"
#include "modules/trade/deliveries/drawn_documents.h"
#include "modules/trade/deliveries/drawn_logic.h"

#include <QPointer>

namespace tovix::trade {

// The order-line picker: the partner's open order lines in the head's
// warehouse; "加入(INS)", the Insert key and setnoid take the current row and
// stay open, a double-click takes it and closes. A taken row leaves the list.
class OrderLinePicker : public tovix::documents::SourceLinePicker {
    Q_OBJECT
public:
    OrderLinePicker(DrawnSide side, QWidget *owner = nullptr);

    const DrawnSide Side;

    // Runs the query again for the search text.
    void refdate() override;
    void BTN_INSClick(bool close = false) override;
};

class DrawnEditor : public tovix::documents::WarehouseEditor {
    Q_OBJECT
public:
    DrawnEditor(const tovix::documents::DocumentDescriptor &d, DrawnSide side, QWidget *owner = nullptr);
    ~DrawnEditor() override;

    const DrawnSide Side;
    QPointer<OrderLinePicker> OrderPicker;

    // A typed item makes a free line.
    void WL_IDSetText(tovix::data::Field &field, const QString &text) override;
    // A line from an order keeps its unit.
    void DW_IDSetText(tovix::data::Field &field, const QString &text) override;
    void showdw() override;
    // The item column's button: the item picker.
    void DBGridEhColumns1EditButtons0Click();

protected:
    // The line checks: a line without item and order is blank; an order's
    // placeholder links are refused; no order line twice; no item of a
    // checked line twice (checkCoSeng).
    bool lineIsBlank(const tovix::data::ClientDataSet &line) const override;
    QString lineRefusal(tovix::data::ClientDataSet &lines) override;
    QString duplicateKey() const override { return linkField(); }
    void checkMoreLines(tovix::data::ClientDataSet &lines) override;
    // The head with TOLMONEY, the footer's sum of the (sale) amount column.
    tovix::documents::HeadSave headToSave(tovix::documents::SaveMode mode) const override;
    // A line from an order points to the order's line; a free line holds NULL.
    std::vector<tovix::documents::ColumnValue> lineLinks(const tovix::data::ClientDataSet &line) const override;

private:
    bool unitRefused();
    QString linkField() const;
};

// Deliveries.
class TCK202_2 : public OrderLinePicker {
    Q_OBJECT
public:
    explicit TCK202_2(QWidget *owner = nullptr) : OrderLinePicker(DrawnSide::Sales, owner) {}
};
class TCK202_1 : public DrawnEditor {
    Q_OBJECT
public:
    explicit TCK202_1(QWidget *owner = nullptr) : DrawnEditor(delivery(), DrawnSide::Sales, owner) {}
};
class TCK202F : public tovix::documents::DocumentFilter {
    Q_OBJECT
public:
    explicit TCK202F(QWidget *owner = nullptr) : DocumentFilter(delivery(), owner) {}
};
class TCK202 : public tovix::documents::WarehouseList {
    Q_OBJECT
public:
    explicit TCK202(QWidget *owner = nullptr) : WarehouseList(delivery(), owner) {}

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new TCK202_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TCK202F(this); }
};

// Goods receipts.
class TCK212_2 : public OrderLinePicker {
    Q_OBJECT
public:
    explicit TCK212_2(QWidget *owner = nullptr) : OrderLinePicker(DrawnSide::Purchase, owner) {}
};
class TCK212_1 : public DrawnEditor {
    Q_OBJECT
public:
    explicit TCK212_1(QWidget *owner = nullptr) : DrawnEditor(goodsReceipt(), DrawnSide::Purchase, owner) {}
};
class TCK212F : public tovix::documents::DocumentFilter {
    Q_OBJECT
public:
    explicit TCK212F(QWidget *owner = nullptr) : DocumentFilter(goodsReceipt(), owner) {}
};
class TCK212 : public tovix::documents::WarehouseList {
    Q_OBJECT
public:
    explicit TCK212(QWidget *owner = nullptr) : WarehouseList(goodsReceipt(), owner) {}

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new TCK212_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TCK212F(this); }
};

} // namespace tovix::trade
