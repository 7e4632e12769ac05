#pragma once
// TFrm_Record_Card: the one record card built from a record description. It
// limits its text edits to their columns' stored lengths, opens on a list's
// current row or on a tree's selected node, checks the code
// of a new record on leaving its edit, checks the fields, saves the record by
// one insert or update batch and then writes the list row or the tree node.
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/record_description.h"

class QLineEdit;

namespace tovix::basekit {

// What a card adds to its record: caption and size, the code check on leaving
// the code edit, and the shapes of its statements.
struct RecordCardDescription {
    const char *caption = "";
    int width = 0, height = 0;
    int pairsPerRow = 1; // label and control pairs in a row
    const char *codeCaption = ""; // the code in the check's messages
    const char *existsSql = "";   // the quoted code is appended
    const char *takenMessage = "";
    // The code check stays quiet while the card fills its controls.
    bool skipCheckWhileFilling = false;
    // The update's where takes the code edit's text instead of the row's key.
    bool updateKeyFromCode = false;
    bool trimUpdate = false; // the update writes trimmed texts
    // The key has no control: a new record's key is a new GetGuid text, an
    // edited one keeps its row's.
    bool keyFromGuid = false;
    // A column the update sets to the server's time ("" for none).
    const char *changedAt = "";
    // A tree's node: its row by code (the quoted code and ")" appended).
    const char *loadSql = "";
};

// The statements of a card: every field with its value, the pinyin column,
// and extra columns (a tree's parent, a generated key, a time stamp); the key
// left out of the update.
QString recordInsertSql(const RecordDescription &record, const RecordValues &values,
                        const std::vector<tovix::sqltext::ColumnValue> &extra = {});
QString recordUpdateSql(const RecordDescription &record, const RecordValues &values, const QString &key,
                        bool trim = false, const std::vector<tovix::sqltext::ColumnValue> &extra = {});

// A tree node's row by its code (the card's loadSql).
QString nodeLoadSql(const RecordCardDescription &card, const QString &code);

class TFrm_Record_Card : public TFrm_Base_Node_d {
    Q_OBJECT
public:
    // record and card must outlive the card (static descriptions).
    TFrm_Record_Card(const RecordDescription &record, const RecordCardDescription &card, QWidget *owner);
    const RecordDescription &Record;
    const RecordCardDescription &Card;

    QWidget *control(const QString &column) const { return fields_.control(column); }
    QLineEdit *CodeEdit = nullptr; // the record's key (none when keyFromGuid)
    QLineEdit *NameEdit = nullptr; // the record's name
    RecordValues values() const { return fields_.values(); }
    const CardBuilder &fields() const { return fields_; }

    void RefreshData() override;
    void AllCheck() override;
    void SaveData() override;
    void SaveHeadData() override;
    // The code check on leaving the code edit.
    void CodeExit();

protected:
    // Statements saved in the same batch as the record.
    virtual QString extraStatements() { return {}; }
    CardBuilder fields_;

private:
    bool lengthsRead_ = false; // the text edits limited by their columns' sizes
    QString savedKey_;         // the key of the record saved last
};

} // namespace tovix::basekit
