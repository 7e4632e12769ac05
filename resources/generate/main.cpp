// Writes the pictures of TOVIXRES as PNG files and the resource list that
// compiles them into the library: tovix-res-gen OUTDIR
#include "resources/generate/picture_painter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char **argv)
{
    // Exit code 2 marks a usage error; 1 marks a failure to create or write output.
    if (argc != 2) {
        std::fprintf(stderr, "usage: tovix-res-gen OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // mkpath creates OUTDIR and its pictures subfolder in one call; saving the PNGs fails unless
    // that folder exists.
    if (!QDir().mkpath(out + "/pictures")) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    QString qrc = QStringLiteral("<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/TOVIXRES\">\n");
    for (const auto &pic : tovix::res::allPictures()) {
        const QString file = QStringLiteral("pictures/%1.png").arg(pic.name);
        if (!pic.image.save(out + "/" + file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        // The alias drops the pictures/ folder, so each file is reachable as :/TOVIXRES/NAME.png,
        // the path picture() builds.
        qrc += QStringLiteral("  <file alias=\"%1.png\">%2</file>\n").arg(pic.name, file);
    }
    qrc += QStringLiteral("</qresource>\n</RCC>\n");
    // QSaveFile replaces the list only on commit, so a failed write leaves any earlier list
    // untouched.
    QSaveFile f(out + "/TOVIXRES.qrc");
    if (!f.open(QIODevice::WriteOnly) || f.write(qrc.toUtf8()) < 0 || !f.commit()) {
        std::fprintf(stderr, "cannot write the resource list\n");
        return 1;
    }
    return 0;
}
