#pragma once
// The quick item cards TB00A_1 (retail, member and wholesale price) and
// TB00A_3 (and reference prices 1-4): one card told its kind, and the barcode
// chooser TB00A_2 with the offline barcode library.
//
// The item list opens a card as its EditForm. A purchase editor creates one
// with itself as owner, calls SetStatus with its lines, shows it modally and
// releases it: a save appends and posts one line for the new item, a cancel
// appends nothing.
#include "modules/base/common/quick_logic.h"
#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/basekit/forms/lent_forms.h"

#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tovix::widgets {
class TBase_Link;
class TLinkEdit;
}

namespace tovix::data {
class ClientDataSet;
}
namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::base {

class BarcodeLibrary;

// The barcode chooser "条码": items of this system with the barcode ("本地库")
// and the library's entries for it ("离线库"); a double click picks a row.
class TB00A_2 : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    // The library is looked for in libraryDir (the program folder).
    TB00A_2(QWidget *owner, const QString &libraryDir);
    ~TB00A_2() override;

    tovix::widgets::TDBGridEh *DBGridEh = nullptr;
    // Bottom label: the library's size, or the download hint.
    QLabel *Label1 = nullptr;

    // Fills AdoQry_Tmp with the rows for the barcode as typed.
    void init(const QString &barcode);
    // Hides the purchase price column.
    void hideCost();
    const BarcodeLibrary &library() const { return *library_; }
    QString downloadUrl() const { return url_; }
    // The hint's click: opens the download page.
    void Label1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<BarcodeLibrary> library_;
    QString url_;
};

// The quick card's record: the item with its one unit row (barcode, rate,
// prices), and the reference prices of TB00A_3 side by side.
const tovix::basekit::RecordDescription &quickCardRecord(const QuickCardKind &kind);

class TB00A_Card : public tovix::basekit::TFrm_Base_Detail, public tovix::basekit::ItemCard {
    Q_OBJECT
    Q_INTERFACES(tovix::basekit::ItemCard)
public:
    TB00A_Card(const QuickCardKind &kind, QWidget *owner);
    ~TB00A_Card() override;

    const QuickCardKind &kind;

    QLineEdit *Edit1, *TM, *Edit2, *Edit3, *CD;
    tovix::widgets::TLinkEdit *CLASS_ID, *dw_id;
    QLineEdit *dw_zh, *Edit4, *J, *L, *JJ, *SJ, *vipsj, *PFJ, *CGJ, *NOTE;
    std::vector<QLineEdit *> referencePrices; // PFJ1..PFJ4 on TB00A_3
    QCheckBox *YS, *check_kc;
    QLabel *CLASS_NAME, *DW_NAME, *DJ, *USER_NAME, *BDATE, *EDATE, *Label13;
    QPushButton *BTN_CHANGE;
    QPointer<tovix::widgets::TBase_Link> ClassLookup;
    QPointer<tovix::widgets::TBase_Link> UnitLookup;

    // Where the chooser looks for the offline library (the program folder).
    QString LibraryDir;
    // The chooser, made at the first barcode lookup.
    TB00A_2 *chooser() const { return chooser_; }

    // Opens the card for a purchase: "Add", and a save appends the new item
    // as a line of lines.
    void SetStatus(tovix::data::ClientDataSet *lines) override;
    bool purchasing() const { return purchase_; }

    void RefreshData() override;
    void AllCheck() override;
    void SaveData() override;
    void SaveHeadData() override;

    // Number exit: draws the automatic number, checks it, refuses a taken one.
    void Edit1Exit();
    // Barcode exit: offers the chooser once per typed barcode.
    void TMExit();
    // Member and wholesale price exits: empty takes the retail price.
    void priceExit(QLineEdit *edit);
    // "更改记录(F11)".
    void BTN_CHANGEClick();

    // The card's values, checked and converted (stops with the check's message).
    QuickItem values() const;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;

private:
    bool costShown() const;
    void hideCaseFields();
    void appendPurchaseLine();
    void writeListRow();

    bool purchase_ = false;
    bool barcodeChanged_ = true;
    tovix::data::ClientDataSet *target_ = nullptr;
    TB00A_2 *chooser_ = nullptr;
    QLabel *labDj_ = nullptr;
    tovix::basekit::CardBuilder fields_;
    bool lengthsRead_ = false; // the edits limited by the columns' sizes
};

class TB00A_1 : public TB00A_Card {
    Q_OBJECT
public:
    explicit TB00A_1(QWidget *owner = nullptr);
};

class TB00A_3 : public TB00A_Card {
    Q_OBJECT
public:
    explicit TB00A_3(QWidget *owner = nullptr);
};

} // namespace tovix::base
