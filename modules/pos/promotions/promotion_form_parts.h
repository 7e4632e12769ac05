#pragma once
// What the promotion scheme editor and its choosers share: the one write
// batch of the promotions and the date editors.
#include <QString>

class QDateTimeEdit;
class QWidget;

namespace tovix::pos {

// One write batch of the promotions; a refusal is shown (kind 4) and false.
bool sendPromotionBatch(const QString &sql);

// A date editor with its calendar.
QDateTimeEdit *promoDateEditor(QWidget *parent, const char *name, const QString &format);

inline const QString kPromoDayFormat = QStringLiteral("yyyy-MM-dd");
inline const QString kPromoTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace tovix::pos
