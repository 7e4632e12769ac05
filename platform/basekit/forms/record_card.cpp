#include "platform/basekit/forms/record_card.h"

#include "platform/basekit/forms/form_support.h"
#include "platform/basekit/forms/node_form.h"
#include "platform/basekit/sql_literal.h"
#include "platform/basekit/utils.h"
#include "platform/core/result_set.h"
#include "platform/core/silent_abort.h"
#include "platform/data/client_dataset.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tovix::basekit {

using tovix::sqltext::ColumnValue;

QString recordInsertSql(const RecordDescription &record, const RecordValues &values,
                        const std::vector<ColumnValue> &extra)
{
    std::vector<ColumnValue> row = recordRow(record, values, true);
    row.insert(row.end(), extra.begin(), extra.end());
    return tovix::sqltext::insertStatement(QString::fromLatin1(record.table), row);
}

QString recordUpdateSql(const RecordDescription &record, const RecordValues &values, const QString &key, bool trim,
                        const std::vector<ColumnValue> &extra)
{
    std::vector<ColumnValue> row = recordRow(record, values, false, trim);
    row.insert(row.end(), extra.begin(), extra.end());
    return tovix::sqltext::updateStatement(QString::fromLatin1(record.table), row,
                                           {QString::fromLatin1(record.key), QuotedStr(key)});
}

QString nodeLoadSql(const RecordCardDescription &card, const QString &code)
{
    return QLatin1String(card.loadSql) + QuotedStr(code) + u')';
}

namespace {

QWidget *cardBody(QWidget *clientPanel, QBoxLayout *clientLayout)
{
    auto *body = new QWidget(clientPanel);
    clientLayout->addWidget(body);
    return body;
}

} // namespace

TFrm_Record_Card::TFrm_Record_Card(const RecordDescription &record, const RecordCardDescription &card,
                                   QWidget *owner)
    : TFrm_Base_Node_d(owner), Record(record), Card(card), fields_(*this, cardBody(ClientPanel, ClientLayout), nullptr, card.pairsPerRow)
{
    setCaption(QString::fromUtf8(card.caption));
    fields_.addFields(record.fields);
    for (int pair = 0; pair < card.pairsPerRow; ++pair)
        fields_.grid()->setColumnStretch(pair * 2 + 1, 1);
    CodeEdit = fields_.edit(QLatin1String(record.key));
    NameEdit = fields_.edit(QLatin1String(record.name));
    if (CodeEdit)
        bindExitCheck(CodeEdit, [this] { CodeExit(); });
    resize(card.width, card.height);
}

void TFrm_Record_Card::RefreshData()
{
    const bool adding = EntryMode == kModeAdd || EntryMode == kModeCopyAdd;
    FirstControl = adding && CodeEdit ? CodeEdit : NameEdit;
    EditLockList = EntryMode == kModeEdit && CodeEdit ? CodeEdit->objectName() : QString();
    if (!lengthsRead_) {
        fields_.readStoredLengths(QString::fromLatin1(Record.table));
        lengthsRead_ = true;
    }
    fields_.clear();
    if (EntryMode == kModeAdd)
        return;
    if (!NodeForm) {
        fields_.fillFromRow(ListData);
        return;
    }
    // A tree's node: its row read by its code.
    tovix::ResultSet rs;
    if (!opensql(rs, nodeLoadSql(Card, NodeForm->selectedCode())))
        throw tovix::SilentAbort();
    if (rs.rows.empty())
        return;
    fields_.fill([&rs](const QString &column) -> std::optional<QVariant> {
        const int c = rs.columnIndex(column);
        if (c < 0)
            return std::nullopt;
        return rs.rows[0][size_t(c)];
    });
}

void TFrm_Record_Card::CodeExit()
{
    if (!CodeEdit || (Card.skipCheckWhileFilling && Filling))
        return;
    // An edited record keeps its code: its own row is no taken code.
    if (EntryMode == kModeEdit || EntryMode == kModeReadOnly)
        return;
    if (codeFound(*this, CodeEdit, QString::fromUtf8(Card.codeCaption),
                  QLatin1String(Card.existsSql) + QuotedStr(CodeEdit->text())))
        refuse(CodeEdit, QString::fromUtf8(Card.takenMessage));
}

void TFrm_Record_Card::AllCheck()
{
    if (CodeEdit && (EntryMode == kModeAdd || EntryMode == kModeCopyAdd) && !runBoundExitCheck(CodeEdit))
        throw tovix::SilentAbort();
    fields_.checkFields();
}

void TFrm_Record_Card::SaveData()
{
    const RecordValues v = values();
    const QString keyColumn = QString::fromLatin1(Record.key);
    QString sql;
    if (EntryMode == kModeAdd || EntryMode == kModeCopyAdd) {
        std::vector<ColumnValue> extra;
        savedKey_ = Card.keyFromGuid ? GetGuid() : CodeEdit->text();
        if (Card.keyFromGuid)
            extra.push_back({keyColumn, QuotedStr(savedKey_)});
        if (NodeForm) {
            // "Add" puts the node beside the selected one, "CopyAdd" under it.
            ParentId = EntryMode == kModeAdd ? NodeForm->selectedParentCode() : NodeForm->selectedCode();
            extra.push_back({NodeForm->parentField(), QuotedStr(ParentId)});
        }
        sql = recordInsertSql(Record, v, extra);
    } else {
        QString key;
        if (Card.updateKeyFromCode)
            key = CodeEdit->text();
        else if (NodeForm)
            key = NodeForm->selectedCode();
        else
            key = rowText(ListData, keyColumn);
        savedKey_ = Card.keyFromGuid ? key : CodeEdit->text();
        std::vector<ColumnValue> stamp;
        if (*Card.changedAt)
            stamp.push_back({QString::fromLatin1(Card.changedAt), QStringLiteral("GETDATE()")});
        sql = recordUpdateSql(Record, v, key, Card.trimUpdate, stamp);
    }
    if (const QString extra = extraStatements(); !extra.isEmpty())
        sql += u'\n' + extra;
    ExecSql(savedKey_, EntryMode, sql);
}

void TFrm_Record_Card::SaveHeadData()
{
    if (NodeForm) {
        if (EntryMode == kModeEdit)
            NodeForm->renameSelected(CodeEdit->text().trimmed() + u' ' + NameEdit->text().trimmed());
        else
            NodeForm->addNode(CodeEdit->text(), CodeEdit->text() + u' ' + NameEdit->text(),
                              EntryMode == kModeCopyAdd);
        return;
    }
    fields_.writeRow(ListData, Record);
    if (Card.keyFromGuid && ListData && ListData->active())
        if (auto *key = ListData->findField(QLatin1String(Record.key)))
            key->setValue(savedKey_);
}

} // namespace tovix::basekit
