#include "views/components/BreadcrumbView.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace mirefell {

BreadcrumbView::BreadcrumbView(std::vector<BreadcrumbItem> items, std::function<void(const BreadcrumbItem&)> onNavigate,
                               QWidget* parent)
    : QWidget(parent), m_items(std::move(items)), m_onNavigate(std::move(onNavigate))
{
    setObjectName(QStringLiteral("BreadcrumbView"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(6);
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (i > 0) {
            auto* chevron = new QLabel(this);
            SymbolIcon::showOnLabel(chevron, u"chevron.right", 10, AppTheme::Colors::textTertiary);
            chevron->setContentsMargins(4, 0, 4, 0);
            row->addWidget(chevron);
        }
        const BreadcrumbItem& item = m_items[i];
        if (i + 1 == m_items.size()) {
            auto* last = new ThemeLabel(item.label, AppTheme::Colors::textPrimary, AppTheme::Typography::caption(), this);
            last->setMaximumLines(1);
            row->addWidget(last);
            continue;
        }
        auto* step = new QToolButton(this);
        step->setText(item.label);
        step->setFont(AppTheme::Typography::caption());
        step->setAutoRaise(true);
        QPalette palette = step->palette();
        palette.setColor(QPalette::ButtonText, AppTheme::Colors::accent.resolve(this));
        step->setPalette(palette);
        // Identified by position, so equal steps may repeat.
        connect(step, &QToolButton::clicked, this, [this, i] {
            if (m_onNavigate)
                m_onNavigate(m_items[i]);
        });
        row->addWidget(step);
    }
    row->addStretch(1);
}

void BreadcrumbView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, AppTheme::Colors::backgroundSecondary.resolve(this));
}

} // namespace mirefell
