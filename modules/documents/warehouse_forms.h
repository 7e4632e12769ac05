#pragma once
// The warehouse variant of the document family, written once: the list and
// the editor of the documents that move goods out of or into a warehouse and
// wait for approval. Deliveries, receipts, cash sales, cash purchases and the
// returns stand on these; each family adds its own lines and save.
#include "modules/documents/document_forms.h"
#include "modules/documents/warehouse_steps.h"

namespace tovix::documents {

class WarehouseEditor : public DocumentEditor {
    Q_OBJECT
public:
    WarehouseEditor(const DocumentDescriptor &d, QWidget *owner = nullptr);

    tovix::widgets::TLinkEdit *CK_ID = nullptr;
    QLabel *CK_NAME = nullptr;

    // StockFlag 1; a new or copied document takes the user's warehouse
    // (G_ckid, G_CkName) and starts at the partner, another starts at the
    // date; the warehouse edit stays usable only while the warehouse choice
    // is not fixed for writing (G_CKCOUNT_W).
    void RefreshData() override;
    // The list row takes the head, the user and t 0.
    void SaveHeadData() override;

protected:
    // The price picker stays only while GPARAM24 is on; otherwise its columns
    // have no button.
    void pricePickerOnlyWithParam24();
    // The head's save: every head column between quotes, the kind C and
    // the state G_SKSTR on insert, never T on update.
    HeadSave warehouseHead(SaveMode mode) const;
};

class WarehouseList : public DocumentList {
    Q_OBJECT
public:
    WarehouseList(const DocumentDescriptor &d, QWidget *owner = nullptr);

protected:
    tovix::basekit::BodyParams listBody(const tovix::basekit::Trecord &r) const override;
    bool listColumnShown(const tovix::basekit::ListColumnDescription &c) const override;
};

} // namespace tovix::documents
