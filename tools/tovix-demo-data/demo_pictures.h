#pragma once
// Pictures of the demo shop, drawn (no text) and stored as JPEG: a few items'
// pictures and the placeholder that stands for items without one.
#include <QByteArray>

namespace tovix::demo {

// The picture of the n-th pictured item: a pack in a colour of its own.
QByteArray itemPicture(int n);
// The placeholder: a grey frame with a landscape sign.
QByteArray placeholderPicture();

} // namespace tovix::demo
