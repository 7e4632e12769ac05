#include "platform/basekit/forms/lent_forms.h"

#include "platform/basekit/messages.h"
#include "platform/basekit/module_host.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTextStream>

namespace tovix::basekit {

MemberCard::~MemberCard() = default;
ItemCard::~ItemCard() = default;

LentForms &LentForms::instance()
{
    static LentForms registry;
    return registry;
}

void LentForms::setLibraryDir(const QString &dir) { dir_ = dir; }

QString LentForms::libraryDir() const { return dir_.isEmpty() ? QCoreApplication::applicationDirPath() : dir_; }

bool LentForms::lend(const QString &iid, LentFormFactory factory)
{
    factories_[iid] = std::move(factory);
    return true;
}

void LentForms::withdraw(const QString &iid) { factories_.erase(iid); }

LentFormFactory LentForms::factory(const QString &iid) const
{
    const auto it = factories_.find(iid);
    return it == factories_.end() ? LentFormFactory() : it->second;
}

QString LentForms::libraryFor(const QString &iid, QString *error) const
{
    const QString path = libraryDir() + QStringLiteral("/lent_forms.tsv");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("读不到借用窗体表 %1。").arg(path);
        return {};
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().section(u'#', 0, 0).simplified();
        const QStringList cells = line.split(u' ', Qt::SkipEmptyParts);
        if (cells.size() == 2 && cells[0] == iid)
            return cells[1];
    }
    *error = QStringLiteral("借用窗体表 %1 没有登记提供它的模块库。").arg(path);
    return {};
}

TFrm_Base *LentForms::make(const QString &iid, const QString &caption, QWidget *owner)
{
    const auto fail = [&](const QString &why) {
        DISPINFO(QStringLiteral("无法打开%1:%2").arg(caption, why), MsgFailure);
        return nullptr;
    };
    LentFormFactory make = factory(iid);
    if (!make) {
        QString error;
        const QString library = libraryFor(iid, &error);
        if (library.isEmpty())
            return fail(error);
        const QString file = libraryDir() + u'/' + pluginLibraryFile(library);
        if (!QFileInfo::exists(file))
            return fail(QStringLiteral("找不到模块库 %1。").arg(file));
        QLibrary lib(file);
        lib.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!lib.load())
            return fail(QStringLiteral("无法载入模块库 %1:\n%2").arg(file, lib.errorString()));
        make = factory(iid);
        if (!make)
            return fail(QStringLiteral("模块库 %1 没有提供它。").arg(file));
    }
    return make(owner);
}

void refuseLentForm(TFrm_Base *form, const QString &caption)
{
    delete form;
    DISPINFO(QStringLiteral("无法打开%1:模块库提供的窗体不是它。").arg(caption), MsgFailure);
}

ScopedLentForm::ScopedLentForm(QString iid, LentFormFactory factory)
    : iid_(std::move(iid)), old_(LentForms::instance().factory(iid_))
{
    LentForms::instance().lend(iid_, std::move(factory));
}

ScopedLentForm::~ScopedLentForm()
{
    if (old_)
        LentForms::instance().lend(iid_, std::move(old_));
    else
        LentForms::instance().withdraw(iid_);
}

} // namespace tovix::basekit
