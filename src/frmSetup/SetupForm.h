#pragma once

#include "frmSetup/MeterSetup.h"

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
// opening. Neither writes the settings file: the meter saves everything when it closes.
class TSetupFrm : public QDialog
{
    Q_OBJECT

public:
    TSetupFrm(MeterSetup &meter, DesktopServices &services, QWidget *parent = nullptr);

    enum class Arrow { Previous, Next };

    // The values at opening, which Esc puts back.
    quint32 OpenTickRefreshNeedle = 0;
    quint32 OpenTickReadFromRgx = 0;
    quint32 OpenTickResetPeak = 0;
    int OpenXfactor = 0;
    quint64 OpenQrgOffset = 0;
    int PortNumber = 0;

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
    void ScrollBar1Change();
    void ScrollBar2Change();
    void ScrollBar3Change();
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
    void ShowTimingLabels();
    void ShowSizeLabel();
    void ShowHostAddress(const QString &address);
    // What the editor holds, or the kept address when the user typed none.
    QString HostAddressToSave();
    // Takes the timings into the edited copy and over to the meter.
    void ApplyTimings(quint32 refreshNeedle, quint32 readFromRgx, quint32 resetPeak);
    // The port text as a port number, or nothing when it is not a whole number in 1..65535.
    std::optional<int> ValidPort() const;
    void ShowPortError();

    MeterSetup &m_meter;
    // The meter's settings as this dialog has changed them since it opened.
    TMeterSettings m_edited;
    // The stored host address while the editor cannot show it; empty otherwise.
    QString m_keptAddress;
    DesktopServices &m_services;
};

} // namespace dialora
