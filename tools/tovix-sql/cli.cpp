#include "tools/tovix-sql/cli.h"

#include "platform/net/server_address.h"
#include "platform/sqlserver/runtime/numbers.h"
#include "platform/text/gbk.h"

#include <QDateTime>
#include <QStringDecoder>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace tovix::sql::cli {

QString usage()
{
    return QStringLiteral(
        "用法:\n"
        "  tovix-sql --db FILE --init [--force] [--admin-password PW]   由程序内的表结构文件建立新数据库\n"
        "  tovix-sql --db FILE --init-local [--force]                   建立收银机本地库\n"
        "  tovix-sql --db FILE --check                                  检查数据库: 文件完整性, 表结构与程序是否一致,\n"
        "                                                               出入库账与单据是否一致\n"
        "  tovix-sql --db FILE --rebuild-ledger                         由单据重建出入库账\n"
        "  tovix-sql --db FILE -Q \"batch\"                               执行一批语句\n"
        "  tovix-sql --db FILE -i script.sql                            执行脚本(以单独一行的 GO 分批)\n"
        "  tovix-sql -S host[,port] -U user [-P password] -Q|-i ...     在数据服务器上执行(也可写 host:port,\n"
        "                                                               默认端口 8601; 没有 -P 时取环境变量\n"
        "                                                               TOVIX_SQL_PASSWORD, 再没有就在终端输入)\n"
        "  tovix-sql --help                                             显示本说明\n"
        "退出码: 0 成功, 1 有批次失败, 2 参数或文件错误\n");
}

std::optional<Options> parseArguments(const QStringList &args, QString &error)
{
    Options o;
    auto value = [&](int &i, const QString &name) -> std::optional<QString> {
        if (i + 1 >= args.size()) {
            error = QStringLiteral("选项 %1 缺少值").arg(name);
            return std::nullopt;
        }
        return args[++i];
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        std::optional<QString> v;
        if (a == QLatin1String("--help") || a == QLatin1String("-h") || a == QLatin1String("-?")) {
            o.help = true;
            return o;
        } else if (a == QLatin1String("--db")) {
            if (!(v = value(i, a)))
                return std::nullopt;
            o.db = *v;
        } else if (a == QLatin1String("-S")) {
            if (!(v = value(i, a)))
                return std::nullopt;
            o.server = *v;
        } else if (a == QLatin1String("-U")) {
            if (!(v = value(i, a)))
                return std::nullopt;
            o.user = *v;
        } else if (a == QLatin1String("-P")) {
            if (!(v = value(i, a)))
                return std::nullopt;
            o.password = *v;
        } else if (a == QLatin1String("-Q")) {
            if (!(v = value(i, a)))
                return std::nullopt;
            o.query = *v;
        } else if (a == QLatin1String("-i")) {
            if (!(v = value(i, a)))
                return std::nullopt;
            o.inputFile = *v;
        } else if (a == QLatin1String("--admin-password")) {
            if (!(v = value(i, a)))
                return std::nullopt;
            o.adminPassword = *v;
        } else if (a == QLatin1String("--init")) {
            o.init = true;
        } else if (a == QLatin1String("--init-local")) {
            o.initLocal = true;
        } else if (a == QLatin1String("--check")) {
            o.check = true;
        } else if (a == QLatin1String("--rebuild-ledger")) {
            o.rebuildLedger = true;
        } else if (a == QLatin1String("--force")) {
            o.force = true;
        } else {
            error = QStringLiteral("未知的参数: %1").arg(a);
            return std::nullopt;
        }
    }
    const int actions =
        int(o.init) + int(o.initLocal) + int(o.check) + int(o.rebuildLedger) + int(o.query.has_value())
                        + int(o.inputFile.has_value());
    if (actions != 1) {
        error = QStringLiteral("请给出 --init、--init-local、--check、--rebuild-ledger、-Q 或 -i 之一");
        return std::nullopt;
    }
    if (o.db.isEmpty() == o.server.isEmpty()) {
        error = QStringLiteral("请给出 --db FILE 或 -S host[:port] 之一");
        return std::nullopt;
    }
    if (!o.server.isEmpty()) {
        const net::ServerAddress address = net::parseServerAddress(o.server);
        if (address.host.isEmpty() || address.badPort) {
            error = QStringLiteral("服务器地址不对: %1 (应为 host、host,port 或 host:port)").arg(o.server);
            return std::nullopt;
        }
        if (o.user.isEmpty() && !(o.init || o.initLocal)) {
            error = QStringLiteral("-S 需要 -U 用户编号");
            return std::nullopt;
        }
    } else if (!o.user.isEmpty() || o.password) {
        error = QStringLiteral("-U 和 -P 只能与 -S 一起使用");
        return std::nullopt;
    }
    if (o.query && o.query->trimmed().isEmpty()) {
        error = QStringLiteral("-Q 的语句是空的");
        return std::nullopt;
    }
    if (!o.server.isEmpty() && (o.init || o.initLocal || o.check || o.rebuildLedger)) {
        error = QStringLiteral("--init、--check 和 --rebuild-ledger 只能用于本地数据库文件 (--db)");
        return std::nullopt;
    }
    if (o.force && !(o.init || o.initLocal)) {
        error = QStringLiteral("--force 只能与 --init 或 --init-local 一起使用");
        return std::nullopt;
    }
    if (o.adminPassword && !o.init) {
        error = QStringLiteral("--admin-password 只能与 --init 一起使用");
        return std::nullopt;
    }
    return o;
}

std::vector<Batch> splitOnGo(const QString &script)
{
    std::vector<Batch> out;
    QString current;
    int line = 1, start = 1;
    auto flush = [&] {
        if (!current.trimmed().isEmpty())
            out.push_back({current, start});
        current.clear();
    };
    qsizetype pos = 0;
    while (pos <= script.size()) {
        qsizetype end = script.indexOf(QLatin1Char('\n'), pos);
        const bool last = end < 0;
        if (last)
            end = script.size();
        const QStringView text = QStringView(script).mid(pos, end - pos);
        if (text.trimmed().compare(QLatin1String("go"), Qt::CaseInsensitive) == 0) {
            flush();
            start = line + 1;
        } else {
            current += text;
            if (!last)
                current += QLatin1Char('\n');
        }
        if (last)
            break;
        pos = end + 1;
        ++line;
    }
    flush();
    return out;
}

QString decodeScript(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return tovix::text::fromGbk(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

namespace {

QString valueText(const QVariant &v, const tovix::Column &c)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (c.type) {
    case tovix::ColumnType::Boolean:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case tovix::ColumnType::Integer:
        return QString::number(v.toLongLong());
    case tovix::ColumnType::Decimal: {
        bool isNumber = false;
        const double d = v.toDouble(&isNumber);
        if (!isNumber)
            return v.toString();
        const std::string s = c.scale >= 0 ? numbers::formatFixed(d, c.scale) : numbers::format(d);
        return QString::fromStdString(s);
    }
    case tovix::ColumnType::DateTime:
        if (v.canConvert<QDateTime>() && v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        return v.toString();
    case tovix::ColumnType::Blob:
        return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex().toUpper());
    case tovix::ColumnType::Text:
        break;
    }
    return v.toString();
}

} // namespace

QByteArray formatResult(const CallResult &result)
{
    if (!result.rows)
        return QByteArrayLiteral("Y\n");
    const tovix::ResultSet &rs = *result.rows;
    QString text;
    for (size_t i = 0; i < rs.columns.size(); ++i) {
        if (i)
            text += QLatin1Char('\t');
        text += rs.columns[i].name;
    }
    text += QLatin1Char('\n');
    for (const auto &row : rs.rows) {
        for (size_t i = 0; i < rs.columns.size(); ++i) {
            if (i)
                text += QLatin1Char('\t');
            text += i < row.size() ? valueText(row[i], rs.columns[i]) : QStringLiteral("NULL");
        }
        text += QLatin1Char('\n');
    }
    return text.toUtf8();
}

namespace {

std::optional<QString> readLine()
{
    std::string line;
    int c;
    while ((c = std::getchar()) != EOF && c != '\n')
        line.push_back(char(c));
    if (c == EOF && line.empty())
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromUtf8(line.data(), qsizetype(line.size()));
}

std::optional<QString> readHidden(const char *prompt)
{
    // Echo off before the prompt shows, so nothing typed after it is echoed.
    termios old{};
    const bool haveTerm = tcgetattr(STDIN_FILENO, &old) == 0;
    if (haveTerm) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    auto line = readLine();
    if (haveTerm)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    std::fputs("\n", stderr);
    return line;
}

const QString kNoPassword = QStringLiteral("没有输入密码");

} // namespace

PromptAnswer promptAdminPassword()
{
    if (!isatty(STDIN_FILENO)) { // piped in: one line
        const auto line = readLine();
        return {line, line ? QString() : kNoPassword};
    }
    const auto first = readHidden("管理员密码: ");
    if (!first)
        return {std::nullopt, kNoPassword};
    const auto second = readHidden("再输入一次: ");
    if (!second)
        return {std::nullopt, kNoPassword};
    if (*second != *first)
        return {std::nullopt, QStringLiteral("两次输入的密码不一致")};
    return {first, {}};
}

PromptAnswer promptLoginPassword()
{
    const auto line = isatty(STDIN_FILENO) ? readHidden("密码: ") : readLine();
    return {line, line ? QString() : kNoPassword};
}

} // namespace tovix::sql::cli
