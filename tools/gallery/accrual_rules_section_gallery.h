#pragma once

// The accrual rules section as a user without the right to change rules sees
// it, on the loopback server's sample types and rules (the administrators'
// view is the screenshot at /admin/accrual-rules).

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class FeatureRegistry;

// "admin-accrual-rules-member".
[[nodiscard]] QStringList accrualRulesSectionGalleryPages();
// A null image for an unknown name.
[[nodiscard]] QImage renderAccrualRulesSectionGalleryPage(const QString &page, QSize windowSize);
void registerAccrualRulesSectionGalleryPages(FeatureRegistry &registry);
