#pragma once
// TFrm_db, "数据修复": replaces a damaged local store by the clean spare
// shipped beside the program, after a copy of the old one; the program ends
// either way.
#include "platform/basekit/forms/dialog_form.h"

#include <functional>

class QLabel;

namespace tovix::cashier {

inline const QString kMsgStoreReplaced = QStringLiteral("替换文件成功! 系统将自动关闭，请重新运行!");
inline const QString kMsgStoreNotReplaced = QStringLiteral("替换文件失败! 为保证离线文件还能链接! 请重新运行系统!");

class TFrm_db : public tovix::basekit::TFrm_Base_Dialog {
    Q_OBJECT
public:
    // The store "TOVIXZ" and its spare "TOVIXZBACK" are in programDir.
    explicit TFrm_db(const QString &programDir, QWidget *owner = nullptr);

    QLabel *Label16 = nullptr; // background
    QLabel *Label9 = nullptr;  // title

    QString StorePath;
    QString SparePath;
    // Ends the program (tests put their own).
    std::function<void()> Terminate;

    void btn_okClick() override;

protected:
    void resizeEvent(QResizeEvent *e) override;
};

// How TFrm_db ends the program unless a dialog is given its own.
void setProgramTerminator(std::function<void()> terminate);

} // namespace tovix::cashier
