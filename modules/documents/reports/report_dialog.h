#pragma once
// What the options dialogs of the report family share: the partner, item,
// warehouse and salesman filters with their lookups, Escape closing a lookup
// first, and the options kept in the INI file named after the program folder
// and the application title; the pieces both dialogs lay out.
#include "modules/documents/reports/report_descriptors.h"
#include "platform/basekit/forms/dialog_form.h"

#include <QPointer>
#include <memory>

class QFrame;
class QLabel;
class QRadioButton;

namespace tovix::widgets {
class PropStorage;
class TLinkEdit;
}
namespace tovix::lookup {
class TFrm_Sys_LINK_KH;
class TFrm_Sys_LINK_YW;
class TFrm_Sys_LINK_WL;
class TFrm_Sys_LINK_CK;
}

namespace tovix::reports {

// "您还没选择任何汇总参数,请按【F3】呼出汇总选项!": a refresh or print before any run.
extern const QString kNoStatementText;

class ReportDialog : public tovix::basekit::TFrm_Sys_Filter {
    Q_OBJECT
public:
    explicit ReportDialog(QWidget *owner = nullptr);
    ~ReportDialog() override;

    // The filter edits; KH_ID and CK_ID only where the descriptor has them.
    tovix::widgets::TLinkEdit *KH_ID = nullptr, *wl_id = nullptr, *CK_ID = nullptr, *YW_ID = nullptr;
    QLabel *KH_NAME = nullptr, *WL_NAME = nullptr, *CK_NAME = nullptr, *YW_NAME = nullptr;
    QLabel *CK_Caption = nullptr;
    // The stored options (made on the first opening, named after the dialog).
    tovix::widgets::PropStorage *storage();

protected:
    // The filter edits in a grid under a section title; the lookups hang on
    // them at the dialog's InitForm (the module id known).
    QWidget *makeFilters(const ReportFilters &filters);
    void initLookups();
    // The warehouse filter: enabled for goods movements while the warehouse
    // is not fixed when reading (G_CKCOUNT_R off).
    void enableWarehouse(bool movements);
    // The filters' texts (the warehouse only while enabled).
    QString partnerText() const;
    QString warehouseText() const;
    void FormKeyDown(int &key, Qt::KeyboardModifiers mods) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    QStringList storedProps_;

private:
    QPointer<tovix::lookup::TFrm_Sys_LINK_KH> khLink_;
    QPointer<tovix::lookup::TFrm_Sys_LINK_YW> ywLink_;
    QPointer<tovix::lookup::TFrm_Sys_LINK_WL> wlLink_;
    QPointer<tovix::lookup::TFrm_Sys_LINK_CK> ckLink_;
    std::unique_ptr<tovix::widgets::PropStorage> storage_;
};

// A bold section title.
QLabel *sectionLabel(QWidget *parent, const QString &text, const char *name = nullptr);

// Two source radios over a red frame that sits behind the chosen one.
QWidget *sourceRow(QWidget *parent, QRadioButton *&first, QRadioButton *&second, QFrame *&frame, const QString &a,
                   const QString &b);
void placeFrame(QFrame *frame, QRadioButton *radio);

template <class Box>
Box *namedBox(QWidget *parent, const char *name, const QString &text, bool checked)
{
    auto *b = new Box(text, parent);
    b->setObjectName(name);
    b->setChecked(checked);
    return b;
}

} // namespace tovix::reports
