// Qt's own dialogs and menus speak German once the program's start has
// loaded Qt's translations.

#include "core/format/formatters.h"
#include "core/format/qt_translations.h"
#include "support/test_main.h"

#include <QDialogButtonBox>
#include <QLocale>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace qt_translations_test {

using namespace Qt::StringLiterals;

namespace {

// "&Öffnen" and "&Kopieren\tCtrl+C" read as the user sees them.
QString shownText(QString text)
{
    text = text.section(u'\t', 0, 0);
    return text.remove(u'&');
}

QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << shownText(action->text());
    }
    return texts;
}

} // namespace

class QtTranslationsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Written for a bug: with the desktop in "C" or English, Qt's dialogs
        // spoke English. The test runs with LANG=C.UTF-8 and loads the texts
        // before the program's own locale is set.
        QVERIFY(QLocale::system().language() != QLocale::German);
        QVERIFY(installQtTranslations());
        // A second call changes nothing.
        QVERIFY(installQtTranslations());
        initializeFormatting();
    }

    // Written for a bug: "Datei wählen" showed "Look in:", "Open" and "Cancel".
    void fileDialogButtons_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("accept");
        QTest::newRow("open") << int(QFileDialog::AcceptOpen) << u"Öffnen"_s;
        QTest::newRow("save") << int(QFileDialog::AcceptSave) << u"Speichern"_s;
    }

    void fileDialogButtons()
    {
        QFETCH(int, mode);
        QFETCH(QString, accept);
        QFileDialog dialog(nullptr, u"Datei wählen"_s);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptMode(mode));
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QStringList texts;
        for (QAbstractButton *button : buttons->buttons())
            texts << shownText(button->text());
        QVERIFY2(texts.contains(accept), qPrintable(texts.join(u", "_s)));
        QVERIFY2(texts.contains(u"Abbrechen"_s), qPrintable(texts.join(u", "_s)));
    }

    void lineEditMenu()
    {
        QLineEdit edit(u"Text"_s);
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        const QStringList texts = menuTexts(menu.get());
        for (const QString &expected : {u"Rückgängig"_s, u"Kopieren"_s, u"Einfügen"_s})
            QVERIFY2(texts.contains(expected), qPrintable(texts.join(u", "_s)));
    }
};

VELMORANTHIX_TEST_MAIN(QtTranslationsTest)

} // namespace qt_translations_test
#include "qt_translations_test.moc"
