// Actions tab: the switches, the light sliders, the ring button, the pass that
// sets them all from the router and the window's growth to the texts it shows.
#include "DateText.h"
#include "ShownText.h"
#include "SwitchControl.h"
#include "Window1.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Small labels as macOS draws them, 11 points beside its 13-point interface
// font: the same ratio to any system's font, which is smaller on Linux.
void setSmallFont(QLabel* label)
{
    QFont font = label->font();
    const QFont interface = QApplication::font();
    if (interface.pointSizeF() > 0) {
        font.setPointSizeF(interface.pointSizeF() * 11.0 / 13.0);
    } else {
        font.setPixelSize(qMax(1, qRound(interface.pixelSize() * 11.0 / 13.0)));
    }
    label->setFont(font);
}

// A date and its time wrap as one word.
QString OnOneLine(QString text)
{
    return text.replace(QLatin1Char(' '), QChar(0x00A0));
}

} // namespace

void Window1::RefreshAllSwitches()
{
    // Values put into the controls here must not be sent back to the router.
    mUpdatingUI = true;
    const auto done = qScopeGuard([this] { mUpdatingUI = false; });

    // Optional services: a control is usable only when its service answers.
    swAutoBackup->setEnabled(ModuleLivebox::APIExists("NMC.NetworkConfig", "get"));
    btnForceBackup->setEnabled(ModuleLivebox::APIExists("NMC.NetworkConfig", "get"));
    btnForceRestore->setEnabled(ModuleLivebox::APIExists("NMC.NetworkConfig", "get"));
    swWifiScheduler->setEnabled(ModuleLivebox::APIExists("PowerManagement", "getProfiles"));
    const bool telephony = ModuleLivebox::APIExists("VoiceService.VoiceApplication", "getCallList");
    popRingtone->setEnabled(telephony);
    btnRing->setEnabled(telephony);

    swWifi->setState(ModuleLivebox::GetWifiState());
    swGuestWifi->setState(ModuleLivebox::GetGuestWifiState());
    swAutoBackup->setState(ModuleLivebox::GetAutoBackupState());
    swWifiScheduler->setState(ModuleLivebox::GetSchedulerState());
    swShowWifiPassword->setState(ModuleLivebox::GetShowWifiPasswordState());
    swShowWifiPassword->setEnabled(ModuleLivebox::APIExists("Screen", "getShowWifiPassword"));

    const QString backupDate = QString::fromStdString(ModuleLivebox::GetLastBackupDate());
    if (!backupDate.isEmpty()) {
        lblDerniereSauvegarde->setText(QStringLiteral("Dernière sauvegarde : ")
                                       + OnOneLine(ShownText::Cut(DateText::FormatDateISO(backupDate))));
    } else {
        lblDerniereSauvegarde->clear();
    }

    // The white light is not probed: both lights come and go together.
    const bool lights = ModuleLivebox::APIExists("LEDs.LED.Orange", "get");
    sldLedOrange->setEnabled(lights);
    sldLedWhite->setEnabled(lights);
    if (lights) {
        const auto showBrightness = [](QSlider* slider, QLabel* value, std::int64_t brightness) {
            if (brightness < 0) {
                return;
            }
            // A value above the slider's range puts the thumb at the end; the
            // label shows what the router reported.
            slider->setValue(static_cast<int>(std::min<std::int64_t>(brightness, slider->maximum())));
            value->setText(QString::number(brightness));
        };
        showBrightness(sldLedOrange, lblValueLedOrange, ModuleLivebox::GetLEDBrightness("Orange"));
        showBrightness(sldLedWhite, lblValueLedWhite, ModuleLivebox::GetLEDBrightness("White"));
    }

    std::string bootDate;
    std::string reason;
    if (ModuleLivebox::GetLastReboot(bootDate, reason)) {
        lblDernierRedemarrage->setText(
            QStringLiteral("Dernier redémarrage : ")
            + OnOneLine(ShownText::Cut(DateText::FormatDateISO(QString::fromStdString(bootDate)))) + u'\n'
            + QStringLiteral("Raison : ") + ShownText::Cut(QString::fromStdString(reason)));
    } else {
        lblDernierRedemarrage->clear();
    }
    growToContent();
}

void Window1::growToContent()
{
    // The layouts know the window's minimum width, but a wrapped label's height
    // only for a given width: ask for it at the width the window will have.
    QWidget* central = centralWidget();
    const QSize minimum = minimumSizeHint();
    const int width = qMax(this->width(), minimum.width());
    int height = minimum.height();
    if (central->hasHeightForWidth()) {
        height += central->heightForWidth(width) - central->minimumSizeHint().height();
    }
    const QSize grown = size().expandedTo(QSize(width, height));
    if (grown == size()) {
        return;
    }
    if (!isVisible()) {
        // Still opening: grow around the centre it was given.
        const QPoint centre = geometry().center();
        resize(grown);
        QRect frame(QPoint(), grown);
        frame.moveCenter(centre);
        move(frame.topLeft());
    } else {
        resize(grown);
    }
}

void Window1::swWifi_Action()
{
    const ModuleLivebox::Action action;
    if (!mUpdatingUI) {
        ModuleLivebox::SetWifi(swWifi->state());
    }
}

void Window1::swGuestWifi_Action()
{
    const ModuleLivebox::Action action;
    if (!mUpdatingUI) {
        ModuleLivebox::SetGuestWifi(swGuestWifi->state());
    }
}

void Window1::swWifiScheduler_Action()
{
    const ModuleLivebox::Action action;
    if (!mUpdatingUI) {
        ModuleLivebox::SetScheduler(swWifiScheduler->state());
    }
}

void Window1::swAutoBackup_Action()
{
    const ModuleLivebox::Action action;
    if (!mUpdatingUI) {
        ModuleLivebox::SetAutoBackup(swAutoBackup->state());
    }
}

void Window1::swShowWifiPassword_Action()
{
    const ModuleLivebox::Action action;
    if (!mUpdatingUI) {
        ModuleLivebox::SetShowWifiPassword(swShowWifiPassword->state());
    }
}

void Window1::sldLedOrange_ValueChanged()
{
    const ModuleLivebox::Action action;
    lblValueLedOrange->setText(QString::number(sldLedOrange->value()));
    if (!mUpdatingUI) {
        ModuleLivebox::SetLEDBrightness("Orange", sldLedOrange->value());
    }
}

void Window1::sldLedWhite_ValueChanged()
{
    const ModuleLivebox::Action action;
    lblValueLedWhite->setText(QString::number(sldLedWhite->value()));
    if (!mUpdatingUI) {
        ModuleLivebox::SetLEDBrightness("White", sldLedWhite->value());
    }
}

void Window1::btnRing_Pressed()
{
    const ModuleLivebox::Action action;
    ModuleLivebox::Ring(popRingtone->currentText().toStdString());
}

void Window1::swWifi_Opening()
{
    swWifi->setControlSize(SwitchControl::ControlSize::Mini);
}

void Window1::swGuestWifi_Opening()
{
    swGuestWifi->setControlSize(SwitchControl::ControlSize::Mini);
}

void Window1::swWifiScheduler_Opening()
{
    swWifiScheduler->setControlSize(SwitchControl::ControlSize::Mini);
}

void Window1::swAutoBackup_Opening()
{
    swAutoBackup->setControlSize(SwitchControl::ControlSize::Mini);
}

void Window1::swShowWifiPassword_Opening()
{
    swShowWifiPassword->setControlSize(SwitchControl::ControlSize::Mini);
}

void Window1::lblplanificateurwifi_Opening()
{
    setSmallFont(lblplanificateurwifi);
}

void Window1::lblDerniereSauvegarde_Opening()
{
    setSmallFont(lblDerniereSauvegarde);
}

void Window1::lblDernierRedemarrage_Opening()
{
    setSmallFont(lblDernierRedemarrage);
}
