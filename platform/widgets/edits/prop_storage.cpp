/*
 * Copies listed widget properties between a dialog and one section of an INI file. Each entry
 * "control.Property" is split at its first dot. The control is found by object name on the form
 * itself or among its descendants, and the property name is matched regardless of case. load and
 * save walk the list in order and skip controls that are missing or of a kind the property does
 * not fit; both do nothing while the storage is inactive or its form is gone.
 */
#include "platform/widgets/edits/prop_storage.h"

#include "platform/text/ini_file.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace tovix::widgets {

PropStorage::PropStorage(QWidget *form, const QString &section)
    : form_(form), section_(section.isEmpty() && form ? form->objectName() : section),
      iniFileName_(defaultIniFileName())
{
}

QString PropStorage::applicationTitle()
{
    QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

QString PropStorage::defaultIniFileName()
{
    const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(applicationTitle());
    // Here the title is usually the program's own file name: never write into it.
    const QFileInfo self(QCoreApplication::applicationFilePath());
    // Canonical paths also catch a title that reaches the program by another path; a program
    // /opt/x/tool titled "tool" gives "/opt/x/tool.ini".
    if (QFileInfo(file).canonicalFilePath() == self.canonicalFilePath() || file == self.absoluteFilePath())
        return file + QStringLiteral(".ini");
    return file;
}

namespace {

QWidget *control(QWidget *form, const QString &name)
{
    // findChild searches only descendants, so the form itself is checked first to let it store its
    // own properties.
    if (form->objectName() == name)
        return form;
    return form->findChild<QWidget *>(name);
}

} // namespace

QString PropStorage::layoutSection(const QString &control) const { return section_ + u'.' + control; }

void PropStorage::load()
{
    if (!active_ || !form_)
        return;
    const tovix::text::IniFile ini(iniFileName_);
    for (const QString &prop : props_) {
        const QString name = prop.section(QLatin1Char('.'), 0, 0);
        // Everything after the first dot is lower-cased, so "Checked" and "checked" match alike.
        const QString what = prop.section(QLatin1Char('.'), 1).toLower();
        QWidget *w = control(form_, name);
        if (!w)
            continue;
        // Layouts live in a section of their own, so they are handled before the presence check on
        // keys of section_.
        if (what == QLatin1String("layout")) {
            // qobject_cast reaches the interface only for classes that list StoredLayout in
            // Q_INTERFACES.
            if (auto *l = qobject_cast<StoredLayout *>(w))
                l->restoreLayout(ini, layoutSection(name));
            continue;
        }
        if (!ini.valueExists(section_, prop))
            continue;
        if (what == QLatin1String("checked")) {
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                b->setChecked(ini.readBool(section_, prop, b->isChecked()));
        } else if (what == QLatin1String("text")) {
            const QString v = ini.readString(section_, prop);
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->setText(v);
            else if (auto *c = qobject_cast<QComboBox *>(w))
                c->setCurrentText(v);
            else if (auto *l = qobject_cast<QLabel *>(w))
                l->setText(v);
        } else if (what == QLatin1String("itemindex")) {
            if (auto *c = qobject_cast<QComboBox *>(w))
                c->setCurrentIndex(ini.readInteger(section_, prop, c->currentIndex()));
        } else if (what == QLatin1String("value")) {
            if (auto *s = qobject_cast<QSpinBox *>(w))
                s->setValue(ini.readInteger(section_, prop, s->value()));
        }
    }
}

bool PropStorage::save()
{
    // An inactive or formless storage writes nothing and reports success.
    if (!active_ || !form_)
        return true;
    tovix::text::IniFile ini(iniFileName_);
    bool ok = true;
    for (const QString &prop : props_) {
        const QString name = prop.section(QLatin1Char('.'), 0, 0);
        const QString what = prop.section(QLatin1Char('.'), 1).toLower();
        QWidget *w = control(form_, name);
        if (!w)
            continue;
        if (what == QLatin1String("layout")) {
            if (auto *l = qobject_cast<StoredLayout *>(w))
                ok = l->saveLayout(ini, layoutSection(name)) && ok;
        } else if (what == QLatin1String("checked")) {
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                ok = ini.writeBool(section_, prop, b->isChecked()) && ok;
        } else if (what == QLatin1String("text")) {
            QString v;
            if (auto *e = qobject_cast<QLineEdit *>(w))
                v = e->text();
            else if (auto *c = qobject_cast<QComboBox *>(w))
                v = c->currentText();
            else if (auto *l = qobject_cast<QLabel *>(w))
                v = l->text();
            ok = ini.writeString(section_, prop, v) && ok;
        } else if (what == QLatin1String("itemindex")) {
            if (auto *c = qobject_cast<QComboBox *>(w))
                ok = ini.writeInteger(section_, prop, c->currentIndex()) && ok;
        } else if (what == QLatin1String("value")) {
            if (auto *s = qobject_cast<QSpinBox *>(w))
                ok = ini.writeInteger(section_, prop, s->value()) && ok;
        }
    }
    return ok;
}

} // namespace tovix::widgets
