#include "modules/pos/promotions/promotion_form_parts.h"

#include "modules/pos/promotions/promotion_logic.h"
#include "platform/basekit/forms/data_access.h"
#include "platform/basekit/messages.h"

#include <QDateTimeEdit>

namespace tovix::pos {

using namespace tovix::basekit;

bool sendPromotionBatch(const QString &sql)
{
    const tovix::sql::ExecOutcome r = requireDataAccess().execOutcome(
        QString::fromLatin1(kPromotionWriteModule), QString::fromLatin1(kPromotionWriteKey),
        QString::fromLatin1(kPromotionWriteOperation), sql);
    if (r.ok())
        return true;
    showFailure(r.text.isEmpty() ? QStringLiteral("保存失败!") : r.text);
    return false;
}

QDateTimeEdit *promoDateEditor(QWidget *parent, const char *name, const QString &format)
{
    auto *e = new QDateTimeEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(format);
    e->setCalendarPopup(true);
    return e;
}

} // namespace tovix::pos
