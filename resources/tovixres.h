#pragma once
// Pictures of the resource library TOVIXRES: module icons named after the
// module codes, the splash pictures LOAD and LOAD_POS and the login picture
// LOGIN. The library holds nothing but the pictures; loading it registers them
// under ":/TOVIXRES/<name>.png".
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tovix::res {

// File name of the library: libTOVIXRES.so.
QString tovixResFileName();

// Loads the library from dir (empty: the folder of the running program).
// True when its pictures are available; a second call does nothing more.
bool loadTovixRes(const QString &dir = {}, QString *error = nullptr);

// The picture of that name; null when it is missing (or the library is not loaded).
QPixmap picture(const QString &name);

// The icon of a module code; a code without its own picture gets the icon of
// its top-level menu (the first digit), else an empty icon.
QIcon moduleIcon(int code);

} // namespace tovix::res
