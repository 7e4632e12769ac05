#pragma once
// Data-aware edits: TDbLinkEdit (the lookup edit's button on a field, without a lookup
// form) and TExtDBEdit (a field edit with a display label).
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/data/client_dataset.h"

#include <QLineEdit>

namespace tovix::widgets {

// Follows one field of a dataset's current record and writes typed text back.
class FieldDataLink : public tovix::data::DataSetObserver {
public:
    explicit FieldDataLink(QLineEdit *edit) : edit_(edit) {}
    ~FieldDataLink() override;

    void setDataSet(tovix::data::ClientDataSet *ds);
    tovix::data::ClientDataSet *dataSet() const { return ds_; }
    void setFieldName(const QString &name);
    const QString &fieldName() const { return fieldName_; }
    tovix::data::Field *field() const;

    // Puts the dataset in edit mode (typing, paste, cut, delete); false when it cannot.
    bool edit();
    bool editing() const;
    // Shows the field's current text.
    void reset();
    // Writes the edit's text into the field; throws the dataset's error.
    void updateRecord();
    bool modified() const { return modified_; }
    void setModified() { modified_ = true; }
    // Whether the field takes the character at all.
    bool isValidChar(QChar c) const;

    void dataSetEvent(tovix::data::ClientDataSet &ds, const tovix::data::DataSetEvent &e) override;

private:
    QLineEdit *edit_;
    tovix::data::ClientDataSet *ds_ = nullptr;
    QString fieldName_;
    bool modified_ = false;
    bool writing_ = false;
};

class TDbLinkEdit : public TLinkEdit {
    Q_OBJECT
public:
    explicit TDbLinkEdit(QWidget *parent = nullptr);
    FieldDataLink &DataLink() { return link_; }
    // A refused value on leaving; a message box when unset.
    std::function<void(QObject *, const QString &)> OnError;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;

private:
    FieldDataLink link_;
};

class TExtDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TExtDBEdit(QWidget *parent = nullptr);
    FieldDataLink &DataLink() { return link_; }
    QPointer<QLabel> DispLabel;
    std::function<void(QObject *, const QString &)> OnError;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    FieldDataLink link_;
};

} // namespace tovix::widgets
