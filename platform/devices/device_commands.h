#pragma once
// The bytes a till sends to its devices: the receipt printer's paper cut, the
// cash drawer's kick and the customer display's number.
#include <QByteArray>
#include <QString>

namespace tovix::devices {

// Paper-cut setting -> bytes: "27,105", "27,100,51", "29,86,1,0" and "29,86,0"
// are the known commands; any other text is sent as its own characters;
// "" gives nothing.
QByteArray paperCutBytes(const QString &setting);

// Drawer-kick setting -> bytes: "27,112,0,60,255", "27,112,0,128,128", "2,77",
// "7", "7,28" and "221" are the known commands; any other text is sent as
// its own characters.
QByteArray drawerKickBytes(const QString &setting);

// The customer display: ESC "s" lamp ESC "Q" "A" text CR. Lamp "2" shows the
// total, "4" the change.
QByteArray customerDisplayBytes(const QString &lamp, const QString &text);

} // namespace tovix::devices
