#pragma once
// Draws the pictures of the resource library: module icons by group, the
// login picture and the two splash pictures. Everything is painted here.
#include <QImage>
#include <QString>
#include <vector>

namespace tovix::res {

enum class IconGroup { Base, Trade, Stock, Pos, Finance, System };

// The group of a module code (or of a top-level menu number 1..9).
IconGroup groupOfCode(int code);

QImage moduleIcon(int code, int size);
QImage loginPicture();
QImage splashPicture(bool pos);

struct NamedPicture {
    QString name;
    QImage image;
};
// Every picture of the library under its name.
std::vector<NamedPicture> allPictures();

} // namespace tovix::res
