#pragma once

// The titles of detail panels and sheets: the heading with its small line
// above the title and a close button, and the grey caption that opens each
// section. Texts are plain text (names of people and stations).

#include "core/widgets/measured_label.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;
enum class TextRole;
class QToolButton;

// The flat close button of panels and sheets ("Schließen"), named objectName.
[[nodiscard]] QToolButton *panelCloseButton(const QString &objectName, std::function<void()> onClose, QWidget *parent);

// The round back arrow of pages outside the shell, with tooltip as its tool tip and name.
[[nodiscard]] QToolButton *pageBackButton(const QString &objectName, const QString &tooltip, std::function<void()> onBack,
                                          QWidget *parent);

// Sets text only when it differs: an equal setText still drops the label's
// measured size and makes its layout measure the wrapped text again.
void setLabelText(QLabel *label, const QString &text);

// A 13 px grey caption with 16 px of space above and 8 px below.
class DetailSectionTitle final : public MeasuredLabel {
    Q_OBJECT
public:
    explicit DetailSectionTitle(const QString &text, QWidget *parent = nullptr);
};

// The small grey line above a panel's title.
class PanelEyebrow final : public MeasuredLabel {
    Q_OBJECT
public:
    explicit PanelEyebrow(const QString &text, QWidget *parent = nullptr);
};

// A small grey line above a 17 px title, 2 px apart; with a close action a
// compact close button ("Schließen") at the right, aligned to the top.
class PanelHeading final : public QWidget {
    Q_OBJECT
public:
    PanelHeading(const QString &eyebrow, const QString &title, std::function<void()> onClose = {},
                 QWidget *parent = nullptr);

    [[nodiscard]] QString eyebrow() const;
    [[nodiscard]] QString title() const;
    void setTexts(const QString &eyebrow, const QString &title);

private:
    PanelEyebrow *m_eyebrow;
    QLabel *m_title;
};

// A title in role's style at weight, and under it, when given, a subtitle in
// the small body style in grey; both plain text and wrapping. The labels
// belong to parent; the title's object name is titleName when given.
[[nodiscard]] QVBoxLayout *titleWithSubtitle(const QString &title, const QString &subtitle, TextRole role, int weight,
                                             QWidget *parent, const QString &titleName = {});
