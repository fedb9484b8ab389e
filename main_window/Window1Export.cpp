// Export of the four lists to a text file.
#include "Desktop.h"
#include "ListHelper.h"
#include "Window1.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTreeWidget>

void Window1::btnExporter_Pressed()
{
    const ModuleLivebox::Action action;
    const QString model = QString::fromStdString(ModuleLivebox::GetLiveboxModel());
    const QString suggested = QStringLiteral("Infos_Livebox_")
                              + QString(model).replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".txt");
    const QString path = Desktop::getSaveFileName(
        QStringLiteral("Exporter les informations Livebox"), QStringLiteral("Choisissez l'emplacement du fichier"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), suggested);
    if (path.isEmpty()) {
        return;
    }

    const QByteArray text = GenererExport().toUtf8();

    // Written beside the target and renamed over it once complete, so that a
    // failed export never leaves half a file in place of an earlier one. Unbuffered:
    // a full disk must fail a write here, not a flush whose error commit() misses.
    // In a folder we may not create files in, the target is written in place, as
    // a plain write would.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qint64 done = 0; written && done < text.size();) {
        // A short write is retried, so that the one that fails brings its error text.
        const qint64 count = file.write(text.constData() + done, text.size() - done);
        written = count > 0;
        done += count;
    }
    written = written && file.commit();
    if (!written) {
        const QString error = file.errorString();
        file.cancelWriting();
        Desktop::MessageDialog failure;
        failure.icon = Desktop::Icon::Stop;
        failure.message = QStringLiteral("Erreur d'écriture");
        failure.explanation = QStringLiteral("Impossible d'enregistrer le fichier :\n") + error;
        Desktop::showMessageDialog(failure);
        return;
    }

    Desktop::MessageDialog success;
    success.icon = Desktop::Icon::Note;
    success.message = QStringLiteral("Export réussi");
    success.explanation =
        QStringLiteral("Les informations ont été enregistrées dans :\n\n") + QFileInfo(path).absoluteFilePath();
    Desktop::showMessageDialog(success);
}

QString Window1::GenererExport()
{
    QStringList lines;
    lines << QStringLiteral("# Export généré par Kestrane");
    lines << QStringLiteral("# Date : ") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    lines << QStringLiteral("# Modèle : ") + QString::fromStdString(ModuleLivebox::GetLiveboxModel());

    const struct {
        const QTreeWidget* list;
        QString title;
    } sections[] = {
        {lstLiveboxInfo, QStringLiteral("### Informations Livebox")},
        {lstWifiInfo, QStringLiteral("### Informations Wi-Fi")},
        {lstLANInfo, QStringLiteral("### Informations LAN")},
    };
    for (const auto& section : sections) {
        lines << QString() << section.title;
        AjouterContenuListBox(section.list, lines);
    }
    lines << QString() << QStringLiteral("### Appareils");
    AjouterAppareils(lines);

    lines << QString(); // the text ends with one line feed
    return lines.join(QLatin1Char('\n'));
}

void Window1::AjouterContenuListBox(const QTreeWidget* list, QStringList& lines)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        const QString label = ListHelper::WholeText(row, 0);
        const QString value = ListHelper::WholeText(row, 1);
        if (label.isEmpty() && value.isEmpty()) {
            lines << QString();
        } else if (label.contains(QStringLiteral("──"))) {
            lines << QString() << QStringLiteral("# ") + QString(label).remove(QStringLiteral("──")).trimmed();
        } else {
            lines << label + QStringLiteral(" = ") + value;
        }
    }
}

void Window1::AjouterAppareils(QStringList& lines)
{
    for (int i = 0; i < lstAppareils->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lstAppareils->topLevelItem(i);
        QStringList cells;
        for (int column = 1; column < lstAppareils->columnCount(); ++column) {
            const QString cell = ListHelper::WholeText(row, column);
            if (!cell.isEmpty()) {
                cells << cell;
            }
        }
        lines << ListHelper::WholeText(row, 0) + QStringLiteral(" = ") + cells.join(QStringLiteral(" | "));
    }
}
