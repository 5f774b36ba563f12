#pragma once

// The application's icon picture, cut to a rounded square; a calendar icon
// stands in when the picture cannot be loaded.

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

// <data folder>/assets/icon/app_icon.png, the data folder being the icons'
// (iconDataDir(): the program's, installed or built).
[[nodiscard]] QString appLogoPicturePath();

class AppLogo final : public QWidget {
    Q_OBJECT
public:
    explicit AppLogo(qreal size, std::optional<qreal> radius = std::nullopt, const QString &picturePath = appLogoPicturePath(),
                     QWidget *parent = nullptr);

    [[nodiscard]] bool hasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    qreal m_radius;
    QPixmap m_picture;
};
