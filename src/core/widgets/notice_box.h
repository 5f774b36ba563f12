#pragma once

// The shared notice panel: a rounded, bordered box tinted by its tone with
// the tone's icon, an optional bold title above the message. Title and
// message are plain text (they often come from the server) and wrap.
//
//   layout->addWidget(new NoticeBox(describeError(error), NoticeTone::Violation));

#include "core/widgets/icons.h"

#include <QFrame>
#include <QString>

#include <optional>

class QLabel;

enum class NoticeTone { Info, Warning, Violation, Success };

class NoticeBox final : public QFrame {
    Q_OBJECT
public:
    NoticeBox(const QString &message, NoticeTone tone, const QString &title = {},
              std::optional<Icon> icon = std::nullopt, QWidget *parent = nullptr);

    [[nodiscard]] NoticeTone tone() const { return m_tone; }
    [[nodiscard]] QString message() const;
    void setMessage(const QString &message);

private:
    NoticeTone m_tone;
    QLabel *m_message;
};
