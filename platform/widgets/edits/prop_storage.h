#pragma once
// Keeps chosen control properties of a dialog ("rtree.Checked", "Edt_path.Text") from one
// run of the program to the next in an INI file; by default the file in the program
// folder named after the application title, one section per dialog.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace tovix::text {
class IniFile;
}

namespace tovix::widgets {

// A control that keeps a layout of its own in a section of a settings file (a
// grid's columns); a storage keeps it as "control.Layout".
class StoredLayout {
public:
    virtual ~StoredLayout() = default;
    // False when the file cannot be written.
    virtual bool saveLayout(tovix::text::IniFile &ini, const QString &section) const = 0;
    // A section the file lacks leaves the layout as it is.
    virtual void restoreLayout(const tovix::text::IniFile &ini, const QString &section) = 0;
};

class PropStorage {
public:
    // section: the dialog's own section; its object name when empty.
    explicit PropStorage(QWidget *form, const QString &section = {});

    // Program folder + application title, no extension; with ".ini" when
    // that name is the program's own file.
    static QString defaultIniFileName();
    // The application title the default file is named after.
    static QString applicationTitle();

    void setIniFileName(const QString &path) { iniFileName_ = path; }
    const QString &iniFileName() const { return iniFileName_; }
    // "control.Property"; properties: Checked, Text, ItemIndex, Value, and Layout
    // of a StoredLayout, kept in the section "<section>.<control>".
    void setStoredProps(const QStringList &props) { props_ = props; }
    void addStoredProp(const QString &prop) { props_ << prop; }
    const QStringList &storedProps() const { return props_; }
    void setActive(bool active) { active_ = active; }
    bool active() const { return active_; }

    // Both do nothing while inactive. A value missing from the file leaves the control.
    void load();
    // False when the file cannot be written.
    bool save();

private:
    QString layoutSection(const QString &control) const;

    QPointer<QWidget> form_;
    QString section_;
    QString iniFileName_;
    QStringList props_;
    bool active_ = false;
};

} // namespace tovix::widgets

Q_DECLARE_INTERFACE(tovix::widgets::StoredLayout, "tovix.widgets.StoredLayout")
