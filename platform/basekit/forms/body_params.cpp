#include "platform/basekit/forms/body_params.h"

#include "platform/basekit/forms/common_form.h"

#include <stdexcept>

namespace tovix::basekit {

namespace {

const QString &oneOf(const QString &a, const QString &b, const char *what)
{
    if (!a.isEmpty() && !b.isEmpty())
        throw std::logic_error(std::string("two body parameters for one slot: ") + what);
    return a.isEmpty() ? b : a;
}

} // namespace

QStringList BodyParams::slotTexts() const
{
    return {headQuery,
            lineQuery,
            deleteTemplate,
            keyField,
            oneOf(itemField, parentField, "item field / parent field"),
            condition,
            secondCondition,
            reserved8,
            furtherKeyField,
            quantityFields,
            priceFields,
            amountFields,
            dateFields,
            oneOf(numericFields, rootValue, "numeric fields / root value"),
            reserved15,
            reserved16,
            reserved17};
}

void setBodyParams(TFrm_Base_Common &form, const BodyParams &params) { form.SetBodyParam(params.slotTexts()); }

} // namespace tovix::basekit
