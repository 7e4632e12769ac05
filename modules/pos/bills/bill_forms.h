#pragma once
// The POS documents on the document family: the daily-close documents
// TV718 "POS日结单" and the POS bills TV719 "POS销售单", each a list with its
// read-only view (TV718_1, TV719_1) and its filter (TV718F, TV719F), told
// apart by their descriptors. TV719 deletes a bill with what it did to its
// member taken back.
#include "modules/documents/document_forms.h"
#include "modules/pos/bills/bill_delete.h"
#include "modules/pos/bills/bill_descriptors.h"

namespace tovix::pos {

class TV718_1 : public tovix::documents::DocumentEditor {
    Q_OBJECT
public:
    explicit TV718_1(QWidget *owner = nullptr);
};

class TV718F : public tovix::documents::DocumentFilter {
    Q_OBJECT
public:
    explicit TV718F(QWidget *owner = nullptr);
};

class TV718 : public tovix::documents::DocumentList {
    Q_OBJECT
public:
    explicit TV718(QWidget *owner = nullptr);

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new TV718_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TV718F(this); }
};

class TV719_1 : public tovix::documents::DocumentEditor {
    Q_OBJECT
public:
    explicit TV719_1(QWidget *owner = nullptr);
};

class TV719F : public tovix::documents::DocumentFilter {
    Q_OBJECT
public:
    explicit TV719F(QWidget *owner = nullptr);
};

class TV719 : public tovix::documents::DocumentList {
    Q_OBJECT
public:
    explicit TV719(QWidget *owner = nullptr);

    // The bill of the list's current row.
    PosBill currentBill() const;
    // Every bill to delete (the selected ones, else the current one) is
    // looked at first: a closed bill ("该销售单已日结,不能删除!") or a top-up
    // whose member no longer holds what it added refuses the delete with a
    // notice; then the base's question and one batch of each bill's own
    // statements.
    void Act_DeleteExecute() override;
    QString RowDeleteSql() const override;

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new TV719_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TV719F(this); }
};

} // namespace tovix::pos
