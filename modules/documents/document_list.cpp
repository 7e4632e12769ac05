#include "modules/documents/document_list.h"

#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/messages.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/u_glo.h"
#include "platform/core/clock.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/grid/db_grid.h"
#include "platform/widgets/lookup_edits/base_link.h"
#include "platform/widgets/lookup_edits/link_edit.h"
#include "platform/widgets/support/delphi_color.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <iterator>

namespace tovix::documents {

using namespace tovix::basekit;

// ---------------------------------------------------------------- filter

DocumentFilter::DocumentFilter(const DocumentDescriptor &d, QWidget *owner)
    : DescribedFilter(documentFilter(d), owner), Document(d)
{
    KH_ID = linkEntry(QStringLiteral("KH_ID"));
    KG_NAME = card().nameLabel(QStringLiteral("KH_GYS_ID"));
    if (KH_ID)
        KHLookup = KH_ID->MyForm;
    CK_ID = linkEntry(QStringLiteral("CK_ID"));
    CK_NAME = card().nameLabel(QStringLiteral("CK_ID"));
    GYS_NOID = entryEdit(QStringLiteral("GYS_NOID"));
    ck_id1 = linkEntry(QStringLiteral("ck_id1"));
    // The warehouse read by the user's rights is usable, with its lookup,
    // only while the reading is not fixed; the other offers every warehouse.
    tovix::widgets::TLinkEdit *readEdit = d.filterRightsOnSecond ? ck_id1 : CK_ID;
    tovix::widgets::TLinkEdit *allEdit = d.filterRightsOnSecond ? CK_ID : ck_id1;
    QPointer<tovix::widgets::TBase_Link> &readLookup = d.filterRightsOnSecond ? CK1Lookup : CKLookup;
    QPointer<tovix::widgets::TBase_Link> &allLookup = d.filterRightsOnSecond ? CKLookup : CK1Lookup;
    if (readEdit) {
        const bool usable = !U_glo().G_CKCOUNT_R;
        readEdit->setEnabled(usable);
        if (readEdit->DispLabelForId)
            readEdit->DispLabelForId->setEnabled(usable);
        if (usable) {
            readLookup = readEdit->MyForm;
        } else {
            delete readEdit->MyForm.data();
            readEdit->OnButtonClick = nullptr;
        }
    }
    if (allEdit)
        allLookup = allEdit->MyForm;
    if (!d.filterCaption.isEmpty())
        setWindowTitle(d.filterCaption);
    Edit1 = entryEdit(QStringLiteral("Edit1"));
    Edit2 = entryEdit(QStringLiteral("Edit2"));
}

DocumentFilter::~DocumentFilter() = default;

void DocumentFilter::InitForm()
{
    TFrm_Sys_Filter::InitForm();
    if (Document.filterFromYesterday) {
        BDATE->setValue(tovix::today().addDays(-1));
        EDATE->setValue(tovix::today());
    } else {
        setdate04click();
    }
}

// ---------------------------------------------------------------- list

DocumentList::DocumentList(const DocumentDescriptor &d, QWidget *owner) : TFrm_Base_Entry_Head(owner), Document(d)
{
    costFields.clear();
    DBGridEh->setMultiSelect(true);
    if (d.suspendedColour)
        DBGridEh->OnGetCellParams = [this](tovix::widgets::TDBGridEh &, const tovix::widgets::GridCell &cell,
                                           tovix::widgets::CellParams &params) {
            if (cell.value("T").toInt() == 1)
                params.background = tovix::widgets::delphiColor(Document.suspendedColour);
        };
}

void DocumentList::InitForm(const Trecord &r)
{
    TFrm_Base_Entry_Head::InitForm(r);
    if (!Document.caption.isEmpty())
        setWindowTitle(Document.caption);
    useSuspend(Document.hasState);
    std::vector<ColumnDescription> shown;
    std::copy_if(Document.listColumns.begin(), Document.listColumns.end(), std::back_inserter(shown),
                 [this](const ColumnDescription &c) { return listColumnShown(c); });
    setColumns(*DBGridEh, shown);
    BodyParams body = listBody(r);
    body.deleteTemplate = deleteTemplateOf(Document, body);
    BodyParams guarded = body;
    guarded.deleteTemplate = linkGuardedDelete(Document, body, approvedLocked());
    setBodyParams(*this, guarded);
    EditForm = listEditor(r, body);
    auto *filter = createFilter();
    filter->SetUserParam(r);
    filter->InitForm();
    FilterForm = filter;
    OpenList();
}

void DocumentList::applyRights()
{
    TFrm_Base_Entry_Head::applyRights();
    if (!Document.viewOnly)
        return;
    for (QAction *a : {Act_Add, Act_CopyAdd, Act_Edit}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
}

RecordEditor *DocumentList::listEditor(const Trecord &r, const BodyParams &body)
{
    Editor = createEditor();
    Editor->SetUserParam(r);
    setBodyParams(*Editor, body);
    return Editor;
}

void DocumentList::Act_CheckExecute()
{
    if (!AdoQry_Main->active() || AdoQry_Main->isEmpty())
        return;
    std::vector<int> recNos = DBGridEh->selectedRecNos();
    const bool selection = !recNos.empty();
    const QString question = selection ? QStringLiteral("是否 中止/取消中止 选定的%1张%2?")
                                             .arg(QString::number(recNos.size()), Document.suspendNoun)
                                       : QStringLiteral("是否 中止/取消中止 当前%1?").arg(Document.suspendNoun);
    if (DISPINFO(question, MsgQuestion) != QLatin1String("y"))
        return;
    if (!selection)
        recNos.push_back(AdoQry_Main->recNo());
    std::vector<SuspendRow> rows;
    const int at = AdoQry_Main->recNo();
    const QString key = rowText(AdoQry_Main, bodyParamsOf(*this).keyField);
    for (int n : recNos) {
        AdoQry_Main->setRecNo(n);
        rows.push_back({rowText(AdoQry_Main, "NOID"), int(AdoQry_Main->fieldByName("T")->asInteger())});
    }
    AdoQry_Main->setRecNo(at);
    const SuspendBatch batch = suspendBatch(Document, rows);
    const auto outcome = tryExecSql(key, QStringLiteral("E"), batch.sql);
    if (!outcome.ok()) {
        DBGridEh->clearSelection();
        DISPINFO(outcome.text, MsgFailure);
        return;
    }
    for (size_t i = 0; i < recNos.size(); ++i) {
        AdoQry_Main->setRecNo(recNos[i]);
        AdoQry_Main->edit();
        AdoQry_Main->fieldByName("T")->setAsInteger(batch.states[i]);
        setRowText(AdoQry_Main, "T_NAME", stateName(batch.states[i]));
        AdoQry_Main->post();
    }
    AdoQry_Main->mergeChangeLog();
    AdoQry_Main->setRecNo(at);
    DBGridEh->clearSelection();
}

} // namespace tovix::documents
