#pragma once
// The host's frame: the module tree and menu of the logged-in user and the
// area in which module forms live as child windows.
#include "platform/basekit/module_host.h"
#include "backoffice/host_logic.h"
#include "platform/basekit/forms/window_placement.h"

#include <QMainWindow>

class QMdiArea;
class QTreeWidget;
class QTreeWidgetItem;
class QMenu;

namespace tovix::host {

class PluginLoader;

class MainWindow : public QMainWindow, public basekit::ModuleHost {
    Q_OBJECT
public:
    MainWindow(const std::vector<MenuNode> &menu, PluginLoader &loader, QWidget *parent = nullptr);

    // ModuleHost
    QWidget *frame() override { return this; }
    void addModuleForm(QWidget *form) override;
    void redrawFrame() override;

    // Opens the module of that code when the user's menu holds it.
    bool openModule(int code);

    // Size and place from the settings file of earlier starts (written when the
    // window closes); the first time a default size that fits the screen,
    // centred (again once its real frame is known). Once the window manager has
    // framed the window, a frame that runs past the screen's free area is
    // shrunk and moved into it.
    void placeOnScreen(const QString &settingsFile);

    QTreeWidget *moduleTree() const { return tree_; }
    QMdiArea *mdiArea() const { return mdi_; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // A module form that closes itself ("关闭") takes its tab with it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addTreeNodes(QTreeWidgetItem *parent, const std::vector<MenuNode> &nodes);
    void addMenuNodes(QMenu *menu, const std::vector<MenuNode> &nodes);
    const MenuNode *findModule(const std::vector<MenuNode> &nodes, int code) const;

    std::vector<MenuNode> menu_;
    PluginLoader &loader_;
    QTreeWidget *tree_;
    QMdiArea *mdi_;
    QString settingsFile_;
    basekit::PlaceWhenFramed framed_;
};

} // namespace tovix::host
