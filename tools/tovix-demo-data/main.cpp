// tovix-demo-data: writes the T-SQL batches that fill a new database with a demo
// shop (or, with --size large, the benchmark data set). Feed the output to
// tovix-sql -i after tovix-sql --init.
#include "tools/tovix-demo-data/demo_data.h"

#include "platform/core/c_numbers.h"

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QProcessEnvironment>
#include <cstdio>
#include <fstream>
#include <iostream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    tovix::useCNumbers();
    QCoreApplication::setApplicationName(QStringLiteral("tovix-demo-data"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes demo or benchmark data as T-SQL batches."));
    parser.addHelpOption();
    QCommandLineOption size(QStringLiteral("size"), QStringLiteral("small (default) or large."), QStringLiteral("size"),
                            QStringLiteral("small"));
    QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Output file (default: standard output)."),
                           QStringLiteral("file"));
    QCommandLineOption password(QStringLiteral("password"),
                                QStringLiteral("Password of the demo users (or TOVIX_DEMO_PASSWORD)."),
                                QStringLiteral("password"));
    QCommandLineOption today(QStringLiteral("today"), QStringLiteral("Date the data ends before (YYYY-MM-DD)."),
                             QStringLiteral("date"));
    QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("n"));
    parser.addOptions({size, out, password, today, seed});
    parser.process(app);

    tovix::demo::DemoOptions options;
    if (parser.value(size) == QLatin1String("large"))
        options = tovix::demo::DemoOptions::large();
    else if (parser.value(size) != QLatin1String("small")) {
        std::fprintf(stderr, "--size must be small or large\n");
        return 2;
    }
    options.password = parser.isSet(password)
                           ? parser.value(password)
                           : QProcessEnvironment::systemEnvironment().value(QStringLiteral("TOVIX_DEMO_PASSWORD"));
    if (options.password.isEmpty()) {
        std::fprintf(stderr, "Give the demo users' password with --password or TOVIX_DEMO_PASSWORD.\n");
        return 2;
    }
    if (parser.isSet(today)) {
        options.today = QDate::fromString(parser.value(today), QStringLiteral("yyyy-MM-dd"));
        if (!options.today.isValid()) {
            std::fprintf(stderr, "--today must be YYYY-MM-DD\n");
            return 2;
        }
    }
    if (parser.isSet(seed))
        options.seed = parser.value(seed).toUInt();

    if (parser.isSet(out)) {
        std::ofstream file(parser.value(out).toStdString(), std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(parser.value(out)));
            return 1;
        }
        tovix::demo::writeDemoData(file, options);
        return file ? 0 : 1;
    }
    std::ios::sync_with_stdio(false);
    tovix::demo::writeDemoData(std::cout, options);
    return std::cout ? 0 : 1;
}
