#include "backoffice/main_window.h"

#include "platform/basekit/forms/window_placement.h"
#include "platform/basekit/u_glo.h"
#include "backoffice/plugin_loader.h"
#include "resources/tovixres.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QSettings>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace tovix::host {

namespace {
constexpr int kCodeRole = Qt::UserRole + 1;
// Room for a window manager's frame and title until the window's own is known.
constexpr QMargins kFrameStandIn(8, 40, 8, 8);
} // namespace

MainWindow::MainWindow(const std::vector<MenuNode> &menu, PluginLoader &loader, QWidget *parent)
    : QMainWindow(parent), menu_(menu), loader_(loader)
{
    setObjectName(QStringLiteral("MainWindow"));
    const basekit::GlobalState &g = basekit::U_glo();
    QString title = QStringLiteral("Tovix 后台管理");
    if (!g.G_CoName.trimmed().isEmpty())
        title += QStringLiteral(" - ") + g.G_CoName.trimmed();
    setWindowTitle(title);

    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("ClientArea"));
    mdi_->setViewMode(QMdiArea::TabbedView);
    mdi_->setTabsClosable(true);
    mdi_->setTabsMovable(true);
    mdi_->setDocumentMode(true);
    mdi_->setBackground(QColor(0xe9, 0xee, 0xf4));
    setCentralWidget(mdi_);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("ModuleTree"));
    tree_->setHeaderHidden(true);
    tree_->setIconSize(QSize(24, 24));
    tree_->setColumnCount(1);
    addTreeNodes(nullptr, menu_);
    tree_->expandAll();
    if (menu_.empty()) {
        auto *item = new QTreeWidgetItem(tree_, {QStringLiteral("没有可用的模块,请与系统管理员联系!")});
        item->setFlags(Qt::ItemIsEnabled);
    }
    // The keys start in the tree, on its first module, and come back to it
    // when the last module window closes.
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->data(0, kCodeRole).isValid()) {
            tree_->setCurrentItem(*it);
            break;
        }
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *active) {
        if (active)
            return;
        QTimer::singleShot(0, this, [this] {
            QWidget *focus = QApplication::focusWidget();
            if (mdi_->subWindowList().isEmpty() && (!focus || focus->window() == this))
                tree_->setFocus(Qt::OtherFocusReason);
        });
    });
    connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        const QVariant code = item->data(0, kCodeRole);
        if (code.isValid())
            openModule(code.toInt());
    });
    auto *dock = new QDockWidget(QStringLiteral("功能模块"), this);
    dock->setObjectName(QStringLiteral("ModuleDock"));
    dock->setFeatures(QDockWidget::DockWidgetMovable);
    dock->setWidget(tree_);
    dock->setMinimumWidth(210);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    tree_->setFocus(Qt::OtherFocusReason);

    QMenu *sys = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    QAction *quit = sys->addAction(QStringLiteral("退出(&X)"));
    connect(quit, &QAction::triggered, this, &QWidget::close);
    for (const MenuNode &top : menu_) {
        if (top.separator)
            continue;
        QMenu *m = menuBar()->addMenu(top.row.name);
        addMenuNodes(m, top.children);
    }
    QMenu *win = menuBar()->addMenu(QStringLiteral("窗口(&W)"));
    connect(win->addAction(QStringLiteral("关闭当前窗口")), &QAction::triggered, mdi_, &QMdiArea::closeActiveSubWindow);
    connect(win->addAction(QStringLiteral("关闭全部窗口")), &QAction::triggered, mdi_, &QMdiArea::closeAllSubWindows);

    auto *user = new QLabel(QStringLiteral("用户: %1 %2").arg(g.G_UserId, g.G_UserName), this);
    auto *ck = new QLabel(QStringLiteral("仓库: %1 %2").arg(g.G_ckid, g.G_CkName), this);
    auto *edition = new QLabel(g.g_net != 0 ? QStringLiteral("单机版") : QStringLiteral("网络版: ") + g.G_Server, this);
    auto *date = new QLabel(QStringLiteral("日期: ") + g.G_JTdate.toString(QStringLiteral("yyyy-MM-dd")), this);
    for (QLabel *l : {user, ck, edition, date})
        statusBar()->addPermanentWidget(l);
    // Small enough for a 1024x768 screen with a panel and the window frame.
    setMinimumSize(640, 480);
}

void MainWindow::placeOnScreen(const QString &settingsFile)
{
    settingsFile_ = settingsFile;
    framed_.wait(this, false);
    const QSettings settings(settingsFile_, QSettings::IniFormat);
    const QByteArray saved = settings.value(QStringLiteral("MainWindow/geometry")).toByteArray();
    // restoreGeometry moves and shrinks a saved frame onto the screen it has now.
    if (!saved.isEmpty() && restoreGeometry(saved))
        return;
    const QRect available = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
    setGeometry(basekit::insideCentredIn(available, kFrameStandIn, QSize(1100, 720), minimumSize()));
    // the first start's place is by the frame's stand-in: centred again by the real one
    framed_.wait(this, true);
}

bool MainWindow::event(QEvent *event)
{
    if (!framed_.waiting() || !basekit::PlaceWhenFramed::framingEvent(event->type()))
        return QMainWindow::event(event);
    const bool handled = QMainWindow::event(event);
    framed_.onEvent(this, event->type());
    return handled;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!settingsFile_.isEmpty()) {
        QSettings settings(settingsFile_, QSettings::IniFormat);
        settings.setValue(QStringLiteral("MainWindow/geometry"), saveGeometry());
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::addTreeNodes(QTreeWidgetItem *parent, const std::vector<MenuNode> &nodes)
{
    for (const MenuNode &n : nodes) {
        if (n.separator)
            continue;
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
        item->setText(0, n.row.name);
        item->setToolTip(0, n.row.hint.isEmpty() ? n.row.name : n.row.hint);
        item->setIcon(0, res::moduleIcon(n.row.modId));
        if (n.isModule())
            item->setData(0, kCodeRole, n.row.modId);
        else
            addTreeNodes(item, n.children);
    }
}

void MainWindow::addMenuNodes(QMenu *menu, const std::vector<MenuNode> &nodes)
{
    for (const MenuNode &n : nodes) {
        if (n.separator) {
            menu->addSeparator();
        } else if (n.isModule()) {
            QAction *a = menu->addAction(res::moduleIcon(n.row.modId), n.row.name);
            a->setStatusTip(n.row.hint);
            const int code = n.row.modId;
            connect(a, &QAction::triggered, this, [this, code] { openModule(code); });
        } else {
            addMenuNodes(menu->addMenu(res::moduleIcon(n.row.modId), n.row.name), n.children);
        }
    }
}

const MenuNode *MainWindow::findModule(const std::vector<MenuNode> &nodes, int code) const
{
    for (const MenuNode &n : nodes) {
        if (n.isModule() && n.row.modId == code)
            return &n;
        if (const MenuNode *c = findModule(n.children, code))
            return c;
    }
    return nullptr;
}

bool MainWindow::openModule(int code)
{
    const MenuNode *node = findModule(menu_, code);
    if (!node)
        return false;
    const basekit::Trecord record = buildRecord(node->row, node->rights, basekit::U_glo());
    return loader_.open(record, *this);
}

void MainWindow::addModuleForm(QWidget *form)
{
    if (!form)
        return;
    // A form shown again is brought to the front.
    for (QMdiSubWindow *s : mdi_->subWindowList()) {
        if (s->widget() == form) {
            form->show();
            s->showMaximized();
            mdi_->setActiveSubWindow(s);
            return;
        }
    }
    QMdiSubWindow *sub = mdi_->addSubWindow(form);
    if (form->windowTitle().isEmpty()) {
        const MenuNode *node = findModule(menu_, form->property("Tag").toInt());
        sub->setWindowTitle(node ? node->row.name : QString());
    }
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(res::moduleIcon(form->property("Tag").toInt()));
    // The form closing or freeing itself takes its child window with it.
    connect(form, &QObject::destroyed, sub, &QObject::deleteLater);
    form->installEventFilter(this);
    form->show();
    sub->showMaximized();
    mdi_->setActiveSubWindow(sub);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Closed, the form is hidden in its own right; a tab in the background
    // leaves it visible to its child window.
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        auto *form = static_cast<QWidget *>(watched);
        auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget());
        if (sub && sub->widget() == form && !form->isVisibleTo(sub))
            QMetaObject::invokeMethod(sub, &QWidget::close, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::redrawFrame()
{
    mdi_->viewport()->repaint();
    repaint();
}

} // namespace tovix::host
