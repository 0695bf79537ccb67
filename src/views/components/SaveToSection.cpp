/*
 * Builds one checkable button per offered scope, in the order given, and reports the checked one
 * through a signal. A click and setScope() both end in the button's toggled signal, so a caller
 * hears scopeChosen the same way from either. The constructor checks no segment.
 */
#include "views/components/SaveToSection.h"

#include "views/components/SegmentButton.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>

namespace mirefell {

using story::SeriesCreationScope;

SaveToSection::SaveToSection(const std::vector<SeriesCreationScope>& scopes, const std::optional<QString>& seriesId,
                             QWidget* parent)
    : QGroupBox(tr("Save To"), parent)
{
    auto* row = new QHBoxLayout(this);
    row->addWidget(new QLabel(tr("Scope"), this));
    m_picker = new QWidget(this);
    m_picker->setAccessibleName(tr("Scope"));
    auto* segments = new QHBoxLayout(m_picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto* group = new QButtonGroup(m_picker);
    group->setExclusive(true);
    for (SeriesCreationScope scope : scopes) {
        auto* button = new SegmentButton(m_picker);
        button->setText(story::SeriesScopeSupport::displayTitle(scope, seriesId));
        button->setObjectName(QStringLiteral("scope:") + toRaw(scope));
        group->addButton(button);
        segments->addWidget(button);
        m_segments.emplace_back(scope, button);
        // Moving the choice in an exclusive group toggles two buttons, one off and one on. Only
        // the one turning on is reported, so a change gives one signal.
        connect(button, &QAbstractButton::toggled, this, [this, scope](bool on) {
            if (on)
                emit scopeChosen(scope);
        });
    }
    row->addWidget(m_picker);
    row->addStretch(1);
}

QAbstractButton* SaveToSection::segment(SeriesCreationScope scope) const
{
    for (const auto& [offered, button] : m_segments)
        if (offered == scope)
            return button;
    return nullptr;
}

void SaveToSection::setScope(SeriesCreationScope scope)
{
    // A scope that is not offered leaves the choice as it was, and checking the segment that is
    // already checked emits nothing.
    if (QAbstractButton* button = segment(scope))
        button->setChecked(true);
}

} // namespace mirefell
