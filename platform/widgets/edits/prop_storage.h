#pragma once
// Keeps chosen control properties of a dialog ("rtree.Checked", "Edt_path.Text") from one
// run of the program to the next in an INI file; by default the file in the program
// folder named after the application title, one section per dialog.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace tovix::widgets {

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
    // "control.Property"; properties: Checked, Text, ItemIndex, Value.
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
    QPointer<QWidget> form_;
    QString section_;
    QString iniFileName_;
    QStringList props_;
    bool active_ = false;
};

} // namespace tovix::widgets
