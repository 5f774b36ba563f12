#include "core/theme/app_fonts.h"

#include "core/theme/design_tokens.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QLoggingCategory>
#include <QWidget>

#include <array>

Q_LOGGING_CATEGORY(lcAppFonts, "velmoranthix.theme.fonts")

namespace {

constexpr std::array<const char *, 5> kUiFontFiles = {
    "IBMPlexSans-Regular.ttf", "IBMPlexSans-Italic.ttf", "IBMPlexSans-Medium.ttf",
    "IBMPlexSans-SemiBold.ttf", "IBMPlexSans-Bold.ttf",
};
// The family the files register under; the theme asks for kUiFontFamily.
constexpr char kUiFontFileFamily[] = "IBM Plex Sans";

QString fontsDir(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("fonts"));
}

// Font ids by absolute path, so a second call does not register a file twice.
QHash<QString, int> &registeredFonts()
{
    static QHash<QString, int> fonts;
    return fonts;
}

// Widgets that laid out text before the files were in measured a fallback
// face; their fonts compare equal, so only a font change makes them measure again.
void remeasureWidgets()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    for (QWidget *widget : QApplication::allWidgets()) {
        QEvent change(QEvent::FontChange);
        QCoreApplication::sendEvent(widget, &change);
    }
}

} // namespace

AppFontsResult loadApplicationFonts(const QString &dataDir)
{
    AppFontsResult result;
    bool added = false;
    const QDir dir(fontsDir(dataDir));
    for (const char *name : kUiFontFiles) {
        const QString path = dir.absoluteFilePath(QString::fromLatin1(name));
        auto known = registeredFonts().constFind(path);
        int id = known != registeredFonts().constEnd() ? *known : -1;
        if (id < 0) {
            id = QFile::exists(path) ? QFontDatabase::addApplicationFont(path) : -1;
            if (id >= 0) {
                registeredFonts().insert(path, id);
                added = true;
            }
        }
        if (id < 0) {
            qCWarning(lcAppFonts, "Schrift konnte nicht geladen werden: %s", qPrintable(path));
            result.failedFiles.append(path);
            continue;
        }
        result.loadedFiles.append(path);
        for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
            if (!result.families.contains(family))
                result.families.append(family);
        }
    }
    // Substitution rather than renaming the files: the font's licence reserves
    // its name for unmodified copies, and the digits are tabular as shipped.
    const QString themeFamily = QString::fromLatin1(kUiFontFamily);
    const QString fileFamily = QString::fromLatin1(kUiFontFileFamily);
    // The table keeps its names in lower case.
    if (!QFont::substitutes(themeFamily).contains(fileFamily, Qt::CaseInsensitive)) {
        QFont::insertSubstitution(themeFamily, fileFamily);
        added = true;
    }
    if (added)
        remeasureWidgets();
    return result;
}

QString uiFontLicensePath(const QString &dataDir)
{
    return QDir(fontsDir(dataDir)).filePath(QStringLiteral("OFL.txt"));
}

QString uiFontLicenseText(const QString &dataDir)
{
    QFile file(uiFontLicensePath(dataDir));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcAppFonts, "Lizenztext der Schrift fehlt: %s", qPrintable(file.fileName()));
        return {};
    }
    return QString::fromUtf8(file.readAll());
}
