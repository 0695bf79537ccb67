/*
 * Builds a horizontal card button with a tinted symbol tile, a title above a description and a
 * chevron, and passes its click on to a function given by the caller. The constructor puts all of
 * this into the base class's content layout. Afterwards setDescription is the way to change the
 * shown text, and the label itself stores it, so description() reads it back from there.
 */
#include "views/home/MirefellShortcutCard.h"

#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace mirefell {

namespace {

// The 44 × 44 tile: the colour at 15 % under the symbol in the colour.
class ShortcutTile : public QWidget {
public:
    ShortcutTile(const QString& icon, ThemeColor color, QWidget* parent) : QWidget(parent), m_color(color)
    {
        setFixedSize(44, 44);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SymbolView(icon, 20, color, this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(path, m_color.withOpacity(0.15).resolve(this));
    }

private:
    ThemeColor m_color;
};

} // namespace

MirefellShortcutCard::MirefellShortcutCard(const QString& icon, const QString& title, const QString& description,
                                           ThemeColor color, std::function<void()> action, QWidget* parent)
    : InteractiveCardButton(12, 12, parent), m_title(title)
{
    setAccessibleName(title);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new ShortcutTile(icon, color, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    QFont titleFont = AppTheme::Typography::bodySmall();
    titleFont.setWeight(QFont::DemiBold);
    texts->addWidget(new ThemeLabel(title, AppTheme::Colors::textPrimary, titleFont, this));
    m_description = new ThemeLabel(description, AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), this);
    texts->addWidget(m_description);
    // The stretch of 1 hands the spare width to the texts, which keeps the chevron at the trailing
    // edge.
    row->addLayout(texts, 1);
    row->addWidget(new SymbolView(QStringLiteral("chevron.right"), 12, AppTheme::Colors::textTertiary, this));
    contentLayout()->addLayout(row);
    setAccessibleDescription(description);
    // The function moves into the connection and is kept there for later clicks; an empty one
    // makes a click do nothing.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

QString MirefellShortcutCard::description() const
{
    return m_description->text();
}

void MirefellShortcutCard::setDescription(const QString& description)
{
    m_description->setText(description);
    // The accessible description is held apart from the label's text, so a change must set both.
    setAccessibleDescription(description);
}

} // namespace mirefell
