#include "features/admin/login_codes/qr_code_view.h"

#include "core/widgets/accessibility.h"

#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

QrCodeView::QrCodeView(const QString &payload, Look look, QWidget *parent)
    : QWidget(parent), m_look(look), m_modules(encodeQrModules(payload, QrErrorLevel::Medium))
{
    setObjectName(u"login-code-qr"_s);
    setAccessibleName(u"QR-Code zum Anmelden"_s);
    // A picture, not a pane.
    replaceAccessibleInterface(this, new QAccessibleWidget(this, QAccessible::Graphic));
    setFixedSize(m_look.side, m_look.side);
}

// Out of line: the modules' list is destroyed where it is complete.
QrCodeView::~QrCodeView() = default;

int QrCodeView::moduleSize() const
{
    if (!m_modules || m_modules->side <= 0)
        return 0;
    return std::max(1, (m_look.side - 2 * m_look.margin) / m_modules->side);
}

QSize QrCodeView::sizeHint() const
{
    return {m_look.side, m_look.side};
}

void QrCodeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const int module = moduleSize();
    if (module == 0)
        return;
    // Whole pixels and no smoothing, so every module edge is sharp; the rest
    // of the room goes to the margin, evenly.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int symbol = module * m_modules->side;
    const int left = (width() - symbol) / 2;
    const int top = (height() - symbol) / 2;
    for (int y = 0; y < m_modules->side; ++y) {
        for (int x = 0; x < m_modules->side; ++x) {
            if (m_modules->isDark(x, y))
                painter.fillRect(left + x * module, top + y * module, module, module, Qt::black);
        }
    }
}
