// A plug-in for the tests: its entry shows a form that carries the call
// record's fields as properties. Code 104 redraws the frame first; code 107
// fails with an exception.
#include "platform/basekit/module_host.h"

#include <QLabel>
#include <stdexcept>

using tovix::basekit::ModuleHost;
using tovix::basekit::Trecord;

extern "C" TOVIX_MODULE_EXPORT void ProcDLL1(const Trecord *record, ModuleHost *host)
{
    const Trecord r = *record;
    if (r.modcode == 107)
        throw std::runtime_error("test module failed");
    if (r.modcode == 104)
        host->redrawFrame();
    auto *form = new QLabel(QStringLiteral("module %1").arg(r.modcode), host->frame());
    form->setObjectName(QStringLiteral("TestModule"));
    form->setProperty("Tag", r.modcode);
    for (int i = 0; i < 6; ++i)
        form->setProperty(QStringLiteral("str%1").arg(i).toLatin1().constData(), r.str[size_t(i)]);
    QString qs;
    for (bool b : r.qsrecord.qs)
        qs += b ? QLatin1Char('1') : QLatin1Char('0');
    form->setProperty("qs", qs);
    form->setProperty("qstext", r.qsrecord.text);
    form->setProperty("standalone", int(r.standalone));
    form->setProperty("debug", int(r.debug));
    host->addModuleForm(form);
}
