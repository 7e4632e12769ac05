#include "backoffice/plugin_loader.h"

#include "platform/basekit/messages.h"
#include "platform/core/silent_abort.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <exception>

namespace tovix::host {

PluginLoader::PluginLoader(QString dir) : dir_(std::move(dir))
{
    table_ = PluginTable::readFile(dir_ + QStringLiteral("/plugins.tsv"), &tableError_);
}

PluginLoader::PluginLoader(QString dir, PluginTable table) : dir_(std::move(dir)), table_(std::move(table)) {}

basekit::ModuleEntry PluginLoader::resolve(int code, QString *error)
{
    if (!table_) {
        if (error)
            *error = tableError_;
        return nullptr;
    }
    const auto target = table_->find(code);
    if (!target) {
        if (error)
            *error = QStringLiteral("模块未制作") + QString::number(code);
        return nullptr;
    }
    const QString file = dir_ + QLatin1Char('/') + libraryFileName(target->library);
    void *handle = nullptr;
    auto it = handles_.find(target->library);
    if (it != handles_.end()) {
        handle = it->second;
    } else {
        if (!QFileInfo::exists(file)) {
            if (error)
                *error = QStringLiteral("找不到模块库 %1 (模块 %2)。").arg(file, QString::number(code));
            return nullptr;
        }
        handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            if (error)
                *error = QStringLiteral("无法载入模块库 %1:\n%2").arg(file, QString::fromLocal8Bit(dlerror()));
            return nullptr;
        }
        handles_[target->library] = handle;
    }
    dlerror();
    void *sym = dlsym(handle, target->entry.toLatin1().constData());
    if (!sym) {
        if (error)
            *error = QStringLiteral("模块库 %1 没有入口 %2 (模块 %3)。").arg(file, target->entry, QString::number(code));
        return nullptr;
    }
    return reinterpret_cast<basekit::ModuleEntry>(sym);
}

bool PluginLoader::open(const basekit::Trecord &record, basekit::ModuleHost &host)
{
    QString error;
    basekit::ModuleEntry entry = resolve(record.modcode, &error);
    if (!entry) {
        basekit::DISPINFO(error, basekit::MsgFailure);
        return false;
    }
    try {
        entry(&record, &host);
    } catch (const tovix::SilentAbort &) {
        // the module has told the user already
    } catch (const std::exception &e) {
        basekit::DISPINFO(QStringLiteral("模块 %1 出错:%2").arg(QString::number(record.modcode), QString::fromLocal8Bit(e.what())),
                          basekit::MsgFailure);
        return false;
    }
    return true;
}

} // namespace tovix::host
