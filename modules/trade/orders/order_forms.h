#pragma once
// The lists, editors and filters of the sales orders (201), purchase orders
// (211) and quotations (197): the document family's forms, each choosing its
// descriptor.
#include "modules/documents/document_forms.h"
#include "modules/trade/orders/order_documents.h"

namespace tovix::trade {

// Sales orders.
class TCK201_1 : public tovix::documents::DocumentEditor {
    Q_OBJECT
public:
    explicit TCK201_1(QWidget *owner = nullptr) : DocumentEditor(salesOrder(), owner) {}
};

class TCK201F : public tovix::documents::DocumentFilter {
    Q_OBJECT
public:
    explicit TCK201F(QWidget *owner = nullptr) : DocumentFilter(salesOrder(), owner) {}
};

class TCK201 : public tovix::documents::DocumentList {
    Q_OBJECT
public:
    explicit TCK201(QWidget *owner = nullptr) : DocumentList(salesOrder(), owner) {}

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new TCK201_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TCK201F(this); }
};

// Purchase orders.
class TCK211_1 : public tovix::documents::DocumentEditor {
    Q_OBJECT
public:
    explicit TCK211_1(QWidget *owner = nullptr) : DocumentEditor(purchaseOrder(), owner) {}
};

class TCK211F : public tovix::documents::DocumentFilter {
    Q_OBJECT
public:
    explicit TCK211F(QWidget *owner = nullptr) : DocumentFilter(purchaseOrder(), owner) {}
};

class TCK211 : public tovix::documents::DocumentList {
    Q_OBJECT
public:
    explicit TCK211(QWidget *owner = nullptr) : DocumentList(purchaseOrder(), owner) {}

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new TCK211_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TCK211F(this); }
};

// Quotations.
class TCK200_1 : public tovix::documents::DocumentEditor {
    Q_OBJECT
public:
    explicit TCK200_1(QWidget *owner = nullptr) : DocumentEditor(quotation(), owner) {}
};

class TCK200F : public tovix::documents::DocumentFilter {
    Q_OBJECT
public:
    explicit TCK200F(QWidget *owner = nullptr) : DocumentFilter(quotation(), owner) {}
};

class TCK200 : public tovix::documents::DocumentList {
    Q_OBJECT
public:
    explicit TCK200(QWidget *owner = nullptr) : DocumentList(quotation(), owner) {}

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new TCK200_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TCK200F(this); }
};

} // namespace tovix::trade
