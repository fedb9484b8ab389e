/*
 * Installs Qt's French translations once per application. The translator becomes a child of the
 * application named qtbase_fr, so a later call finds it and returns true. A translator that fails
 * to load is deleted at once.
 */
#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace QtTranslation {

bool installFrench()
{
    auto* app = QCoreApplication::instance();
    if (app == nullptr) {
        return false;
    }
    const QString name = QStringLiteral("qtbase_fr");
    if (app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly) != nullptr) {
        return true;
    }
    auto* translator = new QTranslator(app);
    translator->setObjectName(name);
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace QtTranslation
