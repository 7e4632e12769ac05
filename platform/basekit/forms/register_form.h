#pragma once
// A register: one table's records in a list (or a tree) opened in the record
// card, described once. Its list query, delete template with the guards that
// refuse a row in use, the record with its card, whether the list adds rows,
// and for a tree the column naming the parent node. One list form and one
// tree form serve every register.
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/list_logic.h"
#include "platform/basekit/forms/node_form.h"
#include "platform/basekit/forms/outer_form.h"
#include "platform/basekit/forms/record_card.h"
#include "platform/basekit/forms/record_description.h"

#include <QString>
#include <vector>

namespace tovix::basekit {

struct RegisterDescription {
    int code = 0;              // the module code that opens it (0: none of its own)
    const char *caption = "";  // the list's caption ("" keeps the module's)
    const char *listSql = "";  // the list's query; a tree's: code, name, parent
    const char *deleteSql = ""; // "%S" stands for the quoted key
    RecordDescription record = {};
    RecordCardDescription card = {};
    // What a refusal calls a row, and the rows that keep one from being deleted.
    const char *noun = "";
    std::vector<DeleteGuard> guards = {};
    // The list offers adding and copying rows.
    bool adds = true;
    // Several rows are chosen and deleted in one batch.
    bool multiSelect = false;
    // A tree: the column naming a node's parent ("" for a list).
    const char *parentColumn = "";
};

// The delete template: refused inside the batch while a guard finds the row
// in use, so a multi-row delete with one such row deletes nothing.
QString deleteTemplate(const RegisterDescription &reg);

// The body parameters a register's forms and card share.
BodyParams registerParams(const RegisterDescription &reg);

// A register's list; its card is created in InitForm. Without a filter form
// the rows load at once.
class TFrm_Register_List : public TFrm_Base_Outer {
    Q_OBJECT
public:
    // reg must outlive the form (a static description).
    TFrm_Register_List(const RegisterDescription &reg, QWidget *owner);
    const RegisterDescription &Register;
    TFrm_Record_Card *Card = nullptr;

    void InitForm(const Trecord &r) override;
    using TFrm_Base_Outer::InitForm;
    void applyRights() override;
    void Act_AddExecute() override;
    void Act_CopyAddExecute() override;

protected:
    virtual TFrm_Record_Card *createCard() = 0;
    // Loads the rows; a register with a filter opens it instead.
    virtual void openRows();
};

// A register shown as a tree; its card is created before the tree is built.
class TFrm_Register_Tree : public TFrm_Base_Node {
    Q_OBJECT
public:
    TFrm_Register_Tree(const RegisterDescription &reg, QWidget *owner);
    const RegisterDescription &Register;
    TFrm_Record_Card *Card = nullptr;

    void InitForm(const Trecord &r) override;
    using TFrm_Base_Node::InitForm;

protected:
    virtual TFrm_Record_Card *createCard() = 0;
};

} // namespace tovix::basekit
