/*
 * Builds a document family's list window and its filter from one DocumentDescriptor.
 * DocumentFilter takes the descriptor's filter entries and finds the edits they create by object
 * name. Where a warehouse entry uses the user's readable warehouses, it locks that edit and drops
 * its lookup while G_CKCOUNT_R is set. DocumentList::InitForm sets the caption, the shown columns,
 * the body slots with a guarded delete, an editor and an initialised filter, and only then opens
 * the list. Act_CheckExecute flips the suspend state of the chosen heads in one SQL batch and,
 * once the server accepts it, writes the new states into the loaded rows.
 */
#include "modules/documents/document_list.h"

#include "platform/basekit/forms/card_builder.h"
#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/grid_columns.h"
#include "platform/basekit/forms/lookup_kinds.h"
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
    // Each edit pointer is non-null only when the filter built that entry; a descriptor without
    // the entry leaves it, and its lookup, null.
    KH_ID = linkEntry(QStringLiteral("KH_ID"));
    KG_NAME = card().nameLabel(QStringLiteral("KH_GYS_ID"));
    if (KH_ID)
        KHLookup = KH_ID->MyForm;
    CK_ID = linkEntry(QStringLiteral("CK_ID"));
    CK_NAME = card().nameLabel(QStringLiteral("CK_ID"));
    GYS_NOID = entryEdit(QStringLiteral("GYS_NOID"));
    ck_id1 = linkEntry(QStringLiteral("ck_id1"));
    // A warehouse read by the user's rights is usable, with its lookup, only
    // while the reading is not fixed; one offering every warehouse always is.
    const auto hang = [this](tovix::widgets::TLinkEdit *edit, QPointer<tovix::widgets::TBase_Link> &lookup) {
        if (!edit)
            return;
        // Only a filter entry with the same object name and the readable-warehouses lookup marks
        // the edit as readable.
        const bool readable = std::any_of(Filter.entries.begin(), Filter.entries.end(), [edit](const FilterEntry &e) {
            return edit->objectName() == QLatin1String(e.field.object) &&
                   e.field.lookup == &records::readableWarehouses();
        });
        const bool usable = !readable || !U_glo().G_CKCOUNT_R;
        if (readable) {
            edit->setEnabled(usable);
            if (edit->DispLabelForId)
                edit->DispLabelForId->setEnabled(usable);
        }
        if (usable) {
            lookup = edit->MyForm;
        } else {
            // Without its form and button handler the fixed warehouse edit cannot open a lookup,
            // and the stored lookup pointer stays null.
            delete edit->MyForm.data();
            edit->OnButtonClick = nullptr;
        }
    };
    hang(CK_ID, CKLookup);
    hang(ck_id1, CK1Lookup);
    if (!d.list.filterCaption.isEmpty())
        setWindowTitle(d.list.filterCaption);
    Edit1 = entryEdit(QStringLiteral("Edit1"));
    Edit2 = entryEdit(QStringLiteral("Edit2"));
}

DocumentFilter::~DocumentFilter() = default;

void DocumentFilter::InitForm()
{
    TFrm_Sys_Filter::InitForm();
    if (Document.list.fromYesterday) {
        // These dates are set after the base initialisation, so they are the last values written
        // before the filter is used.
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
    // A list of many documents loads a page at a time.
    Paging = d.list.paging;
    DBGridEh->setMultiSelect(true);
    // Rows whose T is 1 are painted with the descriptor's colour; with no colour set, no painter
    // is installed.
    if (d.list.suspendedColour)
        DBGridEh->OnGetCellParams = [this](tovix::widgets::TDBGridEh &, const tovix::widgets::GridCell &cell,
                                           tovix::widgets::CellParams &params) {
            if (cell.value("T").toInt() == 1)
                params.background = tovix::widgets::delphiColor(Document.list.suspendedColour);
        };
}

void DocumentList::InitForm(const Trecord &r)
{
    TFrm_Base_Entry_Head::InitForm(r);
    if (!Document.list.caption.isEmpty())
        setWindowTitle(Document.list.caption);
    useSuspend(Document.hasState);
    // Only the descriptor's columns that listColumnShown accepts become grid columns, in
    // descriptor order.
    std::vector<ColumnDescription> shown;
    std::copy_if(Document.list.columns.begin(), Document.list.columns.end(), std::back_inserter(shown),
                 [this](const ColumnDescription &c) { return listColumnShown(c); });
    setColumns(*DBGridEh, shown);
    BodyParams body = listBody(r);
    // Both copies start from the same resolved template; the list gets it wrapped in the link,
    // approval and stock-reversal guards, while the editor receives body with the plain delete.
    body.deleteTemplate = deleteTemplateOf(Document, body);
    BodyParams guarded = body;
    guarded.deleteTemplate = linkGuardedDelete(Document, body, approvedLocked());
    setBodyParams(*this, guarded);
    EditForm = listEditor(r, body);
    // The filter has its user record and dates before OpenList runs as the last step.
    auto *filter = createFilter();
    filter->SetUserParam(r);
    filter->InitForm();
    FilterForm = filter;
    OpenList();
}

BodyParams DocumentList::listBody(const Trecord &) const
{
    BodyParams body = Document.body;
    // Without a head-query builder the body's own head query stays; with one, G_CHKCK decides
    // whether the join to the user's warehouses goes in.
    if (Document.list.headQuery)
        body.headQuery = listHeadQuery(Document.list, U_glo().G_CHKCK, U_glo().G_UserId);
    return body;
}

void DocumentList::applyRights()
{
    // The base rights run first, so a view-only list hides these actions whatever the base
    // allowed.
    TFrm_Base_Entry_Head::applyRights();
    if (!Document.list.viewOnly)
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
    // A closed or empty dataset has nothing to suspend.
    if (!AdoQry_Main->active() || AdoQry_Main->isEmpty())
        return;
    std::vector<int> recNos = DBGridEh->selectedRecNos();
    const bool selection = !recNos.empty();
    const QString question = selection ? QStringLiteral("是否 中止/取消中止 选定的%1张%2?")
                                             .arg(QString::number(recNos.size()), Document.list.suspendNoun)
                                       : QStringLiteral("是否 中止/取消中止 当前%1?").arg(Document.list.suspendNoun);
    // Only a 'y' answer proceeds.
    if (DISPINFO(question, MsgQuestion) != QLatin1String("y"))
        return;
    // With nothing selected, only the current row is flipped.
    if (!selection)
        recNos.push_back(AdoQry_Main->recNo());
    std::vector<SuspendRow> rows;
    // The cursor and the key for tryExecSql are read before the loop moves across the selected
    // rows, and the cursor is put back afterwards.
    const int at = AdoQry_Main->recNo();
    const QString key = rowText(AdoQry_Main, bodyParamsOf(*this).keyField);
    for (int n : recNos) {
        AdoQry_Main->setRecNo(n);
        rows.push_back({rowText(AdoQry_Main, "NOID"), int(AdoQry_Main->fieldByName("T")->asInteger())});
    }
    AdoQry_Main->setRecNo(at);
    // Example: rows with T 0 and 1 give states 1 and 0; batch.states follows the order of recNos,
    // which the write-back below relies on.
    const SuspendBatch batch = suspendBatch(Document, rows);
    const auto outcome = tryExecSql(key, QStringLiteral("E"), batch.sql);
    // On failure the loaded rows keep their old T values.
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
    // Merging the change log keeps the edited T and T_NAME as loaded data rather than pending
    // changes.
    AdoQry_Main->mergeChangeLog();
    AdoQry_Main->setRecNo(at);
    DBGridEh->clearSelection();
}

} // namespace tovix::documents
