#pragma once
// The forms of sales receipts (631) and purchase payments (641), written
// once on the document family and told apart by their side: the list, its
// filter, the editor and the picker of open documents. The system's class
// names are thin subclasses that choose their side.
#include "modules/documents/document_forms.h"
#include "modules/documents/warehouse_forms.h"
#include "modules/finance/settlements/settlement_logic.h"

#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tovix::finance {

// The open documents of the editor's partner: Insert, "加入(INS)" and a
// double click take the current row into the lines (its outstanding amount
// as the line's amount) and keep the picker open; F5 narrows by number.
class SettlementPicker : public tovix::documents::SourceLinePicker {
    Q_OBJECT
public:
    SettlementPicker(const SettlementSide &side, QWidget *owner = nullptr);

    const SettlementSide &Side;
    QLineEdit *co_id = nullptr;
    QPushButton *Refresh = nullptr;

    // Remembers the lines and the partner and lists the partner's open documents.
    void init(tovix::data::ClientDataSet *lines, const QString &, const QString &partner, const QString &);
    void RefreshClick();
    void refdate() override { RefreshClick(); }
    void BTN_INSClick(bool close = false) override;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;

private:
    QString partner_;
};

class SettlementEditor : public tovix::documents::DocumentEditor {
    Q_OBJECT
public:
    SettlementEditor(const SettlementSide &side, QWidget *owner = nullptr);
    ~SettlementEditor() override;

    const SettlementSide &Side;
    QComboBox *CB1 = nullptr; // the type
    QLineEdit *MONEY = nullptr, *PH = nullptr;
    QPointer<SettlementPicker> Picker;

    int type() const;
    void RefreshData() override;
    void ColumnClick() override;
    void SetFloatText(tovix::data::Field &field, const QString &text) override;
    void Act_SaveExecute() override;
    void AllCheck() override;
    void SaveHeadData() override;
    // The lines hold no items: no barcode entry.
    void Act_TMExecute() override {}

protected:
    // The picker the editor shows (its class chosen by the side's editor).
    void usePicker(SettlementPicker *picker);
    // A taken number is replaced by one of the module's numbering alone.
    QString numberGroup() const override { return {}; }
    tovix::documents::HeadSave headToSave(tovix::documents::SaveMode mode) const override;
    tovix::documents::LineExtras lineExtras() const override;
    QString saveBatchOf(const tovix::documents::HeadSave &head, const std::vector<tovix::documents::SaveLine> &lines,
                        const std::vector<tovix::documents::LoadedLine> &loaded) const override;

private:
    void typeChanged();
    double linesSum() const;
};

class SettlementList : public tovix::documents::DocumentList {
    Q_OBJECT
public:
    SettlementList(const SettlementSide &side, QWidget *owner = nullptr)
        : DocumentList(side.document, owner), Side(side)
    {
    }
    const SettlementSide &Side;
};

// ---------------------------------------------------------------- receipts

class tCW631_2 : public SettlementPicker {
    Q_OBJECT
public:
    explicit tCW631_2(QWidget *owner = nullptr) : SettlementPicker(receipts(), owner) {}
};

class TCW631_1 : public SettlementEditor {
    Q_OBJECT
public:
    explicit TCW631_1(QWidget *owner = nullptr) : SettlementEditor(receipts(), owner) { usePicker(new tCW631_2(this)); }
};

class TCW631F : public tovix::documents::DocumentFilter {
    Q_OBJECT
public:
    explicit TCW631F(QWidget *owner = nullptr) : DocumentFilter(receipts().document, owner) {}
};

class TCW631 : public SettlementList {
    Q_OBJECT
public:
    explicit TCW631(QWidget *owner = nullptr) : SettlementList(receipts(), owner) {}

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new TCW631_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TCW631F(this); }
};

// ---------------------------------------------------------------- payments

class tCW641_2 : public SettlementPicker {
    Q_OBJECT
public:
    explicit tCW641_2(QWidget *owner = nullptr) : SettlementPicker(payments(), owner) {}
};

class TCW641_1 : public SettlementEditor {
    Q_OBJECT
public:
    explicit TCW641_1(QWidget *owner = nullptr) : SettlementEditor(payments(), owner) { usePicker(new tCW641_2(this)); }
};

class TCW641F : public tovix::documents::DocumentFilter {
    Q_OBJECT
public:
    explicit TCW641F(QWidget *owner = nullptr) : DocumentFilter(payments().document, owner) {}
};

class TCW641 : public SettlementList {
    Q_OBJECT
public:
    explicit TCW641(QWidget *owner = nullptr) : SettlementList(payments(), owner) {}

protected:
    tovix::documents::DocumentEditor *createEditor() override { return new TCW641_1(this); }
    tovix::documents::DocumentFilter *createFilter() override { return new TCW641F(this); }
};

} // namespace tovix::finance
