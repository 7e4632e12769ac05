#pragma once
// The splash window of the start: the LOAD_POS picture, the step being
// loaded and a red bar that grows by two marks a step.
#include <QWidget>

class QLabel;

namespace tovix::cashier {

class TFrm_Sys_Loading : public QWidget {
    Q_OBJECT
public:
    explicit TFrm_Sys_Loading(QWidget *parent = nullptr);

    void ShowLoadingStep(const QString &text);

    QLabel *Image1 = nullptr;
    QLabel *Lab_load = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *LAB_BAR = nullptr;
    QLabel *LAB_BAR_red = nullptr;

private:
    void FormCreate();
};

} // namespace tovix::cashier
