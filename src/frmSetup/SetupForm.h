#pragma once

#include "setup/SetupSession.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTabWidget;
class QToolButton;

namespace dialora {

class CEditIPAddr;
class DesktopServices;
class TKemMaskEdit;

// The setup dialog: the host's address and port, the three timings, the meter's size and the
// frequency offset of the copy's receiver. Timings, size and offset act on the running meter
// at once; Save takes address and port over and reconnects, Esc puts back what was there at
// opening. Neither writes the settings file: the meter saves everything when it closes. What
// each control does is SetupSession's; the dialog shows its widgets and hands their changes
// to it.
class TSetupFrm : public QDialog
{
    Q_OBJECT

public:
    TSetupFrm(SetupMeter &meter, DesktopServices &services, QWidget *parent = nullptr);

    enum class Arrow { Previous, Next };

    QTabWidget *pageSetup = nullptr;
    QWidget *tabSetup = nullptr;
    QWidget *tabAbout = nullptr;
    QWidget *tabRelease = nullptr;
    CEditIPAddr *RGXIpAddress = nullptr;
    QLineEdit *edRGXIpPort = nullptr;
    QScrollBar *ScrollBar1 = nullptr;
    QScrollBar *ScrollBar2 = nullptr;
    QScrollBar *ScrollBar3 = nullptr;
    QLabel *lblTickNeedle = nullptr;
    QLabel *lblRefreshTime = nullptr;
    QLabel *lblResetPeakTime = nullptr;
    QLabel *lblSize = nullptr;
    // Shown when the stored host address is one the address editor cannot show.
    QLabel *lblKeptAddress = nullptr;
    QToolButton *UpDownPrevious = nullptr;
    QToolButton *UpDownNext = nullptr;
    TKemMaskEdit *KemMaskEdit1 = nullptr;
    QLabel *lblRelease = nullptr;
    QPlainTextEdit *tMemo = nullptr;
    QPushButton *btnEsc = nullptr;
    QPushButton *btSave = nullptr;

    void FormShow();
    void TimingBarChange(SetupSession::Bar bar, int position);
    void UpDownFactorClick(Arrow arrow);
    void edRGXIpPortChange();
    void KemMaskEdit1KeyUp();
    void btSaveClick();
    void btnEscClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void CreateSetupPage();
    void CreateAboutPage();
    void CreateReleasePage();
    void CreateKeptAddressNote();
    void CreateButtons();
    QScrollBar *TimingBar(SetupSession::Bar bar) const;
    void ShowTimingLabels();
    void ShowSizeLabel();
    void ShowHostAddress();
    std::optional<int> ValidPort() const;
    void ShowPortError();

    SetupMeter &m_meter;
    SetupSession m_session;
    DesktopServices &m_services;
};

} // namespace dialora
