#include "backoffice/plugin_table.h"

#include "platform/basekit/module_host.h"

#include <QFile>
#include <QRegularExpression>

namespace tovix::host {

namespace {

bool validName(const QString &s)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.match(s).hasMatch();
}

// "N" or "N-M" with 0 <= N <= M.
bool readRange(const QString &s, int &first, int &last)
{
    static const QRegularExpression range(QStringLiteral("^(\\d{1,9})(?:-(\\d{1,9}))?$"));
    const auto m = range.match(s);
    if (!m.hasMatch())
        return false;
    first = m.captured(1).toInt();
    last = m.captured(2).isEmpty() ? first : m.captured(2).toInt();
    return first <= last;
}

} // namespace

std::optional<PluginTable> PluginTable::parse(const QString &text, QString *error)
{
    PluginTable table;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].section(u'#', 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(QRegularExpression(QStringLiteral("\\s+")));
        auto fail = [&](const QString &what) -> std::optional<PluginTable> {
            if (error)
                *error = QStringLiteral("第%1行: %2").arg(i + 1).arg(what);
            return std::nullopt;
        };
        if (parts.size() < 3)
            return fail(QStringLiteral("需要库名、入口和模块号"));
        if (!validName(parts[0]) || !validName(parts[1]))
            return fail(QStringLiteral("库名或入口无效"));
        for (int k = 2; k < parts.size(); ++k) {
            int first = 0, last = 0;
            if (!readRange(parts[k], first, last))
                return fail(QStringLiteral("模块号无效: ") + parts[k]);
            table.add({parts[0], parts[1]}, first, last);
        }
    }
    return table;
}

std::optional<PluginTable> PluginTable::readFile(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取模块表 %1").arg(path);
        return std::nullopt;
    }
    QString rowError;
    auto table = parse(QString::fromUtf8(f.readAll()), &rowError);
    if (!table && error)
        *error = QStringLiteral("模块表 %1 %2").arg(path, rowError);
    return table;
}

void PluginTable::add(const PluginTarget &target, int first, int last)
{
    ranges_.push_back({first, last, target});
}

std::optional<PluginTarget> PluginTable::find(int code) const
{
    const Range *best = nullptr;
    for (const Range &r : ranges_)
        if (r.first <= code && code <= r.last && (!best || r.last - r.first < best->last - best->first))
            best = &r;
    if (!best)
        return std::nullopt;
    return best->target;
}

QString libraryFileName(const QString &library) { return basekit::pluginLibraryFile(library); }

} // namespace tovix::host
