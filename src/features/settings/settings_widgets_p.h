#pragma once
// The pieces the settings pages and dialogs share: the entry row, the screen
// frame and a captioned text field with its error line.
#include "core/theme/design_tokens.h"
#include "core/widgets/content_button.h"

#include <QString>
#include <QWidget>

#include <optional>

class ErrorLine;
class FieldFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class ShellScaffold;
class ProviderScope;

// One entry of a settings section: an optional leading widget, a title, an
// optional subtitle and, when it opens something, a chevron. Without
// activation it takes neither clicks nor focus.
class SettingsEntry final : public ContentButton {
    Q_OBJECT
public:
    SettingsEntry(const QString &title, const QString &subtitle, bool opens, QWidget *leading = nullptr,
                  QWidget *parent = nullptr);
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    void setTitleColor(const QColor &color);

private:
    QLabel *m_title;
    QLabel *m_subtitle;
};


// The frame of a settings screen: the bar titled "Einstellungen" with leading
// at its start, over the scrolling column (named columnName) that fills
// screen. Returns the column's layout; its body goes above the closing stretch.
[[nodiscard]] QVBoxLayout *settingsScreenFrame(QWidget *screen, ProviderScope &scope, const QString &columnName,
                                               QWidget *leading);
// Takes body (when there is one) out of content and retires it, then makes a
// new, empty one; the screen fills it and inserts it at the top of content.
QVBoxLayout *replaceSettingsBody(QVBoxLayout *content, QWidget *&body);

// The form kit's field in the settings' look: a grey caption, the field, the
// red line under it (setError on box) and the optional help, which an error replaces.
struct SettingsField {
    FieldFrame *box = nullptr;
    QLineEdit *edit = nullptr;
    ErrorLine *error = nullptr;
};
[[nodiscard]] SettingsField settingsField(const QString &caption, const QString &objectName, QWidget *parent,
                                          const QString &help = {});

// A dialog's title line.
[[nodiscard]] QLabel *dialogTitle(const QString &text, QWidget *parent);
