#pragma once
// A compact icon and label for a document's save status.

#include "services/library/LibraryRecords.h"
#include "theme/AppTheme.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

namespace mirefell {

class ActivitySpinner;

class SaveStatusView : public QWidget {
    Q_OBJECT
public:
    explicit SaveStatusView(QWidget* parent = nullptr);

    // With `curve` (and motion allowed, on screen) the previous icon and label fade out while
    // the new ones fade in; otherwise the new look shows at once.
    void setStatus(SaveStatus status, std::optional<AnimationCurve> curve = std::nullopt);
    SaveStatus status() const { return m_status; }
    QString labelText() const;
    // The spinner shown in place of the icon while saving.
    ActivitySpinner* spinner() const { return m_spinner; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    void fadeFrom(const QPixmap& previous, const AnimationCurve& curve);

    SaveStatus m_status = SaveStatus::idle;
    QWidget* m_content;
    QGraphicsOpacityEffect* m_contentOpacity;
    class Snapshot;
    Snapshot* m_previous; // the look faded out, over the new one, while the fade runs
    QPointer<QVariantAnimation> m_fade;
    QLabel* m_icon;
    ActivitySpinner* m_spinner;
    QLabel* m_label;
};

} // namespace mirefell
