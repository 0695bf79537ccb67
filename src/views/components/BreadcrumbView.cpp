#include "views/components/BreadcrumbView.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QEvent>
#include <QPushButton>

namespace mirefell {

namespace {

// A step: a bordered push button on one line whose label, when the trail is too narrow for it,
// is cut with an ellipsis (the whole label stays its accessible name and its size hint).
class BreadcrumbStep : public QPushButton {
public:
    BreadcrumbStep(const QString& label, QWidget* parent) : QPushButton(label, parent), m_label(label)
    {
        setAccessibleName(label);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QString label() const { return m_label; }

    QSize sizeHint() const override
    {
        const QString shown = text();
        auto* self = const_cast<BreadcrumbStep*>(this);
        self->QPushButton::setText(m_label);
        const QSize hint = QPushButton::sizeHint();
        self->QPushButton::setText(shown);
        return hint;
    }

    QSize minimumSizeHint() const override
    {
        const QSize hint = sizeHint();
        return QSize(std::min(hint.width(), fontMetrics().horizontalAdvance(QStringLiteral("W…")) + 24), hint.height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QPushButton::resizeEvent(event);
        // The button's own frame and padding around its text, as its full-label hint has them.
        const int chrome = sizeHint().width() - fontMetrics().horizontalAdvance(m_label);
        const int room = width() - chrome;
        const QString shown = fontMetrics().elidedText(m_label, Qt::ElideRight, std::max(0, room));
        if (shown != text())
            QPushButton::setText(shown);
    }

private:
    QString m_label;
};

} // namespace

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
        auto* step = new BreadcrumbStep(item.label, this);
        step->setObjectName(QStringLiteral("breadcrumbStep"));
        step->setFont(AppTheme::Typography::caption());
        // Identified by position, so equal steps may repeat.
        connect(step, &QPushButton::clicked, this, [this, i] {
            if (m_onNavigate)
                m_onNavigate(m_items[i]);
        });
        row->addWidget(step);
    }
    row->addStretch(1);
    applyAccent();
}

void BreadcrumbView::applyAccent()
{
    // The accent of the appearance now showing: a switch of appearance colours the steps again.
    const QColor accent = AppTheme::Colors::accent.resolve(this);
    for (QPushButton* step : findChildren<QPushButton*>(QStringLiteral("breadcrumbStep"))) {
        // Only the text colour is the step's own; the rest follows the appearance.
        QPalette palette;
        palette.setColor(QPalette::ButtonText, accent);
        step->setPalette(palette);
    }
}

void BreadcrumbView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyAccent();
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
