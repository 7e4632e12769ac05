#include "modules/base/common/item_amounts.h"

#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/validators.h"

#include <QLineEdit>

namespace tovix::base {

QString negativeAmountRefusal(const QString &caption, double value)
{
    if (value >= 0)
        return {};
    return caption + QStringLiteral("不能小于0");
}

double checkedAmount(QLineEdit *edit, const QString &caption)
{
    double value = 0;
    tovix::basekit::checkOn(edit, [&] {
        value = tovix::basekit::CheckFloatCanZero(edit->text(), caption);
        if (const QString refusal = negativeAmountRefusal(caption, value); !refusal.isEmpty()) {
            tovix::basekit::DISPINFO(refusal + u'!', tovix::basekit::MsgNotice);
            throw tovix::SilentAbort();
        }
    });
    return value;
}

} // namespace tovix::base
