#include "tools/tovix-sql/cli.h"

#include "platform/core/c_numbers.h"
#include "platform/core/clock.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tovix::useCNumbers();
    tovix::installClock(std::make_shared<tovix::SystemClock>()); // every time read goes through it
    QStringList args = app.arguments();
    args.removeFirst();
    tovix::sql::cli::Io io;
    io.out = [](const QByteArray &b) { std::fwrite(b.constData(), 1, size_t(b.size()), stdout); };
    io.err = [](const QByteArray &b) { std::fwrite(b.constData(), 1, size_t(b.size()), stderr); };
    const int code = tovix::sql::cli::run(args, io);
    std::fflush(stdout);
    return code;
}
