#pragma once
// The body parameters of a form by name: one member per slot, filled into the
// slot array by slotTexts(). A tree register names its parent field and root
// value, which stand in the slots of the item field and the further numeric
// fields.
#include <QString>
#include <QStringList>

namespace tovix::basekit {

struct BodyParams {
    QString headQuery = {};       // 1: head, list or report query
    QString lineQuery = {};       // 2: line query, %S for the quoted key
    QString deleteTemplate = {};  // 3: %S or %s for the quoted key
    QString keyField = {};        // 4
    QString itemField = {};       // 5
    QString condition = {};       // 6: extra condition of the list
    QString secondCondition = {}; // 7
    QString reserved8 = {};       // 8
    QString furtherKeyField = {}; // 9
    QString quantityFields = {};  // 10: comma-separated field lists
    QString priceFields = {};     // 11
    QString amountFields = {};    // 12
    QString dateFields = {};      // 13
    QString numericFields = {};   // 14: further numeric fields
    QString reserved15 = {}, reserved16 = {}, reserved17 = {};
    // A tree's slots 5 and 14.
    QString parentField = {};
    QString rootValue = {};

    // The seventeen slot texts in order, as SetBodyParam(QStringList) takes
    // them. A tree's parent field and root value fill slots 5 and 14; naming
    // them beside an item field or numeric fields is a mistake and throws.
    QStringList slotTexts() const;
};

class TFrm_Base_Common;
class TFrm_Base_Node;

// Fills the form's seventeen body parameter slots from params in one step
// (as SetBodyParam(QStringList) does with the slot texts).
void setBodyParams(TFrm_Base_Common &form, const BodyParams &params);

// The form's slots as body parameters by name (slots 5 and 14 as the item
// field and the numeric fields).
BodyParams bodyParamsOf(const TFrm_Base_Common &form);
// A tree's slots by name: slots 5 and 14 as its parent field and root value.
BodyParams bodyParamsOf(const TFrm_Base_Node &tree);

// Changes some of the form's slots by name and keeps the others.
template <typename Change>
void changeBodyParams(TFrm_Base_Common &form, Change &&change)
{
    BodyParams params = bodyParamsOf(form);
    change(params);
    setBodyParams(form, params);
}

} // namespace tovix::basekit
