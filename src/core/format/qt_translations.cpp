#include "core/format/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcTranslations, "velmoranthix.translations")

bool installQtTranslations(const QString &dataDir)
{
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    QStringList folders;
    if (!dataDir.isEmpty())
        folders << QDir(dataDir).filePath(QStringLiteral("translations"));
    folders << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(QCoreApplication::instance());
    for (const QString &folder : std::as_const(folders)) {
        // The interface is German (Austria) whatever the desktop speaks: the
        // system's locale (C, English) must not pick Qt's texts.
        // "qtbase_de_AT", then "qtbase_de".
        if (translator->load(QLocale(QLocale::German, QLocale::Austria), QStringLiteral("qtbase"), QStringLiteral("_"), folder)
            && QCoreApplication::installTranslator(translator)) {
            installed = translator;
            // The package brings its own copy: the log shows whether it was taken.
            qCInfo(lcTranslations).noquote() << QStringLiteral("Deutsche Texte für Qt aus: ") + translator->filePath();
            return true;
        }
    }
    delete translator;
    qCWarning(lcTranslations).noquote() << QStringLiteral("Keine deutschen Texte für Qt gefunden in: ")
            + folders.join(QStringLiteral(", "));
    return false;
}
