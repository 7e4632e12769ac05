#pragma once
// The item cards of the base-data library: the full card TB001_1 here, the
// quick cards TB00A_1 and TB00A_3 from quick_cards.h.
//
// The item list opens a card as its EditForm. A document editor borrows the
// card GPARAM23 chooses as Basekit's ItemCard (lent_forms.cpp), calls
// SetStatus with its lines, shows it modally and releases it. The full card
// then saves the new item and touches nothing of the caller's.
#include "modules/base/common/item_card_logic.h"
#include "modules/base/quick/quick_cards.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/lent_forms.h"

#include <QPointer>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;

namespace tovix::widgets {
class TBase_Link;
class TLinkEdit;
}

namespace tovix::data {
class ClientDataSet;
}
namespace tovix::widgets {
class PictureView;
class TDBGridEh;
}

namespace tovix::base {

// The full card's records: the item (number, name, size, origin, category,
// note, flags) and its main unit in single-unit entry (unit, barcode, prices).
const tovix::basekit::RecordDescription &itemCardRecord();
const tovix::basekit::RecordDescription &itemUnitRecord();

// The full item card "商品基本资料": the item, its units in one of two entries
// (single-unit edits or the unit grid, F6), its picture and its history.
class TB001_1 : public tovix::basekit::TFrm_Base_Detail, public tovix::basekit::ItemCard {
    Q_OBJECT
    Q_INTERFACES(tovix::basekit::ItemCard)
public:
    explicit TB001_1(QWidget *owner = nullptr);
    ~TB001_1() override;

    QLineEdit *Edit1, *Edit2, *Edit3, *CD, *NOTE, *TM, *CGJ, *SJ, *VIPSJ, *pfj;
    tovix::widgets::TLinkEdit *CLASS_ID, *dw_id;
    QCheckBox *YS, *check_kc;
    QLabel *CLASS_NAME, *DW_NAME, *DJ, *USER_NAME, *BDATE, *EDATE;
    QPushButton *BTN_CHANGE;
    // The unit grid over DataSetDJ (units of the item; dw_name looked up in
    // DataSetDW, all units) and its pop-up "新增"/"删除".
    tovix::widgets::TDBGridEh *DBGridEh1;
    tovix::data::ClientDataSet *DataSetDJ, *DataSetDW;
    QMenu *GridMenu;
    // The item's picture (stored as JPEG) and its pop-up: "打开图片",
    // "清除图片", "另存图片", "全部显示".
    tovix::widgets::PictureView *pictp;
    QMenu *PopupMenu1;
    QAction *N_OpenPict, *N_ClearPict, *N_SavePict, *N_FitPict;
    QPointer<tovix::widgets::TBase_Link> ClassLookup;
    QPointer<tovix::widgets::TBase_Link> UnitLookup;

    // Folder of the per-user settings file (the program folder).
    QString SettingsDir;

    // Opens the card alone to add an item (module 101), as a purchase editor
    // does; a save writes the item and nothing else.
    void SetStatus();
    // The same for a document editor: its lines are left alone.
    void SetStatus(tovix::data::ClientDataSet *lines) override;
    bool standalone() const { return standalone_; }

    void RefreshData() override;
    void AllCheck() override;
    void SaveData() override;
    void SaveHeadData() override;

    // Number exit: draws the automatic number, checks it, refuses a taken one.
    void Edit1Exit();
    // F6: single-unit or multi-unit entry.
    void setMultiUnit(bool on);
    bool multiUnit() const { return multiUnit_; }
    // The grid's pop-up.
    void addUnitRow();
    void deleteUnitRow();
    // "多条码" and "区域售价" of the grid's current row.
    void unitBarcodesClick();
    void unitPricesClick();
    // "更改记录(F11)".
    void BTN_CHANGEClick();
    // The picture's pop-up.
    void openPicture();
    void clearPicture();
    void savePicture();
    void fitPicture(bool on);
    bool pictureChanged() const { return pictureChanged_; }

    // The card's values, checked and converted (stops with the check's message).
    ItemCardValues values() const;
    bool costShown() const;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    void hideEvent(QHideEvent *e) override;

private:
    QString settingsFile() const;
    QString listNumber() const;
    void loadUnits(const QString &number);
    void applyEntry();
    void writeListRow();
    void writePicture(const QString &number);
    // The unit row the grid's buttons act on; refuses a row not yet saved.
    QString currentUnitRow();

    std::unique_ptr<tovix::data::ClientDataSet> dj_, dw_;
    bool standalone_ = false;
    bool multiUnit_ = false;
    bool pictureChanged_ = false;
    bool lengthsRead_ = false; // the edits limited by the columns' sizes
    QLabel *labDj_ = nullptr;
    tovix::basekit::CardBuilder fields_;
    QWidget *singlePanel_ = nullptr;
    std::unique_ptr<tovix::basekit::CardBuilder> unitFields_; // on singlePanel_
};

} // namespace tovix::base
