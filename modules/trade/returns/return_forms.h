#pragma once
// The returns, one implementation with a descriptor each: sales returns 204
// (TCK204, TCK204_1, TCK204_2, TCK204F on d8103/d8103a) and purchase returns
// 214 (TCK214, TCK214_1, TCK214_2, TCK214F on d8203/D8203A). Every line comes
// from an approved source line through the source-line picker on column 0.
#include "modules/documents/warehouse_forms.h"
#include "modules/trade/returns/return_documents.h"
#include "modules/trade/returns/return_statements.h"

#include <QPointer>

namespace tovix::basekit {
class DatePresetButton;
}
namespace tovix::widgets {
class DateEdit;
}

namespace tovix::trade {

// The source-line picker: the partner's approved source lines dated from
// BDATE to EDATE, with what each can still take back (CAN_RETURN).
// "加入(INS)", the Insert key and setnoid take the current row and stay open;
// a double-click takes it and closes. A taken row leaves the list.
class ReturnLinePicker : public tovix::documents::SourceLinePicker {
    Q_OBJECT
public:
    ReturnLinePicker(const ReturnSide &side, QWidget *owner = nullptr);

    const ReturnSide &Side;
    tovix::widgets::DateEdit *BDATE = nullptr, *EDATE = nullptr;
    // The period presets; a preset sets the dates only.
    tovix::basekit::DatePresetButton *btn_dateset = nullptr;

    // Runs the query again for the dates and the search text.
    void refdate() override;
    void BTN_INSClick(bool close = false) override;

private:
    QString sourceIdField() const;
};

class ReturnEditor : public tovix::documents::WarehouseEditor {
    Q_OBJECT
public:
    ReturnEditor(const tovix::documents::DocumentDescriptor &d, const ReturnSide &side, QWidget *owner = nullptr);
    ~ReturnEditor() override;

    const ReturnSide &Side;
    QPointer<ReturnLinePicker> LinePicker;

protected:
    // The line checks: a line without source is blank; the family's line
    // checks; no source line twice; no line above what its source line can
    // still take back, read afresh (an approved return being edited counts
    // what it holds itself).
    bool lineIsBlank(const tovix::data::ClientDataSet &line) const override;
    QString duplicateKey() const override { return sourceIdField(); }
    void checkMoreLines(tovix::data::ClientDataSet &lines) override;
    // A line points to its source line.
    std::vector<tovix::documents::ColumnValue> lineLinks(const tovix::data::ClientDataSet &line) const override;
    // An approved return moves its source lines' returned figures with it;
    // the batch refuses a line above what its source line still holds.
    QString saveBatchOf(const tovix::documents::HeadSave &head, const std::vector<tovix::documents::SaveLine> &lines,
                        const std::vector<tovix::documents::LoadedLine> &loaded) const override;

private:
    QString sourceIdField() const;
};

class ReturnList : public tovix::documents::WarehouseList {
    Q_OBJECT
public:
    using WarehouseList::WarehouseList;
};

// Sales returns.
class TCK204_2 : public ReturnLinePicker {
    Q_OBJECT
public:
    explicit TCK204_2(QWidget *owner = nullptr) : ReturnLinePicker(salesReturn(), owner) {}
};
class TCK204_1 : public ReturnEditor {
    Q_OBJECT
public:
    explicit TCK204_1(QWidget *owner = nullptr) : ReturnEditor(salesReturnDocument(), salesReturn(), owner) {}
};
class TCK204F : public tovix::documents::DocumentFilter {
    Q_OBJECT
public:
    explicit TCK204F(QWidget *owner = nullptr) : DocumentFilter(salesReturnDocument(), owner) {}
};
class TCK204 : public ReturnList {
    Q_OBJECT
public:
    explicit TCK204(QWidget *owner = nullptr) : ReturnList(salesReturnDocument(), owner) {}

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new TCK204_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TCK204F(this); }
};

// Purchase returns.
class TCK214_2 : public ReturnLinePicker {
    Q_OBJECT
public:
    explicit TCK214_2(QWidget *owner = nullptr) : ReturnLinePicker(purchaseReturn(), owner) {}
};
class TCK214_1 : public ReturnEditor {
    Q_OBJECT
public:
    explicit TCK214_1(QWidget *owner = nullptr) : ReturnEditor(purchaseReturnDocument(), purchaseReturn(), owner) {}
};
class TCK214F : public tovix::documents::DocumentFilter {
    Q_OBJECT
public:
    explicit TCK214F(QWidget *owner = nullptr) : DocumentFilter(purchaseReturnDocument(), owner) {}
};
class TCK214 : public ReturnList {
    Q_OBJECT
public:
    explicit TCK214(QWidget *owner = nullptr) : ReturnList(purchaseReturnDocument(), owner) {}

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new TCK214_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TCK214F(this); }
};

} // namespace tovix::trade
