#pragma once

// A button whose face is the widgets of its layout (a row with texts, a
// badge and a menu). It takes its size from that layout: a plain QPushButton
// measures only its own text and icon, and with none it shrinks to a thin
// strip with its contents squeezed out of sight. Without an accessible name
// of its own it is named by the texts it shows.

#include <QPushButton>

class ContentButton : public QPushButton {
    Q_OBJECT
public:
    explicit ContentButton(QWidget *parent = nullptr);

    // The texts of its labels, in the order they were made, joined by ", ".
    [[nodiscard]] QString shownText() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
};
