#pragma once
// The "Save To" section of a sheet that adds a story-bible record: a "Scope" label and one segment
// per place the record may be saved ("Only This Book", the series bible), the chosen one filled.
// Choosing a segment, by a click, the keyboard or setScope, tells scopeChosen.

#include "services/story/SeriesScopeSupport.h"

#include <QGroupBox>

#include <optional>
#include <vector>

class QAbstractButton;

namespace mirefell {

class SaveToSection : public QGroupBox {
    Q_OBJECT
public:
    // `seriesId` names the series the segments' titles speak of.
    SaveToSection(const std::vector<story::SeriesCreationScope>& scopes, const std::optional<QString>& seriesId,
                  QWidget* parent = nullptr);

    // The row of segments.
    QWidget* picker() const { return m_picker; }
    // The segment of `scope`; null when it is not offered.
    QAbstractButton* segment(story::SeriesCreationScope scope) const;
    // Checks the segment of `scope` when it is offered.
    void setScope(story::SeriesCreationScope scope);

signals:
    void scopeChosen(story::SeriesCreationScope scope);

private:
    QWidget* m_picker;
    std::vector<std::pair<story::SeriesCreationScope, QAbstractButton*>> m_segments;
};

} // namespace mirefell
