#pragma once
// TFrm_Base_List: a list of records on the grid, the base of the document
// lists, master-data lists, reports and lists edited in the grid.
#include "platform/basekit/forms/panel_form.h"
#include "platform/basekit/forms/record_editor.h"
#include "platform/basekit/module_rights.h"

#include <QPointer>

class QPushButton;

namespace tovix::basekit {

class TFrm_Base_Condition;
class TFrm_Sys_Report;
class PartLoader;

// A list of records on the grid: query with conditions, filter dialog,
// record editor openings, delete with the slot-3 template, print, export,
// rights.
class TFrm_Base_List : public TFrm_Base_Panel {
    Q_OBJECT
public:
    explicit TFrm_Base_List(QWidget *owner = nullptr);

    // The filter (or report options) dialog and the record editor; owned by
    // the list (created with it as owner).
    QPointer<TFrm_Base_Condition> FilterForm;
    RecordEditor *EditForm = nullptr;
    // The report dialog, created on first print.
    QPointer<TFrm_Sys_Report> ReportForm;

    // Rights of the user for this module: those the call record carries (the
    // host's), else read from the database by the same merge.
    ModuleRights Rights;

    void InitForm(const Trecord &r) override;
    using TFrm_Base_Common::InitForm;
    // The query: the list's statement joined to slot 6, slot 7 and the
    // filter's condition.
    QString ListSql() const;
    // The list's statement: slot 1, unless the form holds its own (a report
    // takes its statement from its dialog as a value); "" loads nothing.
    virtual QString listQuery() const;
    // Loads AdoQry_Main: the whole result, or with paging on the page PageNo.
    virtual void GetData();
    // The filter's condition the rows on screen were loaded with (a filter
    // refused or cancelled since then does not change it); "" before a load
    // and after a failed one.
    QString LoadedCondition() const { return loadedCondition_; }

    // --- paging. Off by default: the whole result loads at once. With Paging
    // on, a page size above 0 and a key field (slot 4), GetData loads one page
    // of PageSize rows in the order of the key field, and the paging panel
    // under the grid moves between the pages. A disabled panel stays hidden.
    bool Paging = false;
    int PageSize = 50;  // rows per page; 0 = the whole result
    int PageNo = 1;     // the page loaded, from 1
    int PageCount = 0;  // pages of the last load
    int RecordTotal = 0; // rows of the whole result at the last load
    bool pagingActive() const;
    // Loads another page (clamped to the pages there are).
    void GotoPage(int page);
    QWidget *PagePanel = nullptr;
    // --- loading in parts (report grids of up to a million rows). On, and
    // paging off, GetData shows the first rows as soon as the statement has
    // run and returns; the rest load behind the progress in PartsPanel under
    // the grid, which may cancel them (the rows loaded stay, with a note).
    // The footers show the whole result's totals from the statement. A new
    // load or closing the form stops a load running.
    bool LoadInParts = false;
    PartLoader *PartsPanel = nullptr;
    QPushButton *btn_FirstPage = nullptr, *btn_PriorPage = nullptr, *btn_NextPage = nullptr,
                *btn_LastPage = nullptr;
    QLabel *Lab_Page = nullptr; // "第N页/共M页"

    // The opening action: the filter dialog (when there is one), then the load;
    // cancelling the filter loads nothing.
    void OpenList();

    QAction *Act_Filter = nullptr, *Act_Refresh = nullptr, *Act_Add = nullptr, *Act_CopyAdd = nullptr,
            *Act_Edit = nullptr, *Act_ReadOnly = nullptr, *Act_Delete = nullptr, *Act_Print = nullptr,
            *Act_ShowReport = nullptr, *Act_Export = nullptr, *Act_Quit = nullptr;

    virtual void Act_FilterExecute();
    virtual void Act_RefreshExecute() { GetData(); }
    virtual void Act_AddExecute() { openEditor(QStringLiteral("Add")); }
    virtual void Act_CopyAddExecute() { openEditor(QStringLiteral("CopyAdd")); }
    virtual void Act_EditExecute() { openEditor(QStringLiteral("Edit")); }
    virtual void Act_ReadOnlyExecute() { openEditor(QStringLiteral("ReadOnly")); }
    // Asks, then deletes the current row, or every selected row in one batch
    // of their RowDeleteSql.
    virtual void Act_DeleteExecute();
    // The statement that deletes the current row of AdoQry_Main: the slot-3
    // template with the row's quoted key (slot 4). A list whose rows are not
    // told apart by one key builds it from the row's fields. "" for a row
    // that cannot be deleted.
    virtual QString RowDeleteSql() const;
    virtual void Act_PrintExecute();
    virtual void Act_ShowReportExecute();
    virtual void Act_ExportExecute();

    // Writes the grid's visible columns, rows and footers under the list's
    // title: a .csv file as CSV (GBK), any other as an .xlsx workbook. Empty
    // when written, else why not.
    QString exportTo(const QString &file) const;

    // Applies the rights to the actions as the call record's switches do
    // (ModuleRights::allows); a query-only user (UserParam2 "1", or rights
    // that grant no write right that applies) never writes.
    virtual void applyRights();

protected:
    void openEditor(const QString &mode);
    QList<int> targetRows() const; // selected rows (1-based), else the current one
    void updatePagePanel();

private:
    void getDataInParts(const QString &sql, const QString &condition);
    // While rows still load, print and export are refused with a notice.
    bool refuseWhileLoading();
    QString loadedCondition_;
};

} // namespace tovix::basekit
