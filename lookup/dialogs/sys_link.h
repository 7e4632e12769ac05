#pragma once
// The lookup dialogs hung under the lookup edits: nine pattern lookups (an edit and
// an optional condition) and the item, unit and warehouse lookups.
#include "lookup/dialogs/lookup_sql.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace tovix::lookup {

// Writes the current row's code into the edit and its name into the edit's DispLabel.
void writePick(tovix::data::ClientDataSet &list, widgets::TLinkEdit *edit, const QString &codeField,
               const QString &nameField);

class TFrm_Sys_LINK_Pattern : public widgets::TBase_Link {
    Q_OBJECT
public:
    TFrm_Sys_LINK_Pattern(PatternKind kind, QWidget *owner);

    // Binds the lookup to its edit; may be called again to retarget it.
    void init(widgets::TLinkEdit *edit, const QString &where = {});
    void RefreshDate(bool Filter) override;
    void refreshdate(bool Filter) { RefreshDate(Filter); }
    void DBGridEhDblClick(QObject *sender) override;

    PatternKind kind() const { return kind_; }
    widgets::TLinkEdit *edit() const { return edit_; }
    // The statement of the last refresh.
    QString lastQuery() const { return lastQuery_; }

private:
    PatternKind kind_;
    QPointer<widgets::TLinkEdit> edit_;
    QString where_;
    QString lastQuery_;
};

#define TOVIX_PATTERN_LOOKUP(Class, Kind)                                                                             \
    class Class : public TFrm_Sys_LINK_Pattern {                                                                     \
    public:                                                                                                          \
        explicit Class(QWidget *owner = nullptr) : TFrm_Sys_LINK_Pattern(PatternKind::Kind, owner) {}                \
    };
TOVIX_PATTERN_LOOKUP(TFrm_Sys_LINK_US, US)
TOVIX_PATTERN_LOOKUP(TFrm_Sys_LINK_KH, KH)
TOVIX_PATTERN_LOOKUP(TFrm_Sys_LINK_YW, YW)
TOVIX_PATTERN_LOOKUP(TFrm_sys_LINK_BM, BM)
TOVIX_PATTERN_LOOKUP(TFrm_Sys_LINK_CL, CL)
TOVIX_PATTERN_LOOKUP(TFrm_Sys_LINK_FS, FS)
TOVIX_PATTERN_LOOKUP(TFrm_Sys_LINK_ZD, ZD)
TOVIX_PATTERN_LOOKUP(TFrm_Sys_LINK_SE, SE)
TOVIX_PATTERN_LOOKUP(TFrm_Sys_LINK_JY, JY)
#undef TOVIX_PATTERN_LOOKUP

// Items: the first 20 active items in their base unit, optionally only those the
// warehouse stocks. Keys typed in a burst cost one query.
class TFrm_Sys_LINK_WL : public widgets::TBase_Link {
    Q_OBJECT
public:
    explicit TFrm_Sys_LINK_WL(QWidget *owner = nullptr);

    void init(tovix::data::ClientDataSet *cds, widgets::TLinkEdit *warehouseEdit, widgets::TLinkEdit *itemEdit,
              const QString &s1 = {}, const QString &s2 = {}, const QString &s3 = {});
    // Starts the timer; the query runs once when the keys stop.
    void RefreshDate(bool Filter) override;
    void refreshdate(bool Filter) { RefreshDate(Filter); }
    void DBGridEhDblClick(QObject *sender) override;
    void Timer1Timer();

    QTimer *Timer1 = nullptr;
    QLabel *Label1 = nullptr;
    int queryCount() const { return queries_; }
    QString lastQuery() const { return lastQuery_; }

private:
    QPointer<widgets::TLinkEdit> warehouseEdit_;
    QPointer<widgets::TLinkEdit> itemEdit_;
    tovix::data::ClientDataSet *cds_ = nullptr;
    int queries_ = 0;
    QString lastQuery_;
};

// Units: all units, or with a label the units of one item stocked in one warehouse.
class TFrm_Sys_LINK_DW : public widgets::TBase_Link {
    Q_OBJECT
public:
    explicit TFrm_Sys_LINK_DW(QWidget *owner = nullptr);

    void init(tovix::data::ClientDataSet *cds, QLabel *unitLabel, widgets::TLinkEdit *warehouseEdit, widgets::TLinkEdit *unitEdit,
              const QString &s1 = {}, const QString &itemCode = {}, const QString &s3 = {});
    // The units of itemEdit's item stocked in the warehouse, its code read
    // each time the list loads; the picked row's ADW into unitLabel.
    void followItem(QLabel *unitLabel, widgets::TLinkEdit *warehouseEdit, widgets::TLinkEdit *unitEdit,
                    QLineEdit *itemEdit);
    void RefreshDate(bool Filter) override;
    void refreshdate(bool Filter) { RefreshDate(Filter); }
    void DBGridEhDblClick(QObject *sender) override;
    QString lastQuery() const { return lastQuery_; }

private:
    QPointer<QLabel> label_;
    QPointer<widgets::TLinkEdit> warehouseEdit_;
    QPointer<widgets::TLinkEdit> unitEdit_;
    QPointer<QLineEdit> itemEdit_;
    tovix::data::ClientDataSet *cds_ = nullptr;
    QString lastQuery_;
};

// Warehouses: all, or under warehouse rights the ones the user may write or read
// (as the mode edit's CheckParam1 is when the list refreshes).
class TFrm_Sys_LINK_CK : public widgets::TBase_Link {
    Q_OBJECT
public:
    explicit TFrm_Sys_LINK_CK(QWidget *owner = nullptr);

    void init(tovix::data::ClientDataSet *cds, widgets::TLinkEdit *modeEdit, widgets::TLinkEdit *targetEdit, const QString &s1 = {},
              const QString &s2 = {}, const QString &s3 = {});
    void RefreshDate(bool Filter) override;
    void refreshdate(bool Filter) { RefreshDate(Filter); }
    void DBGridEhDblClick(QObject *sender) override;

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QString lastQuery() const { return lastQuery_; }

protected:
    void popupActivated() override;

private:
    // The rows and hints for the mode edit's CheckParam1.
    void applyVariant();
    QPointer<widgets::TLinkEdit> modeEdit_;
    QPointer<widgets::TLinkEdit> targetEdit_;
    tovix::data::ClientDataSet *cds_ = nullptr;
    QString lastQuery_;
};

} // namespace tovix::lookup
