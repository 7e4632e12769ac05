#pragma once
// The splash window of the start: the LOAD_POS picture, the step being
// loaded and a red bar that grows by two marks a step.
#include <QWidget>

#include <functional>

class QLabel;

namespace tovix::cashier {

class TFrm_Sys_Loading : public QWidget {
    Q_OBJECT
public:
    explicit TFrm_Sys_Loading(QWidget *parent = nullptr);

    void ShowLoadingStep(const QString &text);
    // Runs next from the event loop once the window is on the screen (shown
    // and painted), so the work that follows finds the splash showing.
    void whenShown(std::function<void()> next);

    QLabel *Image1 = nullptr;
    QLabel *Lab_load = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *LAB_BAR = nullptr;
    QLabel *LAB_BAR_red = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void runNext();

    std::function<void()> next_;
};

} // namespace tovix::cashier
