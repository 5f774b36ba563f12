#include "features/plan/widgets/cell_details.h"

#include "core/models/plan_models.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/panel_titles.h"
#include "features/plan/cell_texts.h"

#include <QVBoxLayout>

CellHeader::CellHeader(const QString &name, const QDate &date, const std::optional<QString> &holiday,
                       std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cell-header"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QString eyebrow = QStringLiteral("Dienst ändern");
    if (holiday && !holiday->isEmpty())
        eyebrow += QStringLiteral(" · ") + *holiday;
    m_heading = new PanelHeading(eyebrow, cellTitle(name, date), std::move(onClose), this);
    column->addWidget(m_heading);
}

AfterReleaseNote::AfterReleaseNote(const MonthPlanDto &, const CellRef &, const PlanKey &, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("after-release-note"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new NoticeBox(QStringLiteral("Nach der Freigabe geändert"), NoticeTone::Warning, {},
                                    std::nullopt, this));
}
