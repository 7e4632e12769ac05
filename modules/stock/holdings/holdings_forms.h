#pragma once
// The current-stock reports, procedure reports of the family: the stock
// distribution TCK255 (module 255), the stock query TCK255A (256) with its
// category tree, the shelf-life reminder TCK283 (283).
#include "modules/documents/reports/procedure_forms.h"
#include "modules/stock/holdings/holdings_logic.h"

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace tovix::data {
class ClientDataSet;
}

namespace tovix::stock {

// The descriptors: their options dialogs (the item, name, specification and
// warehouses; the days) and what each report loads and shows.
const tovix::reports::ProcedureDescriptor &distributionReport(); // 255
const tovix::reports::ProcedureDescriptor &stockQueryReport();   // 256
const tovix::reports::ProcedureDescriptor &shelfLifeReport();    // 283

class TCK255 : public tovix::reports::ProcedureReport {
    Q_OBJECT
public:
    explicit TCK255(QWidget *owner = nullptr) : ProcedureReport(distributionReport(), owner) {}
};

class TCK255A : public tovix::reports::ProcedureReport {
    Q_OBJECT
public:
    explicit TCK255A(QWidget *owner = nullptr);
    ~TCK255A() override;
    QTreeWidget *TV = nullptr;
    tovix::data::ClientDataSet *AdoQry_Tmp = nullptr;
    void InitForm(const tovix::basekit::Trecord &r) override;
    using ProcedureReport::InitForm;
    // The options, then the tree shown as they say.
    void Act_LocateExecute() override;
    void TVClick(QTreeWidgetItem *node);
    // The tree from the category list in AdoQry_Tmp.
    void CreateTv();

private:
    std::unique_ptr<tovix::data::ClientDataSet> tmp_;
};

class TCK283 : public tovix::reports::ProcedureReport {
    Q_OBJECT
public:
    explicit TCK283(QWidget *owner = nullptr) : ProcedureReport(shelfLifeReport(), owner) {}
};

} // namespace tovix::stock
