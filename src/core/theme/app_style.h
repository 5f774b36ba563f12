#pragma once

// The program's one application style: Fusion underneath, with the controls
// a style sheet cannot draw well painted from DesignTokens: check boxes and
// radio buttons (a check mark needs no image file), the thin scroll bars
// (a thumb without arrows or track) and the focus ring. Drop-downs, spin
// boxes and sliders inside a scrolling area take the wheel only while they
// have the keyboard focus; otherwise the wheel scrolls the area, so turning
// it over a form never changes a value in passing. Buttons and fields
// take their figures from the theme's style sheet, itself built from the
// tokens (app_theme.h); installAppTheme sets both.
//
//   QApplication::setStyle(new AppStyle);

#include <QProxyStyle>

class QPainter;
class QStyleOptionSlider;
class WheelGuard;

class AppStyle final : public QProxyStyle {
    Q_OBJECT
public:
    AppStyle();
    ~AppStyle() override;

    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    [[nodiscard]] QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                       SubControl subControl, const QWidget *widget = nullptr) const override;
    [[nodiscard]] SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                                   const QPoint &position,
                                                   const QWidget *widget = nullptr) const override;
    [[nodiscard]] QRect subElementRect(SubElement element, const QStyleOption *option,
                                       const QWidget *widget = nullptr) const override;
    [[nodiscard]] QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                         const QWidget *widget = nullptr) const override;
    [[nodiscard]] int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                                  const QWidget *widget = nullptr) const override;

private:
    WheelGuard *m_wheelGuard;

    [[nodiscard]] static QRect scrollBarRect(const QStyleOptionSlider &bar, SubControl subControl);
};
