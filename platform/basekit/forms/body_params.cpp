#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/common_form.h"
#include "platform/basekit/forms/node_form.h"

#include <stdexcept>
#include <utility>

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

BodyParams bodyParamsOf(const TFrm_Base_Common &form)
{
    const auto &s = form.BodyParam;
    return {.headQuery = s[0],
            .lineQuery = s[1],
            .deleteTemplate = s[2],
            .keyField = s[3],
            .itemField = s[4],
            .condition = s[5],
            .secondCondition = s[6],
            .reserved8 = s[7],
            .furtherKeyField = s[8],
            .quantityFields = s[9],
            .priceFields = s[10],
            .amountFields = s[11],
            .dateFields = s[12],
            .numericFields = s[13],
            .reserved15 = s[14],
            .reserved16 = s[15],
            .reserved17 = s[16]};
}

BodyParams bodyParamsOf(const TFrm_Base_Node &tree)
{
    BodyParams params = bodyParamsOf(static_cast<const TFrm_Base_Common &>(tree));
    params.parentField = std::exchange(params.itemField, QString());
    params.rootValue = std::exchange(params.numericFields, QString());
    return params;
}

} // namespace tovix::basekit
