/*
 * Shows the dark page that takes a QR code from the camera or from a photo, or lets the user
 * switch to typing it. Camera and photo texts meet in handle(), which recognises login codes and
 * join links; a recognised code, the close button and the typing button all end in finish(), which
 * emits closed a single time. What is visible is derived in refresh() from the camera's state, the
 * last message and the torch, so a change to one of these has to be followed by a call to it.
 */
#include "features/onboarding/join_qr.h"

#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/icons.h"
#include "core/widgets/widget_tasks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fixed colours instead of design tokens: the page stays dark whatever the theme.
const QColor kJoinQrBackground(0x10, 0x16, 0x22);
const QColor kJoinQrPanel(0x1d, 0x26, 0x35);
const QColor kJoinQrText(0xe8, 0xed, 0xf5);
const QColor kJoinQrWarning(0xff, 0xd5, 0x80);
const QColor kJoinQrLine(0x7c, 0xc4, 0xff);

QString cameraFailureText(QrCameraFailure failure)
{
    // No default label, so a compiler warning can reveal a new failure without a text; the empty
    // string below serves values outside the enumeration.
    switch (failure) {
    case QrCameraFailure::PermissionDenied:
        return QStringLiteral("Kein Zugriff auf die Kamera.");
    case QrCameraFailure::Unsupported:
        return QStringLiteral("Kein Kamera-Scan auf diesem Gerät.");
    case QrCameraFailure::Other:
        return QStringLiteral("Die Kamera ist gerade nicht verfügbar.");
    }
    return {};
}

QLabel *joinQrLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Shown literally; markup in a text is not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

QPushButton *joinQrButton(const QString &text, Icon icon, QWidget *parent)
{
    auto *button = new QPushButton(tintedIcon(icon, kJoinQrText), text, parent);
    button->setMinimumHeight(DesignTokens::kControlHeightL);
    // The three colours are filled in by one call that takes strings only, the numeric radius by a
    // second. darker(220) divides the brightness by 2.2, from 245 to about 111, for a muted
    // border.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3;"
                                         " border-radius: %4px; font-weight: 600; padding: 0 12px; }")
                              .arg(kJoinQrText.name(), kJoinQrPanel.name(), kJoinQrText.darker(220).name())
                              .arg(DesignTokens::kRadius));
    return button;
}

// The dark panel that fills the scan area when the camera cannot scan.
QWidget *cameraFailurePanel(QrCameraFailure failure, ProviderScope &scope, QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("joinQrCameraFailure"));
    // The selector names this frame, so that background and radius do not spread to the labels and
    // the button inside it.
    panel->setStyleSheet(QStringLiteral("QFrame#joinQrCameraFailure { background: %1; border-radius: 12px; }")
                             .arg(kJoinQrPanel.name()));
    auto *column = new QVBoxLayout(panel);
    column->addStretch(1);
    auto *icon = new QLabel(panel);
    // Rendered for the screen's pixel ratio, so the icon stays sharp on high-density displays.
    icon->setPixmap(iconPixmap(Icon::NoPhotography, kJoinQrText, 40, icon->devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *text = joinQrLabel(cameraFailureText(failure), panel);
    text->setObjectName(QStringLiteral("joinQrCameraFailureText"));
    setTextColor(text, kJoinQrText);
    column->addWidget(text);
    // Only a refused permission can be changed in the system settings, so the other failures get
    // no button.
    if (failure == QrCameraFailure::PermissionDenied) {
        auto *allow = new QPushButton(QStringLiteral("Zugriff erlauben"), panel);
        ProviderScope *scopePtr = &scope;
        // The panel is the context object: the connection ends with it.
        QObject::connect(allow, &QPushButton::clicked, panel, [scopePtr, panel] {
            runReported(panel, [scopePtr]() -> QCoro::Task<void> {
                co_await scopePtr->read(systemSettingsLauncherProvider)->openAppSettings();
            });
        });
        column->addWidget(allow, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return panel;
}

} // namespace

ScanFrame::ScanFrame(QWidget *parent) : QWidget(parent)
{
    // The frame lies over the camera picture: clicks pass through it, and without a system
    // background the picture stays visible.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ScanFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half of the 4 pixel pen lies outside the line, so 2 pixels of inset keep the corners from
    // being clipped.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    // An arm is 16 percent of the shorter side: a widget 250 square leaves 246 after the inset, so
    // about 39 pixels.
    const qreal arm = std::min(r.width(), r.height()) * 0.16;
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Each corner is one polyline from the end of one arm through the corner to the end of the
    // other, which gives it a rounded join.
    p.drawPolyline(QPolygonF({r.topLeft() + QPointF(0, arm), r.topLeft(), r.topLeft() + QPointF(arm, 0)}));
    p.drawPolyline(QPolygonF({r.topRight() - QPointF(arm, 0), r.topRight(), r.topRight() + QPointF(0, arm)}));
    p.drawPolyline(QPolygonF({r.bottomRight() - QPointF(0, arm), r.bottomRight(), r.bottomRight() - QPointF(arm, 0)}));
    p.drawPolyline(QPolygonF({r.bottomLeft() + QPointF(arm, 0), r.bottomLeft(), r.bottomLeft() - QPointF(0, arm)}));
    p.setPen(QPen(kJoinQrLine, 2));
    const qreal inset = r.width() * 0.08;
    p.drawLine(QPointF(r.left() + inset, r.center().y()), QPointF(r.right() - inset, r.center().y()));
}

JoinQrPage::JoinQrPage(ProviderScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_torch(new QrTorchController(this))
{
    setObjectName(QStringLiteral("joinQrPage"));
    // Needed for the palette's window colour below to be painted at all.
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, kJoinQrBackground);
    setPalette(dark);
    // Read before the camera is built and before the first refresh(), which both depend on it.
    m_cameraScan = scope.read(joinCapabilitiesProvider).cameraScan;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL, DesignTokens::kSpaceXl);
    column->setSpacing(DesignTokens::kSpaceL);

    auto *top = new QHBoxLayout();
    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("joinQrClose"));
    close->setFlat(true);
    close->setIcon(tintedIcon(Icon::Close, kJoinQrText));
    close->setToolTip(QStringLiteral("Schließen"));
    close->setAccessibleName(QStringLiteral("Schließen"));
    // An empty result means that the user left without a code.
    connect(close, &QPushButton::clicked, this, [this] { finish({}); });
    top->addWidget(close);
    auto *title = joinQrLabel(QStringLiteral("Login-Code scannen"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(18);
    title->setFont(titleFont);
    setTextColor(title, kJoinQrText);
    top->addWidget(title, 1);
    m_torchButton = new QPushButton(this);
    m_torchButton->setObjectName(QStringLiteral("joinQrTorch"));
    m_torchButton->setFlat(true);
    connect(m_torchButton, &QPushButton::clicked, this, [this] {
        // Guarded, because the torch controller belongs to the page and may be gone by the time
        // the task runs.
        QPointer<QrTorchController> torch(m_torch);
        runReported(this, [torch]() -> QCoro::Task<void> {
            if (torch)
                co_await torch->toggle();
        });
    });
    connect(m_torch, &QrTorchController::changed, this, &JoinQrPage::refresh);
    top->addWidget(m_torchButton);
    column->addLayout(top);
    column->addStretch(1);

    m_scanArea = new QWidget(this);
    m_scanArea->setFixedSize(kScanAreaSide, kScanAreaSide);
    auto *areaLayout = new QGridLayout(m_scanArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    const QrCameraBuilder builder = scope.read(qrCameraBuilderProvider);
    if (m_cameraScan && builder) {
        // The camera may still report after the page is destroyed; the guarded pointer turns such
        // a call into nothing.
        QPointer<JoinQrPage> self(this);
        m_camera = builder(
            m_scanArea, [self](const QString &code) { if (self) self->handle(code); },
            [self](QrCameraFailure failure) { if (self) self->showFailure(failure); }, m_torch);
        // The builder may return no widget; the cell then holds just the frame.
        if (m_camera)
            areaLayout->addWidget(m_camera, 0, 0);
        // In the same grid cell and created after the camera, so it is stacked on top of it.
        areaLayout->addWidget(new ScanFrame(m_scanArea), 0, 0);
    }
    column->addWidget(m_scanArea, 0, Qt::AlignHCenter);

    m_messageText = joinQrLabel(QString(), this);
    m_messageText->setObjectName(QStringLiteral("joinQrMessage"));
    m_messageText->setMaximumWidth(DesignTokens::kNarrowColumnWidth);
    column->addWidget(m_messageText, 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto *bottom = new QHBoxLayout();
    bottom->setSpacing(DesignTokens::kSpaceM);
    auto *photos = joinQrButton(QStringLiteral("Aus Fotos"), Icon::PhotoLibrary, this);
    photos->setObjectName(QStringLiteral("joinQrFromPhotos"));
    connect(photos, &QPushButton::clicked, this, &JoinQrPage::fromPhotos);
    auto *type = joinQrButton(QStringLiteral("Code eingeben"), Icon::Keyboard, this);
    type->setObjectName(QStringLiteral("joinQrTypeCode"));
    connect(type, &QPushButton::clicked, this, [this] { JoinQrResult result;
        result.typeCode = true;
        finish(result); });
    bottom->addWidget(photos, 1);
    bottom->addWidget(type, 1);
    column->addLayout(bottom);
    // The first call fills in the hint and the torch button and, on a device that cannot scan,
    // puts the failure panel in place.
    refresh();
}

// A device that cannot scan counts as unsupported, whatever the camera has reported; no value
// means that scanning is possible so far.
std::optional<QrCameraFailure> JoinQrPage::effectiveFailure() const
{
    if (!m_cameraScan)
        return QrCameraFailure::Unsupported;
    return m_cameraFailure;
}

void JoinQrPage::showFailure(QrCameraFailure failure)
{
    // The first failure stays for the rest of the page's life.
    if (m_cameraFailure)
        return;
    m_cameraFailure = failure;
    refresh();
}

// Can be called any number of times: texts and torch button are set anew, while the failure panel
// is built once and then stays.
void JoinQrPage::refresh()
{
    const std::optional<QrCameraFailure> failure = effectiveFailure();
    if (failure && !m_failurePanel) {
        if (m_camera)
            m_camera->hide();
        for (ScanFrame *frame : m_scanArea->findChildren<ScanFrame *>())
            frame->hide();
        m_failurePanel = cameraFailurePanel(*failure, m_scope, m_scanArea);
        // The cast relies on the constructor giving the scan area a grid layout; another layout
        // there requires a change here.
        static_cast<QGridLayout *>(m_scanArea->layout())->addWidget(m_failurePanel, 0, 0);
    }
    // A message about a wrong code takes precedence over both hints.
    if (m_message) {
        m_messageText->setText(*m_message);
        setTextColor(m_messageText, kJoinQrWarning);
    } else {
        m_messageText->setText(
            failure ? QStringLiteral("Öffne stattdessen ein Foto oder einen Screenshot des QR-Codes („Aus Fotos“) oder gib den Code ein.")
                    : QStringLiteral("Halte den QR-Code von deinem Ausdruck oder aus der E-Mail in den Rahmen. Er wird automatisch erkannt."));
        setTextColor(m_messageText, kJoinQrText);
    }
    const bool lit = m_torch->on();
    // Icon and tooltip show what a press will do, not the present state: while the light is on,
    // the button offers to switch it off.
    m_torchButton->setIcon(tintedIcon(lit ? Icon::FlashlightOff : Icon::FlashlightOn, kJoinQrText));
    m_torchButton->setToolTip(lit ? QStringLiteral("Taschenlampe ausschalten") : QStringLiteral("Taschenlampe einschalten"));
    m_torchButton->setAccessibleName(m_torchButton->toolTip());
    m_torchButton->setEnabled(m_torch->hasAction());
}

// A camera sees the same code in frame after frame, so a text equal to the last one is ignored: of
// A, A, B the second A is dropped. The first text is always handled, since an empty optional
// equals no string.
void JoinQrPage::handle(const QString &text)
{
    if (m_lastCode == text)
        return;
    m_lastCode = text;
    // Login codes are tried before join links; a text that is neither leaves the page open with a
    // message.
    if (const std::optional<LoginCodeLink> link = parseLoginCodePayload(text)) {
        JoinQrResult result;
        result.loginCode = link;
        finish(result);
    } else if (const std::optional<JoinLink> join = parseJoinPayload(text)) {
        JoinQrResult result;
        result.joinLink = join;
        finish(result);
    } else {
        m_message = QStringLiteral("Das ist kein Login-Code von Velmoranthix.");
        refresh();
    }
}

void JoinQrPage::fromPhotos()
{
    runReported(this, fromPhotosTask());
}

QCoro::Task<void> JoinQrPage::fromPhotosTask()
{
    QPointer<JoinQrPage> self(this);
    // The page may be closed while the picker is open, hence the check of self afterwards. Without
    // a text the page stays as it was.
    const std::optional<QString> text = co_await pickQrFromImage(QPointer<QWidget>(this), m_scope);
    if (!self || !text)
        co_return;
    // The same picture may be tried again.
    m_lastCode.reset();
    handle(*text);
}

// The first result wins. The flag is set before the signal, so a further code from the camera, or
// a slot that calls back into the page, cannot emit closed again.
void JoinQrPage::finish(JoinQrResult result)
{
    if (m_closed)
        return;
    m_closed = true;
    emit closed(result);
}
