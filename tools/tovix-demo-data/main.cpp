// tovix-demo-data: writes the T-SQL batches that fill a new database with a demo
// shop (or, with --size large, the benchmark data set). Feed the output to
// tovix-sql -i after tovix-sql --init.
#include "tools/tovix-demo-data/demo_data.h"

#include "platform/core/c_numbers.h"
#include "platform/core/clock.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>

namespace {

const char kUsage[] =
    "用法: tovix-demo-data [--size small|large] [--password PW] [--out FILE] [--today YYYY-MM-DD] [--seed N]\n"
    "写出演示数据 (或 --size large 时的压力测试数据) 的 T-SQL 批处理, 供 tovix-sql -i 载入 tovix-sql --init\n"
    "建立的数据库。\n"
    "  --size small|large   small 为演示用的小店 (默认), large 为压力测试数据\n"
    "  --password PW        演示用户的密码 (也可用环境变量 TOVIX_DEMO_PASSWORD)\n"
    "  --out FILE           写入文件 FILE (默认写到标准输出)\n"
    "  --today YYYY-MM-DD   数据到这一天的前一天为止 (默认今天)\n"
    "  --seed N             随机数种子\n"
    "  --help               显示本说明\n";

int refuse(const QString &what)
{
    std::fprintf(stderr, "tovix-demo-data: %s\n用法见 tovix-demo-data --help\n", qPrintable(what));
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    tovix::useCNumbers();
    tovix::installClock(std::make_shared<tovix::SystemClock>()); // every time read goes through it
    QStringList args = app.arguments();
    args.removeFirst();
    std::map<QString, QString> values;
    const QStringList valueOptions{QStringLiteral("--size"), QStringLiteral("--password"), QStringLiteral("--out"),
                                   QStringLiteral("--today"), QStringLiteral("--seed")};
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!valueOptions.contains(a))
            return refuse(QStringLiteral("未知的参数: %1").arg(a));
        if (i + 1 >= args.size())
            return refuse(QStringLiteral("参数 %1 后面缺少值").arg(a));
        values[a] = args[++i];
    }
    auto value = [&](const char *option) -> std::optional<QString> {
        const auto it = values.find(QString::fromLatin1(option));
        return it == values.end() ? std::nullopt : std::optional<QString>(it->second);
    };

    tovix::demo::DemoOptions options;
    const QString size = value("--size").value_or(QStringLiteral("small"));
    if (size == QLatin1String("large"))
        options = tovix::demo::DemoOptions::large();
    else if (size != QLatin1String("small"))
        return refuse(QStringLiteral("--size 应为 small 或 large"));
    options.password = value("--password").value_or(
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("TOVIX_DEMO_PASSWORD")));
    if (options.password.isEmpty())
        return refuse(QStringLiteral("请用 --password 或环境变量 TOVIX_DEMO_PASSWORD 给出演示用户的密码"));
    if (const auto today = value("--today")) {
        options.today = QDate::fromString(*today, QStringLiteral("yyyy-MM-dd"));
        if (!options.today.isValid())
            return refuse(QStringLiteral("--today 应为 YYYY-MM-DD 格式的日期"));
    }
    if (const auto seed = value("--seed")) {
        bool ok = false;
        options.seed = seed->toUInt(&ok);
        if (!ok)
            return refuse(QStringLiteral("--seed 应为非负整数"));
    }

    if (const auto out = value("--out")) {
        std::ofstream file(out->toStdString(), std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "tovix-demo-data: 无法写入 %s\n", qPrintable(*out));
            return 1;
        }
        tovix::demo::writeDemoData(file, options);
        return file ? 0 : 1;
    }
    std::ios::sync_with_stdio(false);
    tovix::demo::writeDemoData(std::cout, options);
    return std::cout ? 0 : 1;
}
