/*
 * Places a caption between two painted lines, which are small private widgets whose width the row
 * layout decides.
 */
#include "views/components/LabeledDivider.h"

#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"

#include <QHBoxLayout>
#include <QPainter>

namespace mirefell {

namespace {
// A 1 px rule in the divider colour that takes whatever width it is given.
class Rule : public QWidget {
public:
    explicit Rule(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::Colors::divider.resolve(this));
    }
};
} // namespace

LabeledDivider::LabeledDivider(const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_label(new ThemeLabel(label, AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Both rules have stretch 1 and the caption 0, so the spare width is split evenly and the
    // caption stays centred: in 300 px, a 76 px caption and two 12 px gaps leave 100 px for each
    // rule.
    row->addWidget(new Rule(this), 1, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addWidget(new Rule(this), 1, Qt::AlignVCenter);
}

} // namespace mirefell
