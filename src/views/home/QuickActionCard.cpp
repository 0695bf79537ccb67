/*
 * Builds a centred card button, with a white symbol on a gradient disc above a title and a
 * subtitle, and passes its click on to the function it was given. The disc is a child widget that
 * paints itself from the list of colours; the texts are fixed once the constructor has run.
 */
#include "views/home/QuickActionCard.h"

#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"

#include <QBoxLayout>
#include <QLinearGradient>
#include <QPainter>

namespace mirefell {

namespace {

// The 50 × 50 disc: the colours spread evenly from the top-leading to the bottom-trailing corner.
class GradientDisc : public QWidget {
public:
    GradientDisc(const QString& icon, QList<QColor> colors, QWidget* parent) : QWidget(parent), m_colors(std::move(colors))
    {
        setFixedSize(50, 50);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SymbolView(icon, 22, ThemeColor::fixed({1, 1, 1}), this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Without colours nothing is painted here; the symbol is a child widget and still shows.
        if (m_colors.isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QLinearGradient gradient(r.topLeft(), r.bottomRight());
        // A single colour is handled apart because the spacing below divides by size - 1, which
        // would be 0.
        if (m_colors.size() == 1) {
            gradient.setColorAt(0, m_colors.front());
            gradient.setColorAt(1, m_colors.front());
        } else {
            // Colour i sits at i / (size - 1): three colours land at 0, 0.5 and 1.
            for (qsizetype i = 0; i < m_colors.size(); ++i)
                gradient.setColorAt(double(i) / double(m_colors.size() - 1), m_colors[i]);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(r);
    }

private:
    QList<QColor> m_colors;
};

} // namespace

QuickActionCard::QuickActionCard(const QString& icon, const QString& title, const QString& subtitle,
                                 QList<QColor> gradientColors, std::function<void()> action, QWidget* parent)
    : InteractiveCardButton(16, 16, parent), m_title(title)
{
    setLiftScale(1.02);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    m_disc = new GradientDisc(icon, std::move(gradientColors), this);
    column->addWidget(m_disc, 0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    QFont titleFont = AppTheme::Typography::bodySmall();
    titleFont.setWeight(QFont::DemiBold);
    auto* titleLabel = new ThemeLabel(title, AppTheme::Colors::textPrimary, titleFont, this);
    // This centres the text inside the label; the alignment passed to addWidget centres the label
    // in the column.
    titleLabel->setAlignment(Qt::AlignHCenter);
    texts->addWidget(titleLabel, 0, Qt::AlignHCenter);
    auto* subtitleLabel = new ThemeLabel(subtitle, AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), this);
    subtitleLabel->setAlignment(Qt::AlignHCenter);
    texts->addWidget(subtitleLabel, 0, Qt::AlignHCenter);
    column->addLayout(texts);
    contentLayout()->addLayout(column);
    // An empty function is allowed and makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

} // namespace mirefell
