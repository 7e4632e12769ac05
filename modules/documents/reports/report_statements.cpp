#include "modules/documents/reports/report_descriptors.h"

#include "platform/basekit/forms/filter_logic.h"

namespace tovix::reports {

namespace {

QString mmdd(const QDate &d) { return d.toString(QStringLiteral("MM-dd")); }

} // namespace

ReportStatement buildSummary(const SummaryOptions &o, const std::vector<GroupRow> &rows, const QString &column,
                             const QString &description, const SourceBuilder &source, const QString &dateColumn,
                             const std::vector<DateBucket> &dateBuckets, const QStringList &sortFields)
{
    ReportStatement out;
    if (o.from > o.to) {
        out.refusal = QStringLiteral("开始日期不能大于结束日期!");
        return out;
    }
    std::vector<OwnBucket> own;
    for (const DateBucket &b : dateBuckets)
        own.push_back({b.type, QString::fromUtf8(b.select), QString::fromUtf8(b.groupBy)});
    const GroupedSelect grouped = groupedSelect(rows, column, o.reportType, dateColumn, own);
    const SourceStatement s = source ? source(o, rows, column) : SourceStatement{};
    if (!s.refusal.isEmpty()) {
        out.refusal = s.refusal;
        return out;
    }
    QString orderBy;
    if (!sortFields.isEmpty()) {
        const QString by = summarySortFields(sortFields, groupedColumns(rows, column, o.reportType, own));
        if (!by.isEmpty())
            orderBy = QStringLiteral("\r\norder by ") + QString(by).replace(u';', u',');
    }
    out.sql = s.before + grouped.select + s.from + QStringLiteral("\r\n") + grouped.groupBy + orderBy + s.after;
    out.caption = QStringLiteral("●") + description + s.caption + QStringLiteral(" ●开单日期:") + mmdd(o.from) +
                  QStringLiteral(" 至 ") + mmdd(o.to) + " " + tovix::basekit::dayCountText(o.from, o.to) +
                  QStringLiteral("   ●单位:以<主单位>进行汇总");
    return out;
}

ReportStatement buildSummary(const SummaryDescriptor &d, const SummaryOptions &o, const std::vector<GroupRow> &rows,
                             const QString &column, const QString &description)
{
    const size_t source = o.movements || d.sources.size() < 2 ? 0 : 1;
    const SourceBuilder none;
    return buildSummary(o, rows, column, description, source < d.sources.size() ? d.sources[source].statement : none,
                        QString::fromLatin1(d.dateColumn), d.dateBuckets, d.inParts ? d.sortFields : QStringList());
}

QString summarySortFields(const QStringList &sortable, const QStringList &fields)
{
    QStringList out;
    for (const QString &f : fields)
        if (sortable.contains(f))
            out << f;
    return out.join(u';');
}

ReportStatement buildDetailCall(const DetailDescriptor &d, const DetailOptions &o, int tag,
                                const QString &buttonCaption)
{
    if (o.from > o.to)
        return {.refusal = QStringLiteral("开始日期不能大于结束日期!")};
    return d.statement ? d.statement(o, tag, buttonCaption) : ReportStatement{};
}

DetailRowStyle detailRowStyle(int groupId, double quantity, bool negativeInRed)
{
    switch (groupId) {
    case 0:
        return DetailRowStyle::Heading;
    case 1:
        return negativeInRed && quantity < 0 ? DetailRowStyle::NegativeLine : DetailRowStyle::Line;
    case 4:
        return DetailRowStyle::GrandTotal;
    default:
        return groupId > 1 ? DetailRowStyle::Subtotal : DetailRowStyle::Line;
    }
}

bool emptyOnRow(int groupId) { return groupId > 1; }

int nextHeadingRow(const std::vector<int> &groupIds, int current)
{
    const int n = int(groupIds.size());
    if (n == 0)
        return -1;
    if (current >= n - 1)
        return 0;
    int r = current + 1;
    while (r < n - 1 && groupIds[size_t(r)] != 0)
        ++r;
    return r;
}

} // namespace tovix::reports
