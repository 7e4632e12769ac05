#pragma once
// The full item card's dialogs: the extra barcodes of a unit (TB001_TM), the
// warehouse prices of a unit (TB001_SJ) and the item's change history
// (TB001_2). The card creates one with itself as owner, calls init with the
// key, shows it modally and releases it; the first two save on their OK.
#include "platform/basekit/forms/dialog_form.h"

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tovix::data {
class ClientDataSet;
}
namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::base {

// "一品多码设定": one barcode per line.
class TB001_TM : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TB001_TM(QWidget *owner = nullptr);

    QPlainTextEdit *Memo1;
    QPushButton *btn_clear; // "清空"
    QLabel *Label1;         // the hint

    // Loads the unit's extra barcodes (adw: the unit row).
    void init(const QString &adw);
    // Saves: the unit's rows replaced by the lines; a line over 30
    // characters is refused and the dialog stays open.
    void btn_okClick() override;

private:
    QString adw_;
};

// "区域售价设定": every warehouse with the unit's retail and member price.
class TB001_SJ : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TB001_SJ(QWidget *owner = nullptr);
    ~TB001_SJ() override;

    tovix::widgets::TDBGridEh *DBGridEh1;
    tovix::data::ClientDataSet *DataSet;
    QLabel *Label1; // the hint

    void init(const QString &adw);
    // Saves the pairs whose prices are both other than 0 or empty.
    void btn_okClick() override;

private:
    std::unique_ptr<tovix::data::ClientDataSet> ds_;
    QString adw_;
};

// "商品资料更改记录": the item's history rows, read only.
class TB001_2 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    explicit TB001_2(QWidget *owner = nullptr);

    tovix::widgets::TDBGridEh *DBGridEh1;

    void init(const QString &number);
};

} // namespace tovix::base
