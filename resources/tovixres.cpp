/*
 * Opens the picture library with dlopen, which registers its compiled resources, then reads
 * pictures from the resource paths they register. A mutex guards the shared loaded flag, and
 * opening the library only counts as success once the LOGIN picture can be found.
 */
#include "resources/tovixres.h"

#include <QCoreApplication>
#include <QFile>
#include <dlfcn.h>
#include <mutex>

namespace tovix::res {

namespace {
std::mutex g_mutex;
bool g_loaded = false;

// LOGIN.png serves as the probe: if it exists, the pictures are registered.
bool picturesRegistered()
{
    return QFile::exists(QStringLiteral(":/TOVIXRES/LOGIN.png"));
}
} // namespace

QString tovixResFileName()
{
    return QStringLiteral("libTOVIXRES.so");
}

bool loadTovixRes(const QString &dir, QString *error)
{
    std::lock_guard lock(g_mutex);
    // Pictures already registered some other way also count, and no library is opened then.
    if (g_loaded || picturesRegistered()) {
        g_loaded = true;
        return true;
    }
    const QString folder = dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
    const QString path = folder + QLatin1Char('/') + tovixResFileName();
    // The library stays loaded for the life of the process: its pictures are
    // registered from its own data.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error)
            *error = QStringLiteral("无法载入图片库: %1").arg(QString::fromLocal8Bit(dlerror()));
        return false;
    }
    // A successful dlopen alone is not enough; the probe must also find the pictures.
    g_loaded = picturesRegistered();
    if (!g_loaded && error)
        *error = QStringLiteral("%1 中没有图片").arg(path);
    return g_loaded;
}

QPixmap picture(const QString &name)
{
    return QPixmap(QStringLiteral(":/TOVIXRES/%1.png").arg(name));
}

QIcon moduleIcon(int code)
{
    QPixmap p = picture(QString::number(code));
    // Only codes of 100 and above fall back: 999 tries "999" and then "9", while codes below 100
    // get no fallback.
    if (p.isNull() && code >= 100)
        p = picture(QString::number(code / 100));
    return p.isNull() ? QIcon() : QIcon(p);
}

} // namespace tovix::res
